/*
 * Checks value types: Variant's kinds, conversions, equality and maps; BitSet's bounds, text form
 * and bitwise operators; and an AtomicCounter and a re-entrant CriticalSection shared by four
 * threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ccxx/atomic_counter.h"
#include "ccxx/bit_set.h"
#include "ccxx/critical_section.h"
#include "ccxx/variant.h"

using namespace ccxx;

// Each row gives a kind, its toInt64 result and its text. Text kinds parse their leading digits,
// so 5/12 gives 5 and 2009-05 gives 2009, and the null kind gives 0 and a null String.
TEST(Variant, KindsAndConversions) {
  struct Case {
    const char* name;
    Variant v;
    Variant::Type type;
    int64 as_int;
    const char* as_text;  // nullptr: a null String
  } cases[] = {
      {"null", Variant(), Variant::TYPE_NULL, 0, nullptr},
      {"bool", Variant(true), Variant::TYPE_BOOL, 1, "true"},
      {"int32", Variant(int32(-5)), Variant::TYPE_INT32, -5, "-5"},
      {"uint32", Variant(uint32(4000000000u)), Variant::TYPE_UINT32, 4000000000LL, "4000000000"},
      {"int64", Variant(int64(-5000000000LL)), Variant::TYPE_INT64, -5000000000LL, "-5000000000"},
      {"uint64", Variant(uint64(7)), Variant::TYPE_UINT64, 7, "7"},
      {"string", Variant("5/12"), Variant::TYPE_STRING, 5, "5/12"},
      {"wide", Variant(L"2009-05"), Variant::TYPE_WSTRING, 2009, "2009-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.v.getType(), c.type);
    EXPECT_EQ(c.v.toInt64(), c.as_int);
    if (c.as_text)
      EXPECT_EQ(c.v.toString(), c.as_text);
    else
      EXPECT_TRUE(c.v.toString().isNull());
    Variant copy = c.v;
    EXPECT_EQ(copy, c.v);
  }
  EXPECT_EQ(Variant(uint32(300)).toUInt32(), 300u);
  EXPECT_EQ(Variant(int64(0x1FFFFFFFFLL)).toUInt32(), 0xFFFFFFFFu);
  // Narrow text converts to wide text and back.
  EXPECT_EQ(Variant("caf\xC3\xA9").toWString(), WString(L"caf\u00E9"));
  EXPECT_EQ(Variant(L"caf\u00E9").toString(), "caf\xC3\xA9");
  EXPECT_EQ(Variant("\xE9").toWString(), WString(L"\u00E9"));  // not UTF-8: taken as Latin-1
  uint8 raw[] = {1, 2};
  EXPECT_EQ(Variant(Blob(raw, 2)).toBlob(), Blob(raw, 2));
  // A Blob has no number or text form: both conversions throw IOException.
  EXPECT_THROW(Variant(Blob(raw, 2)).toInt64(), IOException);
  EXPECT_THROW(Variant(Blob(raw, 2)).toString(), IOException);
  // Equality compares the kind as well as the value.
  EXPECT_NE(Variant(int32(1)), Variant(uint32(1)));
}

// Indexing a null Variant turns it into a map and inserts the key. get() on a missing key returns
// a null Variant without inserting it. Indexing a non-map text throws, while get() on it returns
// null.
TEST(Variant, MapsOfVariants) {
  Variant comment;
  comment["lang"] = "eng";
  comment["desc"] = WString(L"");
  comment["comment"] = WString(L"hello");
  EXPECT_TRUE(comment.isMap());
  EXPECT_EQ(comment.getMap().size(), 3u);
  EXPECT_EQ(comment.get("comment").toWString(), WString(L"hello"));
  EXPECT_TRUE(comment.get("missing").isNull());
  EXPECT_FALSE(comment.containsKey("missing"));
  Variant copy = comment;
  copy["lang"] = "deu";
  EXPECT_EQ(comment.get("lang").toString(), "eng");  // deep copy
  EXPECT_NE(copy, comment);
  Variant nested;
  nested["inner"] = comment;
  EXPECT_EQ(nested.get("inner").get("lang").toString(), "eng");
  Variant text("x");
  EXPECT_THROW(text["k"], IOException);
  EXPECT_TRUE(text.get("k").isNull());
}

TEST(BitSet, FlagsAndText) {
  BitSet hours(168);
  EXPECT_EQ(hours.count(), 0u);
  hours.set(0);
  hours.set(167);
  hours.set(9);
  EXPECT_TRUE(hours.isSet(167));
  EXPECT_FALSE(hours[1]);
  EXPECT_EQ(hours.count(), 3u);
  String text = hours.toString();
  // 168 bits print as 21 groups of 8 joined by 20 spaces, bit 0 first, hence 188 characters; bit 9
  // is the second digit of the second group.
  EXPECT_EQ(text.length(), 168u + 20u);
  EXPECT_TRUE(text.startsWith("10000000 01000000 "));
  EXPECT_TRUE(text.endsWith(" 00000001"));
  EXPECT_THROW(hours.set(168), OutOfBoundsException);
  EXPECT_THROW(hours.isSet(1000), OutOfBoundsException);
  hours.setAll();
  EXPECT_TRUE(hours.isAllSet());
  EXPECT_EQ((~hours).count(), 0u);
  BitSet other(168);
  other.set(5);
  EXPECT_EQ((hours & other), other);
  hours.clearAll();
  EXPECT_EQ((hours | other).count(), 1u);
  BitSet big(1000);
  big.set(999);
  EXPECT_EQ(big.count(), 1u);
  // The operators need equal sizes; 1000 bits against 168 throws.
  EXPECT_THROW(big & other, InvalidArgumentException);
}

// Four threads each add 10000 to both counts, 40000 in all, and the second Lock on the same thread
// must not deadlock. testAndSet(40000, 1) succeeds and stores 1, so the next test against 40000
// fails and decrement returns 0.
TEST(Concurrency, CounterAndCriticalSectionAcrossThreads) {
  AtomicCounter counter;
  CriticalSection cs;
  int64 guarded = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        ++counter;
        CriticalSection::Lock lock(cs);
        CriticalSection::Lock again(cs);  // the holder may lock again
        ++guarded;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter.get(), 40000);
  EXPECT_EQ(guarded, 40000);
  EXPECT_TRUE(counter.testAndSet(40000, 1));
  EXPECT_FALSE(counter.testAndSet(40000, 2));
  EXPECT_EQ(counter.decrement(), 0);
}
