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

Blob patternBlob(size_t n, ccxx::uint8 start) {
  Blob b(n);
  for (size_t i = 0; i < n; ++i) b.getData()[i] = static_cast<ccxx::uint8>(start + i);
  return b;
}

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

// The fixed 602 bytes of a body whose date-time is the given texts.
Bytes fixedPart(const std::string& date, const std::string& time) {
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
  ASSERT_EQ(expected.size(), BWFExtensionChunk::CODING_HISTORY_OFFSET);
  // The empty coding history is written as an empty variable-length string (its zero byte), then
  // the body is aligned to an even length.
  append(expected, zeros(2));
  EXPECT_EQ(writeBody(bext), expected);
}

TEST(BWFExtensionChunk, FullyPopulatedChunkRoundTrips) {
  BWFExtensionChunk bext = populatedBext();
  bext.setReservedData(patternBlob(190, 0x80));
  Bytes body = writeBody(bext);
  ASSERT_EQ(body.size(), 602u + 30u);
  EXPECT_EQ(std::string(body.begin() + 320, body.begin() + 338), "2023/07/1413:45:30");
  EXPECT_EQ(Bytes(body.begin() + 338, body.begin() + 346),
            (Bytes{0x9A, 0x78, 0x56, 0x34, 0x12, 0, 0, 0}));
  EXPECT_EQ(Bytes(body.begin() + 346, body.begin() + 348), le16(2));
  // Reserved data set on the object is not written.
  EXPECT_EQ(Bytes(body.begin() + 412, body.begin() + 602), zeros(190));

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
  EXPECT_EQ(back.getReservedData(), Blob(190));
}

TEST(BWFExtensionChunk, TextsAreZeroFilledWhateverTheCallersPadding) {
  BWFExtensionChunk bext;
  bext.setDescription("abc");
  std::string long_originator(40, 'o');
  bext.setOriginator(long_originator.c_str());
  ccxx::ByteBuffer buffer(2048);
  ccxx::ByteBufferDataWriter writer(buffer);
  writer << ccxx::SetStringPadding(true) << ccxx::SetLength(7);
  bext.write(writer);
  // The caller's settings come back unchanged.
  EXPECT_TRUE(writer.getStringPadding());
  EXPECT_EQ(writer.getLength(), 7u);
  Bytes body(buffer.getBase(), buffer.getBase() + buffer.getPosition());
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 256), field("abc", 256, 0));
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
    if (c.body_length > 602 + c.history.size()) {
      EXPECT_EQ(body.back(), 0);
    }
    BWFExtensionChunk back(static_cast<unsigned>(body.size()));
    EXPECT_EQ(readBody(back, body).remaining, 0);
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
    EXPECT_EQ(bext.getDescription(), "before");
  }
}

TEST(BWFExtensionChunk, ShortBodiesThrowAndStayInsideTheChunk) {
  BWFExtensionChunk source = populatedBext();
  Bytes body = writeBody(source);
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
    EXPECT_LE(end, static_cast<ccxx::int64>(length + (length & 1)));
  }
}

TEST(BWFExtensionChunk, ReadLogsWhatItDecoded) {
  BWFExtensionChunk source = populatedBext();
  source.setCodingHistory("A=PCM");
  Bytes body = fixedPart("2023-07-14", "13.45.30");
  Bytes written = writeBody(source);
  std::copy(written.begin(), written.begin() + 320, body.begin());
  append(body, bytesOf("A=PCM"));
  BWFExtensionChunk bext(static_cast<unsigned>(body.size()));
  LogCapture log;
  readBody(bext, body);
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
  EXPECT_EQ(os.str(),
            "Description:        Station ident, long version\n"
            "Originator:         Sonorel Studio 2\n"
            "Originator Ref:     SON-0001-ABCDEF\n"
            "Origination Date:   2023-07-14 13:45:30\n"
            "Time Reference:     78187493530\n"
            "Version:            2\n"
            "UMID:               FDFEFF00\n"
            "Coding History:     A=PCM\n");
}
