/*
 * Decodes integers, strings, blobs and arrays from bytes supplied by a subclass through readBytes,
 * readSome and seekTo, using the endianness, length and padding of the current context. take is
 * the common path for fixed-size reads. It copies straight from the in-memory window when the
 * bytes lie wholly inside both the window and the context; otherwise it checks the context and
 * source end before reading. Every read advances pos_, so offsets and remaining counts follow the
 * bytes consumed. Manipulators streamed with >> change the current context's settings between
 * values.
 */
#include "ccxx/data_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace ccxx {

DataReader::DataReader() = default;
DataReader::~DataReader() = default;

void DataReader::checkAvailable(int64 n) const {
  if (n < 0) throw IOException("read length out of range");
  checkContext(n, "read");
  int64 source_end = getSourceEnd();
  // pos_ > source_end is tested first so the subtraction cannot go negative, and n is compared
  // with the difference instead of pos_ + n to avoid overflow.
  if (source_end != UNBOUNDED && (pos_ > source_end || n > source_end - pos_))
    throw EOFException("end of data reached");
}

void DataReader::take(void* dest, size_t n) {
  if (n == 0) return;
  // The window path applies only when pos_ lies inside the window, all n bytes fit in it, and they
  // do not cross the context end.
  int64 in_window = pos_ - window_start_;
  int64 end = contextEnd();
  if (in_window >= 0 && static_cast<uint64>(in_window) < window_length_ &&
      n <= window_length_ - static_cast<uint64>(in_window) &&
      (end == UNBOUNDED || (pos_ <= end && static_cast<int64>(n) <= end - pos_))) {
    std::memcpy(dest, window_ + in_window, n);
    advance(static_cast<int64>(n));
    return;
  }
  checkAvailable(static_cast<int64>(n));
  readBytes(static_cast<uint8*>(dest), n);
  advance(static_cast<int64>(n));
}

template <typename I>
I DataReader::readInt() {
  uint8 b[sizeof(I)];
  take(b, sizeof(I));
  uint64 v = 0;
  if (getEndianness() == ENDIAN_LITTLE) {
    // Little-endian data is built from the last byte down, so the bytes 01 02 give 0x0201.
    for (size_t i = sizeof(I); i-- > 0;) v = (v << 8) | b[i];
  } else {
    for (size_t i = 0; i < sizeof(I); ++i) v = (v << 8) | b[i];
  }
  // Signed results come from casting this unsigned value, which keeps two's-complement bit
  // patterns.
  return static_cast<I>(v);
}

DataReader& DataReader::operator>>(bool& v) {
  v = readInt<uint8>() != 0;
  return *this;
}
DataReader& DataReader::operator>>(int8& v) {
  v = static_cast<int8>(readInt<uint8>());
  return *this;
}
DataReader& DataReader::operator>>(uint8& v) {
  v = readInt<uint8>();
  return *this;
}
DataReader& DataReader::operator>>(char& v) {
  v = static_cast<char>(readInt<uint8>());
  return *this;
}
DataReader& DataReader::operator>>(int16& v) {
  v = static_cast<int16>(readInt<uint16>());
  return *this;
}
DataReader& DataReader::operator>>(uint16& v) {
  v = readInt<uint16>();
  return *this;
}
DataReader& DataReader::operator>>(int32& v) {
  v = static_cast<int32>(readInt<uint32>());
  return *this;
}
DataReader& DataReader::operator>>(uint32& v) {
  v = readInt<uint32>();
  return *this;
}
DataReader& DataReader::operator>>(int64& v) {
  v = static_cast<int64>(readInt<uint64>());
  return *this;
}
DataReader& DataReader::operator>>(uint64& v) {
  v = readInt<uint64>();
  return *this;
}

namespace {
constexpr size_t SMALL_FIELD_SIZE = 512;
}  // namespace

DataReader& DataReader::operator>>(String& v) {
  size_t length = getLength();
  // A positive length means a fixed-size field; length 0 means text ending at a zero byte, the
  // context end or the data end.
  if (length > 0) {
    // Checked against the context and the data before anything is allocated.
    checkAvailable(static_cast<int64>(length));
    // Fixed fields are mostly short or empty once trimmed: read them on the stack and allocate
    // only what the text needs.
    char field[SMALL_FIELD_SIZE];
    std::string large;
    char* bytes = field;
    if (length > SMALL_FIELD_SIZE) {
      large.resize(length);
      bytes = &large[0];
    }
    take(bytes, length);
    size_t n = length;
    // With padding, trailing spaces are trimmed, so an 8-byte "scot" field followed by four spaces
    // gives "scot". Without padding, the text is cut at the first zero byte.
    if (getStringPadding()) {
      while (n > 0 && bytes[n - 1] == ' ') --n;
    } else {
      const void* zero = std::memchr(bytes, 0, length);
      if (zero) n = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
    }
    v = String(bytes, n);
    return *this;
  }
  std::string text;
  while (getRemaining() > 0) {
    uint8 c = 0;
    // The terminating zero is consumed but not stored, and a source returning no byte ends the
    // text without an error.
    if (readSomeChecked(&c) == 0) break;
    if (c == 0) break;
    text += static_cast<char>(c);
  }
  v = String(std::move(text));
  return *this;
}

