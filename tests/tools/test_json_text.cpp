// The text helpers of `sonorel info`: UTF-8 conversion, escaping of control characters, and the
// splitting of a chunk's dump into lines that keeps line feeds inside values on their line.
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <string>
#include <vector>

#include "json_text.h"
#include "sonorel/riff/chunk.h"

namespace {

using sonorel::tool::dumpLines;
using sonorel::tool::terminalSafe;
using sonorel::tool::toValidUtf8;

TEST(JsonTextTest, TerminalSafeEscapesEveryControlCharacter) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain ASCII", "Morning News", "Morning News"},
      {"tab is kept", "a\tb", "a\tb"},
      {"line feed and carriage return", "a\r\nb", "a\\r\\nb"},
      {"escape sequence", "\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
      {"other C0 characters", std::string("\x01\x07\x1f", 3), "\\x01\\x07\\x1F"},
      {"zero byte", std::string("a\0b", 3), "a\\x00b"},
      {"DEL", "a\x7f", "a\\x7F"},
      {"C1 in valid UTF-8", "\xc2\x80-\xc2\x9b-\xc2\x9f", "\\u0080-\\u009B-\\u009F"},
      {"C1 from Latin-1", "\x85\x9b", "\\u0085\\u009B"},
      {"no C1: U+00A0 and U+00E9", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
      {"Latin-1 becomes UTF-8", "Caf\xe9", "Caf\xc3\xa9"},
      {"valid UTF-8 is kept", "\xe2\x82\xac \xf0\x9f\x8e\xb5", "\xe2\x82\xac \xf0\x9f\x8e\xb5"},
      {"backslash is kept", "C:\\Audio", "C:\\Audio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminalSafe(c.in), c.out);
  }
}

TEST(JsonTextTest, ToValidUtf8KeepsValidTextAndReadsTheRestAsLatin1) {
  EXPECT_EQ(toValidUtf8("Caf\xc3\xa9"), "Caf\xc3\xa9");
  EXPECT_EQ(toValidUtf8("Caf\xe9"), "Caf\xc3\xa9");
  // An overlong form is no valid UTF-8.
  EXPECT_EQ(toValidUtf8("\xc0\xaf"), "\xc3\x80\xc2\xaf");
}

// A chunk whose dump is given by the test, to write line ends in every way a dump does.
class FakeChunk : public sonorel::Chunk {
 public:
  explicit FakeChunk(std::function<void(std::ostream&)> dump)
      : Chunk("fake", 0), dump_(std::move(dump)) {}
  void read(ccxx::DataReader&) override {}
  void write(ccxx::DataWriter&) override {}
  void dump(std::ostream& os, unsigned) const override { dump_(os); }

 private:
  std::function<void(std::ostream&)> dump_;
};

TEST(JsonTextTest, DumpLinesEndAtTheDumpsLineEndsOnly) {
  // The value as a chunk class writes it (one write of a string), and the two ways a line end
  // reaches the stream: one character written, or put() as std::endl does.
  auto value = [](std::ostream& os, const std::string& v) { os << v; };
  auto written_end = [](std::ostream& os) { os.write("\n", 1); };
  struct Case {
    const char* name;
    std::function<void(std::ostream&)> dump;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"line feeds inside a value",
       [&](std::ostream& os) {
         sonorel::Chunk::label(os, 0, "Title:");
         value(os, "A\nforged: line\r\n");
         written_end(os);
         sonorel::Chunk::label(os, 0, "Artist:");
         value(os, "B");
         os << std::endl;
       },
       {"Title:              A\\nforged: line\\r\\n", "Artist:             B"}},
      {"a value that is one line feed, before either kind of line end",
       [&](std::ostream& os) {
         os << "One:";
         value(os, "\n");
         written_end(os);
         os << "Two:";
         value(os, "\n");
         os << '\n';
       },
       {"One:\\n", "Two:\\n"}},
      {"a value ending in a line feed before std::endl",
       [&](std::ostream& os) {
         os << "Out Cue: ";
         value(os, "ends\n");
         os << std::endl;
       },
       {"Out Cue: ends\\n"}},
      {"the dump's own texts that end a line, and blank lines",
       [&](std::ostream& os) {
         os << "(5 bytes)\n";
         os << "Tag:" << '\n' << std::endl;
         os << "Last:" << std::endl;
       },
       {"(5 bytes)", "Tag:", "", "Last:"}},
      {"escape sequences and C1 in a value",
       [&](std::ostream& os) {
         os << std::left << std::setw(8) << "Name:";
         value(os, "\x1b]0;x\x07\x9b");
         os << '\n';
       },
       {"Name:   \\x1B]0;x\\x07\\u009B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dumpLines(FakeChunk(c.dump)), c.lines);
  }
}

}  // namespace
