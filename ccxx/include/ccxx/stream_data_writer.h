#pragma once

#include <vector>

#include "ccxx/data_writer.h"
#include "ccxx/export.h"
#include "ccxx/stream.h"

namespace ccxx {

// Buffered writer over a Stream. Its position 0 is the stream's position when the writer is made.
// It may move back (setOffset) to patch a length and forward again; bytes reach the stream on
// flush(), when the buffer is full, when the writer moves outside the buffered range, and on
// destruction (where a failure is logged, not thrown: call flush() to see it). Each write to the
// stream seeks it first, so others may move or use the stream in between.
class CCXX_API StreamDataWriter : public DataWriter {
 public:
  static constexpr size_t BUFFER_SIZE = 64 * 1024;

  // The stream stays the caller's and must outlive the writer.
  explicit StreamDataWriter(Stream& stream);
  ~StreamDataWriter() override;

  Stream& getStream() { return stream_; }
  void flush() override;
  void reset() override;

 protected:
  void writeBytes(const uint8* src, size_t n) override;
  void seekTo(int64 position) override;

 private:
  void writeStream(const uint8* src, size_t n, int64 position);

  Stream& stream_;
  int64 base_;
  std::vector<uint8> buffer_;
  int64 buffer_start_ = 0;    // writer position of buffer_[0]
  size_t buffer_length_ = 0;  // bytes of buffer_ holding data to be written
};

}  // namespace ccxx
