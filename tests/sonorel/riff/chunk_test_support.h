#pragma once

// Helpers shared by the chunk tests: write a chunk into a byte buffer, read a body back inside a
// context limited as the file reader limits it, and capture log lines (byte builders from
// support/bytes.h).

#include <cstddef>
#include <string>
#include <vector>

#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/byte_buffer_data_writer.h"
#include "ccxx/log.h"
#include "sonorel/riff/chunk.h"
#include "support/bytes.h"
#include "support/log_capture.h"

namespace chunk_test {

using test_support::Bytes;
using test_support::bytesOf;
using test_support::concat;
using test_support::le16;
using test_support::le32;

inline Bytes written(ccxx::ByteBuffer& buffer) {
  return Bytes(buffer.getBase(), buffer.getBase() + buffer.getPosition());
}

// The chunk's body as write() produces it.
inline Bytes writeBody(sonorel::Chunk& chunk, size_t prefix = 0) {
  ccxx::ByteBuffer buffer(1 << 16);
  ccxx::ByteBufferDataWriter writer(buffer);
  writer.skip(static_cast<ccxx::int64>(prefix));
  chunk.write(writer);
  Bytes all = written(buffer);
  return Bytes(all.begin() + static_cast<std::ptrdiff_t>(prefix), all.end());
}

// Header and body as writeFully() produces them.
inline Bytes writeFull(sonorel::Chunk& chunk) {
  ccxx::ByteBuffer buffer(1 << 16);
  ccxx::ByteBufferDataWriter writer(buffer);
  chunk.writeFully(writer);
  return written(buffer);
}

// Reads a body the way the file reader does: in a context limited to the body's bytes. Returns
// the bytes the chunk left unread in that context.
inline ccxx::int64 readBody(sonorel::Chunk& chunk, const Bytes& body) {
  ccxx::ByteBuffer buffer(body.size());
  if (!body.empty()) buffer.put(body.data(), body.size());
  buffer.flip();
  ccxx::ByteBufferDataReader reader(buffer);
  reader.pushContext();
  reader.setLimit(static_cast<ccxx::int64>(body.size()));
  chunk.read(reader);
  return reader.getRemaining();
}

using test_support::LogCapture;
using test_support::LogLine;

}  // namespace chunk_test
