#pragma once

#include <string>
#include <vector>

#include "ccxx/types.h"
#include "sonorel/riff/chunk.h"
#include "sonorel/wave/chunk_node.h"

namespace sonorel {
namespace tool {

// One thing met while walking a file: a chunk with the chunks inside it, or a stretch of bytes
// where chunks should be, as the library's whole-file walk lists it.
using ChunkEntry = ChunkNode;

// The dump line of a chunk whose body was not read (too long to keep, of a type without a class).
std::string unreadChunkLine(const ChunkEntry& entry);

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
