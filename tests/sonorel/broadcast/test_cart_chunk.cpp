/*
 * Tests CartChunk's byte layout, version handling, post-timer slots, date checks, short-body
 * reads, log lines and dump, using the broadcast_test_support helpers. Version 0101 writes a fixed
 * 1024-byte part, a 1024-byte URL field and a tag text starting at 2048, and aligns the body to an
 * even length. Version 0100 writes only the fixed part and leaves URL and tag text alone on read.
 * Expected bodies come from fixedPart and are checked at fixed offsets: title at 4, category at
 * 260, dates at 452 and 470, level reference at 680 and eight 8-byte timer records at 684. Each
 * failing read must throw and change no field.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "broadcast_test_support.h"
#include "ccxx/exception.h"
#include "sonorel/broadcast/cart_chunk.h"

using namespace broadcast_test;
using ccxx::DateTime;
using ccxx::String;
using sonorel::CartChunk;

namespace {

// A cart with every field set to something other than its default.
CartChunk populatedCart() {
  // Slots 0, 1 and 7 get a label and a value, slot 2 only a label, and slots 3–6 stay unused. The
  // 7-character tag text gives the body an odd length before padding.
  CartChunk cart;
  cart.setTitle("Morning Show Intro");
  cart.setArtist("The Band");
  cart.setCategory("MUS");
  cart.setOutCue("fade");
  cart.setAirStartDate(DateTime(2024, 3, 1, 6, 30, 15));
  cart.setAirEndDate(DateTime(2025, 12, 31, 23, 59, 59));
  cart.setCut("12345");
  cart.setClient("Client Co");
  cart.setClassification("Pop");
  cart.setProducerApp("Sonorel");
  cart.setProducerAppVersion("1.0");
  cart.setUserDefinedText("C|1987");
  cart.setLevelReference(-12345);
  cart.setPostTimerLabel(0, "MRK1");
  cart.setPostTimerValue(0, 22050);
  cart.setPostTimerLabel(1, "EOD ");
  cart.setPostTimerValue(1, 1411200);
  cart.setPostTimerLabel(2, "SEC ");
  cart.setPostTimerLabel(7, "INT ");
  cart.setPostTimerValue(7, 352800);
  cart.setURL("http://example.org/x");
  cart.setTagText("odd tag");
  return cart;
}

// Offsets: version 0–4, seven 64-byte texts to 452, two 18-byte default date-times to 488, three
// 64-byte texts to 680, level reference to 684, eight unused timer records (four zero bytes, then
// FF FF FF FF) to 748, and 276 zeros to 1024.
Bytes fixedPart(const std::string& version) {
  Bytes b = field(version, 4, 0);
  append(b, zeros(7 * 64));
  for (int i = 0; i < 2; ++i) {
    append(b, bytesOf("1970/01/01"));
    append(b, bytesOf("00:00:00"));
  }
  append(b, zeros(3 * 64));
  append(b, le32(0));
  for (int i = 0; i < 8; ++i) {
    append(b, zeros(4));
    append(b, le32(0xFFFFFFFF));
  }
  append(b, zeros(276));
  return b;
}

// Compares every field, including all eight timer labels and values.
void expectSameCart(const CartChunk& a, const CartChunk& b) {
  EXPECT_EQ(a.getVersion(), b.getVersion());
  EXPECT_EQ(a.getTitle(), b.getTitle());
  EXPECT_EQ(a.getArtist(), b.getArtist());
  EXPECT_EQ(a.getCut(), b.getCut());
  EXPECT_EQ(a.getClient(), b.getClient());
  EXPECT_EQ(a.getCategory(), b.getCategory());
  EXPECT_EQ(a.getClassification(), b.getClassification());
  EXPECT_EQ(a.getOutCue(), b.getOutCue());
  EXPECT_EQ(a.getAirStartDate(), b.getAirStartDate());
  EXPECT_EQ(a.getAirEndDate(), b.getAirEndDate());
  EXPECT_EQ(a.getProducerApp(), b.getProducerApp());
  EXPECT_EQ(a.getProducerAppVersion(), b.getProducerAppVersion());
  EXPECT_EQ(a.getUserDefinedText(), b.getUserDefinedText());
  EXPECT_EQ(a.getLevelReference(), b.getLevelReference());
  for (unsigned i = 0; i < CartChunk::MAX_POST_TIMERS; ++i) {
    EXPECT_EQ(a.getPostTimerLabel(i), b.getPostTimerLabel(i)) << "timer " << i;
    EXPECT_EQ(a.getPostTimerValue(i), b.getPostTimerValue(i)) << "timer " << i;
  }
  EXPECT_EQ(a.getURL(), b.getURL());
  EXPECT_EQ(a.getTagText(), b.getTagText());
}

}  // namespace

TEST(CartChunk, DefaultChunkWritesTheFullVersion0101Layout) {
  CartChunk cart;
  Bytes expected = fixedPart("0101");
  ASSERT_EQ(expected.size(), CartChunk::URL_OFFSET);
  // The empty URL fills its 1024 bytes with zeros, up to the tag text at 2048.
  append(expected, zeros(1024));
  // The empty tag text is written as an empty variable-length string (its zero byte), then the
  // body is aligned to an even length.
  append(expected, zeros(2));
  EXPECT_EQ(writeBody(cart), expected);
}

TEST(CartChunk, Version0100HasNoUrlOrTagText) {
  CartChunk cart;
  cart.setVersion("0100");
  cart.setURL("http://not.written");
  cart.setTagText("not written");
  Bytes body = writeBody(cart);
  // A 0100 body stops at 1024 with no URL, tag text or alignment bytes, even though both were set.
  EXPECT_EQ(body, fixedPart("0100"));

  CartChunk target(static_cast<unsigned>(body.size()));
  target.setURL("kept url");
  target.setTagText("kept tag");
  ReadResult r = readBody(target, body);
  EXPECT_EQ(r.remaining, 0);
  EXPECT_EQ(target.getVersion(), "0100");
  // The read leaves the URL and tag text exactly as they were.
  EXPECT_EQ(target.getURL(), "kept url");
  EXPECT_EQ(target.getTagText(), "kept tag");
}

TEST(CartChunk, FullyPopulatedChunkRoundTrips) {
  for (const char* version : {"0101", "0100"}) {
    SCOPED_TRACE(version);
    CartChunk cart = populatedCart();
    cart.setVersion(version);
    Bytes body = writeBody(cart);
    CartChunk back(static_cast<unsigned>(body.size()));
    // These are copied into the target because a 0100 body carries neither, so expectSameCart
    // holds for both versions.
    back.setURL(cart.getURL());
    back.setTagText(cart.getTagText());
    ReadResult r = readBody(back, body);
    EXPECT_EQ(r.remaining, 0);
    expectSameCart(cart, back);
  }
}

TEST(CartChunk, PopulatedBodyHasFieldsAtTheirOffsets) {
  CartChunk cart = populatedCart();
  Bytes body = writeBody(cart);
  // 2048 bytes, the 7-byte tag text and its pad byte.
  ASSERT_EQ(body.size(), 2056u);
  auto text = [&](size_t offset, size_t n) {
    return std::string(body.begin() + offset, body.begin() + offset + n);
  };
  EXPECT_EQ(text(0, 4), "0101");
  EXPECT_EQ(text(4, 18), "Morning Show Intro");
  // The title is not space-padded: a zero byte follows its 18 characters.
  EXPECT_EQ(body[4 + 18], 0);
  EXPECT_EQ(text(260, 3), "MUS");
  EXPECT_EQ(text(452, 18), "2024/03/0106:30:15");
  EXPECT_EQ(text(470, 18), "2025/12/3123:59:59");
  // The level reference is stored as the 32-bit two's complement of -12345, little-endian.
  EXPECT_EQ(Bytes(body.begin() + 680, body.begin() + 684), le32(static_cast<ccxx::uint32>(-12345)));
  // Slot 0, then the unused slot 3: four zero bytes and FF FF FF FF.
  EXPECT_EQ(text(684, 4), "MRK1");
  EXPECT_EQ(Bytes(body.begin() + 688, body.begin() + 692), le32(22050));
  // Slot 3 starts at 684+3×8.
  EXPECT_EQ(Bytes(body.begin() + 684 + 3 * 8, body.begin() + 684 + 4 * 8),
            (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(text(1024, 20), "http://example.org/x");
  EXPECT_EQ(text(2048, 8), std::string("odd tag\0", 8));
}

TEST(CartChunk, TextsAreCutToTheirFieldsAndTagTextIsPaddedToEvenLength) {
  struct Case {
    const char* name;
    std::string tag;
    size_t body_length;
  };
  const Case cases[] = {
      {"odd tag text gets one zero byte", "abc", 2048 + 4},
      {"even tag text gets none", "abcd", 2048 + 4},
      {"one character", "x", 2048 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CartChunk cart;
    cart.setTagText(c.tag.c_str());
    Bytes body = writeBody(cart);
    ASSERT_EQ(body.size(), c.body_length);
    EXPECT_EQ(std::string(body.begin() + 2048, body.begin() + 2048 + c.tag.size()), c.tag);
    // Every byte after the tag text, terminator or pad alike, is zero.
    for (size_t i = 2048 + c.tag.size(); i < body.size(); ++i) EXPECT_EQ(body[i], 0);
    // Written at an odd offset, the body still ends on an even length of its own.
    EXPECT_EQ(writeBody(cart, 1).size(), c.body_length);
  }

  CartChunk cart;
  std::string seventy(70, 'T');
  cart.setTitle(seventy.c_str());
  Bytes body = writeBody(cart);
  // The 70-character title is cut to fill its 64-byte field with no terminator, and reads back as
  // 64 characters.
  EXPECT_EQ(std::string(body.begin() + 4, body.begin() + 68), std::string(64, 'T'));
  CartChunk back(static_cast<unsigned>(body.size()));
  readBody(back, body);
  EXPECT_EQ(back.getTitle(), String(std::string(64, 'T')));
}

TEST(CartChunk, PostTimerOperations) {
  CartChunk cart;
  for (unsigned i = 0; i < CartChunk::MAX_POST_TIMERS; ++i) {
    EXPECT_TRUE(cart.getPostTimerLabel(i).isNull());
    EXPECT_EQ(cart.getPostTimerValue(i), CartChunk::UNUSED_TIMER);
    EXPECT_FALSE(cart.isPostTimerSet(i));
  }

  cart.setPostTimerLabel(2, "ABCDE");
  // Labels are cut to four characters.
  EXPECT_EQ(cart.getPostTimerLabel(2), "ABCD");
  EXPECT_EQ(cart.findPostTimer("ABCD"), 2);
  // A slot counts as set only once its value is not UNUSED_TIMER, whatever its label.
  EXPECT_FALSE(cart.isPostTimerSet(2));  // value still unused
  cart.setPostTimerValue(2, 0);
  EXPECT_TRUE(cart.isPostTimerSet(2));

  // The lowest matching index wins; the comparison is case-sensitive.
  cart.setPostTimerLabel(5, "ABCD");
  EXPECT_EQ(cart.findPostTimer("ABCD"), 2);
  EXPECT_EQ(cart.findPostTimer("abcd"), -1);
  // A null label never matches any slot.
  EXPECT_EQ(cart.findPostTimer(String()), -1);

  // A null label makes the slot unused again.
  cart.setPostTimerLabel(2, String());
  EXPECT_EQ(cart.getPostTimerValue(2), CartChunk::UNUSED_TIMER);
  EXPECT_EQ(cart.findPostTimer("ABCD"), 5);

  // Indexes above 7 are ignored or answer null / 0 / false.
  cart.setPostTimerLabel(8, "MRK1");
  cart.setPostTimerValue(8, 5);
  cart.clearPostTimer(8);
  EXPECT_TRUE(cart.getPostTimerLabel(8).isNull());
  // An out-of-range slot reads 0, not UNUSED_TIMER.
  EXPECT_EQ(cart.getPostTimerValue(8), 0u);
  EXPECT_FALSE(cart.isPostTimerSet(8));
  EXPECT_EQ(cart.findPostTimer("MRK1"), -1);

  cart.setPostTimerValue(5, 77);
  cart.clearPostTimer(5);
  EXPECT_TRUE(cart.getPostTimerLabel(5).isNull());
  // Clearing a slot nulls its label and resets its value to UNUSED_TIMER.
  EXPECT_EQ(cart.getPostTimerValue(5), CartChunk::UNUSED_TIMER);

  cart.setPostTimerLabel(0, "MRK1");
  cart.setPostTimerValue(0, 1);
  cart.setPostTimerLabel(7, "MRK2");
  cart.setPostTimerValue(7, 2);
  cart.clearAllPostTimers();
  for (unsigned i = 0; i < CartChunk::MAX_POST_TIMERS; ++i) {
    EXPECT_TRUE(cart.getPostTimerLabel(i).isNull());
    EXPECT_EQ(cart.getPostTimerValue(i), CartChunk::UNUSED_TIMER);
  }
}

TEST(CartChunk, StoredTimerRecordsReadBack) {
  struct Case {
    const char* name;
    Bytes record;
    bool null_label;
    std::string label;
    ccxx::uint32 value;
  };
  const Case cases[] = {
      {"empty label with a value is an unused slot",
       {0, 0, 0, 0, 0xE8, 0x03, 0, 0},
       true,
       "",
       CartChunk::UNUSED_TIMER},
      {"short label keeps its space padding",
       {'E', 'O', 'D', ' ', 0x10, 0, 0, 0},
       false,
       "EOD ",
       16},
      {"label ends at a zero byte", {'I', 'N', 0, 'X', 1, 0, 0, 0}, false, "IN", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = fixedPart("0100");
    // Places the case's record in slot 1, at 684+8.
    std::copy(c.record.begin(), c.record.end(), body.begin() + 684 + 8);
    CartChunk cart(static_cast<unsigned>(body.size()));
    // Whatever the slot held before, the same bytes give the same label.
    cart.setPostTimerLabel(1, "OLD");
    readBody(cart, body);
    EXPECT_EQ(cart.getPostTimerLabel(1).isNull(), c.null_label);
    EXPECT_EQ(cart.getPostTimerLabel(1), c.null_label ? String() : String(c.label.c_str()));
    EXPECT_EQ(cart.getPostTimerValue(1), c.value);
  }

  // A used label shorter than four characters is written filled with spaces.
  CartChunk cart;
  cart.setPostTimerLabel(0, "EOD");
  cart.setPostTimerValue(0, 9);
  Bytes body = writeBody(cart);
  // The 3-character label is filled out with one space; 9 is stored little-endian.
  EXPECT_EQ(Bytes(body.begin() + 684, body.begin() + 692), (Bytes{'E', 'O', 'D', ' ', 9, 0, 0, 0}));
}

TEST(CartChunk, BadDatesRaiseTheirExceptionsAndChangeNothing) {
  struct Case {
    const char* name;
    size_t offset;
    std::string text;
    bool start;
  };
  const Case cases[] = {
      {"start date not a date", 452, "2024-13-01", true},
      {"start time out of range", 462, "25:00:00", true},
      {"start date empty", 452, std::string(10, '\0'), true},
      {"end date not a date", 470, "yesterday!", false},
      {"end time garbage", 480, "12:xx:00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CartChunk source = populatedCart();
    Bytes body = writeBody(source);
    // Overwrites one text of an otherwise valid body: start date at 452, start time at 462, end
    // date at 470 or end time at 480.
    std::copy(c.text.begin(), c.text.end(), body.begin() + c.offset);
    CartChunk cart(static_cast<unsigned>(body.size()));
    cart.setTitle("before");
    if (c.start) {
      try {
        readBody(cart, body);
        ADD_FAILURE() << "no exception";
      } catch (const ccxx::IOException& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
      }
    } else {
      // The end date's parse failure is not turned into an IOException.
      try {
        readBody(cart, body);
        ADD_FAILURE() << "no exception";
      } catch (const ccxx::IOException&) {
        ADD_FAILURE() << "IOException instead of ParseException";
      } catch (const ccxx::ParseException& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
      }
    }
    // Neither exception type lets any field change; the version stays at its default, not the 0101
    // in the body.
    EXPECT_EQ(cart.getTitle(), "before");
    EXPECT_EQ(cart.getVersion(), "0101");
  }
}

TEST(CartChunk, ShortBodiesThrowAndStayInsideTheChunk) {
  CartChunk full = populatedCart();
  Bytes body = writeBody(full);
  // The cuts end inside the version, the title, the start date, the timers, just before and at the
  // URL start, and one byte short of the tag text.
  for (size_t length : {size_t{0}, size_t{3}, size_t{100}, size_t{460}, size_t{700}, size_t{1023},
                        size_t{1024}, size_t{2047}}) {
    SCOPED_TRACE(length);
    Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
    CartChunk cart(static_cast<unsigned>(length));
    cart.setTitle("before");
    EXPECT_THROW(readBody(cart, cut), ccxx::IOException);
    EXPECT_EQ(cart.getTitle(), "before");

    // Without a context limit, the chunk's own length (with its pad byte) keeps the reader
    // inside the body.
    if (length == 0) continue;
    size_t padded = length + (length & 1);
    CartChunk unlimited(static_cast<unsigned>(length));
    bool threw = false;
    ccxx::int64 end = readUnlimited<ccxx::IOException>(unlimited, cut, &threw);
    // Without a limit, only bodies whose padded length ends before the tag text at 2048 throw. For
    // example, 1023 pads to 1024 and throws, while 2047 pads to 2048 and does not.
    EXPECT_EQ(threw, padded < CartChunk::TAG_TEXT_OFFSET);
    EXPECT_LE(end, static_cast<ccxx::int64>(padded));
  }
}

TEST(CartChunk, ReadLogsWhatItDecoded) {
  CartChunk cart = populatedCart();
  Bytes body = writeBody(cart);
  CartChunk back(static_cast<unsigned>(body.size()));
  LogCapture log;
  readBody(back, body);
  EXPECT_TRUE(log.has("cart_chunk",
                      "version: 0101, title: Morning Show Intro, artist: The Band, cut: 12345, "
                      "client: Client Co, category: MUS, classification: Pop, outcue: fade, "
                      "date_str: 2024/03/01, time_str: 06:30:15"));
  EXPECT_TRUE(log.has("cart_chunk",
                      "producerApp: Sonorel, producerAppVersion: 1.0, userDefinedText: C|1987, "
                      "levelReference: -12345"));
  // One log line is written per used timer slot.
  EXPECT_TRUE(log.has("cart_chunk", "extracted timer label: MRK1, value : 22050"));
  EXPECT_TRUE(log.has("cart_chunk", "url: http://example.org/x"));
  EXPECT_TRUE(log.has("cart_chunk", "tag text: odd tag"));
}

TEST(CartChunk, DumpOfAPopulatedChunk) {
  CartChunk cart = populatedCart();
  std::ostringstream os;
  cart.dump(os, 1);
  // Dates print as month/day/year. The audio, intro and EOM times and the Cart line come from
  // fields the populated cart never sets. Each timer shows its space-padded label, then its value
  // or "(unset)", as slot 2 shows with a label but no value. The output ends with a blank line.
  EXPECT_EQ(os.str(),
            "  Air Start Date:     03/01/2024 06:30:15\n"
            "  Air End Date:       12/31/2025 23:59:59\n"
            "  Audio Start Time:   00:00:00.000\n"
            "  Audio End Time:     00:00:00.000\n"
            "  Intro End Time:     00:00:00.000\n"
            "  EOM Start Time:     00:00:00.000\n"
            "  Category:           MUS\n"
            "  Cart:               \n"
            "  Artist:             The Band\n"
            "  Title:              Morning Show Intro\n"
            "  Out Cue:            fade\n"
            "  Version:            0101\n"
            "  Cut:                12345\n"
            "  Client:             Client Co\n"
            "  Classification:     Pop\n"
            "  Producer App:       Sonorel\n"
            "  Producer App Ver:   1.0\n"
            "  User Defined Text:  C|1987\n"
            "  Level Reference:    -12345\n"
            "  Timer 1:            MRK1  22050\n"
            "  Timer 2:            EOD   1411200\n"
            "  Timer 3:            SEC   (unset)\n"
            "  Timer 4:                  (unset)\n"
            "  Timer 5:                  (unset)\n"
            "  Timer 6:                  (unset)\n"
            "  Timer 7:                  (unset)\n"
            "  Timer 8:            INT   352800\n"
            "  URL:                http://example.org/x\n"
            "  Tag Text:           odd tag\n"
            "\n");
}
