// The local character set: the code-page table, and texts converted through it.
#include <gtest/gtest.h>

#include "ccxx/charset_converter.h"
#include "filter_host.h"
#include "local_charset.h"

using namespace sonorel::flt;

namespace {

class LocalCharsetTest : public ::testing::Test {
 protected:
  // Puts the OEM code page back to 0 after each test, so a page set by one test never reaches the
  // next.
  void TearDown() override { flt_host::FilterHost::setOemCodePage(0); }
};

TEST_F(LocalCharsetTest, EveryNameOfTheTableIsKnownToTheConverter) {
  // Code pages whose names must all be accepted by the converter; 0 and 1 sit beside the real
  // pages.
  const ccxx::uint32 pages[] = {0,    1,    437,  737,  775,  850,   852,   857,   862,  864,  866,
                                874,  932,  936,  949,  950,  1200,  1201,  1250,  1251, 1252, 1253,
                                1254, 1255, 1256, 1257, 1258, 12000, 12001, 65000, 65001};
  for (ccxx::uint32 page : pages) {
    ccxx::String name = CharsetNameForCodePage(page);
    SCOPED_TRACE(name.str());
    // For each page, building a converter from UTF-8 to its name and converting one letter must
    // not throw.
    EXPECT_NO_THROW(ccxx::CharsetConverter(ccxx::String("UTF-8"), name).convert(ccxx::String("A")));
  }
  EXPECT_EQ(CharsetNameForCodePage(1250), "WINDOWS-1250");
  EXPECT_EQ(CharsetNameForCodePage(1258), "WINDOWS-1258");
  EXPECT_EQ(CharsetNameForCodePage(866), "MS-CYRL");
  // 4711 is absent from the table and gets "MS-ANSI", the same name page 850 gets below.
  EXPECT_EQ(CharsetNameForCodePage(4711), "MS-ANSI");
}

TEST_F(LocalCharsetTest, TextsConvertThroughTheOemCodePage) {
  struct Case {
    ccxx::uint32 page;
    const char* charset;
    std::string local;
    std::string utf8;
  };
  const Case cases[] = {
      {0, "MS-ANSI", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},  // the default: 850
      {850, "MS-ANSI", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
      {852, "MS-EE", "\x8A\x9A", "\xC5\xA0\xC5\xA1"},
      {866, "MS-CYRL", "\xC4\xE0", "\xD0\x94\xD0\xB0"},
      {1250, "WINDOWS-1250", "\x8A\x9A", "\xC5\xA0\xC5\xA1"},
      {65001, "UTF-8", "\xC3\xA9", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // The page is set before the name and both conversions are read, since all three follow the
    // page current at call time.
    flt_host::FilterHost::setOemCodePage(c.page);
    EXPECT_EQ(LocalCharsetName(), c.charset);
    EXPECT_EQ(LocalToUtf8(ccxx::String(c.local)).str(), c.utf8);
    EXPECT_EQ(Utf8ToLocal(ccxx::String(c.utf8)).str(), c.local);
  }
}

TEST_F(LocalCharsetTest, TextThatDoesNotConvertIsKept) {
  // With page 1252, UTF-8 text that cannot be converted comes back byte for byte.
  flt_host::FilterHost::setOemCodePage(1252);
  // A character the local set cannot hold, and bytes that are not UTF-8.
  EXPECT_EQ(Utf8ToLocal(ccxx::String("\xE2\x82\xAC\xE4\xB8\x80")).str(),
            "\xE2\x82\xAC\xE4\xB8\x80");
  flt_host::FilterHost::setOemCodePage(65001);
  EXPECT_EQ(LocalToUtf8(ccxx::String("\xFF\xFE")).str(), "\xFF\xFE");
  // A null input gives a null result.
  EXPECT_TRUE(LocalToUtf8(ccxx::String()).isNull());
}

}  // namespace
