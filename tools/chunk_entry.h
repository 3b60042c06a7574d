#pragma once

#include <string>
#include <vector>

#include "ccxx/types.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {
namespace tool {

// One thing met while walking a file: a chunk, or a stretch of bytes where chunks should be.
// For a chunk: where it is, what its header says, the chunk object as read (null when its body
// failed to read) and, for containers, the chunks inside.
struct ChunkEntry {
  enum class Kind {
    CHUNK,
    // A run of zero bytes where a chunk header should be, taken as one entry however long.
    ZERO_PADDING,
    // What lies after the end of the RIFF chunk and does not read as chunk headers.
    TRAILING_BYTES,
  };

  Kind kind = Kind::CHUNK;
  std::string type;
  ccxx::int64 offset = 0;
  // A chunk's length field as read; the number of bytes for the other kinds.
  ccxx::int64 length = 0;
  ChunkPtr chunk;
  // Why the body could not be read; empty when it was.
  std::string error;
  // The text of an item of a LIST INFO chunk (its bytes up to the first zero byte); empty for
  // every other chunk.
  std::string text;
  std::vector<ChunkEntry> children;
};

// How an entry's kind is named in the text and JSON forms ("chunk", "zero padding", ...).
inline const char* entryKindName(ChunkEntry::Kind kind) {
  switch (kind) {
    case ChunkEntry::Kind::ZERO_PADDING:
      return "zero padding";
    case ChunkEntry::Kind::TRAILING_BYTES:
      return "trailing bytes";
    case ChunkEntry::Kind::CHUNK:
    default:
      return "chunk";
  }
}

}  // namespace tool
}  // namespace sonorel
