/*
 * Pins the pure conversions between scot record values and XMP text: length and intro texts from
 * hundredths, the three date forms, sample counts from milliseconds and back, and XML escaping.
 * Each table row gives an input, the expected output and a name printed on failure. The rows sit
 * on the rounding, range and sentinel edges that the conversions must keep.
 */
#include <gtest/gtest.h>

#include <string>

#include "scot_conversions.h"
#include "xml_text.h"

using sonorel::amio::ScotConversions;
using sonorel::amio::XmlText;

TEST(ScotConversions, LengthTextRoundsRemaindersAbove70AndPicksTheForm) {
  struct Case {
    const char* name;
    int64_t hundredths;
    const char* text;
  };
  // Rounding up needs a remainder above 70: 33071 is 330 s and 71 hundredths, so 5:31, while 33070
  // stays 5:30. Under ten minutes the minute is padded with a space. From one hour the colon goes
  // and the text reads HMMSS, so 8:59:59 gives 85959. Nine hours or more, and negatives, give the
  // unknown text.
  const Case cases[] = {
      {"5:30.71 rounds up", 33071, " 5:31"},
      {"5:30.70 stays", 33070, " 5:30"},
      {"zero", 0, " 0:00"},
      {"9:59.71 reaches ten minutes", 59971, "10:00"},
      {"59:59", 359900, "59:59"},
      {"one hour in the hours form", 360000, "10000"},
      {"8:59:59", 3239900, "85959"},
      {"nine hours is unknown", 3240000, "  :  "},
      {"negative is unknown", -1, "  :  "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScotConversions::lengthText(c.hundredths), c.text) << c.name;
}

TEST(ScotConversions, IntroDigitsRoundFrom70AndStayWithinTwoDigits) {
  struct Case {
    const char* name;
    int64_t hundredths;
    const char* digits;
  };
  // Unlike lengthText, the intro rounds up from exactly 70: 670 gives 07 but 669 gives 06. Results
  // are capped at 99, and negatives give 00.
  const Case cases[] = {
      {"seven seconds", 700, "07"},         {"6.69 s", 669, "06"},
      {"6.70 s rounds up", 670, "07"},      {"99.69 s", 9969, "99"},
      {"99.70 s is cut to 99", 9970, "99"}, {"150 s is cut to 99", 15000, "99"},
      {"before the cue is 0", -500, "00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScotConversions::introDigits(c.hundredths), c.digits) << c.name;
}

TEST(ScotConversions, SixDigitDatesBecomeSlashedDates) {
  EXPECT_EQ(ScotConversions::sixDigitToXmpDate("010226"), "01/02/26");
  EXPECT_EQ(ScotConversions::sixDigitToXmpDate("123199"), "12/31/99");
  EXPECT_EQ(ScotConversions::sixDigitToXmpDate(""), "00/00/00");
}

TEST(ScotConversions, SlashedDatesBecomeSixDigitsOrZeros) {
  struct Case {
    const char* value;
    const char* date;
  };
  // Only a missing or zero month or day, or a missing second slash, is no date;
  // other parts keep their last two digits.
  const Case cases[] = {
      {"01/02/26", "010226"}, {"1/2/2026", "010226"},        {"12/31/1999", "123199"},
      {"0/2/26", "000000"},   {"01/0/26", "000000"},         {"01/26", "000000"},
      {"13/01/24", "130124"}, {"01/32/26", "013226"},        {"", "000000"},
      {"/5/26", "000000"},    {"99/99/99", "999999"},        {"00/00/00", "000000"},
      {"01/02/", "010200"},   {"99999999999/1/1", "990101"}, {"123/45/2026", "234526"},
      {"-5/7/26", "050726"},
  };
  // Worked numbers: 99999999999/1/1 gives 990101, the minus in -5/7/26 is dropped to give 050726,
  // and a missing year in 01/02/ becomes 00. Month 13 and 99/99/99 are not range-checked.
  for (const Case& c : cases)
    EXPECT_EQ(ScotConversions::xmpDateToSixDigit(c.value), c.date) << c.value;
}

TEST(ScotConversions, RecordDateSurvivesTheTripThroughAnXmpDateTime) {
  struct Case {
    const char* name;
    const char* date;
    uint8_t hour_byte;
    const char* date_time;
    uint8_t hour_back;  // the hour byte filled back from the date-time
  };
  // Years 25 and 49 map to the 2000s and 68 to the 1900s; 000000 and 999999 become 1900-01-01 and
  // 9999-12-31. With bit 0x80 of the hour byte set, the low bits give the hour and a fixed -07:00
  // time is appended; otherwise only the date is written.
  const Case cases[] = {
      {"afternoon", "061525", 0x80 | 14, "2025-06-15T14:00:00-07:00", 0x80 | 14},
      {"no hour", "123168", 0x00, "1968-12-31", 0x00},
      {"midnight", "123168", 0x80, "1968-12-31T00:00:00-07:00", 0x80},
      {"last hour", "010149", 0x80 | 23, "2049-01-01T23:00:00-07:00", 0x80 | 23},
      {"leap day", "022924", 0x80 | 6, "2024-02-29T06:00:00-07:00", 0x80 | 6},
      {"no date", "000000", 0x80, "1900-01-01T00:00:00-07:00", 0x80},
      {"no date, no hour", "000000", 0x00, "1900-01-01", 0x00},
      {"forever", "999999", 0x00, "9999-12-31", 0x00},
      {"forever at five", "999999", 0x80 | 5, "9999-12-31T05:00:00-07:00", 0x80 | 5},
  };
  for (const Case& c : cases) {
    std::string dateTime = ScotConversions::recordDateToXmpDateTime(c.date, c.hour_byte);
    EXPECT_EQ(dateTime, c.date_time) << c.name;
    EXPECT_EQ(ScotConversions::xmpDateTimeToRecordDate(dateTime), c.date) << c.name;
    int hour = ScotConversions::xmpDateTimeHour(dateTime);
    // xmpDateTimeHour returns -1 for a date without a time, and that maps back to hour byte 0.
    EXPECT_EQ(hour < 0 ? 0 : (0x80 | hour), c.hour_back) << c.name;
  }
}

TEST(ScotConversions, RecordDatesThatAreNoCalendarDateBecomeTheNoDateDate) {
  struct Case {
    const char* name;
    const char* date;
    uint8_t hour_byte;
    const char* date_time;
  };
  // A strict XMP reader refuses impossible dates; what is no date reads as none.
  const Case cases[] = {
      {"month 13", "130124", 0x80 | 1, "1900-01-01T01:00:00-07:00"},
      {"30 February", "023024", 0x80, "1900-01-01T00:00:00-07:00"},
      {"29 February outside a leap year", "022925", 0x80, "1900-01-01T00:00:00-07:00"},
      {"day 0", "010026", 0x00, "1900-01-01"},
      {"letters", "ab1234", 0x00, "1900-01-01"},
      {"empty", "", 0x85, "1900-01-01T05:00:00-07:00"},
      {"hour 24 is no hour", "061525", 0x80 | 24, "2025-06-15"},
      {"hour byte 0xFF is no hour", "061525", 0xFF, "2025-06-15"},
  };
  // The hour survives while the date falls back to 1900-01-01, so month 13 with 0x81 still gives
  // 01:00. Hour 24 and 0xFF, whose low bits exceed 23, drop the time but keep a valid date.
  for (const Case& c : cases) {
    EXPECT_EQ(ScotConversions::recordDateToXmpDateTime(c.date, c.hour_byte), c.date_time) << c.name;
  }
  EXPECT_EQ(ScotConversions::xmpDateTimeToRecordDate("0000-00-00T05:00:00-07:00"), "000000");
  EXPECT_EQ(ScotConversions::xmpDateTimeHour("2025-06-15T14:00:00-07:00"), 14);
}

TEST(ScotConversions, MalformedDateTimesGiveZeroDates) {
  // Anything not in YYYY-MM-DD form gives no date and hour -1.
  for (const char* value : {"", "2025-6-15", "2025/06/15", "20250615", "abcd-ef-gh"}) {
    EXPECT_EQ(ScotConversions::xmpDateTimeToRecordDate(value), "000000") << value;
    EXPECT_EQ(ScotConversions::xmpDateTimeHour(value), -1) << value;
  }
}

TEST(ScotConversions, SamplesCountAtTheRateInHz) {
  struct Case {
    const char* name;
    int64_t rate;
    int64_t ms;
    int64_t samples;
  };
  const Case cases[] = {
      {"2.5 s at 44.1 kHz", 44100, 2500, 110250},
      {"ms are taken in hundredths first", 44100, 2509, 110250},
      {"beyond 327.67 s", 44100, 400000, 17640000},
      {"2.5 s at 48 kHz", 48000, 2500, 120000},
      {"a rate that is no whole hundred", 22050, 2500, 55125},
      {"1.23 s at 11025 Hz is cut to whole samples", 11025, 1230, 13560},
      {"longest EOM at the highest rate", ScotConversions::MAX_RATE, int64_t{0xFFFFFFFF} * 100,
       922337203041232486},
  };
  // Milliseconds are cut to hundredths first and then scaled: 2509 ms is 250 hundredths, and 250 ×
  // 44100 / 100 = 110250. 1230 ms at 11025 Hz gives 1356075 / 100 = 13560, with the fraction
  // dropped. The last row pins the largest EOM at MAX_RATE.
  for (const Case& c : cases) {
    EXPECT_EQ(ScotConversions::msToSamples(c.rate, c.ms), c.samples) << c.name;
  }
  // The inverse truncates: 110249 samples is 249.99 hundredths, so 249; a zero rate gives 0
  // instead of a division.
  EXPECT_EQ(ScotConversions::samplesToHundredths(110250, 44100), 250);
  EXPECT_EQ(ScotConversions::samplesToHundredths(110249, 44100), 249);
  EXPECT_EQ(ScotConversions::samplesToHundredths(55125, 22050), 250);
  EXPECT_EQ(ScotConversions::samplesToHundredths(-441, 44100), -1);
  EXPECT_EQ(ScotConversions::samplesToHundredths(110250, 0), 0);
  // Whatever a packet claims, no product overflows.
  EXPECT_EQ(ScotConversions::samplesToHundredths(INT64_MAX, 1), int64_t{1} << 62);
  // rescale is capped at 2^62 the same way; 441000 samples at 44100 Hz become 480000 at 48000 Hz.
  EXPECT_EQ(ScotConversions::rescale(INT64_MAX, 44100, 48000), int64_t{1} << 62);
  EXPECT_EQ(ScotConversions::rescale(441000, 44100, 48000), 480000);
}

TEST(XmlText, EscapesTheFiveCharactersAndUnescapesThemBack) {
  struct Case {
    const char* plain;
    const char* escaped;
  };
  const Case cases[] = {
      {"Rock & Roll", "Rock &amp; Roll"},
      {"\"quoted\"", "&quot;quoted&quot;"},
      {"Joe's", "Joe&apos;s"},
      {"<Live>", "&lt;Live&gt;"},
      {"plain", "plain"},
      {"", ""},
  };
  // Each row is checked in both directions, so escape and unescape stay inverse on these
  // characters and on empty text.
  for (const Case& c : cases) {
    EXPECT_EQ(XmlText::escape(c.plain), c.escaped) << c.plain;
    EXPECT_EQ(XmlText::unescape(c.escaped), c.plain) << c.escaped;
  }
}

TEST(XmlText, UnescapingOtherReferencesLosesNoText) {
  struct Case {
    const char* name;
    const char* text;
    const char* unescaped;
  };
  const Case cases[] = {
      {"numeric reference becomes a caret", "caf&#233; bar", "caf^ bar"},
      {"hex reference becomes a caret", "&#x41;B", "^B"},
      {"unknown entity keeps the ampersand", "a&nbsp;b", "a&b"},
      {"bare ampersand keeps the text after it", "AT&T Radio", "AT&T Radio"},
      {"ampersand at the end", "R&", "R&"},
      {"semicolon too far away", "&abcdefg;x", "&abcdefg;x"},
  };
  // An unknown named entity keeps its ampersand but loses its name and semicolon, so a&nbsp;b
  // gives a&b; with the semicolon as far away as in &abcdefg;x, the text stays as it is.
  for (const Case& c : cases) EXPECT_EQ(XmlText::unescape(c.text), c.unescaped) << c.name;
}
