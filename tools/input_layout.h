#pragma once

#include <string>
#include <vector>

#include "ccxx/types.h"
#include "sonorel/riff/format_chunk.h"

namespace sonorel {
namespace tool {

// A stretch of the input's RIFF container that a conversion copies as it is: a chunk (header and
// body), or a run of zero bytes where a chunk header would be.
struct Segment {
  enum Kind { CHUNK, ZERO_PADDING };
  Kind kind = CHUNK;
  std::string type;
  // File offset of the chunk header, or of the first zero byte.
  ccxx::int64 offset = 0;
  // Body bytes that the file really holds (at most the length field), or zero bytes.
  ccxx::int64 length = 0;
};

// Where everything of a WAV file stands, from the top level of its RIFF container as the
// whole-file walk finds it (no body of an unknown chunk is read: memory follows the number of
// chunks, never the file size). "fact" is left out, since a conversion describes its audio anew.
struct InputLayout {
  // Walks the file; throws ccxx::IOException when it is no WAV file with a format and audio data.
  static InputLayout read(const std::string& path);

  std::vector<Segment> before_format;
  std::vector<Segment> before_data;
  std::vector<Segment> after_data;
  FormatChunk format;
  // The fmt chunk as stored, for a conversion that keeps it.
  Segment format_chunk;
  // The first data chunk: where its body starts and the bytes of it that the file holds.
  ccxx::int64 data_offset = 0;
  ccxx::int64 data_length = 0;
  // What lies after the end of the RIFF chunk, copied byte for byte after it.
  ccxx::int64 trailing_offset = 0;
  ccxx::int64 trailing_length = 0;
  // What the copy cannot keep exactly, for people.
  std::vector<std::string> notes;
};

}  // namespace tool
}  // namespace sonorel
