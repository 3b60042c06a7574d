// `sonorel info` on files whose layout is odd or hostile: zero padding, bytes after the RIFF
// chunk, deep nesting, and texts with control characters. The text and the JSON form must show
// the same entries, and neither may pass a control character from the file to a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "tool_test_support.h"

namespace {

using namespace tool_test;

const std::string NESTING_ERROR = "chunks nested deeper than 64 levels";

std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The entry lines of the text form ("'TYPE' at offset ...", "zero padding at offset ...") with
// their indentation.
std::vector<std::string> textOutline(const std::string& out) {
  std::vector<std::string> outline;
  for (const std::string& line : linesOf(out)) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.find(" at offset ") == std::string::npos) continue;
    std::string rest = line.substr(start);
    if (rest[0] == '\'' || rest.rfind("zero padding", 0) == 0 ||
        rest.rfind("trailing bytes", 0) == 0)
      outline.push_back(line);
  }
  return outline;
}

// The same lines built from the JSON form, so that both forms can be compared with one list.
std::vector<std::string> jsonOutline(const nlohmann::json& doc) {
  struct Frame {
    const nlohmann::json* list;
    size_t next;
    size_t level;
  };
  std::vector<std::string> outline;
  std::vector<Frame> stack{{&doc.at("chunks"), 0, 1}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.list->size()) {
      stack.pop_back();
      continue;
    }
    const nlohmann::json& e = (*f.list)[f.next++];
    size_t level = f.level;
    std::string kind = e.at("kind");
    std::string name = kind == "chunk" ? "'" + e.at("type").get<std::string>() + "'" : kind;
    outline.push_back(std::string(2 * level, ' ') + name + " at offset " +
                      std::to_string(e.at("offset").get<long long>()) + ", length " +
                      std::to_string(e.at("length").get<long long>()));
    if (e.contains("children")) stack.push_back({&e.at("children"), 0, level + 1});
  }
  return outline;
}

std::vector<std::string> textWarnings(const std::string& out) {
  const std::string label = "  Warning:            ";
  std::vector<std::string> warnings;
  for (const std::string& line : linesOf(out))
    if (line.rfind(label, 0) == 0) warnings.push_back(line.substr(label.size()));
  return warnings;
}

std::string entry(size_t level, const std::string& what, long long offset, long long length) {
  return std::string(2 * level, ' ') + what + " at offset " + std::to_string(offset) + ", length " +
         std::to_string(length);
}

// The valid_pcm16 layout (fmt and data) that the fixtures below share, in a RIFF chunk of the
// given length.
std::vector<std::string> pcmOutline(long long riff_length) {
  return {entry(1, "'RIFF'", 0, riff_length), entry(2, "'fmt '", 12, 18),
          entry(2, "'data'", 38, 16)};
}

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// nested_lists_70.wav: fmt, 70 LIST chunks each inside the one before, data. The 64th LIST
// would be the 65th level and ends the branch.
std::vector<std::string> nestedOutline() {
  std::vector<std::string> outline = {entry(1, "'RIFF'", 0, 894), entry(2, "'fmt '", 12, 18)};
  for (int i = 0; i < 64; ++i) outline.push_back(entry(2 + i, "'LIST'", 38 + 12 * i, 832 - 12 * i));
  outline.push_back(entry(2, "'data'", 878, 16));
  return outline;
}

