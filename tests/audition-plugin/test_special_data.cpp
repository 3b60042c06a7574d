// Special-data records: the end-date repair, filling a record from a chunk, and decoding the
// bodies the host hands back.
#include <gtest/gtest.h>

#include <cstring>

#include "ccxx/exception.h"
#include "flt_test_support.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "special_data.h"

using namespace sonorel::flt;
using flt_test::Bytes;

namespace {

// Builds the body of a default cart chunk with the given start and end date texts and both times
// set to "00:00:00".
Bytes cartBody(const std::string& start_date, const std::string& end_date) {
  sonorel::CartChunk cart;
  return flt_test::cartBodyWithDates(flt_test::body(cart), start_date, "00:00:00", end_date,
                                     "00:00:00");
}

// Reads the ten end-date bytes of a cart body, so the body must reach at least
// CART_END_DATE_OFFSET + 10 bytes.
std::string endDate(const Bytes& body) {
  return std::string(reinterpret_cast<const char*>(body.data()) + CART_END_DATE_OFFSET, 10);
}

TEST(SpecialDataTest, FixEndDate) {
  struct Case {
    const char* start;
    const char* end;
    bool repaired;
    const char* after;
  };
  // Each row gives a start and an end date text, whether FixEndDate reports a repair, and the ten
  // end-date bytes expected afterwards; an empty or non-numeric end date stays as it was.
  const Case cases[] = {
      {"2013/04/23", "2099/12/31", true, "2032/12/31"},
      {"2013/04/23", "2032/12/31", false, "2032/12/31"},
      {"2013/04/23", "2033/01/01", true, "2032/01/01"},
      {"", "2040/01/01", true, "0019/01/01"},
      {"2013/04/23", "", false, "\0\0\0\0\0\0\0\0\0\0"},
      {"2013/04/23", "20xx/01/01", false, "20xx/01/01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.end);
    // A fresh body per row, because FixEndDate rewrites the end date in place.
    Bytes body = cartBody(c.start, c.end);
    EXPECT_EQ(FixEndDate(body.data(), body.size()), c.repaired);
    EXPECT_EQ(endDate(body), std::string(c.after, 10));
  }
  // A body without both date fields is left alone.
  Bytes body = cartBody("2013/04/23", "2099/12/31");
  // One byte short of CART_BODY_WITH_DATES, FixEndDate must return false and leave even an end
  // date it would otherwise repair.
  body.resize(CART_BODY_WITH_DATES - 1);
  EXPECT_FALSE(FixEndDate(body.data(), body.size()));
  EXPECT_EQ(endDate(body), "2099/12/31");
}

TEST(SpecialDataTest, SerializeFillsTheRecord) {
  auto scot = ccxx::makeShared<sonorel::ScottChunk>();
  scot->setTitle(ccxx::String("Record"));
  std::vector<std::uint8_t> buffer(1000, 0xEE);
  SpecialDataRecord record;
  // Filling the record with 0xAB means every field SerializeChunk should set is checked against
  // junk rather than a zero that could match by chance.
  std::memset(&record, 0xAB, sizeof record);
  record.data = buffer.data();
  record.dwSizeIn = 1000;
  SerializeChunk(scot, &record);
  EXPECT_EQ(record.dwSize, sonorel::ScottChunk::BODY_LENGTH);
  EXPECT_EQ(std::string(record.listType, 8), std::string("WAVE\0\0\0\0", 8));
  EXPECT_EQ(std::string(record.type, 8), std::string("scot\0\0\0\0", 8));
  // Only the first dwSize bytes of the buffer are written and they equal the chunk's own body; the
  // 0xEE byte right after them must survive.
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + record.dwSize), flt_test::body(*scot));
  EXPECT_EQ(buffer[record.dwSize], 0xEE);
}

TEST(SpecialDataTest, BodyLargerThanTheBufferLeavesEverythingAsItWas) {
  // Each size is too small for the scot body, so SerializeChunk throws IOException without
  // touching dwSize, the type field or the buffer.
  for (std::uint32_t size_in : {0u, 1u, 423u}) {
    SCOPED_TRACE(size_in);
    auto scot = ccxx::makeShared<sonorel::ScottChunk>();
    std::vector<std::uint8_t> buffer(600, 0xEE);
    SpecialDataRecord record;
    std::memset(&record, 0, sizeof record);
    record.data = buffer.data();
    record.dwSizeIn = size_in;
    record.dwSize = 7;
    EXPECT_THROW(SerializeChunk(scot, &record), ccxx::IOException);
    EXPECT_EQ(record.dwSize, 7u);
    EXPECT_EQ(record.type[0], '\0');
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(600, 0xEE));
  }
}

TEST(SpecialDataTest, DecodeRefusesShortBodiesAndIgnoresOtherTypes) {
  sonorel::ScottChunk scot;
  Bytes scot_body = flt_test::body(scot);
  sonorel::CartChunk cart;
  Bytes cart_body = flt_test::body(cart);
  struct Case {
    const char* type;
    Bytes body;
    bool decodes;
  };
  // Full bodies of both types decode; a scot body one byte short, a cart body cut at 1023 or 1500
  // bytes, or an empty body throws IOException.
  const Case cases[] = {
      {"scot", scot_body, true},
      {"scot", Bytes(scot_body.begin(), scot_body.end() - 1), false},
      {"cart", cart_body, true},
      {"cart", Bytes(cart_body.begin(), cart_body.begin() + 1023), false},
      // Version 0101 carries a URL after the fixed part: a body that ends inside it fails.
      {"cart", Bytes(cart_body.begin(), cart_body.begin() + 1500), false},
      {"cart", Bytes(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.body.size()));
    if (c.decodes) {
      sonorel::ChunkPtr chunk = DecodeSpecialData(c.type, c.body.data(), c.body.size());
      ASSERT_FALSE(chunk.isNull());
      EXPECT_EQ(chunk->getType(), c.type);
    } else {
      EXPECT_THROW(DecodeSpecialData(c.type, c.body.data(), c.body.size()), ccxx::IOException);
    }
  }
  // Type names other than "scot" and "cart" give a null chunk without throwing, and the match is
  // case-sensitive, so "CART" is ignored.
  EXPECT_TRUE(DecodeSpecialData("bext", cart_body.data(), cart_body.size()).isNull());
  EXPECT_TRUE(DecodeSpecialData("CART", cart_body.data(), cart_body.size()).isNull());
}

}  // namespace
