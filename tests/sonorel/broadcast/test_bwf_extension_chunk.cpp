/*
 * Tests BWFExtensionChunk's byte layout, round trips, input checks, log lines and dump, using the
 * writeBody/readBody helpers from broadcast_test_support. The body has a fixed 602-byte part:
 * three texts at 0–320, date and time texts at 320–338, time reference at 338, version at 346,
 * UMID at 348 and 190 reserved bytes at 412. In version 2, the first ten reserved bytes hold five
 * little-endian 16-bit loudness values. A coding history follows and is padded to an even length.
 * Expected bodies are built byte by byte with fixedPart and producedBody, then compared whole or
 * at these offsets. Every failed read must throw IOException and leave fields set before the read
 * untouched.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "broadcast_test_support.h"
#include "ccxx/exception.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"

using namespace broadcast_test;
using ccxx::Blob;
using ccxx::DateTime;
using ccxx::String;
using sonorel::BWFExtensionChunk;

namespace {

// Byte i is start+i cut to eight bits, so values wrap: patternBlob(4, 0xFD) gives FD FE FF 00,
// which is the UMID the dump test expects.
Blob patternBlob(size_t n, ccxx::uint8 start) {
  Blob b(n);
  for (size_t i = 0; i < n; ++i) b.getData()[i] = static_cast<ccxx::uint8>(start + i);
  return b;
}

// Sets every text, the date, time reference, version 2, UMID and coding history, but no loudness
// value, so a written body stores 0x7FFF in all five loudness slots.
BWFExtensionChunk populatedBext() {
  BWFExtensionChunk bext;
  bext.setDescription("Station ident, long version");
  bext.setOriginator("Sonorel Studio 2");
  bext.setOriginatorRef("SON-0001-ABCDEF");
  bext.setOriginationDate(DateTime(2023, 7, 14, 13, 45, 30));
  bext.setTimeRef(0x123456789AULL);
  bext.setVersion(2);
  bext.setUMID(patternBlob(64, 0x10));
  bext.setCodingHistory("A=PCM,F=48000,W=16,M=stereo\r\n");
  return bext;
}

Bytes patternBytes(size_t n, ccxx::uint8 start) {
  Blob b = patternBlob(n, start);
  return Bytes(b.getData(), b.getData() + n);
}

// Five loudness fields of 0x7FFF, little-endian.
Bytes notSetLoudness() {
  Bytes b;
  for (int i = 0; i < 5; ++i) append(b, Bytes{0xFF, 0x7F});
  return b;
}

// The fixed 602 bytes of a body whose date-time is the given texts.
Bytes fixedPart(const std::string& date, const std::string& time) {
  // 256+32+32 = 320 zero bytes for description, originator and originator reference. The 10-byte
  // date and 8-byte time follow, then 8+2+64+190 = 264 zero bytes, making 602.
  Bytes b = zeros(256 + 32 + 32);
  append(b, bytesOf(date));
  append(b, bytesOf(time));
  append(b, zeros(8 + 2 + 64 + 190));
  return b;
}

}  // namespace

TEST(BWFExtensionChunk, DefaultChunkWritesTheLayout) {
  BWFExtensionChunk bext;
  Bytes expected = fixedPart("1970/01/01", "00:00:00");
  // Confirms the helper's layout matches the class's own offset before whole bodies are compared.
  ASSERT_EQ(expected.size(), BWFExtensionChunk::CODING_HISTORY_OFFSET);
  // An empty coding history takes no bytes.
  EXPECT_EQ(writeBody(bext), expected);
}

TEST(BWFExtensionChunk, FullyPopulatedChunkRoundTrips) {
  BWFExtensionChunk bext = populatedBext();
  bext.setReservedData(patternBlob(190, 0x80));
  Bytes body = writeBody(bext);
  // The coding history is 29 bytes (6+8+5+8+2), so one pad byte makes 30.
  ASSERT_EQ(body.size(), 602u + 30u);
  EXPECT_EQ(std::string(body.begin() + 320, body.begin() + 338), "2023/07/1413:45:30");
  // 0x123456789A stored as eight little-endian bytes.
  EXPECT_EQ(Bytes(body.begin() + 338, body.begin() + 346),
            (Bytes{0x9A, 0x78, 0x56, 0x34, 0x12, 0, 0, 0}));
  EXPECT_EQ(Bytes(body.begin() + 346, body.begin() + 348), le16(2));
  // Version 2: five unmeasured loudness values, then the reserved data set on the object.
  EXPECT_EQ(Bytes(body.begin() + 412, body.begin() + 422), notSetLoudness());
  // Reserved byte i was set to 0x80+i. The first ten are replaced by loudness, so bytes from 422
  // hold the pattern from index 10, starting at 0x8A.
  EXPECT_EQ(Bytes(body.begin() + 422, body.begin() + 602), patternBytes(180, 0x80 + 10));

  // The constructor argument is the chunk length the read is held to; remaining 0 means the read
  // consumed the whole body.
  BWFExtensionChunk back(static_cast<unsigned>(body.size()));
  ReadResult r = readBody(back, body);
  EXPECT_EQ(r.remaining, 0);
  EXPECT_EQ(back.getDescription(), bext.getDescription());
  EXPECT_EQ(back.getOriginator(), bext.getOriginator());
  EXPECT_EQ(back.getOriginatorRef(), bext.getOriginatorRef());
  EXPECT_EQ(back.getOriginationDate(), bext.getOriginationDate());
  EXPECT_EQ(back.getTimeRef(), bext.getTimeRef());
  EXPECT_EQ(back.getVersion(), bext.getVersion());
  EXPECT_EQ(back.getUMID(), bext.getUMID());
  EXPECT_EQ(back.getCodingHistory(), bext.getCodingHistory());
  // The expected reserved data is the 190 bytes as written, loudness included, not the blob that
  // was set.
  Bytes reserved(body.begin() + 412, body.begin() + 602);
  EXPECT_EQ(back.getReservedData(), Blob(reserved.data(), reserved.size()));
  EXPECT_EQ(back.getLoudnessValue(), BWFExtensionChunk::LOUDNESS_NOT_SET);
}

TEST(BWFExtensionChunk, TextsAreZeroFilledWhateverTheCallersPadding) {
  BWFExtensionChunk bext;
  bext.setDescription("abc");
  std::string long_originator(40, 'o');
  bext.setOriginator(long_originator.c_str());
  ccxx::ByteBuffer buffer(2048);
  ccxx::ByteBufferDataWriter writer(buffer);
  // String padding and length 7 would change how texts are written. The zero-filled fields prove
  // write uses its own settings, and the checks after it prove it restores the caller's.
  writer << ccxx::SetStringPadding(true) << ccxx::SetLength(7);
  bext.write(writer);
  // The caller's settings come back unchanged.
  EXPECT_TRUE(writer.getStringPadding());
  EXPECT_EQ(writer.getLength(), 7u);
  Bytes body(buffer.getBase(), buffer.getBase() + buffer.getPosition());
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 256), field("abc", 256, 0));
  // The 40-character originator is cut to the 32-byte field with no terminator.
  EXPECT_EQ(Bytes(body.begin() + 256, body.begin() + 288), field(long_originator, 32, 0));
}

TEST(BWFExtensionChunk, AnySeparatorsInDateAndTimeAreAccepted) {
  struct Case {
    const char* name;
    std::string date;
    std::string time;
  };
  const Case cases[] = {
      {"slashes and colons", "2023/07/14", "13:45:30"},
      {"dashes", "2023-07-14", "13-45-30"},
      {"dots", "2023.07.14", "13.45.30"},
      {"mixed", "2023_07-14", "13 45.30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = fixedPart(c.date, c.time);
    BWFExtensionChunk bext(static_cast<unsigned>(body.size()));
    readBody(bext, body);
    EXPECT_EQ(bext.getOriginationDate(), DateTime(2023, 7, 14, 13, 45, 30));
    // Written back with the producer's separators until the date is set anew.
    Bytes written = writeBody(bext);
    // A read keeps the date-time texts exactly as stored. Setting the date, even to the same
    // value, drops them, so the next write uses slashes and colons.
    EXPECT_EQ(std::string(written.begin() + 320, written.begin() + 338), c.date + c.time);
    bext.setOriginationDate(bext.getOriginationDate());
    written = writeBody(bext);
    EXPECT_EQ(std::string(written.begin() + 320, written.begin() + 338), "2023/07/1413:45:30");
  }
}

TEST(BWFExtensionChunk, CodingHistoryIsPaddedToEvenLength) {
  struct Case {
    const char* name;
    std::string history;
    size_t body_length;
  };
  const Case cases[] = {
      {"odd length gets a zero byte", "A=PCM", 602 + 6},
      {"even length gets none", "A=PCM\r\n!", 602 + 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BWFExtensionChunk bext;
    bext.setCodingHistory(c.history.c_str());
    Bytes body = writeBody(bext);
    ASSERT_EQ(body.size(), c.body_length);
    EXPECT_EQ(std::string(body.begin() + 602, body.begin() + 602 + c.history.size()), c.history);
    // Only the odd-length history leaves a pad byte past its text.
    if (c.body_length > 602 + c.history.size()) {
      EXPECT_EQ(body.back(), 0);
    }
    BWFExtensionChunk back(static_cast<unsigned>(body.size()));
    EXPECT_EQ(readBody(back, body).remaining, 0);
    // The pad byte is not read back as part of the history.
    EXPECT_EQ(back.getCodingHistory(), String(c.history.c_str()));
  }
}

TEST(BWFExtensionChunk, BadDateOrTimeRaisesIOExceptionAndChangesNothing) {
  struct Case {
    const char* name;
    std::string date;
    std::string time;
  };
  const Case cases[] = {
      {"month 13", "2023/13/14", "13:45:30"},
      {"letters in the date", "20x3/07/14", "13:45:30"},
      {"hour 24", "2023/07/14", "24:00:00"},
      {"empty", std::string(10, '\0'), std::string(8, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = fixedPart(c.date, c.time);
    BWFExtensionChunk bext(static_cast<unsigned>(body.size()));
    bext.setDescription("before");
    EXPECT_THROW(readBody(bext, body), ccxx::IOException);
    // A read that throws on the date or time assigns no field, not even the description that comes
    // before the date.
    EXPECT_EQ(bext.getDescription(), "before");
  }
}

TEST(BWFExtensionChunk, ShortBodiesThrowAndStayInsideTheChunk) {
  BWFExtensionChunk source = populatedBext();
  Bytes body = writeBody(source);
  // Each cut ends inside a field: the description, the date, just after the time, the UMID and the
  // reserved data. Every cut is shorter than the 602 fixed bytes.
  for (size_t length : {size_t{1}, size_t{255}, size_t{330}, size_t{400}, size_t{600}}) {
    SCOPED_TRACE(length);
    Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
    BWFExtensionChunk bext(static_cast<unsigned>(length));
    bext.setOriginator("before");
    EXPECT_THROW(readBody(bext, cut), ccxx::IOException);
    EXPECT_EQ(bext.getOriginator(), "before");

    BWFExtensionChunk unlimited(static_cast<unsigned>(length));
    bool threw = false;
    ccxx::int64 end = readUnlimited<ccxx::IOException>(unlimited, cut, &threw);
    EXPECT_TRUE(threw);
    // With no context limit, the read stays within the chunk length rounded up to even; for
    // example, 255 bytes allows reading up to 256.
    EXPECT_LE(end, static_cast<ccxx::int64>(length + (length & 1)));
  }
}

TEST(BWFExtensionChunk, ReadLogsWhatItDecoded) {
  BWFExtensionChunk source = populatedBext();
  source.setCodingHistory("A=PCM");
  Bytes body = fixedPart("2023-07-14", "13.45.30");
  Bytes written = writeBody(source);
  // The 320 text bytes come from the populated chunk. The date and time use dashes and dots, and
  // the time reference and version stay zero from fixedPart.
  std::copy(written.begin(), written.begin() + 320, body.begin());
  append(body, bytesOf("A=PCM"));
  BWFExtensionChunk bext(static_cast<unsigned>(body.size()));
  LogCapture log;
  readBody(bext, body);
  // The log shows the date and time with slashes and colons even though the body holds dashes and
  // dots.
  EXPECT_TRUE(log.has("bwf_extension_chunk",
                      "desc: Station ident, long version, originator: Sonorel Studio 2, "
                      "originator ref: SON-0001-ABCDEF, date_str: 2023/07/14, time_str: 13:45:30"));
  EXPECT_TRUE(log.has("bwf_extension_chunk", "timeRef: 0, version: 0, codingHistory: A=PCM"));
}

TEST(BWFExtensionChunk, Dump) {
  BWFExtensionChunk bext = populatedBext();
  bext.setUMID(patternBlob(4, 0xFD));
  bext.setCodingHistory("A=PCM");
  std::ostringstream os;
  bext.dump(os, 0);
  // 0x123456789A prints as 78187493530. The 4-byte UMID prints as hex. Version 2 without measured
  // values prints "(not set)" for each loudness line.
  EXPECT_EQ(os.str(),
            "Description:        Station ident, long version\n"
            "Originator:         Sonorel Studio 2\n"
            "Originator Ref:     SON-0001-ABCDEF\n"
            "Origination Date:   2023-07-14 13:45:30\n"
            "Time Reference:     78187493530\n"
            "Version:            2\n"
            "UMID:               FDFEFF00\n"
            "Loudness Value:     (not set)\n"
            "Loudness Range:     (not set)\n"
            "Max True Peak:      (not set)\n"
            "Max Momentary:      (not set)\n"
            "Max Short-Term:     (not set)\n"
            "Coding History:     A=PCM\n");
}

// A body as another producer writes it: the given version and every reserved byte non-zero.
Bytes producedBody(ccxx::uint16 version, const Bytes& reserved, const std::string& history) {
  // Starts from fixedPart, writes "Desk 3" at offset 0, the version at 346 and the reserved bytes
  // at 412, then appends the history without padding.
  Bytes body = fixedPart("2024/02/29", "23:59:59");
  const Bytes description = bytesOf("Desk 3");
  std::copy(description.begin(), description.end(), body.begin());
  Bytes v = le16(version);
  std::copy(v.begin(), v.end(), body.begin() + 346);
  std::copy(reserved.begin(), reserved.end(), body.begin() + 412);
  append(body, bytesOf(history));
  return body;
}

TEST(BWFExtensionChunk, ChunksOfEveryVersionRoundTripByteForByte) {
  struct Case {
    const char* name;
    ccxx::uint16 version;
    std::string history;
  };
  const Case cases[] = {
      {"version 0", 0, "A=PCM,F=48000\r\n"},
      {"version 1", 1, "A=PCM,F=48000,W=24\r\n"},
      {"version 2", 2, ""},
      {"version 2, odd history and its pad byte", 2, "A=MPEG1L2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = producedBody(c.version, patternBytes(190, 0x21), c.history);
    // The writer pads an odd history to even length, so the input is padded the same way for the
    // byte-for-byte comparison to hold.
    if (body.size() % 2 != 0) body.push_back(0);
    BWFExtensionChunk bext(static_cast<unsigned>(body.size()));
    readBody(bext, body);
    // Equality proves the version, every reserved byte and the history are kept as read, whatever
    // the version.
    EXPECT_EQ(writeBody(bext), body);
  }
}

TEST(BWFExtensionChunk, LoudnessValuesOfVersion2ReadWriteAndKeepTheOtherReservedBytes) {
  struct Case {
    const char* name;
    ccxx::int16 values[5];  // value, range, true peak, momentary, short-term
    Bytes stored;
  };
  // Each value is stored little-endian. For example, -2300 is 0xF704, stored as 04 F7, and 530 is
  // 0x0212, stored as 12 02.
  const Case cases[] = {
      {"EBU R 128 programme",
       {-2300, 530, -110, -1540, -1875},
       {0x04, 0xF7, 0x12, 0x02, 0x92, 0xFF, 0xFC, 0xF9, 0xAD, 0xF8}},
      {"none measured", {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}, notSetLoudness()},
      {"a real zero and the extremes",
       {0, -32768, 32766, -1, 1},
       {0x00, 0x00, 0x00, 0x80, 0xFE, 0x7F, 0xFF, 0xFF, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes reserved = c.stored;
    // Ten loudness bytes, then 180 non-zero pattern bytes that must survive untouched.
    append(reserved, patternBytes(180, 0x40));
    Bytes body = producedBody(2, reserved, "");
    BWFExtensionChunk bext(static_cast<unsigned>(body.size()));
    readBody(bext, body);
    EXPECT_EQ(bext.getLoudnessValue(), c.values[0]);
    EXPECT_EQ(bext.getLoudnessRange(), c.values[1]);
    EXPECT_EQ(bext.getMaxTruePeakLevel(), c.values[2]);
    EXPECT_EQ(bext.getMaxMomentaryLoudness(), c.values[3]);
    EXPECT_EQ(bext.getMaxShortTermLoudness(), c.values[4]);

    // Values set on a new chunk are stored as the producer stored them.
    BWFExtensionChunk made;
    made.setLoudnessValue(c.values[0]);
    made.setLoudnessRange(c.values[1]);
    made.setMaxTruePeakLevel(c.values[2]);
    made.setMaxMomentaryLoudness(c.values[3]);
    made.setMaxShortTermLoudness(c.values[4]);
    // Setting a loudness value on a default chunk makes it version 2.
    EXPECT_EQ(made.getVersion(), 2);
    Bytes written = writeBody(made);
    EXPECT_EQ(Bytes(written.begin() + 412, written.begin() + 422), c.stored);
    // On a new chunk, the reserved bytes after the loudness values are zero.
    EXPECT_EQ(Bytes(written.begin() + 422, written.begin() + 602), zeros(180));

    // A changed value replaces its two bytes only.
    bext.setMaxTruePeakLevel(-100);
    Bytes changed = writeBody(bext);
    Bytes expected = body;
    // True peak is the third value, so it sits at 416–417. -100 is 0xFF9C, stored as 9C FF.
    expected[416] = 0x9C;
    expected[417] = 0xFF;
    EXPECT_EQ(changed, expected);
  }
}

TEST(BWFExtensionChunk, OlderVersionsHaveNoLoudnessUntilOneIsSet) {
  for (ccxx::uint16 version : {ccxx::uint16{0}, ccxx::uint16{1}}) {
    SCOPED_TRACE(version);
    // Bytes where version 2 keeps its values mean nothing in an older chunk.
    Bytes body = producedBody(version, patternBytes(190, 0x01), std::string("A=PCM\r\n\0\0\0", 10));
    BWFExtensionChunk bext(static_cast<unsigned>(body.size()));
    readBody(bext, body);
    EXPECT_FALSE(bext.hasLoudness());
    EXPECT_EQ(bext.getLoudnessValue(), BWFExtensionChunk::LOUDNESS_NOT_SET);
    EXPECT_EQ(bext.getMaxShortTermLoudness(), BWFExtensionChunk::LOUDNESS_NOT_SET);
    std::ostringstream dump;
    bext.dump(dump, 0);
    // Version 0 and 1 chunks print no loudness lines at all.
    EXPECT_EQ(dump.str().find("Loudness"), std::string::npos);

    // Setting a value upgrades the chunk: the version, ten bytes of loudness values (the unset
    // ones 0x7FFF), every other byte as it was.
    bext.setLoudnessValue(-2400);
    EXPECT_EQ(bext.getVersion(), 2);
    Bytes expected = body;
    expected[346] = 2;
    expected[347] = 0;
    Bytes loudness = notSetLoudness();
    // -2400 is 0xF6A0, stored as A0 F6. The four unset values stay 0x7FFF, and bytes from 422 keep
    // the producer's pattern.
    loudness[0] = 0xA0;
    loudness[1] = 0xF6;
    std::copy(loudness.begin(), loudness.end(), expected.begin() + 412);
    EXPECT_EQ(writeBody(bext), expected);
  }
}

TEST(BWFExtensionChunk, DumpShowsLoudnessWithUnits) {
  BWFExtensionChunk bext;
  // Values are hundredths of a unit: -2300 prints -23.00 LUFS, 5 prints 0.05 LU and -32768 prints
  // -327.68 LUFS. Short-term was never set and prints "(not set)". Indent 1 adds two spaces per
  // line.
  bext.setLoudnessValue(-2300);
  bext.setLoudnessRange(5);
  bext.setMaxTruePeakLevel(-7);
  bext.setMaxMomentaryLoudness(-32768);
  std::ostringstream os;
  bext.dump(os, 1);
  const std::string text = os.str();
  EXPECT_NE(text.find("  Loudness Value:     -23.00 LUFS\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Loudness Range:     0.05 LU\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Max True Peak:      -0.07 dBTP\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Max Momentary:      -327.68 LUFS\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Max Short-Term:     (not set)\n"), std::string::npos) << text;
}
