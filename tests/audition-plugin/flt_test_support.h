#pragma once

// Helpers for the filter plug-in's tests: WAV files laid out byte by byte, chunk bodies as the
// chunk classes write them, and a fixed reference clock for the cart date repairs.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ccxx/date_time.h"
#include "sonorel/riff/chunk_test_support.h"
#include "support/bytes.h"

namespace flt_test {

using test_support::Bytes;
using test_support::bytesOf;
using test_support::chunk;
using test_support::concat;
using test_support::le16;
using test_support::le32;

inline Bytes fmtChunk(std::uint16_t tag = 1, std::uint16_t channels = 2, std::uint32_t rate = 44100,
                      std::uint16_t bits = 16) {
  std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  return chunk("fmt ", concat({le16(tag), le16(channels), le32(rate), le32(rate * align),
                               le16(align), le16(bits)}));
}

// A WAVE file of these chunks.
inline Bytes wave(std::initializer_list<Bytes> chunks) {
  return chunk("RIFF", concat({bytesOf("WAVE"), concat(chunks)}));
}

// n bytes of audio that differ from byte to byte.
inline Bytes audio(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return out;
}

inline Bytes body(sonorel::Chunk& c) { return chunk_test::writeBody(c); }

// A chunk's body inside its header, as it stands in a file.
inline Bytes fileChunk(sonorel::Chunk& c) { return chunk(c.getType().str(), body(c)); }

// A cart body whose start and end date and time fields hold these texts.
inline Bytes cartBodyWithDates(const Bytes& cart_body, const std::string& start_date,
                               const std::string& start_time, const std::string& end_date,
                               const std::string& end_time) {
  Bytes out = cart_body;
  auto put = [&out](std::size_t at, std::size_t width, const std::string& text) {
    for (std::size_t i = 0; i < width; ++i)
      out[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  };
  put(452, 10, start_date);
  put(462, 8, start_time);
  put(470, 10, end_date);
  put(480, 8, end_time);
  return out;
}

}  // namespace flt_test

namespace flt_test {

// The chunks inside a RIFF file's bytes, in order: type and body.
inline std::vector<std::pair<std::string, Bytes>> topChunks(const Bytes& file) {
  std::vector<std::pair<std::string, Bytes>> out;
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    std::string type(file.begin() + static_cast<std::ptrdiff_t>(at),
                     file.begin() + static_cast<std::ptrdiff_t>(at + 4));
    std::size_t length = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) |
                         (static_cast<std::size_t>(file[at + 7]) << 24);
    std::size_t end = std::min(file.size(), at + 8 + length);
    out.emplace_back(type, Bytes(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                 file.begin() + static_cast<std::ptrdiff_t>(end)));
    at += 8 + length + (length % 2);
  }
  return out;
}

inline std::uint32_t le32At(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace flt_test