TEST(InfoTest, OddLayoutsAreShownAlikeInTextAndJson) {
  struct Case {
    const char* fixture;
    std::vector<std::string> outline;
    std::vector<std::string> warnings;
    // What follows "sonorel: FILE: " on stderr: the warnings line, then the errors line.
    std::vector<std::string> err;
    int exit_code;
  };
  const std::string list_after = "1 chunk after the end of the RIFF chunk, from offset 62";
  const std::vector<std::string> info_list = {entry(1, "'LIST'", 62, 32), entry(2, "'INAM'", 74, 6),
                                              entry(2, "'IART'", 88, 5)};
  auto trailing = [](long long offset, long long length) {
    return std::to_string(length) + " bytes after the end of the RIFF chunk, from offset " +
           std::to_string(offset) + ", are not chunks";
  };
  const Case cases[] = {
      {"riff_header_then_zeros.wav",
       {entry(1, "'RIFF'", 0, 4100), entry(2, "zero padding", 12, 4096)},
       {},
       {"no audio data found"},
       1},
      {"zero_padding_between_chunks.wav",
       {entry(1, "'RIFF'", 0, 1054), entry(2, "'fmt '", 12, 18), entry(2, "zero padding", 38, 1000),
        entry(2, "'data'", 1038, 16)},
       {},
       {},
       0},
      {"zero_padding_to_riff_end.wav",
       plus(pcmOutline(566), {entry(2, "zero padding", 62, 512)}),
       {},
       {},
       0},
      {"list_after_riff_end.wav",
       plus(pcmOutline(54), info_list),
       {list_after},
       {"warning: " + list_after},
       0},
      {"zeros_after_riff_end.wav",
       plus(pcmOutline(54), {entry(1, "trailing bytes", 62, 100)}),
       {trailing(62, 100)},
       {"warning: " + trailing(62, 100)},
       0},
      {"garbage_after_riff_end.wav",
       plus(pcmOutline(54), {entry(1, "trailing bytes", 62, 40)}),
       {trailing(62, 40)},
       {"warning: " + trailing(62, 40)},
       0},
      {"list_then_garbage_after_riff_end.wav",
       plus(plus(pcmOutline(54), info_list), {entry(1, "trailing bytes", 102, 11)}),
       {list_after, trailing(102, 11)},
       {"warning: " + list_after + "; " + trailing(102, 11)},
       0},
      {"chunk_past_eof_after_riff_end.wav",
       plus(pcmOutline(54), {entry(1, "trailing bytes", 62, 12)}),
       {trailing(62, 12)},
       {"warning: " + trailing(62, 12)},
       0},
      {"stray_bytes_after_riff_end.wav",
       plus(pcmOutline(54), {entry(1, "trailing bytes", 62, 3)}),
       {trailing(62, 3)},
       {"warning: " + trailing(62, 3)},
       0},
      {"nested_lists_70.wav",
       nestedOutline(),
       {},
       {"chunk 'LIST' at offset 794: " + NESTING_ERROR},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = fixture(c.fixture);
    std::vector<std::string> err;
    for (const std::string& e : c.err) err.push_back("sonorel: " + path + ": " + e);

    RunResult text = runTool({"info", path});
    EXPECT_EQ(text.exit_code, c.exit_code);
    EXPECT_EQ(textOutline(text.out), c.outline);
    EXPECT_EQ(textWarnings(text.out), c.warnings);
    EXPECT_EQ(linesOf(text.err), err);

    RunResult json = runTool({"info", "--json", path});
    EXPECT_EQ(json.exit_code, c.exit_code);
    EXPECT_EQ(linesOf(json.err), err);
    ASSERT_EQ(linesOf(json.out).size(), 1u);
    nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(jsonOutline(doc), c.outline);
    EXPECT_EQ(doc.at("warnings").get<std::vector<std::string>>(), c.warnings);
  }
}

// A file claiming ten thousand levels of LIST chunks: the branch ends at the limit with one
// error, the chunks after it are still shown, and neither form runs out of stack.
TEST(InfoTest, TenThousandNestedListsEndTheirBranchOnce) {
  TempDir dir;
  const size_t depth = 10000;
  const std::string fmt("fmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 24);
  const std::string data("data\x02\0\0\0\x07\0", 10);
  std::string lists;
  for (size_t i = 0; i < depth; ++i) {
    unsigned length = static_cast<unsigned>(4 + 12 * (depth - 1 - i));
    lists += std::string("LIST") +
             std::string({static_cast<char>(length), static_cast<char>(length >> 8),
                          static_cast<char>(length >> 16), static_cast<char>(length >> 24)}) +
             "INFO";
  }
  std::string body = "WAVE" + fmt + lists + data;
  unsigned riff_length = static_cast<unsigned>(body.size());
  std::string file =
      std::string("RIFF") +
      std::string({static_cast<char>(riff_length), static_cast<char>(riff_length >> 8),
                   static_cast<char>(riff_length >> 16), static_cast<char>(riff_length >> 24)}) +
      body;
  const std::string path = dir.path("deep.wav");
  writeFile(path, Bytes(file.begin(), file.end()));
  const long long refused_offset = 12 + 24 + 12 * 63;
  const std::string err = "sonorel: " + path + ": chunk 'LIST' at offset " +
                          std::to_string(refused_offset) + ": " + NESTING_ERROR + "\n";

  RunResult text = runTool({"info", path});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.err, err);
  std::vector<std::string> outline = textOutline(text.out);
  ASSERT_EQ(outline.size(), 1u + 1 + 64 + 1);
  EXPECT_EQ(outline.back(), entry(2, "'data'", static_cast<long long>(12 + 24 + 12 * depth), 2));
  EXPECT_NE(text.out.find("Duration:           0.000 s (1 samples)"), std::string::npos);

  RunResult json = runTool({"info", "--json", path});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(json.err, err);
  nlohmann::json doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(jsonOutline(doc), outline);
  // The RIFF chunk, then 64 LIST chunks each inside the one before, the last refused.
  const nlohmann::json* e = &doc.at("chunks").at(0).at("children").at(1);
  size_t levels = 2;
  for (; e->contains("children"); ++levels) {
    ASSERT_EQ(e->at("children").size(), 1u);
    e = &e->at("children").at(0);
  }
  EXPECT_EQ(levels, 65u);
  EXPECT_EQ(e->at("type"), "LIST");
  EXPECT_EQ(e->at("error"), NESTING_ERROR);
  EXPECT_FALSE(e->contains("children"));
}

std::string le32(unsigned v) {
  return std::string({static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                      static_cast<char>(v >> 24)});
}

// A file made of nothing but empty chunks is listed up to a bound, with a warning; the audio
// after them is still found.
TEST(InfoTest, ChunkListEndsAtItsBound) {
  TempDir dir;
  const size_t junk = 150000;
  std::string body = "WAVE";
  for (size_t i = 0; i < junk; ++i) body += std::string("JUNK\0\0\0\0", 8);
  body += std::string("fmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 24);
  body += std::string("data\x02\0\0\0\x07\0", 10);
  std::string bytes = "RIFF" + le32(static_cast<unsigned>(body.size())) + body;
  const std::string path = dir.path("junk.wav");
  writeFile(path, Bytes(bytes.begin(), bytes.end()));
  // The RIFF chunk and 99,999 JUNK chunks make the 100,000 entries listed.
  const std::string warning = "more than 100000 chunks: those from offset " +
                              std::to_string(12 + 8 * 99999) + " on are not shown";

  RunResult text = runTool({"info", path});
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_EQ(text.err, "sonorel: " + path + ": warning: " + warning + "\n");
  EXPECT_EQ(textOutline(text.out).size(), 100000u);
  EXPECT_EQ(textWarnings(text.out), std::vector<std::string>{warning});
  EXPECT_NE(text.out.find("Duration:           0.000 s (1 samples)"), std::string::npos);

  RunResult json = runTool({"info", "--json", path});
  EXPECT_EQ(json.exit_code, 0);
  nlohmann::json doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc.at("chunks").at(0).at("children").size(), 99999u);
  EXPECT_EQ(doc.at("warnings"), nlohmann::json::array({warning}));
  EXPECT_EQ(doc.at("format").at("channels"), 1);
}

std::string le16(unsigned v) {
  return std::string({static_cast<char>(v), static_cast<char>(v >> 8)});
}

// A WAV file of the given fmt body and a data chunk of zero bytes.
std::string writeWithFormat(const TempDir& dir, const std::string& name,
                            const std::string& fmt_body, size_t data_bytes) {
  std::string body = "WAVE" + std::string("fmt ") + le32(static_cast<unsigned>(fmt_body.size())) +
                     fmt_body + "data" + le32(static_cast<unsigned>(data_bytes)) +
                     std::string(data_bytes, '\0');
  std::string bytes = "RIFF" + le32(static_cast<unsigned>(body.size())) + body;
  const std::string path = dir.path(name);
  writeFile(path, Bytes(bytes.begin(), bytes.end()));
  return path;
}

std::string fmtBody(unsigned tag, unsigned channels, unsigned rate, unsigned bits) {
  unsigned block = channels * bits / 8;
  return le16(tag) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits);
}

