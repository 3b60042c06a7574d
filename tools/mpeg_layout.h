#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ccxx/types.h"
#include "sonorel/mpeg/mpeg1_audio_file.h"

namespace sonorel {
namespace tool {

// Where the tags and the audio of an MPEG audio file stand.
struct MPEGLayout {
  // Opens the file and reads its tags. Throws ccxx::IOException when it cannot be opened; a tag
  // that cannot be read is noted in tag_errors, with what was read of it kept.
  static MPEGLayout read(const std::string& path);
  // Whether a file starts like an MPEG audio file (an ID3v2 tag or MPEG frames); false when it
  // cannot be read.
  static bool isMPEGFile(const std::string& path);

  // Owns the tags.
  std::unique_ptr<MPEG1AudioFile> file;
  // The tag at the start, or else the ID3v1 tag at the end; null when there is none.
  ID3Tag* tag = nullptr;
  // Bytes of the ID3v2 tag at the start (header and footer included), 128 for an ID3v1 tag
  // there, else 0.
  ccxx::int64 start_tag_length = 0;
  // The audio lies in [audio_start, audio_end): between the tags.
  ccxx::int64 audio_start = 0;
  ccxx::int64 audio_end = 0;
  std::vector<std::string> tag_errors;
};

}  // namespace tool
}  // namespace sonorel
