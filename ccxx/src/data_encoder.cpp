/*
 * Keeps the stack of nested contexts used by the data readers and writers. Each context records
 * where it starts, an optional limit with its end, and the settings it inherited. pushContext
 * opens an unlimited context at the current position, and popContext closes it but never the
 * outermost one. setLimit checks a new limit against the enclosing context and the source end.
 */
#include "ccxx/data_encoder.h"

#include <algorithm>

#include "ccxx/exception.h"

namespace ccxx {

DataEncoder::DataEncoder() { contexts_.emplace_back(); }
DataEncoder::~DataEncoder() = default;

void DataEncoder::pushContext() {
  Context c = top();
  // The new context is a copy of the enclosing one, so the inherited settings and end carry over,
  // while start, limit and length start afresh.
  c.start = pos_;
  c.limit = 0;
  c.length = 0;
  contexts_.push_back(c);
}

void DataEncoder::popContext() {
  if (contexts_.size() <= 1) throw IOException("no context to pop");
  contexts_.pop_back();
}

void DataEncoder::setLimit(int64 limit) {
  if (limit < 0) throw IOException("negative context limit");
  if (limit > 0) {
    Context& c = top();
    int64 enclosing = std::min(enclosingEnd(), getSourceEnd());
    // Comparing limit with enclosing - start, rather than adding start + limit, avoids overflow.
    if (c.start > enclosing || limit > enclosing - c.start)
      throw IOException("context limit beyond the end of the enclosing context");
  }
  Context& c = top();
  c.limit = limit;
  // A limit of 0 removes the limit, and the end falls back to the enclosing context's end.
  c.end = limit > 0 ? c.start + limit : enclosingEnd();
}

int64 DataEncoder::getRemaining() const {
  int64 end = std::min(contextEnd(), getSourceEnd());
  if (end == UNBOUNDED) return UNBOUNDED;
  return end - pos_;
}

void DataEncoder::contextOverrun(const char* what) {
  throw IOException(std::string(what) + " beyond the end of the context");
}

void DataEncoder::align(int64 boundary) {
  if (boundary <= 1) return;
  int64 offset = getOffset();
  // For example, offset 13 with boundary 4 gives rem 1, so 3 bytes are skipped to reach 16.
  int64 rem = offset % boundary;
  if (rem != 0) skip(boundary - rem);
}

void DataEncoder::reset() {
  // Reset leaves a single fresh context at position 0.
  contexts_.clear();
  contexts_.emplace_back();
  pos_ = 0;
}

}  // namespace ccxx
