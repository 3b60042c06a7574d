#pragma once

// Helpers shared by the broadcast chunk tests: write a body into bytes, read a body back the way
// the file reader does, check that a reader stays inside its chunk, and capture log lines (byte
// builders from support/bytes.h).

#include <cstddef>
#include <string>
#include <vector>

#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/byte_buffer_data_writer.h"
#include "sonorel/riff/chunk.h"
#include "support/bytes.h"
#include "support/log_capture.h"

namespace broadcast_test {

using test_support::append;
using test_support::Bytes;
using test_support::bytesOf;
using test_support::le16;
using test_support::le32;

inline Bytes zeros(size_t n) { return Bytes(n, 0); }

// A text field of the given width, filled with the given byte.
inline Bytes field(const std::string& text, size_t width, ccxx::uint8 fill) {
  Bytes out(width, fill);
  for (size_t i = 0; i < text.size() && i < width; ++i) out[i] = static_cast<ccxx::uint8>(text[i]);
  return out;
}

// The body write() produces, starting at an odd or even offset of the writer.
inline Bytes writeBody(sonorel::Chunk& chunk, size_t prefix = 0) {
  ccxx::ByteBuffer buffer(1 << 17);
  ccxx::ByteBufferDataWriter writer(buffer);
  writer.skip(static_cast<ccxx::int64>(prefix));
  chunk.write(writer);
  return Bytes(buffer.getBase() + prefix, buffer.getBase() + buffer.getPosition());
}

// What a body read did to its reader.
struct ReadResult {
  ccxx::int64 end_offset;  // cumulative offset after read() (or where it threw)
  ccxx::int64 remaining;   // bytes left in the body's context
};

// Reads a body as the file reader does: in a context limited to the body's bytes, with more bytes
// (0xEE) after it in the buffer that must never be reached. Exceptions pass out.
inline ReadResult readBody(sonorel::Chunk& chunk, const Bytes& body, size_t trailing = 16) {
  Bytes all = body;
  // An empty body cannot be fenced by a context limit (0 means none), so it gets no neighbours.
  if (!body.empty()) all.insert(all.end(), trailing, 0xEE);
  ccxx::ByteBuffer buffer(all.size());
  if (!all.empty()) buffer.put(all.data(), all.size());
  buffer.flip();
  ccxx::ByteBufferDataReader reader(buffer);
  reader.pushContext();
  if (!body.empty()) reader.setLimit(static_cast<ccxx::int64>(body.size()));
  chunk.read(reader);
  return {reader.getCumulativeOffset(), reader.getRemaining()};
}

// Reads a body from a buffer that holds it and further bytes, with no context limit: only the
// chunk's own length keeps the read inside the body. Returns how far the reader got, also when
// read() throws an E (then *threw is set).
template <typename E>
ccxx::int64 readUnlimited(sonorel::Chunk& chunk, const Bytes& body, bool* threw) {
  Bytes all = body;
  all.insert(all.end(), 600, 0xEE);
  ccxx::ByteBuffer buffer(all.size());
  buffer.put(all.data(), all.size());
  buffer.flip();
  ccxx::ByteBufferDataReader reader(buffer);
  *threw = false;
  try {
    chunk.read(reader);
  } catch (const E&) {
    *threw = true;
  }
  return reader.getCumulativeOffset();
}

using test_support::LogCapture;
using test_support::LogLine;

}  // namespace broadcast_test
