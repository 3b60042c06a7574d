#pragma once

#include "sonorel/export.h"
#include "sonorel/mpeg/id3_v2_tag.h"

namespace sonorel {

// ID3v2.2: three-character frame IDs, 3-byte frame lengths, no frame flags.
class SONOREL_API ID3v2_2Tag : public ID3v2Tag {
 public:
  static constexpr ccxx::uint8 MAJOR_VERSION = 2;
  // In ID3v2.2 the flag 0x40 marks a compressed tag, which no reader can decode.
  static constexpr ccxx::uint8 FLAG_COMPRESSION = 0x40;

  ID3v2_2Tag();
  ID3v2_2Tag(const ID3v2_2Tag& other);
  ID3v2_2Tag& operator=(const ID3v2_2Tag& other) = default;
  ~ID3v2_2Tag() override;

  ccxx::uint8 getMajorVersion() const override { return MAJOR_VERSION; }

  const char* getAlbumFrameID() const override { return "TAL"; }
  const char* getArtistFrameID() const override { return "TP1"; }
  const char* getCommentFrameID() const override { return "COM"; }
  const char* getLengthFrameID() const override { return "TLE"; }
  const char* getTitleFrameID() const override { return "TT2"; }
  const char* getYearFrameID() const override { return "TYE"; }
  const char* getGenreFrameID() const override { return "TCO"; }
  const char* getTrackNumberFrameID() const override { return "TRK"; }

 protected:
  // Throws "unsupported tag type" for a compressed tag.
  void readHeaderFields(ccxx::DataReader& reader) override;
  ccxx::uint32 readFrameLength(ccxx::DataReader& reader) override;
  void writeFrameLength(ccxx::DataWriter& writer, ccxx::uint32 length) override;
  ccxx::String readFrameID(ccxx::DataReader& reader) override;
  void writeFrameID(ccxx::DataWriter& writer, const ccxx::String& id) override;
  size_t getFrameHeaderSize() const override { return 6; }
};

}  // namespace sonorel
