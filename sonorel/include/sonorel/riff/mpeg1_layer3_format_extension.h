#pragma once

#include "sonorel/export.h"
#include "sonorel/riff/format_extension.h"

namespace sonorel {

// Extension of format tag 85 (MPEG-1 Layer III): padding policy, block size, frames per block and
// codec delay.
class SONOREL_API MPEG1Layer3FormatExtension : public FormatExtension {
 public:
  static constexpr ccxx::uint16 LENGTH = 12;
  // The identifier field is always written with this value.
  static constexpr ccxx::uint16 ID_MPEG = 1;

  // A fixed underlying type keeps any stored value a valid enumeration value.
  enum PaddingType : ccxx::uint32 { PADDING_NEVER = 0, PADDING_AS_NEEDED = 1, PADDING_ALWAYS = 2 };

  // Flag words stored for each padding type.
  static constexpr ccxx::uint32 FLAGS_PADDING_AS_NEEDED = 1;
  static constexpr ccxx::uint32 FLAGS_PADDING_ALWAYS = 2;
  static constexpr ccxx::uint32 FLAGS_PADDING_NEVER = 4;

  MPEG1Layer3FormatExtension();
  MPEG1Layer3FormatExtension(const MPEG1Layer3FormatExtension&) = default;
  MPEG1Layer3FormatExtension& operator=(const MPEG1Layer3FormatExtension&) = default;
  ~MPEG1Layer3FormatExtension() override;

  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;
  std::unique_ptr<FormatExtension> clone() const override;

  PaddingType getPaddingType() const;
  // Stores the flag word of the type; 0 for a value that is no padding type.
  void setPaddingType(PaddingType type);
  ccxx::uint32 getFlags() const { return flags_; }
  void setFlags(ccxx::uint32 flags) { flags_ = flags; }
  ccxx::uint16 getBlockSize() const { return block_size_; }
  void setBlockSize(ccxx::uint16 size) { block_size_ = size; }
  ccxx::uint16 getFramesPerBlock() const { return frames_per_block_; }
  void setFramesPerBlock(ccxx::uint16 frames) { frames_per_block_ = frames; }
  ccxx::uint16 getCodecDelay() const { return codec_delay_; }
  void setCodecDelay(ccxx::uint16 delay) { codec_delay_ = delay; }

 private:
  ccxx::uint32 flags_;
  ccxx::uint16 block_size_;
  ccxx::uint16 frames_per_block_;
  ccxx::uint16 codec_delay_;
};

}  // namespace sonorel