// WAVE_FORMAT_EXTENSIBLE with integer PCM as its sub-format.
std::string extensiblePcm(unsigned channels, unsigned rate, unsigned bits, unsigned mask) {
  const std::string pcm_guid("\x01\0\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71", 16);
  return fmtBody(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) + le32(mask) + pcm_guid;
}

// The audio format section names how the samples are stored, and gives the duration of linear
// PCM of every width.
TEST(InfoTest, AudioFormatNamesTheSampleFormat) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    std::string sample_format;
    // The duration line's value, or "" when there is none.
    std::string duration;
  };
  const Case cases[] = {
      {"8-bit", writeWithFormat(dir, "u8.wav", fmtBody(1, 2, 8000, 8), 4000), "PCM 8-bit unsigned",
       "0.250 s (2000 samples)"},
      {"16-bit", writeWithFormat(dir, "s16.wav", fmtBody(1, 1, 8000, 16), 1600), "PCM 16-bit",
       "0.100 s (800 samples)"},
      {"24-bit", writeWithFormat(dir, "s24.wav", fmtBody(1, 1, 8000, 24), 2400), "PCM 24-bit",
       "0.100 s (800 samples)"},
      {"32-bit", writeWithFormat(dir, "s32.wav", fmtBody(1, 2, 8000, 32), 6400), "PCM 32-bit",
       "0.100 s (800 samples)"},
      {"float", writeWithFormat(dir, "f32.wav", fmtBody(3, 1, 8000, 32), 3200), "IEEE float 32-bit",
       "0.100 s (800 samples)"},
      {"double", writeWithFormat(dir, "f64.wav", fmtBody(3, 1, 16000, 64), 6400),
       "IEEE float 64-bit", "0.050 s (800 samples)"},
      {"extensible", writeWithFormat(dir, "x24.wav", extensiblePcm(2, 8000, 24, 3), 4800),
       "extensible, PCM 24-bit, channel mask 0x3", "0.100 s (800 samples)"},
      {"A-law", writeWithFormat(dir, "alaw.wav", fmtBody(6, 1, 8000, 8), 800),
       "format tag 0x6 (A-law)", ""},
      {"MPEG", example("traffic_bed.wav"), "MPEG-1 Layer II", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult text = runTool({"info", c.path});
    EXPECT_EQ(text.exit_code, 0) << text.err;
    std::vector<std::string> lines = linesOf(text.out);
    auto value_of = [&lines](const std::string& label) {
      const std::string prefix = "    " + label + std::string(20 - label.size(), ' ');
      for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
      return std::string();
    };
    EXPECT_EQ(value_of("Sample format:"), c.sample_format);
    EXPECT_EQ(value_of("Duration:"), c.duration);

    RunResult json = runTool({"info", "--json", c.path});
    EXPECT_EQ(nlohmann::json::parse(json.out).at("format").at("sample_format"), c.sample_format);
  }
}

