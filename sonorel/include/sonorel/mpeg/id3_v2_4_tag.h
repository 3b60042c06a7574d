#pragma once

#include "sonorel/export.h"
#include "sonorel/mpeg/id3_v2_3_tag.h"

namespace sonorel {

// ID3v2.4: as ID3v2.3, with 28-bit (synchsafe) frame lengths, the recording time in TDRC, UTF-16
// and UTF-8 texts, unsynchronisation and data length indicators per frame, and an optional footer.
class SONOREL_API ID3v2_4Tag : public ID3v2_3Tag {
 public:
  static constexpr ccxx::uint8 MAJOR_VERSION = 4;
  static constexpr const char* TIMESTAMP_FRAME_ID = "TDRC";
  static constexpr size_t FOOTER_SIZE = 10;
  // Frame format flags of ID3v2.4.
  static constexpr ccxx::uint16 FRAME_COMPRESSED = 0x0008;
  static constexpr ccxx::uint16 FRAME_ENCRYPTED = 0x0004;
  static constexpr ccxx::uint16 FRAME_UNSYNCHRONISED = 0x0002;
  static constexpr ccxx::uint16 FRAME_DATA_LENGTH_INDICATOR = 0x0001;

  ID3v2_4Tag();
  ID3v2_4Tag(const ID3v2_4Tag& other);
  ID3v2_4Tag& operator=(const ID3v2_4Tag& other) = default;
  ~ID3v2_4Tag() override;

  // Reads the tag and steps over its footer, if it has one.
  void read(ccxx::DataReader& reader) override;

  ccxx::uint8 getMajorVersion() const override { return MAJOR_VERSION; }
  const char* getYearFrameID() const override { return TIMESTAMP_FRAME_ID; }

  // The year of the TDRC date-time; 0 when it is 0. Without TDRC: the year of a TYER frame, as
  // some writers put one into ID3v2.4 tags, else of the release time (TDRL).
  ccxx::uint32 getYear() const override;
  // Sets the year of the TDRC date-time (0 when absent), keeping the rest of it.
  void setYear(ccxx::uint32 year) override;

  bool getHasFooter() const { return has_footer_; }
  void setHasFooter(bool has_footer) { has_footer_ = has_footer; }

 protected:
  // Skips the extended header, whose 28-bit size counts its own 4 bytes; notes the footer flag.
  void readHeaderFields(ccxx::DataReader& reader) override;
  // A 28-bit length; a plain binary one when the 28-bit reading lands neither on a frame nor on
  // the end of the tag while the plain one does (some writers store plain lengths).
  ccxx::uint32 readFrameLength(ccxx::DataReader& reader) override;
  void writeFrameLength(ccxx::DataWriter& writer, ccxx::uint32 length) override;
  bool isUnsynchronisedAsAWhole() const override { return false; }
  bool preparePayload(const ID3v2Frame& frame, ccxx::Blob& payload) override;

  ccxx::Variant readTimestampPayload(ccxx::DataReader& reader);
  void writeTimestampPayload(const ccxx::Variant& value, ccxx::DataWriter& writer);

 private:
  bool has_footer_ = false;
};

}  // namespace sonorel
