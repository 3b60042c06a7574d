#include "json_text.h"

#include <sstream>

namespace sonorel {
namespace tool {

namespace {

// Length of the UTF-8 sequence starting at i, or 0 when it is not a valid, shortest-form one.
size_t utf8SequenceLength(const std::string& s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n;
  unsigned min;
  unsigned cp;
  if ((c & 0xE0) == 0xC0) {
    n = 2, min = 0x80, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, min = 0x800, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool isValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string latin1ToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

nlohmann::json entriesToJson(const std::vector<ChunkEntry>& entries) {
  nlohmann::json list = nlohmann::json::array();
  for (const ChunkEntry& entry : entries) {
    nlohmann::json item;
    item["type"] = toValidUtf8(entry.type);
    item["offset"] = entry.offset;
    item["length"] = entry.length;
    nlohmann::json lines = nlohmann::json::array();
    if (entry.chunk) {
      std::ostringstream dump;
      entry.chunk->dump(dump, 0);
      std::istringstream in(dump.str());
      for (std::string line; std::getline(in, line);) lines.push_back(toValidUtf8(line));
    }
    item["dump"] = lines;
    if (!entry.error.empty()) item["error"] = toValidUtf8(entry.error);
    if (!entry.text.empty()) item["text"] = toValidUtf8(entry.text);
    if (!entry.children.empty()) item["children"] = entriesToJson(entry.children);
    list.push_back(item);
  }
  return list;
}

}  // namespace

std::string toValidUtf8(const std::string& bytes) {
  return isValidUtf8(bytes) ? bytes : latin1ToUtf8(bytes);
}

nlohmann::json reportToJson(const WavReport& report) {
  nlohmann::json doc;
  doc["path"] = toValidUtf8(report.getPath());
  doc["chunks"] = entriesToJson(report.getChunks());
  if (report.hasFormat()) {
    const AudioFormat& f = report.getFormat();
    doc["format"] = {{"encoding", WavReport::encodingName(f.getEncoding())},
                     {"encoding_value", static_cast<int>(f.getEncoding())},
                     {"channels", f.getChannels()},
                     {"sample_rate", f.getSampleRate()},
                     {"bits_per_sample", f.getBitsPerSample()}};
  } else {
    doc["format"] = nullptr;
  }
  nlohmann::json errors = nlohmann::json::array();
  for (const std::string& e : report.getErrors()) errors.push_back(toValidUtf8(e));
  doc["errors"] = errors;
  return doc;
}

}  // namespace tool
}  // namespace sonorel
