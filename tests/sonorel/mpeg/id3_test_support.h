#pragma once

// Byte builders for ID3 tags laid out by hand, and reading or writing a tag through a byte buffer.

#include <string>
#include <vector>

#include "ccxx/buffer.h"
#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/byte_buffer_data_writer.h"
#include "support/bytes.h"

namespace sonorel {
namespace id3_test {

using test_support::Bytes;
using test_support::bytesOf;

inline Bytes be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

inline Bytes synchsafe(std::uint32_t v) {
  return {static_cast<std::uint8_t>((v >> 21) & 0x7F), static_cast<std::uint8_t>((v >> 14) & 0x7F),
          static_cast<std::uint8_t>((v >> 7) & 0x7F), static_cast<std::uint8_t>(v & 0x7F)};
}

// A frame of ID3v2.3 or, with v24, of ID3v2.4 (synchsafe length unless plain_length).
inline Bytes frame(const std::string& id, const Bytes& payload, bool v24 = false,
                   std::uint16_t flags = 0, bool plain_length = false) {
  auto size = static_cast<std::uint32_t>(payload.size());
  Bytes out = bytesOf(id);
  test_support::append(out, v24 && !plain_length ? synchsafe(size) : be32(size));
  out.push_back(static_cast<std::uint8_t>(flags >> 8));
  out.push_back(static_cast<std::uint8_t>(flags));
  test_support::append(out, payload);
  return out;
}

// A frame of ID3v2.2.
inline Bytes frame22(const std::string& id, const Bytes& payload) {
  auto size = static_cast<std::uint32_t>(payload.size());
  Bytes out = bytesOf(id);
  out.push_back(static_cast<std::uint8_t>(size >> 16));
  out.push_back(static_cast<std::uint8_t>(size >> 8));
  out.push_back(static_cast<std::uint8_t>(size));
  test_support::append(out, payload);
  return out;
}

// A text payload: encoding byte 0 and ISO-8859-1 text.
inline Bytes latin1(const std::string& text) { return test_support::concat({{0}, bytesOf(text)}); }

// UTF-16 code units of ASCII text in the given order, with or without a byte-order mark.
inline Bytes utf16(const std::string& text, bool big_endian, bool bom = true) {
  Bytes out;
  if (bom) out = big_endian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
  for (char c : text) {
    if (big_endian) out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(c));
    if (!big_endian) out.push_back(0);
  }
  return out;
}

// What follows "ID3" and the version bytes: flags, synchsafe size, body.
inline Bytes tagAfterVersion(const Bytes& body, std::uint8_t flags = 0) {
  return test_support::concat({{flags}, synchsafe(static_cast<std::uint32_t>(body.size())), body});
}

// Reads a tag (or anything with read(DataReader&)) from bytes.
template <typename Tag>
void readFrom(Tag& tag, const Bytes& bytes) {
  ccxx::ByteBuffer buffer(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) buffer.put(bytes[i]);
  buffer.flip();
  ccxx::ByteBufferDataReader reader(buffer);
  tag.read(reader);
}

template <typename Tag>
Bytes writeOf(Tag& tag, size_t capacity = 65536) {
  ccxx::ByteBuffer buffer(capacity);
  ccxx::ByteBufferDataWriter writer(buffer);
  tag.write(writer);
  return Bytes(buffer.getBase(), buffer.getBase() + buffer.getPosition());
}

}  // namespace id3_test
}  // namespace sonorel
