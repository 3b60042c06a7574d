#include "json_text.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <streambuf>

#include "metadata_vocabulary.h"

namespace sonorel {
namespace tool {

namespace {

constexpr unsigned char C0_END = 0x20;
constexpr unsigned char DEL = 0x7F;
// UTF-8 of U+0080 to U+009F: this lead byte, then a second byte below C1_SECOND_END.
constexpr unsigned char C1_LEAD = 0xC2;
constexpr unsigned char C1_SECOND_END = 0xA0;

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

bool isLineFeed(const std::string& piece) { return piece.size() == 1 && piece[0] == '\n'; }

// Collects what a dump writes, one piece for each write, so that a line end written by the dump
// itself can be told from a line feed inside a field's value: the dumps end their lines with a
// write of its own ('\n' or std::endl), and a value is always one write. There is no put area,
// so every character written with put (std::endl, fill characters, and with some standard
// libraries a char inserted with <<) arrives through overflow.
class DumpCollector : public std::streambuf {
 public:
  struct Piece {
    std::string text;
    // Written with put() (std::endl), which only a dump's own line ends use.
    bool put;
  };
  const std::vector<Piece>& pieces() const { return pieces_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pieces_.push_back({std::string(1, traits_type::to_char_type(c)), true});
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n > 0) pieces_.push_back({std::string(s, static_cast<size_t>(n)), false});
    return n;
  }

 private:
  std::vector<Piece> pieces_;
};

// Whether this standard library writes a char inserted with << through put(), as it does for
// std::endl, rather than as a write of one character; asked once.
bool charInsertIsPut() {
  static const bool put = [] {
    DumpCollector probe;
    std::ostream os(&probe);
    os << '\n';
    return !probe.pieces().empty() && probe.pieces().front().put;
  }();
  return put;
}

void appendEscaped(std::string& out, unsigned char c) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
  out += escaped;
}

nlohmann::json entryToJson(const ChunkEntry& entry) {
  nlohmann::json item;
  item["kind"] = entryKindName(entry.kind);
  if (entry.kind == ChunkEntry::Kind::CHUNK) item["type"] = WavReport::printableType(entry.type);
  item["offset"] = entry.offset;
  item["length"] = entry.length;
  if (entry.kind != ChunkEntry::Kind::CHUNK) return item;
  nlohmann::json lines = nlohmann::json::array();
  if (!entry.chunk && entry.error.empty() && entry.kind == ChunkEntry::Kind::CHUNK)
    lines.push_back(unreadChunkLine(entry));
  if (entry.chunk) {
    for (const std::string& line : dumpLines(*entry.chunk)) lines.push_back(line);
  }
  item["dump"] = lines;
  if (!entry.error.empty()) item["error"] = terminalSafe(entry.error);
  if (!entry.text.empty()) item["text"] = terminalSafe(entry.text);
  return item;
}

std::string compact(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes the tree of entries as it goes, with a stack of its own rather than by recursion, so
// that neither the depth of the file's nesting becomes depth of the call stack nor the document
// is held in memory besides the report.
void writeEntriesJson(std::ostream& os, const std::vector<ChunkEntry>& top) {
  struct Frame {
    const std::vector<ChunkEntry>* entries;
    size_t next;
    // What closes this level's array and the entry that holds it.
    std::string closing;
  };
  os << '[';
  std::vector<Frame> stack{{&top, 0, "]"}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.entries->size()) {
      os << frame.closing;
      stack.pop_back();
      continue;
    }
    const ChunkEntry& entry = (*frame.entries)[frame.next++];
    if (frame.next > 1) os << ',';
    std::string item = compact(entryToJson(entry));
    if (entry.children.empty()) {
      os << item;
      continue;
    }
    // The children open the entry's object; its own members follow them.
    os << "{\"children\":[";
    stack.push_back({&entry.children, 0, "]," + item.substr(1)});
  }
}

}  // namespace

std::string toValidUtf8(const std::string& bytes) {
  return isValidUtf8(bytes) ? bytes : latin1ToUtf8(bytes);
}

std::string terminalSafe(const std::string& bytes) {
  const std::string text = toValidUtf8(bytes);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if ((c < C0_END && c != '\t') || c == DEL) {
      appendEscaped(out, c);
    } else if (c == C1_LEAD && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) < C1_SECOND_END) {
      // U+0080 to U+009F, encoded as C2 80 to C2 9F.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(text[i + 1]));
      out += escaped;
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::vector<std::string> dumpLines(const Chunk& chunk) {
  DumpCollector collector;
  {
    std::ostream os(&collector);
    chunk.dump(os, 0);
  }
  const std::vector<DumpCollector::Piece>& pieces = collector.pieces();
  auto line_feed_at = [&pieces](size_t i) {
    return i < pieces.size() && isLineFeed(pieces[i].text);
  };
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const DumpCollector::Piece& piece = pieces[i];
    bool ends_line;
    if (piece.put) {
      ends_line = isLineFeed(piece.text);
    } else if (isLineFeed(piece.text) && !charInsertIsPut()) {
      // '\n' written on its own ends a line, unless it is a value that is a single line feed:
      // then it sits between its label and the line end.
      ends_line = !(i > 0 && !line_feed_at(i - 1) && line_feed_at(i + 1) && !pieces[i + 1].put);
    } else {
      // A value ending in a line feed is followed by the line end; the dump's own texts that
      // end a line ("...)\n") are not.
      ends_line = piece.text.back() == '\n' && !line_feed_at(i + 1);
    }
    if (ends_line) {
      line += terminalSafe(piece.text.substr(0, piece.text.size() - 1));
      lines.push_back(line);
      line.clear();
    } else {
      line += terminalSafe(piece.text);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void writeReportJson(std::ostream& os, const WavReport& report) {
  nlohmann::json doc;
  doc["path"] = toValidUtf8(report.getPath());
  if (report.hasFormat()) {
    const AudioFormat& f = report.getFormat();
    doc["format"] = {{"encoding", WavReport::encodingName(f.getEncoding())},
                     {"encoding_value", static_cast<int>(f.getEncoding())},
                     {"sample_format", report.getSampleFormat().describe()},
                     {"channels", f.getChannels()},
                     {"sample_rate", f.getSampleRate()},
                     {"bits_per_sample", f.getBitsPerSample()}};
  } else {
    doc["format"] = nullptr;
  }
  nlohmann::json errors = nlohmann::json::array();
  for (const std::string& e : report.getErrors()) errors.push_back(terminalSafe(e));
  doc["errors"] = errors;
  nlohmann::json warnings = nlohmann::json::array();
  for (const std::string& w : report.getWarnings()) warnings.push_back(terminalSafe(w));
  doc["warnings"] = warnings;
  // The texts of the fields are shown as safely as the rest; export-meta gives them exactly.
  std::vector<std::pair<std::string, nlohmann::json>> fields =
      MetadataVocabulary::read(report.getChunks());
  for (auto& field : fields) {
    if (field.second.is_string()) field.second = terminalSafe(field.second.get<std::string>());
  }
  doc["fields"] = MetadataVocabulary::nest(fields);
  // The chunks open the document; the other members follow them.
  os << "{\"chunks\":";
  writeEntriesJson(os, report.getChunks());
  os << ',' << compact(doc).substr(1);
}

}  // namespace tool
}  // namespace sonorel
