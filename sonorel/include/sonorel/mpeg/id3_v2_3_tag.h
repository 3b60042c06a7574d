#pragma once

#include "sonorel/export.h"
#include "sonorel/mpeg/id3_v2_tag.h"

namespace sonorel {

// ID3v2.3: four-character frame IDs, 4-byte plain binary frame lengths and a 16-bit flag word
// per frame; an optional extended header, skipped.
class SONOREL_API ID3v2_3Tag : public ID3v2Tag {
 public:
  static constexpr ccxx::uint8 MAJOR_VERSION = 3;
  // Frame format flags of ID3v2.3.
  static constexpr ccxx::uint16 FRAME_COMPRESSED = 0x0080;
  static constexpr ccxx::uint16 FRAME_ENCRYPTED = 0x0040;

  ID3v2_3Tag();
  ID3v2_3Tag(const ID3v2_3Tag& other);
  ID3v2_3Tag& operator=(const ID3v2_3Tag& other) = default;
  ~ID3v2_3Tag() override;

  ccxx::uint8 getMajorVersion() const override { return MAJOR_VERSION; }

  const char* getAlbumFrameID() const override { return "TALB"; }
  const char* getArtistFrameID() const override { return "TPE1"; }
  const char* getCommentFrameID() const override { return "COMM"; }
  const char* getLengthFrameID() const override { return "TLEN"; }
  const char* getTitleFrameID() const override { return "TIT2"; }
  const char* getYearFrameID() const override { return "TYER"; }
  const char* getGenreFrameID() const override { return "TCON"; }
  const char* getTrackNumberFrameID() const override { return "TRCK"; }

 protected:
  // Skips the extended header, whose size does not count its own 4 bytes.
  void readHeaderFields(ccxx::DataReader& reader) override;
  ccxx::uint32 readFrameLength(ccxx::DataReader& reader) override;
  void writeFrameLength(ccxx::DataWriter& writer, ccxx::uint32 length) override;
  ccxx::String readFrameID(ccxx::DataReader& reader) override;
  void writeFrameID(ccxx::DataWriter& writer, const ccxx::String& id) override;
  void readFrameHeaderFields(ccxx::DataReader& reader, ID3v2Frame& frame) override;
  // Writes the status flags; the format flags are cleared, since payloads go out plain.
  void writeFrameHeaderFields(ccxx::DataWriter& writer, ID3v2Frame& frame) override;
  size_t getFrameHeaderSize() const override { return 10; }
  bool preparePayload(const ID3v2Frame& frame, ccxx::Blob& payload) override;
};

}  // namespace sonorel
