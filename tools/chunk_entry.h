#pragma once

#include <string>
#include <vector>

#include "ccxx/types.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {
namespace tool {

// One chunk met while walking a file: where it is, what its header says, the chunk object as
// read (null when its body failed to read) and, for containers, the chunks inside.
struct ChunkEntry {
  std::string type;
  ccxx::int64 offset = 0;
  ccxx::uint32 length = 0;
  ChunkPtr chunk;
  // Why the body could not be read; empty when it was.
  std::string error;
  // The text of an item of a LIST INFO chunk (its bytes up to the first zero byte); empty for
  // every other chunk.
  std::string text;
  std::vector<ChunkEntry> children;
};

}  // namespace tool
}  // namespace sonorel
