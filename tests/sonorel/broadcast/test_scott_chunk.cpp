/*
 * Tests that ScottChunk writes and reads its fixed 424-byte record field by field. Most tests
 * start from bytes that writeBody produces for a default or fully populated chunk. They patch
 * single fields at the offsets below, then read the bytes back through readScot, which also checks
 * that exactly 424 bytes were consumed. Other checks compare raw little-endian words, log lines
 * captured by LogCapture, or the text that dump prints. Each test builds its own chunks, so no
 * state is shared between tests.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "broadcast_test_support.h"
#include "ccxx/exception.h"
#include "sonorel/broadcast/scott_chunk.h"

using namespace broadcast_test;
using ccxx::DateTime;
using ccxx::String;
using ccxx::uint16;
using ccxx::uint32;
using ccxx::uint8;
using sonorel::ScottChunk;

namespace {

// Offsets of the record's fields that the tests look at.
constexpr size_t ATTRIBUTES = 1;
constexpr size_t TITLE = 4;
constexpr size_t CART = 47;
constexpr size_t LENGTH_TEXT = 52;
// Four 16-bit words start here: the audio start in whole seconds and hundredths, then the length
// in whole seconds and hundredths. For a start of 500 ms and an end of 185430 ms they hold 0, 50,
// 184 and 93.
constexpr size_t START_SECONDS = 57;
constexpr size_t START_DATE = 65;
constexpr size_t END_DATE = 71;
constexpr size_t START_HOUR = 77;
constexpr size_t END_HOUR = 78;
// A 32-bit EOM start then a 16-bit EOM length, both in tenths of a second after the audio start:
// (180000 - 500) / 100 = 1795, and (185430 - 180000) / 100 = 543.
constexpr size_t EOM_START = 84;
// Validity bits of the later fields: 0x100 air hours, 0x10 hooks, 0x08 triggers and 0x04 squeeze
// length, as the tests below use them.
constexpr size_t EXTENDED = 90;
// Three 32-bit words: the hook start, then the EOM and the end as distances from that start.
constexpr size_t HOOKS = 94;
// 21 bytes, one bit for each of the week's 168 hours.
constexpr size_t AIR_HOURS = 138;
constexpr size_t INTRO = 335;
constexpr size_t ENDING_TYPE = 337;
constexpr size_t RECORD_HOUR = 343;
constexpr size_t RECORD_DATE = 344;
constexpr size_t MPEG_BIT_RATE = 350;
constexpr size_t PITCH = 352;
constexpr size_t PLAY_LEVEL = 361;
constexpr size_t CHOP = 363;
constexpr size_t SQUEEZE = 371;
// Four 32-bit words, each holding the trigger id in the top byte and its time in hundredths of a
// second in the low 24 bits.
constexpr size_t TRIGGERS = 375;

std::string textAt(const Bytes& body, size_t offset, size_t n) {
  // Copies the bytes as they are, so padding and control bytes stay visible to the comparison.
  return std::string(body.begin() + offset, body.begin() + offset + n);
}
uint16 word16At(const Bytes& body, size_t offset) {
  // Little-endian: the second byte is the high byte. It is promoted to int before the shift, so no
  // bits are lost.
  return static_cast<uint16>(body[offset] | body[offset + 1] << 8);
}
uint32 word32At(const Bytes& body, size_t offset) {
  // Each byte is widened to 32 bits before its shift, so a high byte of 0x80 or more gives an
  // unsigned value, not a sign-extended one.
  return static_cast<uint32>(body[offset]) | static_cast<uint32>(body[offset + 1]) << 8 |
         static_cast<uint32>(body[offset + 2]) << 16 | static_cast<uint32>(body[offset + 3]) << 24;
}
void putText(Bytes& body, size_t offset, const std::string& text) {
  // Overwrites in place; the body keeps its size, so the text must fit inside the field.
  std::copy(text.begin(), text.end(), body.begin() + offset);
}
void put32(Bytes& body, size_t offset, uint32 v) {
  Bytes b = le32(v);
  std::copy(b.begin(), b.end(), body.begin() + offset);
}
void put16(Bytes& body, size_t offset, uint16 v) {
  Bytes b = le16(v);
  std::copy(b.begin(), b.end(), body.begin() + offset);
}

// The record a default-constructed chunk writes; most read tests patch a copy of it so every other
// field stays valid.
Bytes defaultBody() {
  ScottChunk scot;
  return writeBody(scot);
}

ScottChunk readScot(const Bytes& body) {
  // The chunk is told the body's own length, so a reader of longer bodies is tested with the same
  // helper.
  ScottChunk scot(static_cast<unsigned>(body.size()));
  ReadResult r = readBody(scot, body);
  // The reader must stop after the 424-byte record whatever the body length: 432 bytes leave 8.
  EXPECT_EQ(r.remaining, static_cast<ccxx::int64>(body.size()) - 424);
  return scot;
}

// Chosen to hit both ends of a byte: hour 0 is the top bit of byte 0, 7 its lowest bit, 8 the top
// bit of byte 1, 100 bit 0x08 of byte 12 (100 = 8 * 12 + 4), and 167 the lowest bit of byte 20.
const unsigned POPULATED_HOURS[] = {0, 7, 8, 100, 167};

// A scot with every field of its layout set to something other than its default.
ScottChunk populatedScot() {
  ScottChunk scot;
  scot.setTitle("Morning Drive");
  scot.setCart("1234");
  scot.setArtist("The Band");
  scot.setCategory("MUS");
  scot.setAudioStartTime(500);
  scot.setAudioEndTime(185430);
  scot.setEOMStartTime(180000);
  scot.setIntroEndTime(12500);
  scot.setAirStartDate(DateTime(2024, 3, 1, 6, 0, 0));
  scot.setAirEndDate(DateTime(2025, 12, 31, 23, 59, 59));
  scot.setYear("1987");
  scot.setSampleRate(44100);
  scot.setHookStartTime(61000);
  scot.setHookEOMTime(63500);
  scot.setHookEndTime(75000);
  scot.setTrivia("Recorded live");
  scot.setAirHoursValid(true);
  for (unsigned hour : POPULATED_HOURS) scot.setValidAirHour(hour);
  scot.setRecordDate(DateTime(1987, 5, 4, 14, 0, 0));
  // Stored as the integer 900, three decimals of the factor.
  scot.setPlayLevelFactor(0.9f);
  scot.setMpegBitRate(256);
  scot.setPitch(1050);
  scot.setCompressionType(8);
  scot.setEndingType('C');
  // Milliseconds; the record keeps hundredths, so 1230 is written as 123.
  scot.setChopSize(1230);
  scot.setSqueezeLength(4560);
  scot.setVoiceTrack(true);
  scot.setStereo(true);
  scot.setDigitalAudio(true);
  scot.setInternetPlayAllowed(true);
  scot.setRotator(true);
  // Trigger 1 is left unset on purpose, so a gap between set triggers is round-tripped and dumped
  // too.
  scot.setTriggerID(0, 1);
  scot.setTriggerTime(0, 1500);
  scot.setTriggerID(2, 3);
  scot.setTriggerTime(2, 12300);
  scot.setTriggerID(3, 255);
  scot.setTriggerTime(3, 90000);
  return scot;
}

}  // namespace

// Builds the expected record in field order; the size assertion catches a miscounted field in the
// expectation before the bytes are compared.
TEST(ScottChunk, DefaultChunkWritesTheLayout) {
  Bytes expected;
  // Byte 1 holds the attribute bits; 0x80 marks the extended attributes as valid.
  append(expected, {0, 0x80, 0, 0});
  append(expected, field("", 43, ' '));
  append(expected, field("", 4, ' '));
  append(expected, {0});
  append(expected, bytesOf("00:00"));
  append(expected, zeros(8));                 // start and length seconds and hundredths
  append(expected, bytesOf("010170010170"));  // air dates of time value 0
  // The air start and end hour bytes carry only the set bit, since time value 0 is hour 0. The 'A'
  // at 79 and 'M' at 82 become 'D' and 'S' in the populated record, where digital audio and stereo
  // are set.
  append(expected, {0x80, 0x80, 'A', 0, 0, 'M', 0});
  append(expected, zeros(4 + 2));        // EOM start and length
  append(expected, le32(0x08));          // triggers present, nothing else
  append(expected, zeros(12 + 16));      // hooks, reserved
  append(expected, field("", 16, ' '));  // reserved text
  append(expected, zeros(21 + 108));     // air hours (not valid), reserved
  append(expected, field("", 34, ' '));
  append(expected, field("", 34, ' '));
  // Intro of 0 seconds as two digits, then an ending type of one blank.
  append(expected, bytesOf("00 "));  // intro, ending type
  append(expected, field("", 4, ' '));
  // One zero byte, then the record hour byte with its set bit and hour 0.
  append(expected, {0, 0x80});
  append(expected, bytesOf("010170"));
  // MPEG bit rate 0, pitch 0 with its set bit 0x8000, then the fixed word 0x5555 at 354.
  append(expected, {0, 0, 0x00, 0x80, 0x55, 0x55});
  append(expected, zeros(5));
  // The play-level word at 361 is written with its set bit and value 0.
  append(expected, {0x00, 0x80});
  append(expected, zeros(4 + 4 + 4 + 16 + 33));
  ASSERT_EQ(expected.size(), ScottChunk::BODY_LENGTH);
  EXPECT_EQ(defaultBody(), expected);
}

TEST(ScottChunk, DefaultValues) {
  ScottChunk scot;
  EXPECT_EQ(scot.getType(), "scot");
  // -1 means a hook time is unset; see the hook test, where one unset time makes all three read
  // back as -1.
  EXPECT_EQ(scot.getHookStartTime(), -1);
  EXPECT_EQ(scot.getHookEOMTime(), -1);
  EXPECT_EQ(scot.getHookEndTime(), -1);
  EXPECT_EQ(scot.getEndingType(), ' ');
  // 24 hours by 7 days.
  EXPECT_EQ(scot.getValidAirHours().getSize(), 168u);
  EXPECT_FALSE(scot.getValidAirHours().isAnySet());
  EXPECT_EQ(scot.getRecordDate(), DateTime());
  EXPECT_TRUE(scot.getYear().isNull());
}

TEST(ScottChunk, FullyPopulatedChunkRoundTrips) {
  ScottChunk scot = populatedScot();
  Bytes body = writeBody(scot);
  // Every field fits the fixed layout, so the body has no pad byte.
  ASSERT_EQ(body.size(), 424u);
  ScottChunk back = readScot(body);
  EXPECT_EQ(back.getTitle(), scot.getTitle());
  EXPECT_EQ(back.getCart(), scot.getCart());
  EXPECT_EQ(back.getArtist(), scot.getArtist());
  EXPECT_EQ(back.getAudioStartTime(), scot.getAudioStartTime());
  EXPECT_EQ(back.getAudioEndTime(), scot.getAudioEndTime());
  EXPECT_EQ(back.getEOMStartTime(), scot.getEOMStartTime());
  EXPECT_EQ(back.getIntroEndTime(), scot.getIntroEndTime());
  EXPECT_EQ(back.getAirStartDate(), scot.getAirStartDate());
  EXPECT_EQ(back.getAirEndDate(), scot.getAirEndDate());
  EXPECT_EQ(back.getYear(), scot.getYear());
  EXPECT_EQ(back.getSampleRate(), scot.getSampleRate());
  EXPECT_EQ(back.getHookStartTime(), scot.getHookStartTime());
  EXPECT_EQ(back.getHookEOMTime(), scot.getHookEOMTime());
  EXPECT_EQ(back.getHookEndTime(), scot.getHookEndTime());
  EXPECT_EQ(back.getTrivia(), scot.getTrivia());
  EXPECT_TRUE(back.isAirHoursValid());
  EXPECT_EQ(back.getValidAirHours(), scot.getValidAirHours());
  EXPECT_EQ(back.getRecordDate(), scot.getRecordDate());
  // The factor 0.9 comes back as the stored integer 900 and as a factor equal to 0.9.
  EXPECT_EQ(back.getPlayLevel(), 900);
  EXPECT_TRUE(back.isPlayLevelSet());
  EXPECT_FLOAT_EQ(back.getPlayLevelFactor(), 0.9f);
  EXPECT_EQ(back.getMpegBitRate(), 256);
  EXPECT_EQ(back.getPitch(), 1050);
  EXPECT_EQ(back.getCompressionType(), 8);
  EXPECT_EQ(back.getEndingType(), 'C');
  EXPECT_TRUE(back.isChopSizeSet());
  EXPECT_EQ(back.getChopSize(), 1230u);
  EXPECT_TRUE(back.isSqueezeLengthSet());
  EXPECT_EQ(back.getSqueezeLength(), 4560u);
  EXPECT_TRUE(back.isVoiceTrack());
  EXPECT_TRUE(back.isStereo());
  EXPECT_TRUE(back.isDigitalAudio());
  EXPECT_TRUE(back.isInternetPlayAllowed());
  EXPECT_TRUE(back.isRotator());
  for (unsigned i = 0; i < ScottChunk::MAX_TRIGGERS; ++i) {
    EXPECT_EQ(back.getTriggerID(i), scot.getTriggerID(i)) << i;
    EXPECT_EQ(back.getTriggerTime(i), scot.getTriggerTime(i)) << i;
  }
  // Written again, the record is the same bytes.
  EXPECT_EQ(writeBody(back), body);
}

TEST(ScottChunk, PopulatedFieldsSitAtTheirOffsets) {
  ScottChunk scot = populatedScot();
  Bytes body = writeBody(scot);
  // 0x80 marks the extended attributes as valid and 0x08 is the voice-track bit; the test of
  // extended attributes keeps only 0x08.
  EXPECT_EQ(body[ATTRIBUTES], 0x80 | 0x08 | 0x10);
  EXPECT_EQ(textAt(body, TITLE, 43), "Morning Drive" + std::string(30, ' '));
  EXPECT_EQ(textAt(body, CART, 4), "1234");
  // (180000 - 500) ms = 179.5 s, cut to whole seconds: 2 minutes 59.
  EXPECT_EQ(textAt(body, LENGTH_TEXT, 5), "02:59");
  EXPECT_EQ(word16At(body, START_SECONDS), 0);
  EXPECT_EQ(word16At(body, START_SECONDS + 2), 50);
  // The length words use the audio end, not the EOM start: 185430 - 500 = 184930 ms, so 184 s and
  // 93 hundredths.
  EXPECT_EQ(word16At(body, START_SECONDS + 4), 184);
  EXPECT_EQ(word16At(body, START_SECONDS + 6), 93);
  EXPECT_EQ(textAt(body, START_DATE, 12), "030124123125");
  // Hour 6 of the air start with the set bit 0x80.
  EXPECT_EQ(body[START_HOUR], 0x86);
  EXPECT_EQ(body[END_HOUR], 0);  // 23:59:59
  EXPECT_EQ(textAt(body, 79, 1), "D");
  // The sample rate in hundreds of hertz: 44100 / 100 = 441.
  EXPECT_EQ(word16At(body, 80), 441);
  EXPECT_EQ(textAt(body, 82, 1), "S");
  EXPECT_EQ(body[83], 8);
  EXPECT_EQ(word32At(body, EOM_START), 1795u);
  EXPECT_EQ(word16At(body, EOM_START + 4), 543);
  EXPECT_EQ(word32At(body, EXTENDED), 0x100u | 0x10 | 0x08 | 0x04 | 0x01);
  // The reserved text at 122 stays 16 blanks even when every field is set.
  EXPECT_EQ(textAt(body, 122, 16), std::string(16, ' '));
  EXPECT_EQ(textAt(body, 267, 8), "The Band");
  EXPECT_EQ(textAt(body, 301, 13), "Recorded live");
  EXPECT_EQ(textAt(body, INTRO, 2), "12");
  EXPECT_EQ(body[ENDING_TYPE], 'C');
  EXPECT_EQ(textAt(body, 338, 4), "1987");
  EXPECT_EQ(body[RECORD_HOUR], 0x80 + 14);
  EXPECT_EQ(textAt(body, RECORD_DATE, 6), "050487");
  EXPECT_EQ(word16At(body, MPEG_BIT_RATE), 256);
  EXPECT_EQ(word16At(body, PITCH), 0x8000 + 1050);
  EXPECT_EQ(word16At(body, 354), 0x5555);
  EXPECT_EQ(word16At(body, PLAY_LEVEL), 0x8000 + 900);
  // The top bit marks the chop size as set; 1230 ms / 10 = 123 hundredths.
  EXPECT_EQ(word32At(body, CHOP), 0x80000000u | 123);
  EXPECT_EQ(word32At(body, 367), 0u);
  // The squeeze length has no set bit of its own here; its validity is bit 0x04 of the extended
  // word.
  EXPECT_EQ(word32At(body, SQUEEZE), 456u);
  // Id 1 in the top byte and 1500 ms / 100 = 15 (0x0F) in the low 24 bits; 12300 gives 0x7B and
  // 90000 gives 0x384.
  EXPECT_EQ(word32At(body, TRIGGERS), 0x0100000Fu);
  EXPECT_EQ(word32At(body, TRIGGERS + 4), 0u);
  EXPECT_EQ(word32At(body, TRIGGERS + 8), 0x0300007Bu);
  EXPECT_EQ(word32At(body, TRIGGERS + 12), 0xFF000384u);
  EXPECT_EQ(Bytes(body.begin() + 391, body.end()), zeros(33));
}

// Dates are written as MMDDYY with a two-digit year covering 1950 to 2049. 1900-01-01 and
// 9999-12-31 have the codes 000000 and 999999, and any other date outside that range is moved to
// its first or last day.
TEST(ScottChunk, DatesAreWrittenAsSixDigits) {
  struct Case {
    const char* name;
    DateTime date;
    const char* text;
  };
  const Case cases[] = {
      {"always", DateTime(1900, 1, 1), "000000"},
      {"never expires", DateTime(9999, 12, 31), "999999"},
      {"1949 moves to the first date", DateTime(1949, 6, 15), "010150"},
      {"1900 other than New Year", DateTime(1900, 2, 1), "010150"},
      {"1950", DateTime(1950, 2, 3), "020350"},
      {"1999", DateTime(1999, 12, 31), "123199"},
      {"2000", DateTime(2000, 1, 1), "010100"},
      {"2049", DateTime(2049, 12, 31), "123149"},
      {"2050 moves to the last date", DateTime(2050, 1, 1), "123149"},
      {"9999 other than the last day", DateTime(9999, 1, 1), "123149"},
      {"today", DateTime(2026, 12, 12, 13, 30), "121226"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScottChunk scot;
    scot.setAirStartDate(c.date);
    scot.setAirEndDate(c.date);
    scot.setRecordDate(c.date);
    Bytes body = writeBody(scot);
    // The same date is set in all three fields, so one expectation checks the air start, the air
    // end and the record date.
    EXPECT_EQ(textAt(body, START_DATE, 6), c.text);
    EXPECT_EQ(textAt(body, END_DATE, 6), c.text);
    EXPECT_EQ(textAt(body, RECORD_DATE, 6), c.text);
  }
}

// On reading, years 50 to 99 are 19xx and 00 to 49 are 20xx. Text that is no real date falls back
// to 1900-01-01 for the start and record dates and to 9999-12-31 for the end. 000000 and 999999
// take the same fallback, so they read back as the start or end extremes they stand for.
TEST(ScottChunk, SixDigitDatesAreReadWithFallbacks) {
  struct Case {
    const char* name;
    std::string text;
    DateTime start;   // as air start date (hour byte 0x80)
    DateTime end;     // as air end date (hour byte 0x80)
    DateTime record;  // as record date (hour byte 0x80)
  };
  const DateTime ALWAYS(1900, 1, 1);
  const DateTime NEVER(9999, 12, 31);
  const Case cases[] = {
      {"1968", "123168", DateTime(1968, 12, 31), DateTime(1968, 12, 31), DateTime(1968, 12, 31)},
      {"2049", "010149", DateTime(2049, 1, 1), DateTime(2049, 1, 1), DateTime(2049, 1, 1)},
      {"50 is 1950", "010150", DateTime(1950, 1, 1), DateTime(1950, 1, 1), DateTime(1950, 1, 1)},
      {"all zeros", "000000", ALWAYS, NEVER, ALWAYS},
      {"all nines", "999999", ALWAYS, NEVER, ALWAYS},
      {"month 13", "133101", ALWAYS, NEVER, ALWAYS},
      {"February 30", "023024", ALWAYS, NEVER, ALWAYS},
      {"February 29 of a leap year", "022924", DateTime(2024, 2, 29), DateTime(2024, 2, 29),
       DateTime(2024, 2, 29)},
      {"letters", "ABCDEF", ALWAYS, NEVER, ALWAYS},
      {"blank", "      ", ALWAYS, NEVER, ALWAYS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = defaultBody();
    putText(body, START_DATE, c.text);
    putText(body, END_DATE, c.text);
    putText(body, RECORD_DATE, c.text);
    ScottChunk scot = readScot(body);
    EXPECT_EQ(scot.getAirStartDate(), c.start);
    EXPECT_EQ(scot.getAirEndDate(), c.end);
    EXPECT_EQ(scot.getRecordDate(), c.record);
  }

  // The extremes written by the writer come back as themselves where they stand for the field.
  ScottChunk scot;
  scot.setAirStartDate(ALWAYS);
  // The end hour byte for 23:59:59 is 0, and without its set bit an end hour reads as 23:59:59, so
  // the written extreme comes back whole.
  scot.setAirEndDate(DateTime(9999, 12, 31, 23, 59, 59));
  ScottChunk back = readScot(writeBody(scot));
  EXPECT_EQ(back.getAirStartDate(), ALWAYS);
  EXPECT_EQ(back.getAirEndDate(), DateTime(9999, 12, 31, 23, 59, 59));
}

// For the start and record dates, an hour byte counts only with its set bit 0x80 and an hour under
// 24; otherwise the hour is 0. For the end date the same failures give 23:59:59, and a valid hour
// gives that hour with minutes and seconds 0. 0xFF is the set bit with hour 127, which no day has.
TEST(ScottChunk, HourBytes) {
  struct Case {
    const char* name;
    uint8 start_byte;
    uint8 end_byte;
    uint8 record_byte;
    int start_hour;
    ccxx::Time end_time;
    int record_hour;
  };
  const Case cases[] = {
      {"hours with their set bit", 0x80 + 6, 0x80 + 22, 0x80 + 23, 6, ccxx::Time(22, 0, 0), 23},
      {"without the set bit", 6, 22, 23, 0, ccxx::Time(23, 59, 59), 0},
      {"zero", 0, 0, 0, 0, ccxx::Time(23, 59, 59), 0},
      {"an hour no day has", 0x80 + 30, 0x80 + 99, 0xFF, 0, ccxx::Time(23, 59, 59), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = defaultBody();
    putText(body, START_DATE, "030524");
    putText(body, END_DATE, "030624");
    putText(body, RECORD_DATE, "030724");
    body[START_HOUR] = c.start_byte;
    body[END_HOUR] = c.end_byte;
    body[RECORD_HOUR] = c.record_byte;
    ScottChunk scot = readScot(body);
    // The dates written into the body at 65, 71 and 344 give the date part, so only the hour bytes
    // vary between cases.
    EXPECT_EQ(scot.getAirStartDate(), DateTime(2024, 3, 5, c.start_hour));
    EXPECT_EQ(scot.getAirEndDate(), DateTime(ccxx::Date(2024, 3, 6), c.end_time));
    EXPECT_EQ(scot.getRecordDate(), DateTime(2024, 3, 7, c.record_hour));
  }

  // Written: an air end of 23:59:59 is the byte 0, any other end time its hour with the set bit.
  ScottChunk scot;
  scot.setAirEndDate(DateTime(2024, 3, 6, 23, 59, 59));
  EXPECT_EQ(writeBody(scot)[END_HOUR], 0);
  scot.setAirEndDate(DateTime(2024, 3, 6, 23, 59, 58));
  // One second short of the day's end is not the special case, so hour 23 is written with its set
  // bit.
  EXPECT_EQ(writeBody(scot)[END_HOUR], 0x80 + 23);
  scot.setAirStartDate(DateTime(2024, 3, 6, 0, 45));
  // Only the hour is kept: 00:45 is written as hour 0 with the set bit.
  EXPECT_EQ(writeBody(scot)[START_HOUR], 0x80);
}

// The length text shows the EOM start minus the audio start in whole seconds. Up to 99:59 it has
// the form MM:SS; from 6000 s on it is HMMSS, with attribute bit 0x02 set, capped at 95959. For
// example, 6000 s is 1 h 40 min 0 s, written 14000. An EOM before the audio start counts as 0.
TEST(ScottChunk, LengthText) {
  struct Case {
    const char* name;
    uint32 audio_start;
    uint32 eom_start;
    const char* text;
    bool hours_form;
  };
  const Case cases[] = {
      {"nothing", 0, 0, "00:00", false},
      {"seconds are whole", 0, 999, "00:00", false},
      {"59:59 after a late start", 250, 250 + 3599999, "59:59", false},
      {"99 minutes", 0, 5999000, "99:59", false},
      {"6000 s in the hours form", 0, 6000000, "14000", true},
      {"9:59:59", 0, 35999000, "95959", true},
      {"10 hours is the longest text", 0, 36000000, "95959", true},
      {"far beyond", 0, 0xFFFFFFFF, "95959", true},
      {"EOM before the audio start", 5000, 1000, "00:00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScottChunk scot;
    scot.setAudioStartTime(c.audio_start);
    scot.setEOMStartTime(c.eom_start);
    // Captures only what this write logs, so the message checked belongs to this case.
    LogCapture log;
    Bytes body = writeBody(scot);
    EXPECT_EQ(textAt(body, LENGTH_TEXT, 5), c.text);
    EXPECT_EQ((body[ATTRIBUTES] & 0x02) != 0, c.hours_form);
    EXPECT_TRUE(log.has("scott_chunk", std::string("asclen formatted to: ") + c.text));
  }
}

// The intro is the intro end minus the audio start in whole seconds, capped at 99. Between 1000
// and 13999 ms the gap is 12.999 s, written as 12.
TEST(ScottChunk, IntroText) {
  struct Case {
    const char* name;
    uint32 audio_start;
    uint32 intro_end;
    const char* text;
  };
  const Case cases[] = {
      {"none", 0, 0, "00"},
      {"whole seconds", 1000, 13999, "12"},
      {"99 s", 0, 99999, "99"},
      {"150 s is cut to 99", 0, 150000, "99"},
      {"intro end before the audio start", 5000, 1000, "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScottChunk scot;
    scot.setAudioStartTime(c.audio_start);
    scot.setIntroEndTime(c.intro_end);
    EXPECT_EQ(textAt(writeBody(scot), INTRO, 2), c.text);
  }

  // Reading adds the parsed seconds to the audio start. The start word at 57 is set to 2 s, so
  // "07" gives 2000 + 7000 = 9000. Text with no leading digits gives 0 seconds, so the intro end
  // equals the audio start.
  struct ReadCase {
    const char* name;
    const char* text;
    uint32 intro_end;  // with audio start 2000
  };
  const ReadCase read_cases[] = {
      {"two digits", "07", 9000}, {"one digit", "7 ", 9000}, {"blank", "  ", 2000},
      {"negative", "-5", 2000},   {"letters", "xx", 2000},
  };
  for (const ReadCase& c : read_cases) {
    SCOPED_TRACE(c.name);
    Bytes body = defaultBody();
    put16(body, START_SECONDS, 2);
    putText(body, INTRO, c.text);
    EXPECT_EQ(readScot(body).getIntroEndTime(), c.intro_end);
  }
}

// Each trigger word is the id shifted to the top byte plus time / 100 kept to 24 bits. It is read
// back as the low 24 bits times 100, so 12345 ms is written as 123 (0x7B) and read as 12300. A
// trigger counts as set only with a nonzero id, even if its time is stored.
TEST(ScottChunk, Triggers) {
  struct Case {
    const char* name;
    uint8 id;
    uint32 time;
    uint32 word;
    uint32 time_read;
    bool set;
  };
  const Case cases[] = {
      {"id 3 at 12345 ms", 3, 12345, 0x0300007B, 12300, true},
      {"largest time", 255, 0xFFFFFF * 100u, 0xFFFFFFFF, 0xFFFFFF * 100u, true},
      {"time beyond 24 bits keeps its low bits", 1, 0x1000001 * 100u, 0x01000001, 100, true},
      {"no id but a time", 0, 500, 0x00000005, 500, false},
      {"unused", 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScottChunk scot;
    scot.setTriggerID(1, c.id);
    scot.setTriggerTime(1, c.time);
    LogCapture log;
    Bytes body = writeBody(scot);
    EXPECT_EQ(word32At(body, TRIGGERS + 4), c.word);
    // The logged time is the time converted to int; the largest case, 0xFFFFFF * 100 = 1677721500,
    // is still within int.
    EXPECT_TRUE(log.has("scott_chunk", "encoding trigger #1: id= " + std::to_string(c.id) +
                                           ", time= " + std::to_string(static_cast<int>(c.time))));
    ScottChunk back = readScot(body);
    EXPECT_EQ(back.getTriggerID(1), c.id);
    EXPECT_EQ(back.getTriggerTime(1), c.time_read);
    EXPECT_EQ(back.isTriggerSet(1), c.set);
  }

  ScottChunk scot;
  scot.setTriggerID(4, 9);
  scot.setTriggerTime(4, 9);
  // Clearing resets both the id and the time, not only the set state.
  scot.clearTrigger(4);
  EXPECT_EQ(scot.getTriggerID(4), 0);
  EXPECT_EQ(scot.getTriggerTime(4), 0u);
  EXPECT_FALSE(scot.isTriggerSet(4));
  scot.setTriggerID(3, 7);
  scot.setTriggerTime(3, 700);
  EXPECT_TRUE(scot.isTriggerSet(3));
  scot.clearTrigger(3);
  EXPECT_EQ(scot.getTriggerID(3), 0);
  EXPECT_EQ(scot.getTriggerTime(3), 0u);

  // A stored zero word clears a trigger; without the triggers bit the words are not read at all.
  Bytes body = defaultBody();
  // The default body has the triggers bit 0x08, so these words are read: id 2 and 0x10 = 16
  // hundredths, which is 1600 ms.
  put32(body, TRIGGERS, 0x02000010);
  ScottChunk target(424);
  target.setTriggerID(1, 5);
  readBody(target, body);
  EXPECT_EQ(target.getTriggerID(0), 2);
  EXPECT_EQ(target.getTriggerTime(0), 1600u);
  // The stored word for trigger 1 is zero, so the id of 5 set before reading is overwritten.
  EXPECT_EQ(target.getTriggerID(1), 0);

  // With the extended word zeroed, the triggers bit is gone and the stored word for trigger 0 is
  // ignored too.
  put32(body, EXTENDED, 0);
  ScottChunk untouched(424);
  untouched.setTriggerID(1, 5);
  LogCapture log;
  readBody(untouched, body);
  EXPECT_EQ(untouched.getTriggerID(0), 0);
  EXPECT_EQ(untouched.getTriggerID(1), 5);
  EXPECT_TRUE(log.has("scott_chunk", "(no triggers set)"));
}

TEST(ScottChunk, AirHours) {
  ScottChunk scot;
  for (unsigned hour : POPULATED_HOURS) scot.setValidAirHour(hour);
  EXPECT_TRUE(scot.isValidAirHour(100));
  EXPECT_FALSE(scot.isValidAirHour(101));
  // The validity flag is separate, so a writer ignores hours that were set without it.
  EXPECT_FALSE(scot.isAirHoursValid());  // the hours alone do not make them valid

  // Not valid: 21 zero bytes and no validity bit.
  Bytes body = writeBody(scot);
  // Without the flag, the mask is written as zeros even though hours are set in memory.
  EXPECT_EQ(Bytes(body.begin() + AIR_HOURS, body.begin() + AIR_HOURS + 21), zeros(21));
  EXPECT_EQ(word32At(body, EXTENDED) & 0x100, 0u);

  // Valid: flag 8k in the top bit of byte k, flag 8k+7 in its lowest bit.
  scot.setAirHoursValid(true);
  body = writeBody(scot);
  Bytes expected = zeros(21);
  expected[0] = 0x81;
  expected[1] = 0x80;
  expected[12] = 0x08;
  expected[20] = 0x01;
  EXPECT_EQ(Bytes(body.begin() + AIR_HOURS, body.begin() + AIR_HOURS + 21), expected);
  EXPECT_EQ(word32At(body, EXTENDED) & 0x100, 0x100u);
  ScottChunk back = readScot(body);
  EXPECT_TRUE(back.isAirHoursValid());
  EXPECT_EQ(back.getValidAirHours(), scot.getValidAirHours());

  // Stored hours count only when both validity bits are set.
  struct Case {
    const char* name;
    uint8 attributes;
    uint32 extended;
    bool valid;
  };
  const Case cases[] = {
      {"both bits", 0x80, 0x108, true},
      {"no extended attributes", 0x00, 0x108, false},
      {"no air hours bit", 0x80, 0x008, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stored = body;
    stored[ATTRIBUTES] = c.attributes;
    put32(stored, EXTENDED, c.extended);
    ScottChunk r = readScot(stored);
    EXPECT_EQ(r.isAirHoursValid(), c.valid);
    // Hour 167 is set in the stored mask, so it reads as valid only when the mask is taken.
    EXPECT_EQ(r.isValidAirHour(167), c.valid);
  }

  scot.setAllValidAirHours();
  EXPECT_TRUE(scot.getValidAirHours().isAllSet());
  scot.clearValidAirHour(5);
  EXPECT_FALSE(scot.isValidAirHour(5));
  scot.clearAllValidAirHours();
  EXPECT_FALSE(scot.getValidAirHours().isAnySet());
  // Clearing every hour leaves the validity flag as it was.
  EXPECT_TRUE(scot.isAirHoursValid());
  // Indexes beyond the week are refused by the bit set.
  EXPECT_THROW(scot.setValidAirHour(168), ccxx::OutOfBoundsException);
}

// Hook words hold the start and then distances from it; a negative distance is written as 0. The
// hook bit 0x10 is set only when all three times are at least 0, and a read without that bit gives
// -1 for all three. From 61000, 63500 and 75000 the words are 61000, 2500 and 14000.
TEST(ScottChunk, HookWordsAreDistancesFromTheHookStart) {
  struct Case {
    const char* name;
    ccxx::int32 start, eom, end;
    uint32 words[3];
    bool valid;
    ccxx::int32 read_start, read_eom, read_end;
  };
  const Case cases[] = {
      {"all three set", 61000, 63500, 75000, {61000, 2500, 14000}, true, 61000, 63500, 75000},
      {"all at zero", 0, 0, 0, {0, 0, 0}, true, 0, 0, 0},
      {"one unset makes all unset", 5000, -1, 9000, {5000, 0, 4000}, false, -1, -1, -1},
      {"none", -1, -1, -1, {0, 0, 0}, false, -1, -1, -1},
      {"EOM before the start", 5000, 4000, 9000, {5000, 0, 4000}, true, 5000, 5000, 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScottChunk scot;
    scot.setHookStartTime(c.start);
    scot.setHookEOMTime(c.eom);
    scot.setHookEndTime(c.end);
    Bytes body = writeBody(scot);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(word32At(body, HOOKS + 4 * i), c.words[i]) << i;
    EXPECT_EQ((word32At(body, EXTENDED) & 0x10) != 0, c.valid);
    ScottChunk back = readScot(body);
    EXPECT_EQ(back.getHookStartTime(), c.read_start);
    EXPECT_EQ(back.getHookEOMTime(), c.read_eom);
    EXPECT_EQ(back.getHookEndTime(), c.read_end);
  }

  // Stored negative words count as 0; sums stay within 32 bits.
  Bytes body = defaultBody();
  // 0x18 keeps the triggers bit and adds the hook bit, so the words below are read.
  put32(body, EXTENDED, 0x18);
  put32(body, HOOKS, static_cast<uint32>(-7));
  put32(body, HOOKS + 4, 0x7FFFFFFF);
  put32(body, HOOKS + 8, static_cast<uint32>(-1));
  ScottChunk scot = readScot(body);
  EXPECT_EQ(scot.getHookStartTime(), 0);
  // The start word -7 counts as 0, so the EOM distance 0x7FFFFFFF is the time itself; the end word
  // -1 also counts as 0 and reads as the start.
  EXPECT_EQ(scot.getHookEOMTime(), 0x7FFFFFFF);
  EXPECT_EQ(scot.getHookEndTime(), 0);
  put32(body, HOOKS, 0x7FFFFFFF);
  // The start plus a distance of 0x7FFFFFFF would pass 32 bits, and the result stays at 0x7FFFFFFF
  // rather than wrapping.
  EXPECT_EQ(readScot(body).getHookEOMTime(), 0x7FFFFFFF);
}

TEST(ScottChunk, PlaybackHints) {
  // MPEG bit rates are kept in kbit/s, as the 16-bit field holds them.
  for (uint16 kbps : {uint16{128}, uint16{256}, uint16{320}}) {
    SCOPED_TRACE(kbps);
    ScottChunk scot;
    scot.setMpegBitRate(kbps);
    Bytes body = writeBody(scot);
    EXPECT_EQ(word16At(body, MPEG_BIT_RATE), kbps);
    EXPECT_EQ(readScot(body).getMpegBitRate(), kbps);
  }

  struct ReadCase {
    const char* name;
    size_t offset;
    uint32 word;
    bool wide;
    uint16 pitch;
    uint16 play_level;
    bool play_level_set;
    uint32 chop;
    bool chop_set;
  };
  // The default body already holds the play level 0x8000, so cases that do not touch 361 still
  // read it as set with the value 0.
  const ReadCase cases[] = {
      {"pitch takes 14 bits", PITCH, 0xFFFF, false, 0x3FFF, 0, true, 0, false},
      {"pitch without its set bit", PITCH, 0x7000, false, 0, 0, true, 0, false},
      {"play level takes 15 bits", PLAY_LEVEL, 0xFFFF, false, 0, 0x7FFF, true, 0, false},
      {"play level without its set bit", PLAY_LEVEL, 0x03E8, false, 0, 0, false, 0, false},
      {"chop size with its top bit", CHOP, 0x8000007B, true, 0, 0, true, 1230, true},
      {"chop size without it", CHOP, 0x0000007B, true, 0, 0, true, 0, false},
      {"largest chop size", CHOP, 0xFFFFFFFF, true, 0, 0, true, 0xFFFFFFFF, true},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = defaultBody();
    if (c.wide)
      put32(body, c.offset, c.word);
    else
      put16(body, c.offset, static_cast<uint16>(c.word));
    ScottChunk scot = readScot(body);
    EXPECT_EQ(scot.getPitch(), c.pitch);
    EXPECT_EQ(scot.getPlayLevel(), c.play_level);
    EXPECT_EQ(scot.isPlayLevelSet(), c.play_level_set);
    EXPECT_EQ(scot.getChopSize(), c.chop);
    EXPECT_EQ(scot.isChopSizeSet(), c.chop_set);
  }

  // The squeeze word at 371 counts only with its validity bit; the reserved word at 367 never.
  Bytes body = defaultBody();
  put32(body, 367, 99);
  put32(body, SQUEEZE, 456);
  EXPECT_FALSE(readScot(body).isSqueezeLengthSet());
  EXPECT_EQ(readScot(body).getSqueezeLength(), 0u);
  // 0x0C adds the squeeze bit 0x04 to the triggers bit 0x08; the word 456 then reads as 4560 ms.
  put32(body, EXTENDED, 0x0C);
  EXPECT_TRUE(readScot(body).isSqueezeLengthSet());
  EXPECT_EQ(readScot(body).getSqueezeLength(), 4560u);
}

TEST(ScottChunk, SettersWithSideEffects) {
  ScottChunk scot;
  EXPECT_FALSE(scot.isChopSizeSet());
  scot.setChopSize(0);
  // Setting a chop size of 0 still marks it as set, and the written word carries only the top bit.
  EXPECT_TRUE(scot.isChopSizeSet());
  EXPECT_EQ(word32At(writeBody(scot), CHOP), 0x80000000u);

  EXPECT_FALSE(scot.isSqueezeLengthSet());
  scot.setSqueezeLength(20);
  EXPECT_TRUE(scot.isSqueezeLengthSet());
  // Setting a squeeze length also sets its bit in the extended word that the writer emits.
  EXPECT_EQ(word32At(writeBody(scot), EXTENDED) & 0x04, 0x04u);

  scot.setPlayLevel(500);
  // setPlayLevel alone leaves the factor at 0; setPlayLevelFactor sets both the value and the
  // flag.
  EXPECT_EQ(scot.getPlayLevelFactor(), 0.0f);  // no play level set yet
  scot.setPlayLevelFactor(1.0f);
  EXPECT_TRUE(scot.isPlayLevelSet());
  EXPECT_EQ(scot.getPlayLevel(), 1000);
  EXPECT_FLOAT_EQ(scot.getPlayLevelFactor(), 1.0f);

  scot.setPitchFactor(0.95f);
  // Factors are kept as thousandths: 0.95 gives 950.
  EXPECT_EQ(scot.getPitch(), 950);
  EXPECT_FLOAT_EQ(scot.getPitchFactor(), 0.95f);
  // Factors outside what the 16-bit fields hold are kept within them.
  scot.setPitchFactor(-1.0f);
  EXPECT_EQ(scot.getPitch(), 0);
  scot.setPlayLevelFactor(1e9f);
  // The play level is clamped to the 16-bit range instead of overflowing.
  EXPECT_EQ(scot.getPlayLevel(), 65535);
}

TEST(ScottChunk, CharacterFields) {
  struct Case {
    const char* name;
    char ending_type;
    uint8 stored;
  };
  // A control byte, DEL or a byte above 0x7F is written as a blank, and the same byte found in a
  // body is read as a blank.
  const Case cases[] = {
      {"printable", 'C', 'C'},
      {"bell becomes a blank", '\x07', ' '},
      {"DEL becomes a blank", '\x7F', ' '},
      {"high byte becomes a blank", '\xE9', ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScottChunk scot;
    scot.setEndingType(c.ending_type);
    Bytes body = writeBody(scot);
    EXPECT_EQ(body[ENDING_TYPE], c.stored);
    // The raw character is put back into the body, so the reader's own replacement is tested, not
    // just the writer's.
    body[ENDING_TYPE] = static_cast<uint8>(c.ending_type);
    EXPECT_EQ(readScot(body).getEndingType(), static_cast<char>(c.stored));
  }

  // Texts are cut to their fields and read back without their space padding.
  ScottChunk scot;
  std::string long_title(50, 'x');
  scot.setTitle(long_title.c_str());
  scot.setCart("123456");
  Bytes body = writeBody(scot);
  // A 50-character title is cut to the 43 bytes of its field, and a 6-character cart to 4.
  EXPECT_EQ(textAt(body, TITLE, 43), std::string(43, 'x'));
  EXPECT_EQ(textAt(body, CART, 4), "1234");
  ScottChunk back = readScot(body);
  EXPECT_EQ(back.getTitle(), String(std::string(43, 'x')));
  EXPECT_EQ(back.getCart(), "1234");
}

TEST(ScottChunk, ExtendedAttributesNeedTheirValidityBit) {
  ScottChunk scot = populatedScot();
  Bytes body = writeBody(scot);
  // The bit 0x80 is dropped, so the extended word and the fields it guards are ignored while the
  // voice-track bit 0x08 still counts.
  body[ATTRIBUTES] = 0x08;  // voice track, extended attributes not valid
  ScottChunk back = readScot(body);
  EXPECT_TRUE(back.isVoiceTrack());
  EXPECT_FALSE(back.isRotator());
  EXPECT_FALSE(back.isInternetPlayAllowed());
  EXPECT_FALSE(back.isSqueezeLengthSet());
  EXPECT_FALSE(back.isAirHoursValid());
  EXPECT_EQ(back.getHookStartTime(), -1);
  // Without the triggers bit the stored trigger words are not read.
  EXPECT_EQ(back.getTriggerID(0), 0);
}

TEST(ScottChunk, LongerBodiesAreReadUpToTheRecord) {
  // A body of 432 bytes (as the CS6 plug-in writes it): the reader takes its 424 and stops.
  ScottChunk source = populatedScot();
  Bytes body = writeBody(source);
  append(body, {0, 0, 0, 0, 'A', 'U', 'D', 'N'});
  // The chunk is given the longer length, and the reader stops after its 424 bytes, leaving 8.
  ScottChunk back(432);
  ReadResult r = readBody(back, body);
  EXPECT_EQ(r.remaining, 8);
  EXPECT_EQ(back.getTitle(), "Morning Drive");
}

// Each length short of 424 throws, and the fields set before the read stay unchanged. The
// unlimited read throws only when the body with its pad byte is still short. 423 pads to 424 and
// reads without throwing, while neither read goes past the padded end.
TEST(ScottChunk, ShortBodiesThrowAndChangeNothing) {
  ScottChunk source = populatedScot();
  Bytes body = writeBody(source);
  for (size_t length :
       {size_t{0}, size_t{1}, size_t{50}, size_t{100}, size_t{300}, size_t{390}, size_t{423}}) {
    SCOPED_TRACE(length);
    Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
    ScottChunk scot(static_cast<unsigned>(length));
    scot.setTitle("before");
    scot.setHookStartTime(12);
    EXPECT_THROW(readBody(scot, cut), ccxx::IOException);
    EXPECT_EQ(scot.getTitle(), "before");
    EXPECT_EQ(scot.getHookStartTime(), 12);

    // An empty body is not read a second time, as in readAnyway.
    if (length == 0) continue;
    size_t padded = length + (length & 1);
    ScottChunk unlimited(static_cast<unsigned>(length));
    bool threw = false;
    ccxx::int64 end = readUnlimited<ccxx::IOException>(unlimited, cut, &threw);
    EXPECT_EQ(threw, padded < ScottChunk::BODY_LENGTH);
    EXPECT_LE(end, static_cast<ccxx::int64>(padded));
  }
}

TEST(ScottChunk, ReadLogsWhatItDecoded) {
  ScottChunk source = populatedScot();
  Bytes body = writeBody(source);
  LogCapture log;
  readScot(body);
  const char* expected[] = {
      "title: Morning Drive, cart: 1234, asclen: 02:59",
      "audio start time: 500, end time: 185430",
      "parse date: 030124",
      "parsed: month 3, day 1, year 2024",
      "valid? 1",
      "air start date: 2024/3/1 6:00:00",
      "air end date: 2025/12/31 23:59:59",
      "digital? 1, stereo? 1, compression: 8, sampleRate: 44100",
      "eomStartTime: 180000",
      "eomlen: 543, attrib2 flags: 0000011D",
      "flags2: 0000011D, hookStartTime: 61000, hookEOMTime: 63500, hookEndTime: 75000",
      "artist: The Band, trivia: Recorded live",
      "introEndTime: 12500, ending type: [C], year: 1987",
      "record date: 1987/5/4 14:00:00",
      "mpegBitRate: 256, pitch: 1050, playLevel: 900, chopSize: 1230, squeezeLength: 4560",
      "trigger #0: id=1, time=1500",
      "trigger #3: id=255, time=90000",
  };
  for (const char* line : expected) EXPECT_TRUE(log.has("scott_chunk", line)) << line;
}

// The dump pads labels to one width and shows times as hh:mm:ss.mmm. The record date appears in
// its stored MMDDYY form, and the air-hours mask as 21 binary bytes. Triggers are numbered from 1,
// so index 1, which was never set, prints as #2 unset. Compression type 8 prints as MPEG, and the
// play level and pitch print as factors.
TEST(ScottChunk, DumpOfAPopulatedChunk) {
  ScottChunk scot = populatedScot();
  std::ostringstream os;
  // Through the Chunk interface the record's own fields are dumped too.
  static_cast<const sonorel::Chunk&>(scot).dump(os, 0);
  EXPECT_EQ(os.str(),
            "Air Start Date:     03/01/2024 06:00:00\n"
            "Air End Date:       12/31/2025 23:59:59\n"
            "Audio Start Time:   00:00:00.500\n"
            "Audio End Time:     00:03:05.430\n"
            "Intro End Time:     00:00:12.500\n"
            "EOM Start Time:     00:03:00.000\n"
            "Category:           MUS\n"
            "Cart:               1234\n"
            "Artist:             The Band\n"
            "Title:              Morning Drive\n"
            "Out Cue:            \n"
            "Year:               1987\n"
            "Sample Rate:        44100\n"
            "Hook Start Time:    00:01:01.000\n"
            "Hook EOM Time:      00:01:03.500\n"
            "Hook End Time:      00:01:15.000\n"
            "Trivia:             Recorded live\n"
            "Air Hours Mask:     10000001 10000000 00000000 00000000 00000000 00000000 00000000 "
            "00000000 00000000 00000000 00000000 00000000 00001000 00000000 00000000 00000000 "
            "00000000 00000000 00000000 00000000 00000001\n"
            "Record Date:        050487\n"
            "Play Level Factor:  0.9\n"
            "MPEG Bitrate:       256\n"
            "Pitch Factor:       1.05\n"
            "Compression:        MPEG\n"
            "Ending Type:        C\n"
            "Chop Size:          00:00:01.230\n"
            "Squeeze Length:     00:00:04.560\n"
            "Voice Track:        true\n"
            "Stereo:             true\n"
            "Digital Audio:      true\n"
            "Internet Play OK:   true\n"
            "Trigger #1:           1  00:00:01.500\n"
            "Trigger #2:         (unset)\n"
            "Trigger #3:           3  00:00:12.300\n"
            "Trigger #4:         255  00:01:30.000\n"
            "\n");
}

TEST(ScottChunk, DumpOfUnsetValues) {
  ScottChunk scot;
  scot.setCompressionType(200);
  std::ostringstream os;
  // Indent level 2 puts four spaces before each line.
  scot.dump(os, 2);
  std::string text = os.str();
  // Unset hooks, chop size, air-hours mask and triggers print "(unset)"; a compression type with
  // no name prints its number.
  for (const char* line :
       {"    Air Start Date:     01/01/1970 00:00:00\n", "    Audio Start Time:   00:00:00.000\n",
        "    Hook Start Time:    (unset)\n", "    Air Hours Mask:     (unset)\n",
        "    Play Level Factor:  0\n", "    Compression:        200\n",
        "    Chop Size:          (unset)\n", "    Voice Track:        false\n",
        "    Trigger #4:         (unset)\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}
