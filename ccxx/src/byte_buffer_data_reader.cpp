/*
 * A DataReader over a ByteBuffer, whose position at construction becomes offset 0. Seeks and the
 * source end are measured from that base up to the buffer's limit, and reset returns the buffer to
 * it. Reads go through the buffer's get, which moves the buffer's own position along with the
 * reader.
 */
#include "ccxx/byte_buffer_data_reader.h"

namespace ccxx {

ByteBufferDataReader::ByteBufferDataReader(ByteBuffer& buffer)
    : buffer_(buffer), base_(buffer.getPosition()) {}
ByteBufferDataReader::~ByteBufferDataReader() = default;

void ByteBufferDataReader::reset() {
  DataReader::reset();
  buffer_.setPosition(base_);
}

void ByteBufferDataReader::readBytes(uint8* dest, size_t n) {
  // A short get means the limit was reached, which readBytes reports as end of data.
  if (buffer_.get(dest, n) != n) throw EOFException("end of data reached");
}

// May return fewer than n bytes, or 0, at the buffer's limit; it never throws.
size_t ByteBufferDataReader::readSome(uint8* dest, size_t n) { return buffer_.get(dest, n); }

void ByteBufferDataReader::seekTo(int64 position) {
  // position may equal limit - base, which places the reader exactly at the end of the data.
  if (position < 0 || static_cast<uint64>(position) > buffer_.getLimit() - base_)
    throw EOFException("seek beyond the end of the data");
  buffer_.setPosition(base_ + static_cast<size_t>(position));
}

int64 ByteBufferDataReader::getSourceEnd() const {
  return static_cast<int64>(buffer_.getLimit() - base_);
}

}  // namespace ccxx
