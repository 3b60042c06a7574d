#pragma once

#include <memory>

#include "ccxx/data_reader.h"
#include "ccxx/export.h"
#include "ccxx/stream.h"

namespace ccxx {

// Buffered reader over a Stream. Its position 0 is the stream's position when the reader is made.
// It seeks both ways; reads of at least BUFFER_SIZE bytes go straight into the caller's memory.
// The stream may be moved or used by others between reads: each refill reads at its own offset
// (a positional read where the stream has one, else a seek and a read). On a
// stream that is also open for writing, the data ends where the stream ends now and nothing is
// buffered (each read goes to the stream), so bytes written meanwhile (and flushed) are seen; on a
// read-only stream the data ends where the stream ended when the reader was made.
class CCXX_API StreamDataReader : public DataReader {
 public:
  static constexpr size_t BUFFER_SIZE = 64 * 1024;
  // Bytes read by the first refill after a jump (opening, seeking); later refills fill the buffer.
  static constexpr size_t FIRST_FILL_SIZE = 4 * 1024;

  // The stream stays the caller's and must outlive the reader.
  explicit StreamDataReader(Stream& stream);
  ~StreamDataReader() override;

  Stream& getStream() { return stream_; }
  void reset() override;

 protected:
  void readBytes(uint8* dest, size_t n) override;
  size_t readSome(uint8* dest, size_t n) override;
  void seekTo(int64 position) override;
  int64 getSourceEnd() const override;

 private:
  // Refills the buffer from position on; returns the bytes now buffered.
  size_t fill(int64 position);
  // Bytes buffered at position (0 when position lies outside the buffer).
  size_t buffered(int64 position) const;
  // Reads up to n bytes at position (fewer only at the end of the stream); returns the count.
  size_t readStream(uint8* dest, size_t n, int64 position);
  // A stream open for writing may change under the reader: it is read unbuffered.
  // Decided once: a stream's mode does not change while it is open.
  bool isShared() const { return shared_; }

  Stream& stream_;
  int64 base_;
  int64 end_;
  bool shared_;
  // Allocated on demand, first a page, then BUFFER_SIZE once reading goes on sequentially, and
  // never zero-filled: opening a reader to look at a header stays cheap.
  std::unique_ptr<uint8[]> buffer_;
  size_t buffer_capacity_ = 0;
  int64 buffer_start_ = 0;  // reader position of buffer_[0]
  size_t buffer_length_ = 0;
};

}  // namespace ccxx
