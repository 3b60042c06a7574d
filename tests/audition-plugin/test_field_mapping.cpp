// The scot/cart mapping of the filter plug-in: timers, category code, user defined text,
// rename name, and the fixed settings of a saved scot.
#include <gtest/gtest.h>

#include "ccxx/shared_ptr.h"
#include "field_mapping.h"
#include "flt_test_support.h"

using namespace sonorel::flt;
using sonorel::AudioFormat;
using sonorel::CartChunk;
using sonorel::ScottChunk;

namespace {

// Only the rate carries a real value, and the conversions between milliseconds and samples in
// these tests depend on it.
AudioFormat formatAt(ccxx::uint32 rate) {
  return AudioFormat(sonorel::ENCODING_UNKNOWN, 0, rate, 0, 0);
}

// The times are in milliseconds. Hooks set to -1 are unset, so they produce no MRK2 or MRK3
// timers.
ccxx::SharedPtr<ScottChunk> workedExample() {
  auto scot = ccxx::makeShared<ScottChunk>();
  scot->setAudioStartTime(500);
  scot->setEOMStartTime(30000);
  scot->setAudioEndTime(32000);
  scot->setIntroEndTime(8000);
  scot->setHookStartTime(-1);
  scot->setHookEndTime(-1);
  return scot;
}

TEST(FieldMappingTest, ScotTimesBecomeCartTimersInSamples) {
  struct Case {
    ccxx::uint32 rate;
    ccxx::uint32 start, end, intro, eom;
  };
  // Milliseconds times rate / 1000 give samples. At 44100 Hz: start 500 → 22050, end 32000 →
  // 1411200, intro 8000 → 352800, EOM 30000 → 1323000.
  const Case cases[] = {{44100, 22050, 1411200, 352800, 1323000},
                        {48000, 24000, 1536000, 384000, 1440000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    auto cart = ccxx::makeShared<CartChunk>();
    // Slots the scot has no value for keep what they held; 6 and 7 are cleared.
    cart->setPostTimerLabel(4, ccxx::String("KEEP"));
    cart->setPostTimerValue(4, 77);
    cart->setPostTimerLabel(6, ccxx::String("GONE"));
    cart->setPostTimerValue(6, 1);
    CopyScotToCart(workedExample(), cart, formatAt(c.rate));
    // Slots 0 to 3 hold, in order, the audio start, the audio end, the intro end and the EOM
    // start.
    const char* labels[] = {"MRK1", "EOD ", "INT ", "SEC "};
    ccxx::uint32 values[] = {c.start, c.end, c.intro, c.eom};
    for (unsigned slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(cart->getPostTimerLabel(slot), labels[slot]);
      EXPECT_EQ(cart->getPostTimerValue(slot), values[slot]);
    }
    EXPECT_EQ(cart->getPostTimerLabel(4), "KEEP");
    EXPECT_EQ(cart->getPostTimerValue(4), 77u);
    // Slot 5 stays unset and slot 6's "GONE" is cleared, while slot 4 keeps its value because the
    // scot has no hooks.
    EXPECT_FALSE(cart->isPostTimerSet(5));
    EXPECT_FALSE(cart->isPostTimerSet(6));
    EXPECT_FALSE(cart->isPostTimerSet(7));

    // And back, within a millisecond.
    auto scot = ccxx::makeShared<ScottChunk>();
    // The way back divides samples by rate / 1000, so 1323000 at 44100 Hz returns to exactly 30000
    // ms.
    CopyCartToScot(cart, scot, formatAt(c.rate));
    EXPECT_EQ(scot->getAudioStartTime(), 500u);
    EXPECT_EQ(scot->getAudioEndTime(), 32000u);
    EXPECT_EQ(scot->getIntroEndTime(), 8000u);
    EXPECT_EQ(scot->getEOMStartTime(), 30000u);
  }
}

TEST(FieldMappingTest, HooksTravelAsMarkersTwoAndThree) {
  auto scot = workedExample();
  scot->setHookStartTime(1000);
  scot->setHookEndTime(4000);
  auto cart = ccxx::makeShared<CartChunk>();
  // At 48000 Hz, a hook start of 1000 ms becomes 48000 samples in slot 4, and a hook end of 4000
  // ms becomes 192000 in slot 5.
  CopyScotToCart(scot, cart, formatAt(48000));
  EXPECT_EQ(cart->getPostTimerLabel(4), "MRK2");
  EXPECT_EQ(cart->getPostTimerValue(4), 48000u);
  EXPECT_EQ(cart->getPostTimerLabel(5), "MRK3");
  EXPECT_EQ(cart->getPostTimerValue(5), 192000u);
  auto back = ccxx::makeShared<ScottChunk>();
  CopyCartToScot(cart, back, formatAt(48000));
  EXPECT_EQ(back->getHookStartTime(), 1000);
  EXPECT_EQ(back->getHookEndTime(), 4000);
}

TEST(FieldMappingTest, EomStartComesFromSecondsTimerElseFromEnd) {
  auto cart = ccxx::makeShared<CartChunk>();
  cart->setPostTimerLabel(0, ccxx::String("EOD "));
  cart->setPostTimerValue(0, 44100 * 10);
  auto scot = ccxx::makeShared<ScottChunk>();
  // With no SEC timer, the EOM start copies the audio end: 441000 samples at 44100 Hz gives 10000
  // ms for both.
  CopyCartToScot(cart, scot, formatAt(44100));
  EXPECT_EQ(scot->getAudioEndTime(), 10000u);
  EXPECT_EQ(scot->getEOMStartTime(), 10000u);

  cart->setPostTimerLabel(1, ccxx::String("SEC "));
  cart->setPostTimerValue(1, 44100 * 9);
  // The same scot is reused, so this call overwrites the EOM with SEC's 9000 ms while the end
  // stays 10000.
  CopyCartToScot(cart, scot, formatAt(44100));
  EXPECT_EQ(scot->getEOMStartTime(), 9000u);
  EXPECT_EQ(scot->getAudioEndTime(), 10000u);
}

TEST(FieldMappingTest, CategoryTravelsInTheFourthTrigger) {
  auto cart = ccxx::makeShared<CartChunk>();
  cart->setCategory(ccxx::String("MUS"));
  auto scot = ccxx::makeShared<ScottChunk>();
  // The category is written both into the scot's own field and, as 100 × its code, into the
  // category trigger.
  CopyCartToScot(cart, scot, formatAt(44100));
  EXPECT_EQ(scot->getTriggerTime(CATEGORY_TRIGGER), 5461325u * 100u);
  EXPECT_EQ(scot->getCategory(), "MUS");

  // Through the scot's bytes and back to a cart.
  ScottChunk stored;
  // The category survives serialisation because the cart reads it back from the trigger value.
  chunk_test::readBody(stored, flt_test::body(*scot));
  auto reopened = ccxx::makeShared<CartChunk>();
  CopyScotToCart(ccxx::makeShared<ScottChunk>(stored), reopened, formatAt(44100));
  EXPECT_EQ(reopened->getCategory(), "MUS");
}

TEST(FieldMappingTest, CategoryComesOnlyFromTheTrigger) {
  struct Case {
    ccxx::uint32 time;
    const char* category;
  };
  // The scot's own "NEWS" is ignored every time. Trigger values below 100 give no category, while
  // 100 × the code gives the name.
  const Case cases[] = {{0, ""}, {99, ""}, {100 * 0x4449, "ID"}, {100 * 5461325u, "MUS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    auto scot = ccxx::makeShared<ScottChunk>();
    scot->setCategory(ccxx::String("NEWS"));
    scot->setTriggerTime(CATEGORY_TRIGGER, c.time);
    auto cart = ccxx::makeShared<CartChunk>();
    CopyScotToCart(scot, cart, formatAt(44100));
    EXPECT_EQ(cart->getCategory(), c.category);
  }
  // A five-letter name gives the same code as the trigger that maps back to "MUS". An empty name
  // gives 0.
  EXPECT_EQ(CategoryCode(ccxx::String("MUSIC")), 5461325u);
  EXPECT_EQ(CategoryCode(ccxx::String("")), 0u);
}

TEST(FieldMappingTest, UserDefinedTextCarriesEndingTypeAndYear) {
  struct Case {
    const char* text;
    char ending;
    const char* year;
  };
  // Starting from a scot with ending type 'X' and year "1999".
  const Case cases[] = {{"R|2011", 'R', "2011"}, {"R", 'R', "1999"}, {"", 'X', "1999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto cart = ccxx::makeShared<CartChunk>();
    cart->setUserDefinedText(ccxx::String(c.text));
    auto scot = ccxx::makeShared<ScottChunk>();
    scot->setEndingType('X');
    scot->setYear(ccxx::String("1999"));
    CopyCartToScot(cart, scot, formatAt(44100));
    EXPECT_EQ(scot->getEndingType(), c.ending);
    EXPECT_EQ(scot->getYear(), c.year);
  }

  struct Back {
    char ending;
    const char* year;
    const char* text;
  };
  // The year follows a "|" for "1987" and "-12" but is dropped for "19a7" and for an empty year.
  const Back backs[] = {
      {'C', "1987", "C|1987"}, {'C', "19a7", "C"}, {'C', "", "C"}, {'F', "-12", "F|-12"}};
  for (const Back& b : backs) {
    SCOPED_TRACE(b.year);
    auto scot = ccxx::makeShared<ScottChunk>();
    scot->setEndingType(b.ending);
    scot->setYear(ccxx::String(b.year));
    auto cart = ccxx::makeShared<CartChunk>();
    CopyScotToCart(scot, cart, formatAt(44100));
    EXPECT_EQ(cart->getUserDefinedText(), b.text);
  }
}

TEST(FieldMappingTest, SavedScotGetsFixedSettings) {
  auto cart = ccxx::makeShared<CartChunk>();
  auto scot = ccxx::makeShared<ScottChunk>();
  // An empty cart still produces every air hour valid, a play level factor of 1.0 and compression
  // type 10.
  CopyCartToScot(cart, scot, formatAt(44100));
  EXPECT_TRUE(scot->isAirHoursValid());
  for (unsigned hour = 0; hour < ScottChunk::AIR_HOURS; ++hour)
    ASSERT_TRUE(scot->isValidAirHour(hour));
  EXPECT_TRUE(scot->isPlayLevelSet());
  EXPECT_FLOAT_EQ(scot->getPlayLevelFactor(), 1.0f);
  EXPECT_EQ(scot->getCompressionType(), 10);
}

TEST(FieldMappingTest, TextsAndDatesTravelBothWays) {
  auto scot = ccxx::makeShared<ScottChunk>();
  scot->setTitle(ccxx::String("Title"));
  scot->setArtist(ccxx::String("Artist"));
  scot->setCart(ccxx::String("1234"));
  scot->setTrivia(ccxx::String("Trivia"));
  scot->setAirStartDate(ccxx::DateTime(2025, 3, 4, 5, 6, 7));
  scot->setAirEndDate(ccxx::DateTime(2030, 8, 9, 10, 11, 12));
  auto cart = ccxx::makeShared<CartChunk>();
  // The scot's cart field travels as the cart's cut, and the trivia as its out cue.
  CopyScotToCart(scot, cart, formatAt(44100));
  EXPECT_EQ(cart->getTitle(), "Title");
  EXPECT_EQ(cart->getArtist(), "Artist");
  EXPECT_EQ(cart->getCut(), "1234");
  EXPECT_EQ(cart->getOutCue(), "Trivia");
  auto back = ccxx::makeShared<ScottChunk>();
  CopyCartToScot(cart, back, formatAt(44100));
  EXPECT_EQ(back->getTitle(), "Title");
  EXPECT_EQ(back->getArtist(), "Artist");
  EXPECT_EQ(back->getCart(), "1234");
  EXPECT_EQ(back->getTrivia(), "Trivia");
  // The start date and the end's time of day both survive the round trip.
  EXPECT_EQ(back->getAirStartDate().getDate(), ccxx::Date(2025, 3, 4));
  EXPECT_EQ(back->getAirEndDate().getTimeOfDay(), ccxx::Time(10, 11, 12));
}

TEST(FieldMappingTest, RenameNameFromCategoryAndCut) {
  struct Case {
    const char* category;
    const char* cut;
    const char* name;  // null: no rename
  };
  const Case cases[] = {
      {"MUS", "1234", "MUS1234"},   {"ID", "12", "ID 12xx"},       {"-AB", "1234", nullptr},
      {"M", "1234", nullptr},       {"MU-", "12-4", "MU 12x4"},    {"MUSIC", "123456", "MUS1234"},
      {"\xC3\x84XY", "1", nullptr}, {"AB\xC3\x84", "", "AB xxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    ccxx::String name = ScotFileName(ccxx::String(c.category), ccxx::String(c.cut));
    if (c.name == nullptr)
      EXPECT_TRUE(name.isNull());
    else
      EXPECT_EQ(name, c.name);
  }
  auto cart = ccxx::makeShared<CartChunk>();
  cart->setCategory(ccxx::String("MUS"));
  cart->setCut(ccxx::String("1234"));
  // CopyCartToScot returns the same rename name that ScotFileName builds.
  EXPECT_EQ(CopyCartToScot(cart, ccxx::makeShared<ScottChunk>(), formatAt(44100)), "MUS1234");
}

}  // namespace
