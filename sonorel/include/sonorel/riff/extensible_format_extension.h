#pragma once

#include <array>

#include "sonorel/export.h"
#include "sonorel/riff/format_extension.h"

namespace sonorel {

// Extension of format tag 0xFFFE (WAVE_FORMAT_EXTENSIBLE): the valid bits of each sample, the
// speaker positions of the channels and the sub-format, a GUID whose first two bytes are the
// format tag of the samples (1 for integer PCM, 3 for IEEE float) when it belongs to the family of
// standard sub-formats.
class SONOREL_API ExtensibleFormatExtension : public FormatExtension {
 public:
  static constexpr ccxx::uint16 LENGTH = 22;
  static constexpr size_t GUID_LENGTH = 16;
  using Guid = std::array<ccxx::uint8, GUID_LENGTH>;

  ExtensibleFormatExtension();
  ExtensibleFormatExtension(const ExtensibleFormatExtension&) = default;
  ExtensibleFormatExtension& operator=(const ExtensibleFormatExtension&) = default;
  ~ExtensibleFormatExtension() override;

  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;
  std::unique_ptr<FormatExtension> clone() const override;

  ccxx::uint16 getValidBitsPerSample() const { return valid_bits_per_sample_; }
  void setValidBitsPerSample(ccxx::uint16 bits) { valid_bits_per_sample_ = bits; }
  ccxx::uint32 getChannelMask() const { return channel_mask_; }
  void setChannelMask(ccxx::uint32 mask) { channel_mask_ = mask; }
  const Guid& getSubFormat() const { return sub_format_; }
  void setSubFormat(const Guid& guid) { sub_format_ = guid; }

  // The format tag the sub-format stands for, or 0 when it is not a standard sub-format.
  ccxx::uint16 getSubFormatTag() const;
  // Makes the sub-format the standard GUID of a format tag.
  void setSubFormatTag(ccxx::uint16 tag);

 private:
  ccxx::uint16 valid_bits_per_sample_;
  ccxx::uint32 channel_mask_;
  Guid sub_format_;
};

}  // namespace sonorel
