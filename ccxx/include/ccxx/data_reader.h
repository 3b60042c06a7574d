#pragma once

#include "ccxx/blob.h"
#include "ccxx/data_encoder.h"
#include "ccxx/exception.h"
#include "ccxx/export.h"
#include "ccxx/string.h"

namespace ccxx {

// Typed reader of binary data with a context stack. Reading past a context's end throws
// IOException; reading past the end of the data throws EOFException. A length never makes the
// reader allocate more than the context holds.
class CCXX_API DataReader : public DataEncoder {
 public:
  ~DataReader() override;

  DataReader& operator>>(bool& v);
  DataReader& operator>>(int8& v);
  DataReader& operator>>(uint8& v);
  DataReader& operator>>(char& v);
  DataReader& operator>>(int16& v);
  DataReader& operator>>(uint16& v);
  DataReader& operator>>(int32& v);
  DataReader& operator>>(uint32& v);
  DataReader& operator>>(int64& v);
  DataReader& operator>>(uint64& v);
  // A fixed-length string (SetLength) or, with variable length, bytes up to a zero byte (consumed)
  // or the end of the context.
  DataReader& operator>>(String& v);
  // A fixed-length blob (SetLength) or, with variable length, everything left in the context.
  DataReader& operator>>(Blob& v);

  DataReader& operator>>(const SetEndianness& m);
  DataReader& operator>>(const SetLength& m);
  DataReader& operator>>(const SetStringPadding& m);
  DataReader& operator>>(const SetLimit& m);
  DataReader& operator>>(const Skip& m);
  DataReader& operator>>(const Align& m);

  // Arrays of count elements in the current byte order; the bulk paths for sample data.
  void read(uint8* dest, size_t count);
  void read(int16* dest, size_t count);
  void read(uint16* dest, size_t count);
  void read(int32* dest, size_t count);
  // Reads up to count bytes, as many as the context and the data hold; returns how many.
  size_t readAvailable(uint8* dest, size_t count);

  void setOffset(int64 offset) override;
  void skip(int64 count) override;

 protected:
  DataReader();

  // Reads exactly n bytes from the source at the position or throws EOFException.
  virtual void readBytes(uint8* dest, size_t n) = 0;
  // Reads up to n bytes; returns how many (0 at the end of the data).
  virtual size_t readSome(uint8* dest, size_t n) = 0;
  // Moves the source to an absolute position.
  virtual void seekTo(int64 position) = 0;

  // Bytes the source already holds in memory: absolute positions [start, start + length) are at
  // data. Reads inside this window are served here, without the virtual calls; a source that
  // refills or drops its buffer sets the window again (or clears it).
  void setWindow(const uint8* data, int64 start, size_t length) {
    window_ = data;
    window_start_ = start;
    window_length_ = length;
  }
  void clearWindow() { window_length_ = 0; }

 private:
  // Throws IOException past a context's end, EOFException past the end of the data.
  void checkAvailable(int64 n) const;
  void take(void* dest, size_t n);
  size_t readSomeChecked(uint8* c);
  template <typename I>
  I readInt();

  const uint8* window_ = nullptr;
  int64 window_start_ = 0;
  size_t window_length_ = 0;
  template <typename I>
  void readArray(I* dest, size_t count);
};

}  // namespace ccxx
