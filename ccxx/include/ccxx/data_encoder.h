#pragma once

#include <vector>

#include "ccxx/export.h"
#include "ccxx/types.h"

namespace ccxx {

// Manipulators: stream them into a DataReader or DataWriter; each acts on what follows in the
// current context.
struct SetEndianness {
  explicit SetEndianness(Endianness e) : endianness(e) {}
  Endianness endianness;
};
// The next strings and blobs are exactly n bytes, the next arrays n elements; 0: variable length.
struct SetLength {
  explicit SetLength(size_t n) : length(n) {}
  size_t length;
};
// On: fixed-length texts are filled with spaces and trailing spaces are dropped on reading.
// Off: filled with zero bytes; reading stops at the first zero byte.
struct SetStringPadding {
  explicit SetStringPadding(bool on) : padding(on) {}
  bool padding;
};
// The context ends n bytes after its start; 0 removes the limit.
struct SetLimit {
  explicit SetLimit(int64 n) : limit(n) {}
  int64 limit;
};
// Skips n bytes (a writer emits zero bytes).
struct Skip {
  explicit Skip(int64 n) : count(n) {}
  int64 count;
};
// Moves to the next multiple of n of the context offset.
struct Align {
  explicit Align(int64 n) : boundary(n) {}
  int64 boundary;
};

// Common base of DataReader and DataWriter: a stack of contexts over one absolute position.
// Each context starts where it was pushed (its offset 0), ends at its limit or where the enclosing
// context ends, and keeps its own byte order, string padding and fixed length.
class CCXX_API DataEncoder {
 public:
  static constexpr int64 UNBOUNDED = INT64_MAX;

  virtual ~DataEncoder();

  void pushContext();
  // Throws IOException when only the root context is left.
  void popContext();
  // Number of contexts pushed on top of the root context.
  size_t getContextDepth() const { return contexts_.size() - 1; }

  // Offset from the start of the current context.
  int64 getOffset() const { return pos_ - top().start; }
  // Offset from the start of the data (the root context).
  int64 getCumulativeOffset() const { return pos_; }
  // The current context's own limit; 0 when it has none.
  int64 getLimit() const { return top().limit; }
  // Sets the current context's limit (0 removes it). Throws IOException, leaving the limit as it
  // was, when the context would end beyond the enclosing context's end.
  void setLimit(int64 limit);
  // Bytes from the position to where the current context ends; negative when the position lies
  // beyond that end, UNBOUNDED when nothing bounds the context.
  int64 getRemaining() const;

  Endianness getEndianness() const { return top().endianness; }
  void setEndianness(Endianness e) { top().endianness = e; }
  size_t getLength() const { return top().length; }
  void setLength(size_t n) { top().length = n; }
  bool getStringPadding() const { return top().padding; }
  void setStringPadding(bool on) { top().padding = on; }

  // Moves to an offset of the current context.
  virtual void setOffset(int64 offset) = 0;
  virtual void skip(int64 count) = 0;
  void align(int64 boundary);
  // Drops every context and starts again at position 0 with default settings (big-endian).
  virtual void reset();

 protected:
  struct Context {
    int64 start = 0;
    int64 limit = 0;
    // Absolute end set by this context's limit or the enclosing contexts'; UNBOUNDED when none.
    int64 end = UNBOUNDED;
    Endianness endianness = ENDIAN_BIG;
    size_t length = 0;
    bool padding = false;
  };

  DataEncoder();

  Context& top() { return contexts_.back(); }
  const Context& top() const { return contexts_.back(); }
  // Absolute end imposed by the contexts' limits, ignoring the data source.
  int64 contextEnd() const { return contexts_.back().end; }
  // The same for the context enclosing the current one.
  int64 enclosingEnd() const {
    return contexts_.size() > 1 ? contexts_[contexts_.size() - 2].end : UNBOUNDED;
  }
  // Absolute end of the data source itself; UNBOUNDED when it has none (writers, open streams).
  virtual int64 getSourceEnd() const { return UNBOUNDED; }
  // Throws IOException when n bytes from the position would cross a context's end.
  void checkContext(int64 n, const char* what) const {
    int64 end = contextEnd();
    if (end != UNBOUNDED && (pos_ > end || n > end - pos_)) contextOverrun(what);
  }
  [[noreturn]] static void contextOverrun(const char* what);
  void advance(int64 n) { pos_ += n; }

  int64 pos_ = 0;

 private:
  std::vector<Context> contexts_;
};

}  // namespace ccxx
