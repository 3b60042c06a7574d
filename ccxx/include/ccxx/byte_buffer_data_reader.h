#pragma once

#include "ccxx/buffer.h"
#include "ccxx/data_reader.h"
#include "ccxx/export.h"

namespace ccxx {

// Reads a byte buffer from its position up to its limit, advancing its position.
class CCXX_API ByteBufferDataReader : public DataReader {
 public:
  // The buffer stays the caller's and must outlive the reader.
  explicit ByteBufferDataReader(ByteBuffer& buffer);
  ~ByteBufferDataReader() override;

  void reset() override;

 protected:
  void readBytes(uint8* dest, size_t n) override;
  size_t readSome(uint8* dest, size_t n) override;
  void seekTo(int64 position) override;
  int64 getSourceEnd() const override;

 private:
  ByteBuffer& buffer_;
  size_t base_;
};

}  // namespace ccxx
