/*
 * Declares the 22-byte extension that FormatChunk builds and owns for format tag 80. It holds the
 * MPEG-1 stream description as small coded fields whose setters mask or zero values outside their
 * range. The five header flags share the single flags_ word, and each flag accessor reads or
 * changes one bit of that word.
 */
#pragma once

#include "sonorel/export.h"
#include "sonorel/riff/format_extension.h"

namespace sonorel {

// Extension of format tag 80 (MPEG-1 Layers I and II): layers, bit rate, modes, emphasis, header
// flags and a presentation timestamp.
class SONOREL_API MPEG1FormatExtension : public FormatExtension {
 public:
  // The byte count getLength() reports for this extension; FormatChunk::read throws IOException
  // when the chunk cannot hold that many bytes.
  static constexpr ccxx::uint16 LENGTH = 22;

  static constexpr ccxx::uint16 LAYER_1 = 1;
  static constexpr ccxx::uint16 LAYER_2 = 2;
  static constexpr ccxx::uint16 LAYER_3 = 4;

  static constexpr ccxx::uint16 MODE_STEREO = 1;
  static constexpr ccxx::uint16 MODE_JOINT_STEREO = 2;
  static constexpr ccxx::uint16 MODE_DUAL_CHANNEL = 4;
  static constexpr ccxx::uint16 MODE_SINGLE_CHANNEL = 8;

  // These are bit values, but setModeExtension bounds them by size, not by mask: 5 (none plus MS)
  // passes unchanged, while 9 becomes 0.
  static constexpr ccxx::uint16 MODE_EXT_NONE = 1;
  static constexpr ccxx::uint16 MODE_EXT_INTENSITY = 2;
  static constexpr ccxx::uint16 MODE_EXT_MS = 4;
  static constexpr ccxx::uint16 MODE_EXT_INTENSITY_MS = 8;

  // Emphasis values are sequential codes, not bits: setEmphasis turns anything above 4 into 0 and
  // keeps 0 itself.
  static constexpr ccxx::uint16 EMPHASIS_NONE = 1;
  static constexpr ccxx::uint16 EMPHASIS_50_15_MS = 2;
  static constexpr ccxx::uint16 EMPHASIS_RESERVED = 3;
  static constexpr ccxx::uint16 EMPHASIS_CCIT_J_17 = 4;

  // Bits of flags_. setFlags stores its whole word unmasked, so bits above FLAG_ID_BIT survive a
  // set and are returned by getFlags.
  static constexpr ccxx::uint16 FLAG_PRIVATE = 1;
  static constexpr ccxx::uint16 FLAG_COPYRIGHTED = 2;
  static constexpr ccxx::uint16 FLAG_ORIGINAL = 4;
  static constexpr ccxx::uint16 FLAG_PROTECTED = 8;
  static constexpr ccxx::uint16 FLAG_ID_BIT = 16;

  MPEG1FormatExtension();
  MPEG1FormatExtension(const MPEG1FormatExtension&) = default;
  MPEG1FormatExtension& operator=(const MPEG1FormatExtension&) = default;
  ~MPEG1FormatExtension() override;

  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;
  std::unique_ptr<FormatExtension> clone() const override;

  ccxx::uint16 getLayer() const { return layer_; }
  // Keeps the three layer bits.
  void setLayer(ccxx::uint16 layer);
  ccxx::uint32 getBitRate() const { return bit_rate_; }
  void setBitRate(ccxx::uint32 bit_rate) { bit_rate_ = bit_rate; }
  ccxx::uint16 getMode() const { return mode_; }
  // Keeps the four mode bits.
  void setMode(ccxx::uint16 mode);
  ccxx::uint16 getModeExtension() const { return mode_extension_; }
  // A value above MODE_EXT_INTENSITY_MS becomes 0.
  void setModeExtension(ccxx::uint16 mode_extension);
  ccxx::uint16 getEmphasis() const { return emphasis_; }
  // A value above EMPHASIS_CCIT_J_17 becomes 0.
  void setEmphasis(ccxx::uint16 emphasis);
  ccxx::uint16 getFlags() const { return flags_; }
  void setFlags(ccxx::uint16 flags) { flags_ = flags; }
  ccxx::uint64 getPTS() const { return pts_; }
  void setPTS(ccxx::uint64 pts) { pts_ = pts; }

  bool getIsPrivate() const { return hasFlag(FLAG_PRIVATE); }
  void setIsPrivate(bool on) { setFlag(FLAG_PRIVATE, on); }
  bool getIsCopyrighted() const { return hasFlag(FLAG_COPYRIGHTED); }
  void setIsCopyrighted(bool on) { setFlag(FLAG_COPYRIGHTED, on); }
  bool getIsOriginal() const { return hasFlag(FLAG_ORIGINAL); }
  void setIsOriginal(bool on) { setFlag(FLAG_ORIGINAL, on); }
  bool getIsProtected() const { return hasFlag(FLAG_PROTECTED); }
  void setIsProtected(bool on) { setFlag(FLAG_PROTECTED, on); }
  bool getIsIDBit1() const { return hasFlag(FLAG_ID_BIT); }
  void setIsIDBit1(bool on) { setFlag(FLAG_ID_BIT, on); }

 private:
  // Any set bit of the mask counts, so hasFlag(FLAG_PRIVATE | FLAG_ORIGINAL) is true when either
  // bit is set.
  bool hasFlag(ccxx::uint16 flag) const { return (flags_ & flag) != 0; }
  void setFlag(ccxx::uint16 flag, bool on);

  ccxx::uint16 layer_;
  ccxx::uint32 bit_rate_;
  ccxx::uint16 mode_;
  ccxx::uint16 mode_extension_;
  ccxx::uint16 emphasis_;
  ccxx::uint16 flags_;
  ccxx::uint64 pts_;
};

}  // namespace sonorel