// True when the bytes are valid UTF-8 without any control character but tab and line feed: no
// C0 character, no DEL, no C1 character (U+0080 to U+009F).
::testing::AssertionResult safeForTerminal(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
      return ::testing::AssertionFailure() << "control byte " << static_cast<int>(c) << " at " << i;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0)
      return ::testing::AssertionFailure() << "C1 character at " << i;
    if (c >= 0x80) {
      size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
      if (n == 0 || i + n > s.size())
        return ::testing::AssertionFailure() << "invalid UTF-8 at " << i;
      for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
          return ::testing::AssertionFailure() << "invalid UTF-8 at " << i;
      i += n - 1;
    }
  }
  return ::testing::AssertionSuccess();
}

// A cart chunk and a LIST INFO chunk whose texts carry escape sequences, line feeds, C1 and
// Latin-1 bytes, and a chunk whose type is an escape sequence.
std::string writeHostileTexts(const TempDir& dir) {
  std::string p = dir.path("hostile.wav");
  sonorel::RIFFAudioFile f{ccxx::String(p)};
  f.open(ccxx::IO_WRITE);
  f.writeChunk(sonorel::ChunkPtr(new sonorel::RIFFChunk()));
  auto cart = ccxx::makeShared<sonorel::CartChunk>();
  cart->setTitle("A\x1b[31mB\nsonorel: forged line");
  cart->setArtist("Caf\xe9 \x85!");
  cart->setOutCue("ends here\n");
  cart->setClassification("\n");
  cart->setClient("tab\there\x7f");
  cart->setCut("bell\x07\rcr");
  f.writeChunk(cart);
  f.writeChunk(sonorel::ChunkPtr(new sonorel::ListChunk()));
  auto name = ccxx::makeShared<sonorel::OpaqueChunk>("INAM", 0);
  const char inam[] = "Name \x1b]0;pwned\x07 \xc2\x85 \xc3\xa9";
  name->setData(ccxx::Blob(inam, sizeof inam));
  f.writeChunk(name);
  auto comment = ccxx::makeShared<sonorel::OpaqueChunk>("ICMT", 0);
  const char icmt[] = "two\r\nlines\x9b";
  comment->setData(ccxx::Blob(icmt, sizeof icmt));
  f.writeChunk(comment);
  f.writeChunkFinal();
  auto clear = ccxx::makeShared<sonorel::OpaqueChunk>(ccxx::String("\x1b[2J"), 0);
  clear->setData(ccxx::Blob("zz", 2));
  f.writeChunk(clear);
  f.writeAudioDataInitial(sonorel::AudioFormat(sonorel::ENCODING_PCM16, 1, 8000, 16, 0));
  ccxx::int16 pcm[2] = {1, 2};
  f.writeAudioData(pcm, 2);
  f.writeAudioDataFinal();
  return p;
}