// Reads at most one byte and advances by the count actually read.
size_t DataReader::readSomeChecked(uint8* c) {
  size_t n = readSome(c, 1);
  advance(static_cast<int64>(n));
  return n;
}

DataReader& DataReader::operator>>(Blob& v) {
  size_t length = getLength();
  int64 remaining = getRemaining();
  if (length == 0) {
    // Length 0 means the rest of the context, which must be bounded so that a size can be
    // allocated.
    if (remaining == UNBOUNDED) throw IOException("blob of unbounded length");
    length = remaining > 0 ? static_cast<size_t>(remaining) : 0;
  }
  // Checked before the Blob is allocated, so an impossible length fails without allocating.
  checkAvailable(static_cast<int64>(length));
  Blob blob(length);
  take(blob.getData(), length);
  v = std::move(blob);
  return *this;
}

DataReader& DataReader::operator>>(const SetEndianness& m) {
  setEndianness(m.endianness);
  return *this;
}
DataReader& DataReader::operator>>(const SetLength& m) {
  setLength(m.length);
  return *this;
}
DataReader& DataReader::operator>>(const SetStringPadding& m) {
  setStringPadding(m.padding);
  return *this;
}
DataReader& DataReader::operator>>(const SetLimit& m) {
  setLimit(m.limit);
  return *this;
}
DataReader& DataReader::operator>>(const Skip& m) {
  skip(m.count);
  return *this;
}
DataReader& DataReader::operator>>(const Align& m) {
  align(m.boundary);
  return *this;
}

template <typename I>
void DataReader::readArray(I* dest, size_t count) {
  // Keeps count * sizeof(I) within UNBOUNDED before the multiplication is done.
  if (count > static_cast<size_t>(UNBOUNDED) / sizeof(I)) throw IOException("array too large");
  take(dest, count * sizeof(I));
  // Host order comes from compiler macros; without them the host is taken as little-endian.
  bool host_little = true;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  host_little = false;
#endif
  // Each element's bytes are reversed in place when the data's order differs from the host's.
  if (sizeof(I) > 1 && host_little != (getEndianness() == ENDIAN_LITTLE)) {
    for (size_t i = 0; i < count; ++i) {
      uint8* p = reinterpret_cast<uint8*>(dest + i);
      for (size_t a = 0, b = sizeof(I) - 1; a < b; ++a, --b) std::swap(p[a], p[b]);
    }
  }
}

void DataReader::read(uint8* dest, size_t count) { take(dest, count); }
void DataReader::read(int16* dest, size_t count) { readArray(dest, count); }
void DataReader::read(uint16* dest, size_t count) { readArray(dest, count); }
void DataReader::read(int32* dest, size_t count) { readArray(dest, count); }

size_t DataReader::readAvailable(uint8* dest, size_t count) {
  int64 remaining = getRemaining();
  // Returns up to count bytes, stopping early without throwing when readSome gives 0.
  if (remaining <= 0) return 0;
  if (remaining != UNBOUNDED && static_cast<int64>(count) > remaining)
    count = static_cast<size_t>(remaining);
  size_t done = 0;
  while (done < count) {
    size_t n = readSome(dest + done, count - done);
    if (n == 0) break;
    done += n;
    advance(static_cast<int64>(n));
  }
  return done;
}

void DataReader::setOffset(int64 offset) {
  // start is where the current context begins, found by taking the relative offset off the
  // cumulative one.
  int64 start = getCumulativeOffset() - getOffset();
  if (offset < 0) throw IOException("negative offset");
  int64 end = std::min(contextEnd(), getSourceEnd());
  // offset may equal the end, which positions the reader at the context's last byte plus one.
  if (offset > end - start) throw IOException("offset beyond the end of the context");
  seekTo(start + offset);
  // pos_ changes only after seekTo returns, so a failed seek leaves the position unchanged.
  pos_ = start + offset;
}

void DataReader::skip(int64 count) {
  if (count == 0) return;
  if (count < 0) throw IOException("negative skip");
  checkAvailable(count);
  // Skipped bytes are passed over by seeking rather than read.
  seekTo(pos_ + count);
  advance(count);
}

}  // namespace ccxx
