// The differences between the library's build and the filter plug-in's build of the same chunk
// classes. This file is compiled into both test programs; SONOREL_FILTER_PLUGIN says which build
// it runs against.
#include <gtest/gtest.h>

#include "broadcast/reference_clock.h"
#include "ccxx/exception.h"
#include "flt_test_support.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/foundation/audio_decoder.h"
#include "sonorel/foundation/codec_factory.h"
#include "sonorel/riff/riff_audio_file.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

using namespace flt_test;
using sonorel::CartChunk;
using sonorel::ScottChunk;

#if defined(SONOREL_FILTER_PLUGIN)
// A constant rather than #if branches, so both builds compile every expectation and each test
// picks its branch at run time.
constexpr bool PLUGIN_BUILD = true;
#else
constexpr bool PLUGIN_BUILD = false;
#endif

namespace {

// The fixed instant the reference clock returns during these tests; the plug-in build's fallback
// dates below come from it.
ccxx::DateTime fixedNow() { return ccxx::DateTime(2024, 2, 29, 10, 11, 12); }

class VariantTest : public ::testing::Test {
 protected:
  // Every test in this fixture reads dates against fixedNow.
  void SetUp() override { sonorel::ReferenceClock::setSource(&fixedNow); }
  // Clears the clock source so later tests do not see the fixed instant.
  void TearDown() override { sonorel::ReferenceClock::setSource(nullptr); }

