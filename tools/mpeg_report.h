#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ccxx/types.h"
#include "mpeg_stream_info.h"

namespace sonorel {
namespace tool {

// What `sonorel info` shows of an MPEG audio file: its tags (version, every frame with its ID and
// decoded value, the common properties), the ID3v1 tag at the end when the start has a tag too,
// and the audio (version, layer, bit rate, mode, sample rate, channels, duration).
class MPEGReport {
 public:
  // One tag as shown.
  struct Tag {
    // "ID3v2.3", "ID3v1.1", ...
    std::string version;
    ccxx::int64 offset = 0;
    // The tag's bytes in the file, headers included.
    ccxx::int64 length = 0;
    // ID and decoded value (UTF-8) of every frame, in the tag's order; none for ID3v1.
    std::vector<std::pair<std::string, std::string>> frames;
    // Label and value (UTF-8) of the common properties.
    std::vector<std::pair<std::string, std::string>> properties;
  };

  // Whether a file's first bytes are those of an MPEG audio file: an ID3v2 tag, or MPEG audio
  // frames from byte 0 on.
  static bool looksLikeMPEG(const ccxx::uint8* bytes, size_t length);
  // Reads the file; never throws: every failure becomes an entry of getErrors().
  static MPEGReport inspect(const std::string& path);

  const std::string& getPath() const { return path_; }
  const std::vector<Tag>& getTags() const { return tags_; }
  const MPEGStreamInfo& getStream() const { return stream_; }
  const std::vector<std::string>& getErrors() const { return errors_; }
  const std::vector<std::string>& getWarnings() const { return warnings_; }
  bool isOk() const { return errors_.empty(); }

  // The text form; texts from the file are made terminal-safe.
  void print(std::ostream& os) const;
  // One JSON document on one line, without a line end.
  void writeJson(std::ostream& os) const;

 private:
  std::string path_;
  std::vector<Tag> tags_;
  MPEGStreamInfo stream_;
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

// The JSON form, under the name the WAV report's has.
inline void writeReportJson(std::ostream& os, const MPEGReport& report) { report.writeJson(os); }

}  // namespace tool
}  // namespace sonorel
