// Buffers writes to a Stream at positions counted from where the stream stood at construction,
// holding one contiguous range. That range is written back, after a seek, when a write that does
// not touch it arrives, on flush(), and in the destructor, which logs lost data instead of
// throwing.
#define LOG_SOURCE "stream_data_writer"

#include "ccxx/stream_data_writer.h"

#include <algorithm>
#include <cstring>

#include "ccxx/log.h"

namespace ccxx {

StreamDataWriter::StreamDataWriter(Stream& stream)
    : stream_(stream), base_(stream.tell()), buffer_(BUFFER_SIZE) {}

StreamDataWriter::~StreamDataWriter() {
  try {
    flush();
  } catch (const Exception& e) {
    CCXX_LOG(Log::ERROR, "buffered data lost: %s", e.what());
  } catch (...) {
    CCXX_LOG(Log::ERROR, "buffered data lost");
  }
}

void StreamDataWriter::reset() { DataWriter::reset(); }

// Seeks first because the buffered range may lie behind the stream's current position, then loops
// over short writes.
void StreamDataWriter::writeStream(const uint8* src, size_t n, int64 position) {
  stream_.seek(base_ + position);
  size_t done = 0;
  while (done < n) done += stream_.write(src + done, n - done);
}

void StreamDataWriter::writeBytes(const uint8* src, size_t n) {
  int64 at = pos_;
  int64 buffer_end = buffer_start_ + static_cast<int64>(buffer_length_);
  // Writes inside or right after the buffered range join it while they fit.
  if (buffer_length_ > 0 && at >= buffer_start_ && at <= buffer_end &&
      static_cast<uint64>(at - buffer_start_) + n <= buffer_.size()) {
    size_t offset = static_cast<size_t>(at - buffer_start_);
    std::memcpy(buffer_.data() + offset, src, n);
    buffer_length_ = std::max(buffer_length_, offset + n);
    return;
  }
  flush();
  // Writes at least as large as the buffer go directly to the stream.
  if (n >= buffer_.size()) {
    writeStream(src, n, at);
    return;
  }
  std::memcpy(buffer_.data(), src, n);
  buffer_start_ = at;
  buffer_length_ = n;
}

void StreamDataWriter::seekTo(int64 position) {
  // The buffer stays: going back to patch a length inside it costs no I/O.
  if (position < 0) throw IOException("negative stream position");
}

void StreamDataWriter::flush() {
  // buffer_length_ is cleared only after the write succeeds, so a failed flush keeps the data for
  // a later try.
  if (buffer_length_ > 0) {
    writeStream(buffer_.data(), buffer_length_, buffer_start_);
    buffer_length_ = 0;
  }
  stream_.flush();
}

}  // namespace ccxx
