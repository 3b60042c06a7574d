#pragma once

#include <algorithm>

#include "ccxx/data_encoder.h"
#include "ccxx/types.h"

namespace sonorel {

// Opens a coder context for one chunk body and closes it again, also when the body throws.
// Offsets inside the scope count from the start of the body (alignment is relative to it), the
// scope's byte order, padding and fixed length do not leak into the caller's context, and a
// reader with a known chunk length is limited to that body plus its pad byte, so that a chunk
// class cannot read into the next chunk whatever its layout or length fields claim.
class ChunkBodyScope {
 public:
  // length: the chunk's body length from its header; 0 when it is not known (no limit is added).
  ChunkBodyScope(ccxx::DataEncoder& coder, ccxx::uint32 length) : coder_(coder) {
    coder_.pushContext();
    if (length == 0) return;
    ccxx::int64 limit = boundedLimit(coder_, length);
    // A context already at its end needs no limit of its own: it cannot be read past anyway.
    if (limit > 0) coder_.setLimit(limit);
  }

  // The limit of a body of the given length in the coder's current context: the body and its pad
  // byte, cut to what the enclosing context holds. The file walker bounds every chunk with it too.
  static ccxx::int64 boundedLimit(const ccxx::DataEncoder& coder, ccxx::uint32 length) {
    ccxx::int64 padded = static_cast<ccxx::int64>(length) + (length & 1u);
    return std::min(padded, coder.getRemaining());
  }
  ~ChunkBodyScope() {
    try {
      coder_.popContext();
    } catch (...) {
      // The scope pushed the context itself, so there is always one to pop.
    }
  }
  ChunkBodyScope(const ChunkBodyScope&) = delete;
  ChunkBodyScope& operator=(const ChunkBodyScope&) = delete;

  // Bytes left in the body; DataEncoder::UNBOUNDED when neither the chunk nor the source bounds it.
  ccxx::int64 getRemaining() const { return coder_.getRemaining(); }

  // Moves to an even offset of the body when a byte is there to skip; a body that ends on an odd
  // offset (a last chunk written without its pad byte) is not an error.
  void alignToEven() {
    if ((coder_.getOffset() & 1) == 0) return;
    ccxx::int64 remaining = coder_.getRemaining();
    if (remaining > 0) coder_.skip(1);
  }

 private:
  ccxx::DataEncoder& coder_;
};

}  // namespace sonorel