TEST(InfoTest, TextsFromTheFileReachNoTerminalRaw) {
  TempDir dir;
  const std::string path = writeHostileTexts(dir);
  // Each value as shown after its label, escaped; Latin-1 and valid UTF-8 both end up as UTF-8.
  struct Field {
    const char* label;
    std::string shown;
  };
  const Field cart_fields[] = {
      {"Title:", "A\\x1B[31mB\\nsonorel: forged line"},
      {"Artist:", "Caf\xc3\xa9 \\u0085!"},
      {"Out Cue:", "ends here\\n"},
      {"Classification:", "\\n"},
      {"Client:", "tab\there\\x7F"},
      {"Cut:", "bell\\x07\\rcr"},
  };
  const std::string inam = "Name \\x1B]0;pwned\\x07 \\u0085 \xc3\xa9";
  auto labelled = [](const char* label, const std::string& value) {
    std::string l = label;
    return l + std::string(20 - l.size(), ' ') + value;
  };

  RunResult text = runTool({"info", path});
  EXPECT_EQ(text.exit_code, 0) << text.err;
  EXPECT_TRUE(safeForTerminal(text.out));
  std::vector<std::string> lines = linesOf(text.out);
  auto has_line = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  for (const Field& field : cart_fields) {
    SCOPED_TRACE(field.label);
    EXPECT_TRUE(has_line("      " + labelled(field.label, field.shown))) << text.out;
  }
  EXPECT_TRUE(has_line("        " + labelled("Text:", inam))) << text.out;
  // The C1 byte of the ICMT text is Latin-1 (the text is no valid UTF-8): U+009B, escaped.
  EXPECT_TRUE(has_line("        " + labelled("Text:", "two\\r\\nlines\\u009B"))) << text.out;
  EXPECT_NE(text.out.find("    '\\x1B[2J' at offset "), std::string::npos);
  for (const std::string& line : lines) EXPECT_NE(line.rfind("sonorel:", 0), 0u) << line;

  RunResult json = runTool({"info", "--json", path});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_TRUE(safeForTerminal(json.out));
  nlohmann::json doc = nlohmann::json::parse(json.out);
  // What `jq -r` would print: every string of the document, unescaped.
  const nlohmann::json flat = doc.flatten();
  for (const auto& item : flat.items()) {
    if (item.value().is_string()) {
      EXPECT_TRUE(safeForTerminal(item.value().get<std::string>())) << item.key();
    }
  }
  const nlohmann::json& riff = doc.at("chunks").at(0).at("children");
  const std::vector<std::string> dump = riff.at(0).at("dump");
  for (const Field& field : cart_fields) {
    SCOPED_TRACE(field.label);
    EXPECT_NE(std::find(dump.begin(), dump.end(), labelled(field.label, field.shown)), dump.end());
  }
  EXPECT_EQ(riff.at(1).at("children").at(0).at("text"), inam);
  EXPECT_EQ(riff.at(1).at("children").at(1).at("text"), "two\\r\\nlines\\u009B");
  EXPECT_EQ(riff.at(2).at("type"), "\\x1B[2J");

  // Paths are shown the same way: a name with an escape sequence, existing or not.
  const std::string named = dir.path("title\x1b[31m.wav");
  fs::copy_file(path, named);
  for (const std::string& p : {named, dir.path("gone\x1b[2J.wav")}) {
    for (const char* form : {"", "--json"}) {
      SCOPED_TRACE(std::string(form) + " " + p.substr(p.rfind('/') + 1, 5));
      RunResult r = *form ? runTool({"info", form, p}) : runTool({"info", p});
      EXPECT_TRUE(safeForTerminal(r.out));
      EXPECT_TRUE(safeForTerminal(r.err));
    }
  }
  RunResult shown = runTool({"info", named});
  EXPECT_EQ(linesOf(shown.out).at(0), dir.path("title\\x1B[31m.wav"));
}

}  // namespace
