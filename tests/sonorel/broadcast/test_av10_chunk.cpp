/*
 * Tests the AV10 chunk body: a 16-bit little-endian payload length, then records of key, zero
 * byte, VALUE_MARK, value and zero byte, a closing zero after the last record, and a pad byte that
 * keeps the body even. Bodies are built by hand with record() and bodyOf(), written with
 * writeBody(), and read back with readBody() in a context fenced to the body. The cases cover the
 * fixed key order of a default chunk, how numbers and dates become text, and the round trip of
 * every field. They also cover tolerant scanning of damaged payloads, lengths that disagree with
 * the chunk, refusal of an oversize payload, logging and the dump.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "broadcast_test_support.h"
#include "ccxx/exception.h"
#include "sonorel/broadcast/av10_chunk.h"

using namespace broadcast_test;
using ccxx::DateTime;
using ccxx::String;
using sonorel::AV10Chunk;

namespace {

// Builds one record: key, zero, VALUE_MARK, value, zero.
Bytes record(const std::string& key, const std::string& value) {
  Bytes b = bytesOf(key);
  b.push_back(0);
  b.push_back(AV10Chunk::VALUE_MARK);
  append(b, bytesOf(value));
  b.push_back(0);
  return b;
}

// A body: the payload length, the payload, and a pad byte when needed.
Bytes bodyOf(const Bytes& payload, ccxx::uint16 declared) {
  // declared may differ from the payload so tests can fake a wrong length. The pad counts the 2
  // length bytes: a 5-byte payload makes 7 bytes and gets one pad byte.
  Bytes b = le16(declared);
  append(b, payload);
  if (b.size() % 2) b.push_back(0);
  return b;
}
Bytes bodyOf(const Bytes& payload) {
  return bodyOf(payload, static_cast<ccxx::uint16>(payload.size()));
}

// Sets every written field to a distinct value; client info is left out because it is never
// written.
AV10Chunk populatedAv10() {
  AV10Chunk av10;
  av10.setAudioStartTime(1000);
  av10.setAudioEndTime(185000);
  av10.setEOMStartTime(180000);
  av10.setIntroEndTime(12000);
  av10.setCategory("MUS");
  av10.setArtist("The Band");
  av10.setCart("4711");
  av10.setAirStartDate(DateTime(2026, 12, 12, 13, 0, 5));
  av10.setAirEndDate(DateTime(2027, 6, 30, 23, 59, 59));
  av10.setAudioDuration(184000);
  av10.setDescription("A song");
  av10.setClass("A");
  av10.setOutCue("cold end");
  av10.setCodes("XYZ");
  av10.setG("g value");
  av10.setSR("sr value");
  return av10;
}

}  // namespace

// A default chunk still writes every key, in this order, with empty text, 0,0 for the time pairs,
// 0 for the numbers and eight zero digits for the dates, followed by the closing zero.
TEST(AV10Chunk, DefaultChunkWritesEveryKeyInOrder) {
  AV10Chunk av10;
  Bytes payload;
  append(payload, record("1", "0,0"));
  append(payload, record("2", "0,0"));
  for (const char* key : {"C", "CI", "CL", "CO", "D"}) append(payload, record(key, ""));
  append(payload, record("DD", "0"));
  append(payload, record("G", ""));
  append(payload, record("K", "00000000"));
  append(payload, record("IN", "0"));
  append(payload, record("N", ""));
  append(payload, record("Q", ""));
  append(payload, record("S", "00000000"));
  append(payload, record("SR", ""));
  payload.push_back(0);
  EXPECT_EQ(writeBody(av10), bodyOf(payload));
  // The body stays even when written at an odd offset.
  EXPECT_EQ(writeBody(av10, 1), bodyOf(payload));
}

// Key 1 holds the audio start and end, and key 2 the EOM start and EOM length (185000 - 180000 =
// 5000). IN holds the intro end in whole seconds (12000 ms gives 12), and DD holds the duration.
TEST(AV10Chunk, NumbersAndDatesAreEncodedAsTheirKeysSay) {
  AV10Chunk av10 = populatedAv10();
  Bytes body = writeBody(av10);
  // Drop the 2-byte length so the searches only look inside the payload.
  Bytes payload(body.begin() + 2, body.end());
  auto contains = [&](const Bytes& part) {
    return std::search(payload.begin(), payload.end(), part.begin(), part.end()) != payload.end();
  };
  EXPECT_TRUE(contains(record("1", "1000,185000")));
  EXPECT_TRUE(contains(record("2", "180000,5000")));
  EXPECT_TRUE(contains(record("IN", "12")));
  EXPECT_TRUE(contains(record("DD", "184000")));
  // Date-times are whole seconds since 1970-01-01 00:00:00 in eight hex digits.
  EXPECT_TRUE(contains(record("S", "6B1D4555")));  // 1797080405 s
  EXPECT_TRUE(contains(record("K", "6C258BFF")));  // 1814399999 s
}

// Dates are written as unsigned seconds since the epoch, clamped to 0 to 0xFFFFFFFF. 80000000
// needs the top bit, milliseconds are dropped, earlier dates become 0, and later ones become
// FFFFFFFF, which reads back as the last second it can hold.
TEST(AV10Chunk, DateKeysUseSecondsSince1970) {
  struct Case {
    const char* name;
    DateTime date;
    std::string text;
    DateTime read_back;
  };
  const Case cases[] = {
      {"epoch", DateTime(), "00000000", DateTime()},
      {"a billion seconds", DateTime(2001, 9, 9, 1, 46, 40), "3B9ACA00",
       DateTime(2001, 9, 9, 1, 46, 40)},
      {"beyond 31 bits", DateTime(2038, 1, 19, 3, 14, 8), "80000000",
       DateTime(2038, 1, 19, 3, 14, 8)},
      {"milliseconds dropped", DateTime(2026, 12, 12, 13, 0, 5, 999), "6B1D4555",
       DateTime(2026, 12, 12, 13, 0, 5)},
      {"before 1970 clamps", DateTime(1960, 5, 1), "00000000", DateTime()},
      {"after 2106 clamps", DateTime(2200, 1, 1), "FFFFFFFF", DateTime(2106, 2, 7, 6, 28, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AV10Chunk av10;
    av10.setAirStartDate(c.date);
    av10.setAirEndDate(c.date);
    Bytes body = writeBody(av10);
    Bytes payload(body.begin() + 2, body.end());
    Bytes s_record = record("S", c.text);
    Bytes k_record = record("K", c.text);
    EXPECT_NE(std::search(payload.begin(), payload.end(), s_record.begin(), s_record.end()),
              payload.end());
    EXPECT_NE(std::search(payload.begin(), payload.end(), k_record.begin(), k_record.end()),
              payload.end());
    // Reading needs the chunk's size to know where the body ends.
    AV10Chunk back(static_cast<unsigned>(body.size()));
    readBody(back, body);
    EXPECT_EQ(back.getAirStartDate(), c.read_back);
    EXPECT_EQ(back.getAirEndDate(), c.read_back);
  }
}

TEST(AV10Chunk, FullyPopulatedChunkRoundTrips) {
  AV10Chunk av10 = populatedAv10();
  av10.setClientInfo("in memory only");
  Bytes body = writeBody(av10);
  // Client info is not part of the bytes.
  std::string text(body.begin(), body.end());
  EXPECT_EQ(text.find("in memory only"), std::string::npos);

  AV10Chunk back(static_cast<unsigned>(body.size()));
  // remaining 0 means the read consumed the whole fenced body.
  EXPECT_EQ(readBody(back, body).remaining, 0);
  EXPECT_EQ(back.getAudioStartTime(), 1000u);
  EXPECT_EQ(back.getAudioEndTime(), 185000u);
  EXPECT_EQ(back.getEOMStartTime(), 180000u);
  EXPECT_EQ(back.getIntroEndTime(), 12000u);
  EXPECT_EQ(back.getCategory(), "MUS");
  EXPECT_EQ(back.getArtist(), "The Band");
  EXPECT_EQ(back.getCart(), "4711");
  EXPECT_EQ(back.getAirStartDate(), av10.getAirStartDate());
  EXPECT_EQ(back.getAirEndDate(), av10.getAirEndDate());
  EXPECT_EQ(back.getAudioDuration(), 184000u);
  EXPECT_EQ(back.getDescription(), "A song");
  EXPECT_EQ(back.getClass(), "A");
  EXPECT_EQ(back.getOutCue(), "cold end");
  EXPECT_EQ(back.getCodes(), "XYZ");
  EXPECT_EQ(back.getG(), "g value");
  EXPECT_EQ(back.getSR(), "sr value");
  EXPECT_TRUE(back.getClientInfo().isNull());
  // The class's own out cue is separate from the shared one.
  EXPECT_TRUE(back.AutomationMetadataChunk::getOutCue().isNull());
}

// Scanning tolerates damaged payloads. The audio end is preset to 7 to show that key 2 sets only
// the EOM start. A key without VALUE_MARK is skipped and scanning resumes at the next record. A
// last record without its closing zero, or a key with nothing after it, is dropped. Non-numeric
// numbers give 0, and unknown keys or an empty payload change nothing. N carries the cart and C
// the category.
TEST(AV10Chunk, ScanningPayloads) {
  struct Case {
    const char* name;
    Bytes payload;
    ccxx::uint32 eom_start;
    ccxx::uint32 audio_end;
    String category;
    String cart;
  };
  // C and its zero with no VALUE_MARK, then a good N record.
  Bytes no_mark = bytesOf("C");
  append(no_mark, {0});
  append(no_mark, record("N", "42"));
  // A good N record, then C with its mark and value but no closing zero.
  Bytes unterminated = record("N", "42");
  append(unterminated, bytesOf("C"));
  append(unterminated, {0, AV10Chunk::VALUE_MARK});
  append(unterminated, bytesOf("MUS"));
  Bytes key_only = record("N", "42");
  append(key_only, bytesOf("C"));
  const Case cases[] = {
      {"EOM record leaves the audio end alone", record("2", "5000,2000"), 5000, 7, String(),
       String()},
      {"a key without its 0x04 is skipped", no_mark, 0, 7, String(), "42"},
      {"a last record without its zero byte is dropped", unterminated, 0, 7, String(), "42"},
      {"a last key without anything after it", key_only, 0, 7, String(), "42"},
      {"numbers that are not numbers give 0", record("2", "soon"), 0, 7, String(), String()},
      {"unknown keys are ignored", record("ZZ", "x"), 0, 7, String(), String()},
      {"empty payload", Bytes(), 0, 7, String(), String()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = bodyOf(c.payload);
    AV10Chunk av10(static_cast<unsigned>(body.size()));
    av10.setAudioEndTime(7);
    // Whatever the payload, the read consumes the whole body.
    EXPECT_EQ(readBody(av10, body).remaining, 0);
    EXPECT_EQ(av10.getEOMStartTime(), c.eom_start);
    EXPECT_EQ(av10.getAudioEndTime(), c.audio_end);
    EXPECT_EQ(av10.getCategory(), c.category);
    EXPECT_EQ(av10.getCart(), c.cart);
  }
}

// The declared lengths run past the body, by 3 bytes or to the 16-bit maximum, yet both records
// are still decoded and the read ends at the body's end. readUnlimited puts 600 bytes of 0xEE
// after the body with no context limit, so only the chunk's own size stops the read, and its end
// offset must equal the body size.
TEST(AV10Chunk, PayloadLengthBeyondTheChunkStopsCleanly) {
  Bytes payload = record("N", "42");
  append(payload, record("C", "MUS"));
  struct Case {
    const char* name;
    ccxx::uint16 declared;
  };
  for (const Case& c : {Case{"a little too long", static_cast<ccxx::uint16>(payload.size() + 3)},
                        Case{"the largest length", 0xFFFF}}) {
    SCOPED_TRACE(c.name);
    Bytes body = bodyOf(payload, c.declared);
    AV10Chunk av10(static_cast<unsigned>(body.size()));
    ReadResult r = readBody(av10, body);
    EXPECT_EQ(r.remaining, 0);
    EXPECT_EQ(av10.getCart(), "42");
    EXPECT_EQ(av10.getCategory(), "MUS");

    // With no context limit, the chunk's length keeps the reader from the bytes after it.
    AV10Chunk unlimited(static_cast<unsigned>(body.size()));
    bool threw = false;
    ccxx::int64 end = readUnlimited<ccxx::IOException>(unlimited, body, &threw);
    EXPECT_FALSE(threw);
    EXPECT_EQ(end, static_cast<ccxx::int64>(body.size()));
    EXPECT_EQ(unlimited.getCategory(), "MUS");
  }
}

// Bytes after the declared payload are skipped, so the read still ends at the chunk's end.
TEST(AV10Chunk, ReadSkipsTheRestOfTheChunk) {
  Bytes body = bodyOf(record("N", "42"));
  append(body, {1, 2, 3, 4});
  AV10Chunk av10(static_cast<unsigned>(body.size()));
  EXPECT_EQ(readBody(av10, body).remaining, 0);
  EXPECT_EQ(av10.getCart(), "42");
}

// Bodies too short for the 2-byte length throw IOException and leave earlier field values as they
// were.
TEST(AV10Chunk, ShortBodyThrows) {
  for (const Bytes& body : {Bytes{}, Bytes{5}}) {
    AV10Chunk av10(static_cast<unsigned>(body.size()));
    av10.setCart("before");
    EXPECT_THROW(readBody(av10, body), ccxx::IOException);
    EXPECT_EQ(av10.getCart(), "before");
  }
}

// A 70000-byte description cannot fit the 16-bit payload length (at most 65535), so write() throws
// before putting any byte into the buffer.
TEST(AV10Chunk, PayloadTooLongForItsLengthFieldIsRefused) {
  AV10Chunk av10;
  std::string huge(70000, 'x');
  av10.setDescription(huge.c_str());
  ccxx::ByteBuffer buffer(1 << 17);
  ccxx::ByteBufferDataWriter writer(buffer);
  EXPECT_THROW(av10.write(writer), ccxx::IOException);
  EXPECT_EQ(buffer.getPosition(), 0u);
}

// LogCapture collects log lines during the read; each decoded record is logged under av10_chunk as
// key = value.
TEST(AV10Chunk, ReadLogsEachRecord) {
  Bytes body = bodyOf(record("1", "1000,185000"));
  AV10Chunk av10(static_cast<unsigned>(body.size()));
  LogCapture log;
  readBody(av10, body);
  EXPECT_TRUE(log.has("av10_chunk", "decoded: 1 = 1000,185000"));
  EXPECT_EQ(av10.getAudioStartTime(), 1000u);
  EXPECT_EQ(av10.getAudioEndTime(), 185000u);
}

// The base fields come first, then AV10's own fields, including the client info kept in memory and
// the chunk's own Out Cue. Title and the base Out Cue are empty because only AV10 fields were set.
// Times print as hh:mm:ss.mmm, so 185000 ms is 00:03:05.000.
TEST(AV10Chunk, Dump) {
  AV10Chunk av10 = populatedAv10();
  av10.setClientInfo("client");
  std::ostringstream os;
  av10.dump(os, 0);
  EXPECT_EQ(os.str(),
            "Air Start Date:     12/12/2026 13:00:05\n"
            "Air End Date:       06/30/2027 23:59:59\n"
            "Audio Start Time:   00:00:01.000\n"
            "Audio End Time:     00:03:05.000\n"
            "Intro End Time:     00:00:12.000\n"
            "EOM Start Time:     00:03:00.000\n"
            "Category:           MUS\n"
            "Cart:               4711\n"
            "Artist:             The Band\n"
            "Title:              \n"
            "Out Cue:            \n"
            "Audio duration:     184000\n"
            "Client Info:        client\n"
            "Description:        A song\n"
            "Class:              A\n"
            "Out Cue:            cold end\n"
            "Codes:              XYZ\n"
            "G:                  g value\n"
            "SR:                 sr value\n");
}
