/*
 * Encodes values into a byte stream. Each value is turned into bytes in the configured endianness
 * and passed to put, which checks them against the current context, writes them and advances the
 * position. Objects such as SetLength or Skip, streamed with <<, change settings that later writes
 * read, or write filler bytes. Strings and blobs use the length setting to choose between a
 * free-length form and a fixed-size field.
 */
#include "ccxx/data_writer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ccxx {

DataWriter::DataWriter() = default;
DataWriter::~DataWriter() = default;

void DataWriter::put(const void* src, size_t n) {
  // Empty writes return before checkContext, so a zero-length value passes even at the end of a
  // bounded context.
  if (n == 0) return;
  checkContext(static_cast<int64>(n), "write");
  writeBytes(static_cast<const uint8*>(src), n);
  advance(static_cast<int64>(n));
}

template <typename I>
void DataWriter::writeInt(I value) {
  // Bytes are taken from the low end of v, 8 bits per step: 0x1234 as uint16 gives 34 12 in
  // little-endian order and 12 34 in big-endian order.
  uint8 b[sizeof(I)];
  uint64 v = static_cast<uint64>(value);
  if (getEndianness() == ENDIAN_LITTLE) {
    for (size_t i = 0; i < sizeof(I); ++i, v >>= 8) b[i] = static_cast<uint8>(v);
  } else {
    for (size_t i = sizeof(I); i-- > 0; v >>= 8) b[i] = static_cast<uint8>(v);
  }
  put(b, sizeof(I));
}

DataWriter& DataWriter::operator<<(bool v) {
  writeInt<uint8>(v ? 1 : 0);
  return *this;
}
DataWriter& DataWriter::operator<<(int8 v) {
  // Signed values go through the unsigned type of the same size, so -1 as int8 is written as 0xFF.
  writeInt<uint8>(static_cast<uint8>(v));
  return *this;
}
DataWriter& DataWriter::operator<<(uint8 v) {
  writeInt<uint8>(v);
  return *this;
}
DataWriter& DataWriter::operator<<(char v) {
  writeInt<uint8>(static_cast<uint8>(v));
  return *this;
}
DataWriter& DataWriter::operator<<(int16 v) {
  writeInt<uint16>(static_cast<uint16>(v));
  return *this;
}
DataWriter& DataWriter::operator<<(uint16 v) {
  writeInt<uint16>(v);
  return *this;
}
DataWriter& DataWriter::operator<<(int32 v) {
  writeInt<uint32>(static_cast<uint32>(v));
  return *this;
}
DataWriter& DataWriter::operator<<(uint32 v) {
  writeInt<uint32>(v);
  return *this;
}
DataWriter& DataWriter::operator<<(int64 v) {
  writeInt<uint64>(static_cast<uint64>(v));
  return *this;
}
DataWriter& DataWriter::operator<<(uint64 v) {
  writeInt<uint64>(v);
  return *this;
}

DataWriter& DataWriter::operator<<(const String& v) {
  // A length of 0 writes the text plus a terminating zero byte. Any other length makes a field of
  // exactly that many bytes, cut short or padded with spaces or zero bytes as the padding flag
  // says: length 5 with padding turns "ab" into "ab" plus three spaces.
  size_t length = getLength();
  if (length == 0) {
    put(v.data(), v.length());
    uint8 zero = 0;
    put(&zero, 1);
    return *this;
  }
  checkContext(static_cast<int64>(length), "write");
  std::vector<uint8> field(length, getStringPadding() ? ' ' : 0);
  std::copy_n(v.data(), std::min(length, v.length()), field.begin());
  put(field.data(), length);
  return *this;
}

DataWriter& DataWriter::operator<<(const Blob& v) {
  // Same rule as for strings, except that padding is always zero bytes and no terminator is added
  // when the length is 0.
  size_t length = getLength();
  if (length == 0) {
    put(v.getData(), v.getLength());
    return *this;
  }
  checkContext(static_cast<int64>(length), "write");
  std::vector<uint8> field(length, 0);
  std::copy_n(v.getData(), std::min(length, v.getLength()), field.begin());
  put(field.data(), length);
  return *this;
}

DataWriter& DataWriter::operator<<(const SetEndianness& m) {
  setEndianness(m.endianness);
  return *this;
}
DataWriter& DataWriter::operator<<(const SetLength& m) {
  setLength(m.length);
  return *this;
}
DataWriter& DataWriter::operator<<(const SetStringPadding& m) {
  setStringPadding(m.padding);
  return *this;
}
DataWriter& DataWriter::operator<<(const SetLimit& m) {
  setLimit(m.limit);
  return *this;
}
DataWriter& DataWriter::operator<<(const Skip& m) {
  skip(m.count);
  return *this;
}
DataWriter& DataWriter::operator<<(const Align& m) {
  align(m.boundary);
  return *this;
}

template <typename I>
void DataWriter::writeArray(const I* src, size_t count) {
  bool host_little = true;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  host_little = false;
#endif
  // Single bytes, or a stream order that matches the host, let the whole array go out in one put;
  // otherwise writeInt reorders each element.
  if (sizeof(I) == 1 || host_little == (getEndianness() == ENDIAN_LITTLE)) {
    put(src, count * sizeof(I));
    return;
  }
  checkContext(static_cast<int64>(count * sizeof(I)), "write");
  for (size_t i = 0; i < count; ++i) writeInt(src[i]);
}

void DataWriter::write(const uint8* src, size_t count) { put(src, count); }
void DataWriter::write(const int16* src, size_t count) { writeArray(src, count); }
void DataWriter::write(const uint16* src, size_t count) { writeArray(src, count); }
void DataWriter::write(const int32* src, size_t count) { writeArray(src, count); }

void DataWriter::setOffset(int64 offset) {
  // start is where the current context begins in the stream. The new offset is relative to it and
  // may not pass the context end unless that end is UNBOUNDED.
  int64 start = getCumulativeOffset() - getOffset();
  if (offset < 0) throw IOException("negative offset");
  int64 end = contextEnd();
  if (end != UNBOUNDED && offset > end - start)
    throw IOException("offset beyond the end of the context");
  seekTo(start + offset);
  pos_ = start + offset;
}

void DataWriter::skip(int64 count) {
  if (count < 0) throw IOException("negative skip");
  checkContext(count, "write");
  // Skipped bytes are written as zeros, at most 512 per put: 1300 bytes go out as 512, 512 and
  // 276.
  static const uint8 zeros[512] = {};
  while (count > 0) {
    size_t n = static_cast<size_t>(std::min<int64>(count, sizeof(zeros)));
    put(zeros, n);
    count -= static_cast<int64>(n);
  }
}

}  // namespace ccxx
