#pragma once

#include <string>
#include <vector>

#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// One thing met in a WAV file, in file order: a chunk with the chunks inside it, or a stretch of
// bytes where chunks should be.
struct ChunkNode {
  enum class Kind {
    CHUNK,
    // A run of zero bytes where a chunk header should be, one node however long.
    ZERO_PADDING,
    // What lies after the end of the RIFF chunk and does not read as chunk headers.
    TRAILING_BYTES,
  };

  Kind kind = Kind::CHUNK;
  // The chunk's four type bytes; empty for the other kinds.
  std::string type;
  // File offset of the chunk header, or of the first byte of the stretch.
  ccxx::int64 offset = 0;
  // A chunk's length field as read; the number of bytes for the other kinds.
  ccxx::int64 length = 0;
  // Bytes of a chunk's body that the file holds (at most its length).
  ccxx::int64 held = 0;
  // The chunk as read. Null when its body failed to read (see error) or was not read because a
  // chunk of a type without a class of its own was longer than the reader keeps.
  ChunkPtr chunk;
  // Why the body could not be read; empty when it was.
  std::string error;
  // For an item of a LIST INFO chunk: its text, up to the first zero byte.
  std::string text;
  std::vector<ChunkNode> children;
};

// A chunk type for people: bytes outside printable ASCII (and the backslash) written as \xNN.
SONOREL_API std::string printableChunkType(const std::string& type);

}  // namespace sonorel
