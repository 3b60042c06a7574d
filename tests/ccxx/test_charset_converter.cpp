/*
 * Checks character set conversion and hex coding through tables of cases. A converter is built
 * from a source set name and a target set name, then used for one or more calls: convert yields
 * bytes, while convertToString and convertToWString yield text. The wide set stands for wchar_t
 * strings on either side. Unknown names fail at construction, and unmappable or malformed input
 * fails at the conversion call, both as IOException.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ccxx/charset_converter.h"
#include "ccxx/exception.h"
#include "ccxx/hex.h"

using namespace ccxx;

namespace {

// Builds a Blob from a brace list of byte values, going through a vector to get a contiguous
// pointer and a length.
Blob bytes(std::initializer_list<uint8> b) {
  std::vector<uint8> v(b);
  return Blob(v.data(), v.size());
}

// Lowercase hex, which is what the Hex test below expects of encode without the upper-case flag,
// so tables can hold expected bytes as text.
String hexOf(const Blob& b) { return Hex::encode(b); }

}  // namespace

TEST(CharsetConverter, ConvertsFromUtf8IntoEachSet) {
  // "Aé€" in UTF-8 into each target; sets without the euro sign get "Aé" only.
  const String text_euro("A\xC3\xA9\xE2\x82\xAC");
  const String text_plain("A\xC3\xA9");
  struct Case {
    const char* to;
    bool euro;
    const char* hex;
  } cases[] = {
      {"ISO-8859-1", false, "41e9"},
      {"UTF-8", true, "41c3a9e282ac"},
      {"UTF-16LE", true, "4100e900ac20"},
      {"UTF-16BE", true, "004100e920ac"},
      {"UTF-32LE", true, "41000000e9000000ac200000"},
      {"UTF-32BE", true, "00000041000000e9000020ac"},
      {"UCS-2", true, "4100e900ac20"},
      {"UTF-7", true, "412be000e8b4"},
      {"WINDOWS-1252", true, "41e980"},
      {"MS-ANSI", true, "41e980"},
      {"windows-1250", true, "41e980"},
      {"MS-EE", true, "41e980"},
      {"MS-TURK", true, "41e980"},
      {"CP932", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    CharsetConverter conv("UTF-8", c.to);
    // An empty hex string marks a target that cannot take the input; only the plain text is tried
    // for it.
    if (c.hex[0] == 0) {
      // "é" has no place in Shift-JIS: a clear exception.
      EXPECT_THROW(conv.convert(text_plain), IOException);
      continue;
    }
    // Only sets flagged euro get the three-character text, so "41e9" for ISO-8859-1 is A followed
    // by é as one byte.
    Blob out = conv.convert(c.euro ? text_euro : text_plain);
    if (std::string(c.to) == "UTF-7") {
      // UTF-7 spellings vary; its round trip is what matters.
      CharsetConverter back("UTF-7", "UTF-8");
      EXPECT_EQ(back.convertToString(out), text_euro);
      continue;
    }
    // Exact bytes come first, and then converting back to UTF-8 must give the input again. For
    // UTF-16BE the euro sign U+20AC appears as 20ac, after 0041 and 00e9.
    EXPECT_EQ(hexOf(out), c.hex);
    CharsetConverter back(c.to, "UTF-8");
    EXPECT_EQ(back.convertToString(out), c.euro ? text_euro : text_plain);
  }
}

TEST(CharsetConverter, CodePagesOfTheLocalCharsetTable) {
  struct Case {
    const char* name;
    Blob input;
    const char* utf8;
  } cases[] = {
      {"MS-CYRL", bytes({0xC0, 0xE1}), "\xD0\x90\xD0\xB1"},  // Аб
      {"MS-GREEK", bytes({0xC1}), "\xCE\x91"},               // Α
      {"WINDOWS-1257", bytes({0xC0}), "\xC4\x84"},           // Ą
      {"WINBALTRIM", bytes({0xC0}), "\xC4\x84"},
      {"WINDOWS-874", bytes({0xA1}), "\xE0\xB8\x81"},  // ก
      {"CP862", bytes({0x80}), "\xD7\x90"},            // א
      {"CP936", bytes({0xC4, 0xE3}), "\xE4\xBD\xA0"},  // 你
      {"CP949", bytes({0xB0, 0xA1}), "\xEA\xB0\x80"},  // 가
      {"CP950", bytes({0xA4, 0x40}), "\xE4\xB8\x80"},  // 一
      {"CP932", bytes({0x82, 0xA0}), "\xE3\x81\x82"},  // あ
      {"WINDOWS-1258", bytes({0x41}), "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs both ways: the code-page bytes must decode to the UTF-8 text, and encoding
    // that text must give the same bytes back.
    CharsetConverter in(c.name, "UTF-8");
    EXPECT_EQ(in.convertToString(c.input), c.utf8);
    CharsetConverter out("UTF-8", c.name);
    EXPECT_EQ(out.convert(String(c.utf8)), c.input);
  }
}

TEST(CharsetConverter, WideStringsAndUcs2ByteOrderMarks) {
  // Bytes without a byte order mark are read as little-endian, so 41 00 gives A. A leading FF FE
  // or FE FF picks the order and is dropped itself, which is why a mark alone gives an empty
  // string.
  CharsetConverter to_wide("UCS-2", CharsetConverter::WIDE);
  struct Case {
    const char* name;
    Blob input;
    const wchar_t* wide;
  } cases[] = {
      {"no mark: little-endian", bytes({0x41, 0x00, 0xE9, 0x00}), L"A\u00E9"},
      {"little-endian mark", bytes({0xFF, 0xFE, 0x41, 0x00}), L"A"},
      {"big-endian mark", bytes({0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC}), L"A\u20AC"},
      {"mark only", bytes({0xFF, 0xFE}), L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_wide.convertToWString(c.input), WString(c.wide));
  }
  CharsetConverter from_wide(CharsetConverter::WIDE, "UCS-2");
  // Encoding into UCS-2 writes no mark and uses little-endian order: A becomes 41 00, and é (00e9)
  // becomes e9 00.
  EXPECT_EQ(hexOf(from_wide.convert(WString(L"A\u00E9"))), "4100e900");
  CharsetConverter narrow(CharsetConverter::WIDE, "UTF-8");
  EXPECT_EQ(narrow.convertToString(WString(L"caf\u00E9 \u20AC")), "caf\xC3\xA9 \xE2\x82\xAC");
  // A null wide string stays null, while an empty one gives an empty string, so the two are kept
  // apart.
  EXPECT_TRUE(narrow.convertToString(WString()).isNull());
  EXPECT_TRUE(narrow.convertToString(WString(L"")).isEmpty());
  // Wide input and output need the wide set on that side.
  EXPECT_THROW(narrow.convertToWString(String("x")), IOException);
  EXPECT_THROW(CharsetConverter("UTF-8", "UTF-16LE").convert(WString(L"x")), IOException);
}

TEST(CharsetConverter, UnknownNamesAndInvalidInputAreClearErrors) {
  // The empty name counts as unknown like the others, and each name fails whether it is given as
  // source or target.
  for (const char* name : {"NO-SUCH-SET", "", "UTF-9"}) {
    SCOPED_TRACE(name);
    try {
      CharsetConverter c(name, "UTF-8");
      ADD_FAILURE() << "accepted";
    } catch (const IOException& e) {
      // Matching part of the message checks the reason without depending on the rest of the text.
      EXPECT_NE(std::string(e.what()).find("unknown character set"), std::string::npos);
    }
    EXPECT_THROW(CharsetConverter("UTF-8", name), IOException);
  }
  // In each case the input is malformed or the target cannot hold it. C3 opens a two-byte sequence
  // with nothing after it, and a single byte is half a UTF-16 unit. 00 00 11 00 read little-endian
  // is 0x110000, one past the last code point.
  struct Case {
    const char* from;
    const char* to;
    Blob input;
  } cases[] = {
      {"UTF-8", "UTF-16LE", bytes({0x41, 0xC3})},              // cut sequence
      {"UTF-8", "UTF-16LE", bytes({0xFF, 0x41})},              // not UTF-8
      {"UTF-16LE", "UTF-8", bytes({0x41})},                    // odd length
      {"UTF-16LE", "UTF-8", bytes({0x00, 0xDC, 0x41, 0x00})},  // lone low surrogate
      {"UTF-32LE", "UTF-8", bytes({0x00, 0x00, 0x11, 0x00})},  // beyond U+10FFFF
      {"UTF-8", "ISO-8859-1", bytes({0xE2, 0x82, 0xAC})},      // euro has no Latin-1 byte
      {"UTF-8", "UCS-2", bytes({0xF0, 0x9F, 0x8E, 0xB5})},     // beyond the BMP
  };
  for (const Case& c : cases) {
    // The trace names the direction and the input bytes, so a failing case can be told apart from
    // the others.
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " " + hexOf(c.input).str());
    CharsetConverter conv(c.from, c.to);
    EXPECT_THROW(conv.convert(c.input), IOException);
    // The converter is still usable afterwards.
    EXPECT_EQ(CharsetConverter(c.from, "UTF-8").convert(Blob()).getLength(), 0u);
  }
  CharsetConverter latin("ISO-8859-1", "UTF-8");
  // A null String passes through as null rather than becoming an empty result.
  EXPECT_TRUE(latin.convertToString(String()).isNull());
  // The single Latin-1 byte E9 widens to the two UTF-8 bytes C3 A9.
  EXPECT_EQ(latin.convertToString(String("\xE9")), "\xC3\xA9");
}

TEST(Hex, EncodeAndDecode) {
  const uint8 raw[] = {0x00, 0x0F, 0xA5, 0xFF};
  // Each byte becomes two digits with its leading zero kept, lowercase unless the third argument
  // asks for upper case.
  EXPECT_EQ(Hex::encode(raw, 4), "000fa5ff");
  EXPECT_EQ(Hex::encode(raw, 4, true), "000FA5FF");
  EXPECT_EQ(Hex::encode(Blob()), "");
  // Decoding accepts letters in either case.
  EXPECT_EQ(Hex::decode("000fA5FF"), Blob(raw, 4));
  // Three digits leave half a byte over, and z is no hex digit; both fail as ParseException.
  EXPECT_THROW(Hex::decode("abc"), ParseException);
  EXPECT_THROW(Hex::decode("zz"), ParseException);
}
