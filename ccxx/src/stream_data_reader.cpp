/*
 * Serves DataReader reads from a Stream through one buffer, counting positions from where the
 * stream stood at construction. A read is copied from the buffer when the buffer covers the
 * position; otherwise the buffer is refilled, and large reads go straight to the stream. When the
 * reader counts as shared, every read skips the buffer. For a writable stream the end is asked of
 * the stream each time instead of being taken once.
 */
#include "ccxx/stream_data_reader.h"

#include <algorithm>
#include <cstring>

namespace ccxx {

StreamDataReader::StreamDataReader(Stream& stream)
    : stream_(stream), base_(stream.tell()), shared_(stream.isWritable()) {
  int64 size = stream.getSize();
  // A negative size means the length is unknown. A stream already past its end gives 0: size 100
  // with base 120 gives 0.
  end_ = size < 0 ? UNBOUNDED : std::max<int64>(0, size - base_);
}

int64 StreamDataReader::getSourceEnd() const {
  if (!shared_) return end_;
  int64 size = stream_.getSize();
  return size < 0 ? UNBOUNDED : std::max<int64>(0, size - base_);
}

StreamDataReader::~StreamDataReader() = default;

void StreamDataReader::reset() { DataReader::reset(); }

// Counts the bytes from position to the end of the buffer, or 0 outside it. With 50 bytes buffered
// at 100, position 120 gives 30 and position 150 gives 0.
size_t StreamDataReader::buffered(int64 position) const {
  if (position < buffer_start_ || position >= buffer_start_ + static_cast<int64>(buffer_length_))
    return 0;
  return static_cast<size_t>(buffer_start_ + static_cast<int64>(buffer_length_) - position);
}

// Retries short reads and stops at the first 0, so a short result means the stream has ended.
size_t StreamDataReader::readStream(uint8* dest, size_t n, int64 position) {
  size_t done = 0;
  while (done < n) {
    size_t k = stream_.readAt(dest + done, n - done, base_ + position + static_cast<int64>(done));
    if (k == 0) break;
    done += k;
  }
  return done;
}

size_t StreamDataReader::fill(int64 position) {
  // A refill that continues the previous one reads the whole buffer; the first one after a jump
  // reads a page, so that looking at a header costs one small read instead of a full buffer.
  bool sequential =
      buffer_length_ > 0 && position == buffer_start_ + static_cast<int64>(buffer_length_);
  size_t want = sequential ? BUFFER_SIZE : std::min(BUFFER_SIZE, FIRST_FILL_SIZE);
  // The buffer is emptied before the read, so a read that throws leaves no stale window behind.
  buffer_length_ = 0;
  clearWindow();
  // The buffer only grows; a smaller request reuses the capacity already there.
  if (want > buffer_capacity_) {
    buffer_.reset(new uint8[want]);
    buffer_capacity_ = want;
  }
  buffer_start_ = position;
  buffer_length_ = readStream(buffer_.get(), want, position);
  setWindow(buffer_.get(), buffer_start_, buffer_length_);
  return buffer_length_;
}

void StreamDataReader::readBytes(uint8* dest, size_t n) {
  int64 at = pos_;
  // On a shared reader the buffer is dropped and the bytes come straight from the stream, so
  // nothing read earlier is served again.
  if (isShared()) {
    buffer_length_ = 0;
    clearWindow();
    if (readStream(dest, n, at) < n) throw EOFException("end of stream reached");
    return;
  }
  while (n > 0) {
    size_t k = buffered(at);
    // Example: with 100..149 buffered, reading 80 bytes at 120 copies 30. Then, at 150, the
    // remaining 50 trigger a sequential refill if 50 is below BUFFER_SIZE.
    if (k > 0) {
      k = std::min(k, n);
      std::memcpy(dest, buffer_.get() + (at - buffer_start_), k);
    } else if (n >= BUFFER_SIZE) {
      // Large reads bypass the buffer.
      k = readStream(dest, n, at);
      if (k == 0) throw EOFException("end of stream reached");
    } else {
      if (fill(at) == 0) throw EOFException("end of stream reached");
      continue;
    }
    dest += k;
    n -= k;
    at += static_cast<int64>(k);
  }
}

size_t StreamDataReader::readSome(uint8* dest, size_t n) {
  if (n == 0) return 0;
  int64 at = pos_;
  if (isShared()) {
    buffer_length_ = 0;
    clearWindow();
    return readStream(dest, n, at);
  }
  size_t k = buffered(at);
  if (k == 0) {
    if (n >= BUFFER_SIZE) return readStream(dest, n, at);
    k = fill(at);
    if (k == 0) return 0;
  }
  k = std::min(k, n);
  std::memcpy(dest, buffer_.get() + (at - buffer_start_), k);
  return k;
}

void StreamDataReader::seekTo(int64 position) {
  // Nothing moves until the next read: seeking within the buffer costs no I/O.
  if (position < 0) throw IOException("negative stream position");
}

}  // namespace ccxx
