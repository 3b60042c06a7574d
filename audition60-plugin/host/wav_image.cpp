/*
 * Builds WAV files byte by byte and takes them apart again. Integers are written and read
 * little-endian, one byte at a time. Each chunk gets an id, a 4-byte size and a pad byte after an
 * odd body, and riff wraps the chunks under the RIFF/WAVE header. scotBody and parseScot use the
 * same fixed offsets and widths, so a body built by one reads back through the other, with most
 * texts losing their trailing spaces. chunks walks a finished file, while writeFile and readFile
 * move the bytes to and from disk.
 */
#include "wav_image.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace sonorel::amio {

namespace {
// Cuts at the first zero byte, then drops trailing spaces, so a field padded either way reads as
// its value; e.g. "AB  " and "AB\0\0" both give "AB".
std::string text(const std::string& body, std::size_t offset, std::size_t width) {
  std::string value = body.substr(offset, width);
  std::size_t zero = value.find('\0');
  if (zero != std::string::npos) value.resize(zero);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// Overwrites value.size() bytes at offset; the body keeps its length only while offset plus that
// size stays within it.
void put(std::string& body, std::size_t offset, const std::string& value) {
  body.replace(offset, value.size(), value);
}

// Longer values are cut to width and shorter ones padded with spaces, so the field always fills
// exactly width bytes.
void putText(std::string& body, std::size_t offset, std::size_t width, const std::string& value) {
  std::string field = value.substr(0, width);
  field.resize(width, ' ');
  put(body, offset, field);
}
}  // namespace

// Byte i holds bits 8i to 8i+7; e.g. 0x1234 with width 2 gives the bytes 0x34, 0x12.
std::string WavImage::little(uint32_t value, std::size_t width) {
  std::string bytes;
  for (std::size_t i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Bytes past the end of the string count as zero instead of failing, so a short file reads as a
// smaller value.
uint32_t WavImage::readLittle(const std::string& bytes, std::size_t offset, std::size_t width) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < width && offset + i < bytes.size(); ++i) {
    value |= uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  }
  return value;
}

// The declared size counts the body alone and never the pad byte; e.g. a 5-byte body gives 8 + 5 +
// 1 = 14 bytes.
std::string WavImage::chunk(const std::string& id, const std::string& body) {
  std::string bytes = id + little(static_cast<uint32_t>(body.size()), 4) + body;
  if (body.size() % 2 != 0) bytes += '\0';
  return bytes;
}

std::string WavImage::riff(const std::vector<std::string>& chunks) {
  std::string all;
  for (const std::string& c : chunks) all += c;
  // The RIFF size covers "WAVE" plus all chunks, which is the file length minus 8.
  return "RIFF" + little(static_cast<uint32_t>(all.size() + 4), 4) + "WAVE" + all;
}

// Format tag 1 (PCM), then byte rate = channels × rate × bits / 8 and block align = channels ×
// bits / 8; e.g. 2 channels at 8000 Hz and 16 bits give 32000 and 4.
std::string WavImage::fmtBody(uint16_t channels, uint32_t rate, uint16_t bits) {
  return little(1, 2) + little(channels, 2) + little(rate, 4) +
         little(channels * rate * bits / 8, 4) + little(channels * bits / 8, 2) + little(bits, 2);
}

// Starts from zero bytes, so the gaps between fields stay zero. The last field ends at byte 350,
// so both 424 and 432 hold every field without the string growing.
std::string WavImage::scotBody(const ScotValues& v, std::size_t size) {
  std::string body(size, '\0');
  put(body, 1, std::string(1, static_cast<char>(v.attributes)));
  putText(body, 4, 43, v.title);
  putText(body, 47, 4, v.cart);
  putText(body, 52, 5, v.length_text);
  put(body, 57, little(v.start_seconds, 2));
  put(body, 59, little(v.start_hundredths, 2));
  put(body, 61, little(v.length_seconds, 2));
  put(body, 63, little(v.length_hundredths, 2));
  putText(body, 65, 6, v.start_date);
  putText(body, 71, 6, v.end_date);
  // Byte 79 is always the letter A; parseScot does not read it back.
  put(body, 79, "A");
  put(body, 80, little(v.rate_word, 2));
  put(body, 82, std::string(1, v.stereo));
  put(body, 83, std::string(1, static_cast<char>(v.compression)));
  put(body, 84, little(v.eom_tenths, 4));
  put(body, 88, little(v.eom_length, 2));
  putText(body, 267, 34, v.artist);
  putText(body, 301, 34, v.trivia);
  putText(body, 335, 2, v.intro);
  putText(body, 338, 4, v.year);
  put(body, 343, std::string(1, static_cast<char>(v.record_hour)));
  putText(body, 344, 6, v.record_date);
  return body;
}

WavImage::ScotValues WavImage::parseScot(const std::string& body) {
  ScotValues v;
  // A body shorter than the 424-byte record yields all defaults instead of a partial read, which
  // also keeps every substr below in range.
  if (body.size() < SCOT_RECORD_SIZE) return v;
  v.attributes = static_cast<uint8_t>(body[1]);
  v.title = text(body, 4, 43);
  v.cart = text(body, 47, 4);
  // Unlike the other texts, length_text keeps its five raw bytes, spaces and zeros included.
  v.length_text = body.substr(52, 5);
  v.start_seconds = static_cast<uint16_t>(readLittle(body, 57, 2));
  v.start_hundredths = static_cast<uint16_t>(readLittle(body, 59, 2));
  v.length_seconds = static_cast<uint16_t>(readLittle(body, 61, 2));
  v.length_hundredths = static_cast<uint16_t>(readLittle(body, 63, 2));
  v.start_date = text(body, 65, 6);
  v.end_date = text(body, 71, 6);
  v.rate_word = static_cast<uint16_t>(readLittle(body, 80, 2));
  v.stereo = body[82];
  v.compression = static_cast<uint8_t>(body[83]);
  v.eom_tenths = readLittle(body, 84, 4);
  v.eom_length = static_cast<uint16_t>(readLittle(body, 88, 2));
  v.artist = text(body, 267, 34);
  v.trivia = text(body, 301, 34);
  v.intro = text(body, 335, 2);
  v.year = text(body, 338, 4);
  v.record_hour = static_cast<uint8_t>(body[343]);
  v.record_date = text(body, 344, 6);
  return v;
}

// Starts after the 12-byte RIFF/WAVE header; the RIFF size field is not consulted, and the walk
// ends at the file's end.
std::vector<WavImage::Chunk> WavImage::chunks(const std::string& file) {
  std::vector<Chunk> found;
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    Chunk c;
    c.id = file.substr(at, 4);
    c.offset = at;
    c.size = readLittle(file, at + 4, 4);
    // A chunk whose declared size reaches or passes the file's end keeps only the bytes present
    // and ends the walk. A truncated last chunk is therefore still listed.
    std::size_t available = file.size() - (at + 8);
    c.body = file.substr(at + 8, c.size < available ? c.size : available);
    found.push_back(c);
    if (c.size >= available) break;
    // Skips the pad byte after an odd size; e.g. size 5 at offset 12 puts the next header at 12 +
    // 8 + 5 + 1 = 26.
    at += 8 + c.size + (c.size % 2);
  }
  return found;
}

// Returns the first chunk with this id as a pointer into `chunks`, valid only while that vector
// lives unchanged.
const WavImage::Chunk* WavImage::find(const std::vector<Chunk>& chunks, const std::string& id) {
  for (const Chunk& c : chunks) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// The frame count comes from the first channel; each frame appends one 2-byte sample per channel
// in channel order, e.g. two channels of 3 samples give 12 bytes L R L R L R.
std::string WavImage::interleave16(const std::vector<std::vector<int16_t>>& channels) {
  std::string bytes;
  std::size_t frames = channels.empty() ? 0 : channels[0].size();
  for (std::size_t i = 0; i < frames; ++i) {
    for (const auto& channel : channels) bytes += little(static_cast<uint16_t>(channel[i]), 2);
  }
  return bytes;
}

// Returns false when the file could not be opened or fully written.
bool WavImage::writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string WavImage::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace sonorel::amio