  static Bytes cartWith(const std::string& sd, const std::string& st, const std::string& ed,
                        const std::string& et) {
    CartChunk cart;
    return cartBodyWithDates(body(cart), sd, st, ed, et);
  }
};

TEST_F(VariantTest, CartDateTextsAreRepairedOnlyInThePluginBuild) {
  struct Case {
    const char* name;
    const char *sd, *st, *ed, *et;
    ccxx::DateTime start, end;  // what the plug-in's build reads
  };
  // In the "empty fields" and "too few numbers" rows the start the plug-in reads is fixedNow
  // itself, and in "month out of range" and "no such day" it carries fixedNow's date, so these
  // rows depend on the clock set in SetUp.
  const Case cases[] = {
      {"two-digit year", "13/4/5", "6:7:8", "2030/12/31", "23:59:59",
       ccxx::DateTime(2013, 4, 5, 6, 7, 8), ccxx::DateTime(2030, 12, 31, 23, 59, 59)},
      {"month out of range", "2013/13/01", "00:00:00", "2030/01/01", "25:00:00",
       ccxx::DateTime(2024, 2, 29, 0, 0, 0), ccxx::DateTime(2030, 1, 1, 23, 59, 59)},
      {"empty fields", "", "", "", "", ccxx::DateTime(2024, 2, 29, 10, 11, 12),
       ccxx::DateTime(2043, 2, 28, 23, 59, 59)},
      {"far end year", "2013/04/23", "00:00:00", "2099/12/31", "23:59:59",
       ccxx::DateTime(2013, 4, 23), ccxx::DateTime(2043, 12, 31, 23, 59, 59)},
      {"no such day", "2013/02/31", "00:00:00", "2030/02/29", "12:00:00",
       ccxx::DateTime(2024, 2, 29, 0, 0, 0), ccxx::DateTime(2043, 2, 28, 12, 0, 0)},
      {"too few numbers", "2013/04", "12:00", "2020/01/01", "10:00:00",
       ccxx::DateTime(2024, 2, 29, 10, 11, 12), ccxx::DateTime(2020, 1, 1, 10, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CartChunk cart;
    Bytes bytes = cartWith(c.sd, c.st, c.ed, c.et);
    if (PLUGIN_BUILD) {
      // The capture starts before readBody so the lines the read sends are recorded, and each row
      // gets a new one.
      test_support::LogCapture log;
      chunk_test::readBody(cart, bytes);
      EXPECT_EQ(cart.getAirStartDate().getDate(), c.start.getDate());
      EXPECT_EQ(cart.getAirStartDate().getTimeOfDay(), c.start.getTimeOfDay());
      EXPECT_EQ(cart.getAirEndDate().getDate(), c.end.getDate());
      EXPECT_EQ(cart.getAirEndDate().getTimeOfDay(), c.end.getTimeOfDay());
      EXPECT_TRUE(log.contains(1, "x=0 StartDate (XX)->"));
      EXPECT_TRUE(log.contains(1, "x=0 End Date (XX)->"));
      EXPECT_TRUE(log.contains(1, "Version: 0101, title: "));
    } else {
      // The library takes the texts as they stand: it refuses what it cannot parse, and reads
      // the rest without a repair.
      bool differs = true;
      try {
        chunk_test::readBody(cart, bytes);
        differs = cart.getAirStartDate().getDate() != c.start.getDate() ||
                  cart.getAirStartDate().getTimeOfDay() != c.start.getTimeOfDay() ||
                  cart.getAirEndDate().getDate() != c.end.getDate() ||
                  cart.getAirEndDate().getTimeOfDay() != c.end.getTimeOfDay();
      } catch (const ccxx::Exception&) {
      }
      // The library must either refuse the body or read at least one date or time other than the
      // plug-in's.
      EXPECT_TRUE(differs);
    }
  }
}

TEST_F(VariantTest, RepairedDateTextsLogTheirChecks) {
  if (!PLUGIN_BUILD) GTEST_SKIP() << "only the plug-in's build checks date texts";
  test_support::LogCapture log;
  CartChunk cart;
  // Month 13 and hour 25 are out of range, so the start date and time are replaced by fixedNow's
  // and each check is logged.
  chunk_test::readBody(cart, cartWith("2013/13/01", "25:00:00", "2030/01/01", "10:00:00"));
  EXPECT_TRUE(log.has(1, "cart_chunk", "Type sd Len 10"));
  EXPECT_TRUE(log.has(1, "cart_chunk", "Capture sd i=1 val=13 "));
  EXPECT_TRUE(log.has(1, "cart_chunk", "Second value Date (13) Out of Range"));
  EXPECT_TRUE(log.has(1, "cart_chunk", "First value Time (25) Out of Range"));
  EXPECT_TRUE(log.has(1, "cart_chunk", "x=0 StartDate (XX)->2024/02/29  Time (XX)->10:11:12"));
}

TEST_F(VariantTest, PlayLevelWord) {
  struct Case {
    const char* name;
    std::uint16_t reserved, word;
    bool plugin_set;
    std::uint16_t plugin_level;
    bool library_set;
    std::uint16_t library_level;
  };
  // Offsets 354 (reserved word) and 361 (play-level word) of the scot record.
  const Case cases[] = {
      {"marker and set word", 0x5555, 0x8000 | 1000, true, 1000, true, 1000},
      {"marker and clear word", 0x5555, 1000, true, 0, false, 0},
      {"no marker", 0x1234, 0x8000 | 1000, false, 0x1234, true, 1000},
  };
  // With the 0x5555 marker in the reserved word, the plug-in build reports a level as set, with
  // the word's level when its top bit is on and 0 otherwise; without the marker it reports no
  // level and returns the reserved word. The library build ignores the marker and takes the top
  // bit as the flag.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScottChunk source;
    Bytes bytes = body(source);
    // Both words are written little-endian, low byte first.
    bytes[354] = static_cast<std::uint8_t>(c.reserved);
    bytes[355] = static_cast<std::uint8_t>(c.reserved >> 8);
    bytes[361] = static_cast<std::uint8_t>(c.word);
    bytes[362] = static_cast<std::uint8_t>(c.word >> 8);
    ScottChunk scot;
    chunk_test::readBody(scot, bytes);
    EXPECT_EQ(scot.isPlayLevelSet(), PLUGIN_BUILD ? c.plugin_set : c.library_set);
    EXPECT_EQ(scot.getPlayLevel(), PLUGIN_BUILD ? c.plugin_level : c.library_level);
  }
  // Writing: the plug-in keeps 14 bits of the level.
  ScottChunk scot;
  // 0x7123 gives 0x8000 | 0x3123 = 0xB123 in the plug-in build and 0x8000 + 0x7123 = 0xF123 in the
  // library build.
  scot.setPlayLevel(0x7123);
  Bytes bytes = body(scot);
  std::uint16_t word = static_cast<std::uint16_t>(bytes[361] | (bytes[362] << 8));
  EXPECT_EQ(word, PLUGIN_BUILD ? 0x8000 | (0x7123 & 0x3FFF) : (0x8000 + 0x7123) & 0xFFFF);
}

// A reader standing past its level's end: the library ends the walk; the plug-in's build reads
// on, and the reader's own failure reaches the caller.
class PastTheEndFile : public sonorel::RIFFAudioFile {
 public:
  using RIFFAudioFile::RIFFAudioFile;
  // Switched on once the walk has reached the file's end, making getRemainingData report -1.
  bool past_the_end = false;

 protected:
  ccxx::int64 getRemainingData() const override {
    return past_the_end ? -1 : RIFFAudioFile::getRemainingData();
  }
};

// Walks a wave holding fmt and data to its end with real counts, then forces a negative count for
// one more header read.
TEST_F(VariantTest, NegativeRemainingCount) {
  test_support::TempFolder folder;
  std::string path = folder.file("neg.wav");
  test_support::writeBytes(path, wave({fmtChunk(), chunk("data", audio(8))}));
  PastTheEndFile f{ccxx::String(path)};
  f.open(ccxx::IO_READ);
  ASSERT_EQ(f.readChunkHeader(), "RIFF");
  f.readChunk();
  ASSERT_EQ(f.readChunkHeader(), "fmt ");
  ASSERT_EQ(f.readChunkHeader(), "data");
  ASSERT_EQ(f.readChunkHeader(), "");  // the file's end
  f.past_the_end = true;
  test_support::LogCapture log;
  if (PLUGIN_BUILD) {
    // The plug-in build lets the reader's IOException through and logs no malformed-header line.
    EXPECT_THROW(f.readChunkHeader(), ccxx::IOException);
    EXPECT_FALSE(log.contains(4, "Malformed header"));
  } else {
    // The library treats the negative count as the end of the walk: it returns an empty id and
    // logs a malformed header.
    EXPECT_EQ(f.readChunkHeader(), "");
    EXPECT_TRUE(log.contains(4, "Malformed header, reading probably will be stopped"));
  }
}

// The plug-in links no codec library: every encoding is unsupported there.
TEST(VariantCodecTest, OnlyTheLibraryHasCodecs) {
  if (PLUGIN_BUILD) {
    try {
      sonorel::CodecFactory::makeDecoder(sonorel::ENCODING_MPEG1_LAYER3);
      ADD_FAILURE() << "a decoder was made";
    } catch (const ccxx::IOException& e) {
      EXPECT_EQ(e.getMessage(), "unsupported encoding type: 9");
    }
  } else {
    EXPECT_NE(sonorel::CodecFactory::makeDecoder(sonorel::ENCODING_MPEG1_LAYER3), nullptr);
  }
}

}  // namespace
