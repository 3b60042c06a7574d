#pragma once

#include "ccxx/buffer.h"
#include "ccxx/data_writer.h"
#include "ccxx/export.h"

namespace ccxx {

// Writes into a byte buffer from its position, advancing it; writing past the buffer's limit
// throws IOException.
class CCXX_API ByteBufferDataWriter : public DataWriter {
 public:
  // The buffer stays the caller's and must outlive the writer.
  explicit ByteBufferDataWriter(ByteBuffer& buffer);
  ~ByteBufferDataWriter() override;

  void reset() override;

 protected:
  void writeBytes(const uint8* src, size_t n) override;
  void seekTo(int64 position) override;

 private:
  ByteBuffer& buffer_;
  size_t base_;
};

}  // namespace ccxx
