#pragma once

#include "ccxx/types.h"
#include "sonorel/export.h"

namespace sonorel {

// The 32-bit header that starts every MPEG audio frame (MPEG-1, with the MPEG-2 and MPEG-2.5
// values of the version field), first byte of the frame in bits 31-24. Decodes and composes the
// fields and translates the bit rate and sample rate indices; does no I/O.
class SONOREL_API MPEG1AudioFrameHeader {
 public:
  enum Version { VERSION_MPEG1 = 0, VERSION_MPEG2 = 1, VERSION_MPEG2_5 = 2, VERSION_RESERVED = 3 };
  enum Layer { LAYER_RESERVED = 0, LAYER_I = 1, LAYER_II = 2, LAYER_III = 3 };
  enum ChannelMode {
    CHANNEL_MODE_STEREO = 0,
    CHANNEL_MODE_JOINT_STEREO = 1,
    CHANNEL_MODE_DUAL_CHANNEL = 2,
    CHANNEL_MODE_SINGLE_CHANNEL = 3
  };
  // The two mode-extension bits as stored (Layers I and II: bands 4, 8, 12 or 16 to 31).
  enum IntensityStereoBands {
    BANDS_4_TO_31 = 0,
    BANDS_8_TO_31 = 1,
    BANDS_12_TO_31 = 2,
    BANDS_16_TO_31 = 3
  };
  enum Emphasis {
    EMPHASIS_NONE = 0,
    EMPHASIS_50_15_US = 1,
    EMPHASIS_RESERVED = 2,
    EMPHASIS_CCITT_J17 = 3
  };

  static constexpr ccxx::uint32 SYNC_MASK = 0xFFE00000;

  // The sync bits are always set, whatever value holds.
  explicit MPEG1AudioFrameHeader(ccxx::uint32 value = 0) : value_(value | SYNC_MASK) {}

  ccxx::uint32 getHeaderValue() const { return value_; }
  operator unsigned int() const { return value_; }  // NOLINT(google-explicit-constructor)

  Version getVersion() const;
  // Values outside 0-3 are ignored, as for every enumerated setter.
  void setVersion(int version);
  Layer getLayer() const;
  void setLayer(int layer);
  // The bit as stored: set means that no CRC follows the header.
  bool isProtected() const { return getBit(PROTECTION_BIT); }
  void setProtected(bool on) { setBit(PROTECTION_BIT, on); }

  ccxx::uint32 getBitrateIndex() const { return getField(BITRATE_SHIFT, BITRATE_MASK); }
  // Stores the low 4 bits of index.
  void setBitrateIndex(ccxx::uint32 index) { setField(BITRATE_SHIFT, BITRATE_MASK, index); }
  // In kbit/s; 0 for free format and for the forbidden index.
  ccxx::uint32 getBitrate() const;
  // Stores the index of the exact rate in the header's row, or 0 when the row lacks it.
  void setBitrate(ccxx::uint32 kbps);

  // In Hz; 0 for the reserved version or index.
  ccxx::uint32 getSampleRate() const;
  // Stores the index of the rate among the version's three, or 3 when it is none of them; does
  // nothing for the reserved version.
  void setSampleRate(ccxx::uint32 hz);

  bool isPadded() const { return getBit(PADDING_BIT); }
  void setPadded(bool on) { setBit(PADDING_BIT, on); }
  ChannelMode getChannelMode() const;
  void setChannelMode(int mode);
  IntensityStereoBands getIntensityStereoBands() const;
  void setIntensityStereoBands(int bands);
  bool isMSStereo() const { return getBit(MS_STEREO_BIT); }
  void setMSStereo(bool on) { setBit(MS_STEREO_BIT, on); }
  bool isIntensityStereo() const { return getBit(INTENSITY_STEREO_BIT); }
  void setIntensityStereo(bool on) { setBit(INTENSITY_STEREO_BIT, on); }
  bool isCopyrighted() const { return getBit(COPYRIGHT_BIT); }
  void setCopyrighted(bool on) { setBit(COPYRIGHT_BIT, on); }
  bool isOriginalMedia() const { return getBit(ORIGINAL_BIT); }
  void setOriginalMedia(bool on) { setBit(ORIGINAL_BIT, on); }
  Emphasis getEmphasis() const;
  void setEmphasis(int emphasis);

 private:
  static constexpr unsigned VERSION_SHIFT = 19;
  static constexpr unsigned LAYER_SHIFT = 17;
  static constexpr unsigned PROTECTION_BIT = 16;
  static constexpr unsigned BITRATE_SHIFT = 12;
  static constexpr ccxx::uint32 BITRATE_MASK = 0xF;
  static constexpr unsigned SAMPLE_RATE_SHIFT = 10;
  static constexpr unsigned PADDING_BIT = 9;
  static constexpr unsigned CHANNEL_MODE_SHIFT = 6;
  static constexpr unsigned MODE_EXTENSION_SHIFT = 4;
  static constexpr unsigned MS_STEREO_BIT = 5;
  static constexpr unsigned INTENSITY_STEREO_BIT = 4;
  static constexpr unsigned COPYRIGHT_BIT = 3;
  static constexpr unsigned ORIGINAL_BIT = 2;
  static constexpr unsigned EMPHASIS_SHIFT = 0;
  static constexpr ccxx::uint32 TWO_BITS = 0x3;

  int findBitrateTableRow() const;
  ccxx::uint32 getField(unsigned shift, ccxx::uint32 mask) const {
    return (value_ >> shift) & mask;
  }
  void setField(unsigned shift, ccxx::uint32 mask, ccxx::uint32 v) {
    value_ = (value_ & ~(mask << shift)) | ((v & mask) << shift);
  }
  bool getBit(unsigned bit) const { return (value_ >> bit) & 1u; }
  void setBit(unsigned bit, bool on) { setField(bit, 1u, on ? 1u : 0u); }

  ccxx::uint32 value_;
};

}  // namespace sonorel
