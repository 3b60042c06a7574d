#pragma once

#include "ccxx/blob.h"
#include "ccxx/data_encoder.h"
#include "ccxx/export.h"
#include "ccxx/string.h"

namespace ccxx {

// Typed writer of binary data with a context stack. Writing past a context's limit throws
// IOException. Writers may move back (setOffset) to patch a length and return.
class CCXX_API DataWriter : public DataEncoder {
 public:
  ~DataWriter() override;

  DataWriter& operator<<(bool v);
  DataWriter& operator<<(int8 v);
  DataWriter& operator<<(uint8 v);
  DataWriter& operator<<(char v);
  DataWriter& operator<<(int16 v);
  DataWriter& operator<<(uint16 v);
  DataWriter& operator<<(int32 v);
  DataWriter& operator<<(uint32 v);
  DataWriter& operator<<(int64 v);
  DataWriter& operator<<(uint64 v);
  // Fixed length (SetLength): cut to the width, tail filled with spaces (padding on) or zero bytes.
  // Variable length: the bytes and a terminating zero byte. A null string writes as empty.
  DataWriter& operator<<(const String& v);
  DataWriter& operator<<(const char* v) { return *this << String(v); }
  // Fixed length: cut or zero-filled to the width. Variable length: every byte.
  DataWriter& operator<<(const Blob& v);

  DataWriter& operator<<(const SetEndianness& m);
  DataWriter& operator<<(const SetLength& m);
  DataWriter& operator<<(const SetStringPadding& m);
  DataWriter& operator<<(const SetLimit& m);
  DataWriter& operator<<(const Skip& m);
  DataWriter& operator<<(const Align& m);

  void write(const uint8* src, size_t count);
  void write(const int16* src, size_t count);
  void write(const uint16* src, size_t count);
  void write(const int32* src, size_t count);

  void setOffset(int64 offset) override;
  // Emits count zero bytes.
  void skip(int64 count) override;
  // Pushes buffered bytes to the destination.
  virtual void flush() {}

 protected:
  DataWriter();

  virtual void writeBytes(const uint8* src, size_t n) = 0;
  virtual void seekTo(int64 position) = 0;

 private:
  void put(const void* src, size_t n);
  template <typename I>
  void writeInt(I v);
  template <typename I>
  void writeArray(const I* src, size_t count);
};

}  // namespace ccxx
