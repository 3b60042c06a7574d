/*
 * A DataWriter into a ByteBuffer, whose position at construction becomes offset 0. Seeks are
 * bounded by the buffer's limit measured from that base, and reset moves the buffer back to the
 * base.
 */
#include "ccxx/byte_buffer_data_writer.h"

namespace ccxx {

ByteBufferDataWriter::ByteBufferDataWriter(ByteBuffer& buffer)
    : buffer_(buffer), base_(buffer.getPosition()) {}
ByteBufferDataWriter::~ByteBufferDataWriter() = default;

void ByteBufferDataWriter::reset() {
  DataWriter::reset();
  buffer_.setPosition(base_);
}

void ByteBufferDataWriter::writeBytes(const uint8* src, size_t n) {
  // Space is checked before put, so an overflowing write fails without storing a partial value.
  if (buffer_.getRemaining() < n) throw IOException("buffer overflow");
  buffer_.put(src, n);
}

void ByteBufferDataWriter::seekTo(int64 position) {
  if (position < 0 || static_cast<uint64>(position) > buffer_.getLimit() - base_)
    throw IOException("seek beyond the end of the buffer");
  buffer_.setPosition(base_ + static_cast<size_t>(position));
}

}  // namespace ccxx
