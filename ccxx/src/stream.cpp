/*
 * Default Stream operations, built from the virtual read, write and seek.
 */
#include "ccxx/stream.h"

#include "ccxx/exception.h"

namespace ccxx {

Stream::~Stream() = default;

size_t Stream::read(ByteBuffer& buffer) {
  // The buffer moves forward by the bytes actually read.
  size_t n = read(buffer.getPointer(), buffer.getRemaining());
  buffer.bump(n);
  return n;
}

// Seeks first, so unlike a positional read this moves the stream's position.
size_t Stream::readAt(uint8* dest, size_t count, int64 offset) {
  seek(offset);
  return read(dest, count);
}

// Loops over short reads; a read of 0 before count bytes have arrived throws EOFException.
void Stream::readFully(uint8* dest, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t n = read(dest + done, count - done);
    if (n == 0) throw EOFException("end of stream reached");
    done += n;
  }
}

size_t Stream::write(ByteBuffer& buffer) {
  size_t n = write(buffer.getPointer(), buffer.getRemaining());
  buffer.bump(n);
  return n;
}

}  // namespace ccxx
