// ID3v2 tags of versions 2.2, 2.3 and 2.4: 28-bit lengths, the frame walk (extended header,
// padding, unsynchronisation), the payload kinds (text in every encoding, numeric, comment,
// timestamp, generic), the common properties, the failures, and the tag writer.

#include <gtest/gtest.h>

#include <memory>

#include "ccxx/date_time.h"
#include "ccxx/exception.h"
#include "sonorel/mpeg/id3_test_support.h"
#include "sonorel/mpeg/id3_v2_2_tag.h"
#include "sonorel/mpeg/id3_v2_3_tag.h"
#include "sonorel/mpeg/id3_v2_4_tag.h"

namespace sonorel {
namespace {

using namespace id3_test;
using test_support::concat;

std::wstring W(const ccxx::WString& s) { return s.str(); }

// The frames of one ID, in order.
std::vector<ccxx::Variant> valuesOf(const ID3v2Tag& tag, const char* id) {
  // equal_range picks only the entries whose key is the given frame ID; each value is taken from
  // its frame.
  std::vector<ccxx::Variant> out;
  auto range = tag.getFrames().equal_range(ccxx::String(id));
  for (auto it = range.first; it != range.second; ++it) out.push_back(it->second.getValue());
  return out;
}

TEST(ID3v2Tag, TwentyEightBitLengths) {
  // 257 = 2 × 128 + 1, so its 7-bit groups are 0x02 and 0x01, stored as bytes 00 00 02 01.
  EXPECT_EQ(ID3v2Tag::encode28BitLength(257), 0x00000201u);
  EXPECT_EQ(ID3v2Tag::decode28BitLength(0x00000201), 257u);
  EXPECT_EQ(ID3v2Tag::decode28BitLength(0x7F7F7F7F), 0x0FFFFFFFu);
  // The high bit of each byte is ignored, so 0xFFFFFFFF decodes as 0x7F7F7F7F does.
  EXPECT_EQ(ID3v2Tag::decode28BitLength(0xFFFFFFFF), 0x0FFFFFFFu);
  // 127/128 and 16383/16384 are the points where a value needs one more 7-bit group.
  for (ccxx::uint32 v : {0u, 127u, 128u, 16383u, 16384u, 0x0FFFFFFFu})
    EXPECT_EQ(ID3v2Tag::decode28BitLength(ID3v2Tag::encode28BitLength(v)), v);
}

TEST(ID3v2_3Tag, ReadsTheCommonFramesAndKeepsTheRest) {
  // Nine frames, and each one, including both COMM frames and the TXXX frame, must be kept in
  // getFrames.
  Bytes body = concat({
      frame("TIT2", latin1("Morning News")),
      frame("TPE1", concat({{1}, utf16("Anna", false)})),
      frame("TALB", concat({{1}, utf16("Live", true)})),  // UTF-16 in big-endian order
      frame("TCON", latin1("Jazz")),
      frame("TYER", latin1("2009")),
      frame("TRCK", latin1("5/12")),
      frame("COMM", concat({{0}, bytesOf("eng"), bytesOf("iTunNORM"), {0}, bytesOf("0000")})),
      frame("COMM", concat({{0}, bytesOf("deu"), {0}, bytesOf("the comment")})),
      frame("TXXX", concat({{0}, bytesOf("KEY"), {0}, bytesOf("value")})),
  });
  ID3v2_3Tag tag;
  readFrom(tag, tagAfterVersion(body));
  EXPECT_EQ(W(tag.getTitle()), L"Morning News");
  EXPECT_EQ(W(tag.getArtist()), L"Anna");
  EXPECT_EQ(W(tag.getAlbum()), L"Live");
  EXPECT_EQ(W(tag.getGenre()), L"Jazz");
  EXPECT_EQ(tag.getYear(), 2009u);
  // TRCK "5/12" gives 5, the part before the slash.
  EXPECT_EQ(tag.getTrackNumber(), 5);
  // The first comment has a description; the second, with none, is the tag's comment.
  EXPECT_EQ(W(tag.getComment()), L"the comment");
  std::vector<ccxx::Variant> comments = valuesOf(tag, "COMM");
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].get("desc").toWString().str(), L"iTunNORM");
  EXPECT_EQ(comments[1].get("lang").toString().str(), "deu");
  std::vector<ccxx::Variant> user = valuesOf(tag, "TXXX");
  ASSERT_EQ(user.size(), 1u);
  ASSERT_TRUE(user[0].isBlob());
  // The TXXX value is kept as its whole payload: 1 encoding byte + "KEY" + 1 terminator + "value"
  // = 10 bytes.
  EXPECT_EQ(user[0].toBlob().getLength(), 10u);
  EXPECT_EQ(tag.getFrames().size(), 9u);
}

TEST(ID3v2_3Tag, TextEncodingsAndTerminators) {
  struct Case {
    const char* name;
    Bytes payload;
    std::wstring text;
  };
  // Encoding byte 0 is ISO-8859-1, 1 is UTF-16 with a byte-order mark, 2 is big-endian UTF-16
  // without one, 3 is UTF-8; two strings split by a terminator are joined with " / ", and a
  // payload of only the encoding byte gives empty text.
  const Case cases[] = {
      {"ISO-8859-1", latin1("Caf\xE9"), L"Caf\u00E9"},
      {"ISO-8859-1 with terminator", concat({latin1("Title"), {0}}), L"Title"},
      {"UTF-16, little-endian mark", concat({{1}, utf16("Hi", false)}), L"Hi"},
      {"UTF-16, big-endian mark", concat({{1}, utf16("Hi", true)}), L"Hi"},
      {"UTF-16 with terminator", concat({{1}, utf16("Hi", false), {0, 0}}), L"Hi"},
      {"UTF-16BE", concat({{2}, utf16("Hi", true, false)}), L"Hi"},
      {"UTF-8", concat({{3}, bytesOf("\xC3\xA9t\xC3\xA9")}), L"\u00E9t\u00E9"},
      {"two strings", concat({latin1("Rock"), {0}, bytesOf("Pop")}), L"Rock / Pop"},
      {"empty", Bytes{0}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ID3v2_3Tag tag;
    readFrom(tag, tagAfterVersion(frame("TIT2", c.payload)));
    EXPECT_EQ(W(tag.getTitle()), c.text);
  }
}

TEST(ID3v2_3Tag, CommentWithAnEmptyDescriptionInUTF16) {
  // As one encoder writes it: the empty description is only its terminator, at offset 0.
  Bytes lame = concat({{1}, bytesOf("eng"), {0, 0}, utf16("encoded by hand", false)});
  // As others write it: the empty description has its own byte-order mark.
  Bytes marked = concat({{1}, bytesOf("eng"), {0xFF, 0xFE, 0, 0}, utf16("with mark", true)});
  // A one-character description ends at an odd offset: the terminator is on a character boundary.
  Bytes odd = concat(
      {{1}, bytesOf("eng"), utf16("A", false, false), {0, 0}, utf16("after A", false, false)});
  // In the one-character case the payload holds 'A' 00 at offsets 4–5 and the terminator 00 00 at
  // 6–7; the zero pair at offsets 5–6 straddles two characters and must not be taken as the end of
  // the description.
  struct Case {
    const char* name;
    Bytes payload;
    std::wstring desc;
    std::wstring comment;
  };
  const Case cases[] = {{"terminator only", lame, L"", L"encoded by hand"},
                        {"empty with mark", marked, L"", L"with mark"},
                        {"one character", odd, L"A", L"after A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ID3v2_3Tag tag;
    readFrom(tag, tagAfterVersion(frame("COMM", c.payload)));
    std::vector<ccxx::Variant> comments = valuesOf(tag, "COMM");
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].get("lang").toString().str(), "eng");
    EXPECT_EQ(comments[0].get("desc").toWString().str(), c.desc);
    EXPECT_EQ(comments[0].get("comment").toWString().str(), c.comment);
  }
}

TEST(ID3v2_3Tag, ExtendedHeaderIsSkipped) {
  // The version 2.3 extended-header size (6) does not count its own 4-byte field, so 10 bytes are
  // skipped before the first frame.
  Bytes body = concat({be32(6), {0, 0, 0, 0, 0, 0}, frame("TIT2", latin1("After"))});
  ID3v2_3Tag tag;
  readFrom(tag, tagAfterVersion(body, ID3v2Tag::FLAG_EXTENDED_HEADER));
  EXPECT_EQ(W(tag.getTitle()), L"After");
  EXPECT_EQ(tag.getFrames().size(), 1u);
}

TEST(ID3v2_3Tag, PaddingEndsTheFrames) {
  // The TIT2 frame is 10 + 7 = 17 bytes and the padding 200 zero bytes, so body is 217 bytes; the
  // "AUDIO" that follows the tag must not be read, and getTagLength gives the header's size, not
  // the bytes available.
  Bytes body = concat({frame("TIT2", latin1("Padded")), Bytes(200, 0)});
  ID3v2_3Tag tag;
  Bytes bytes = concat({tagAfterVersion(body), bytesOf("AUDIO")});
  readFrom(tag, bytes);
  EXPECT_EQ(tag.getFrames().size(), 1u);
  EXPECT_EQ(tag.getTagLength(), body.size());
}

TEST(ID3v2_3Tag, BytesThatAreNoFrameIDEndTheFrames) {
  // The lowercase "junk" is not taken as a frame ID, so its length of 0xFFFFFF stops the walk
  // without raising the length failure.
  Bytes body = concat({frame("TIT2", latin1("Kept")), bytesOf("junk"), be32(0xFFFFFF), {0, 0}});
  ID3v2_3Tag tag;
  readFrom(tag, tagAfterVersion(body));
  EXPECT_EQ(W(tag.getTitle()), L"Kept");
  EXPECT_EQ(tag.getFrames().size(), 1u);
}

TEST(ID3v2_3Tag, UnsynchronisedTagIsDecoded) {
  // A frame whose payload holds 0xFF 0xE0, unsynchronised as 0xFF 0x00 0xE0; the frame length
  // counts the bytes after resynchronisation.
  Bytes plain = frame("PRIV", {'x', 0, 0xFF, 0xE0, 0xFF});
  // plain is 10 header bytes and 5 payload bytes; its last three bytes FF E0 FF become FF 00 E0 FF
  // 00, a 0x00 after each 0xFF, so 17 stored bytes decode back to the 15 the frame length counts.
  Bytes stored = concat({Bytes(plain.begin(), plain.end() - 3),
                         {0xFF, 0x00, 0xE0, 0xFF, 0x00},
                         frame("TIT2", latin1("Sync"))});
  ID3v2_3Tag tag;
  readFrom(tag, tagAfterVersion(stored, ID3v2Tag::FLAG_UNSYNCHRONISATION));
  std::vector<ccxx::Variant> priv = valuesOf(tag, "PRIV");
  ASSERT_EQ(priv.size(), 1u);
  EXPECT_EQ(priv[0].toBlob(), ccxx::Blob("x\0\xFF\xE0\xFF", 5));
  EXPECT_EQ(W(tag.getTitle()), L"Sync");
}

TEST(ID3v2_3Tag, FailuresKeepTheFramesReadBefore) {
  struct Case {
    const char* name;
    Bytes body;
    const char* message;
  };
  Bytes good = frame("TIT2", latin1("Kept"));
  // TPE1 claims 1000 bytes while only 6 payload bytes remain in the tag.
  Bytes too_long = concat({bytesOf("TPE1"), be32(1000), {0, 0}, latin1("short")});
  const Case cases[] = {
      {"frame longer than the tag", concat({good, too_long}), "invalid frame length"},
      {"comment encoding 7", concat({good, frame("COMM", concat({{7}, bytesOf("eng"), {0}}))}),
       "invalid encoding byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ID3v2_3Tag tag;
    try {
      readFrom(tag, tagAfterVersion(c.body));
      FAIL() << "no exception";
    } catch (const ccxx::IOException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // Each failure comes after TIT2 has been read, so the title must survive the exception.
    EXPECT_EQ(W(tag.getTitle()), L"Kept");
  }
}

TEST(ID3v2_3Tag, SetCommentAndFrameFlags) {
  ID3v2_3Tag tag;
  // setComment creates a COMM frame with language "eng" and an empty description; a second call
  // must replace that frame, not add one.
  tag.setComment(ccxx::WString(L"new"));
  std::vector<ccxx::Variant> comments = valuesOf(tag, "COMM");
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_EQ(comments[0].get("lang").toString().str(), "eng");
  EXPECT_TRUE(comments[0].get("desc").toWString().isEmpty());
  tag.setComment(ccxx::WString(L"changed"));
  EXPECT_EQ(valuesOf(tag, "COMM").size(), 1u);
  EXPECT_EQ(W(tag.getComment()), L"changed");

  ID3v2Frame f("TIT2", ccxx::Variant());
  f.setReadOnly(true);
  f.setGroupingIdentity(true);
  // The values checked give read-only as 0x2000 and grouping identity as 0x0020; the two discard
  // flags together add 0xC000.
  EXPECT_EQ(f.getFlags(), 0x2020);
  f.setReadOnly(false);
  EXPECT_FALSE(f.getReadOnly());
  EXPECT_EQ(f.getFlags(), 0x0020);
  f.setDiscardIfTagModified(true);
  f.setDiscardIfFileModified(true);
  EXPECT_EQ(f.getFlags(), 0xC020);
}

TEST(ID3v2_4Tag, SynchsafeFrameLengthsOfLongFrames) {
  std::string long_comment(300, 'c');
  Bytes body = concat({
      frame("COMM", concat({{3}, bytesOf("eng"), {0}, bytesOf(long_comment)}), true),
      frame("TIT2", concat({{3}, bytesOf("Gr\xC3\xBC\xC3\x9F")}), true),
  });
  ID3v2_4Tag tag;
  readFrom(tag, tagAfterVersion(body));
  EXPECT_EQ(W(tag.getComment()), std::wstring(300, L'c'));
  EXPECT_EQ(W(tag.getTitle()), L"Gr\u00FC\u00DF");
}

TEST(ID3v2_4Tag, PlainBinaryLengthsOfSomeWritersAreRecognised) {
  // 200 as plain binary is 0x000000C8: as a 28-bit form it would read as 72 and land inside the
  // frame; the plain reading lands on the next frame.
  std::string long_title(199, 't');
  Bytes body = concat({frame("TIT2", latin1(long_title), true, 0, true),
                       frame("TPE1", latin1("Next"), true, 0, true), Bytes(10, 0)});
  ID3v2_4Tag tag;
  readFrom(tag, tagAfterVersion(body));
  EXPECT_EQ(W(tag.getTitle()), std::wstring(199, L't'));
  EXPECT_EQ(W(tag.getArtist()), L"Next");
}

TEST(ID3v2_4Tag, FrameUnsynchronisationAndDataLengthIndicator) {
  // The data length indicator says 4: the stored data 00 'A' FF 00 'B' is 5 bytes, and dropping
  // the 0x00 after 0xFF leaves encoding 0, 'A', 0xFF, 'B'.
  Bytes payload = concat({synchsafe(4), {0}, bytesOf("A"), {0xFF, 0x00}, bytesOf("B")});
  Bytes body = frame("TIT2", payload, true,
                     ID3v2_4Tag::FRAME_UNSYNCHRONISED | ID3v2_4Tag::FRAME_DATA_LENGTH_INDICATOR);
  ID3v2_4Tag tag;
  readFrom(tag, tagAfterVersion(body));
  EXPECT_EQ(W(tag.getTitle()), L"A\u00FFB");
}

TEST(ID3v2_4Tag, ExtendedHeaderAndFooter) {
  // A version 2.4 extended-header size counts its own field: 4 size bytes + flag-byte count 1 +
  // one flag byte 0 = 6.
  Bytes body = concat({synchsafe(6), {1, 0}, frame("TIT2", latin1("Body"), true)});
  Bytes footer = concat({bytesOf("3DI"),
                         {4, 0, ID3v2Tag::FLAG_FOOTER},
                         synchsafe(static_cast<std::uint32_t>(body.size()))});
  Bytes bytes = concat(
      {tagAfterVersion(body, ID3v2Tag::FLAG_EXTENDED_HEADER | ID3v2Tag::FLAG_FOOTER), footer});
  // The reader is built by hand so that its remaining count can be checked after read: the 10-byte
  // "3DI" footer must be consumed too.
  ccxx::ByteBuffer buffer(bytes.size());
  for (std::uint8_t b : bytes) buffer.put(b);
  buffer.flip();
  ccxx::ByteBufferDataReader reader(buffer);
  ID3v2_4Tag tag;
  tag.read(reader);
  EXPECT_EQ(W(tag.getTitle()), L"Body");
  EXPECT_TRUE(tag.getHasFooter());
  EXPECT_EQ(reader.getRemaining(), 0);
}

TEST(ID3v2_4Tag, RecordingTimePatterns) {
  struct Case {
    const char* text;
    ccxx::uint32 year;
    ccxx::DateTime when;
  };
  // Missing parts fall back to the first month, the first day and zero time; text that is no date
  // gives year 0 and the time of DateTime(0).
  const Case cases[] = {
      {"2009", 2009, ccxx::DateTime(2009, 1, 1)},
      {"2009-05", 2009, ccxx::DateTime(2009, 5, 1)},
      {"2009-05-12", 2009, ccxx::DateTime(2009, 5, 12)},
      {"2009-05-12T10", 2009, ccxx::DateTime(2009, 5, 12, 10)},
      {"2009-05-12T10:11", 2009, ccxx::DateTime(2009, 5, 12, 10, 11)},
      {"2009-05-12T10:11:12", 2009, ccxx::DateTime(2009, 5, 12, 10, 11, 12)},
      {"last May", 0, ccxx::DateTime(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ID3v2_4Tag tag;
    readFrom(tag, tagAfterVersion(frame("TDRC", latin1(c.text), true)));
    EXPECT_EQ(tag.getYear(), c.year);
    EXPECT_EQ(valuesOf(tag, "TDRC").at(0).toInt64(), c.when.getTime());
  }
  // Without a recording time, a tagger's release time or version 2.3 year stands in.
  for (const char* id : {"TDRL", "TYER"}) {
    ID3v2_4Tag other;
    readFrom(other, tagAfterVersion(frame(id, latin1("2019"), true)));
    EXPECT_EQ(other.getYear(), 2019u) << id;
  }
  ID3v2_4Tag tag;
  readFrom(tag, tagAfterVersion(frame("TDRC", latin1("2009-05-12"), true)));
  // Only the year of the stored time changes; month 5 and day 12 are kept.
  tag.setYear(2011);
  EXPECT_EQ(valuesOf(tag, "TDRC").at(0).toInt64(), ccxx::DateTime(2011, 5, 12).getTime());
}

TEST(ID3v2_2Tag, ThreeCharacterFrames) {
  // Version 2.2 frames have three-letter IDs and three-byte lengths, built by frame22.
  Bytes body = concat({frame22("TT2", latin1("Old Title")), frame22("TP1", latin1("Old Artist")),
                       frame22("TYE", latin1("1998")), frame22("TRK", latin1("3/9")),
                       frame22("COM", concat({{0}, bytesOf("eng"), {0}, bytesOf("old")}))});
  ID3v2_2Tag tag;
  readFrom(tag, tagAfterVersion(body));
  EXPECT_EQ(W(tag.getTitle()), L"Old Title");
  EXPECT_EQ(W(tag.getArtist()), L"Old Artist");
  EXPECT_EQ(tag.getYear(), 1998u);
  EXPECT_EQ(tag.getTrackNumber(), 3);
  EXPECT_EQ(W(tag.getComment()), L"old");

  ID3v2_2Tag compressed;
  try {
    // The same frames with the compression flag set must be refused as a whole.
    readFrom(compressed, tagAfterVersion(body, ID3v2_2Tag::FLAG_COMPRESSION));
    FAIL() << "no exception";
  } catch (const ccxx::IOException& e) {
    EXPECT_STREQ(e.what(), "unsupported tag type");
  }
}

// Writes a tag and reads it back as a file reader would: after "ID3" and the version.
template <typename Tag>
Tag roundTrip(Tag& tag, Bytes* written = nullptr) {
  Bytes bytes = writeOf(tag);
  if (written) *written = bytes;
  Tag back;
  // The written bytes start with "ID3" and two version bytes; skipping those 5 gives what readFrom
  // expects, starting at the flags byte.
  readFrom(back, Bytes(bytes.begin() + 5, bytes.end()));
  return back;
}

TEST(ID3v2TagWriter, WritesTheHeaderFramesAndSizes) {
  ID3v2_3Tag tag;
  tag.setTitle(ccxx::WString(L"Title"));
  // The euro sign has no ISO-8859-1 byte, so this frame must be written in UTF-16 to round trip.
  tag.setArtist(ccxx::WString(L"K\u00F8benhavn \u20AC"));  // needs UTF-16
  tag.setTrackNumber(7);
  Bytes bytes;
  ID3v2_3Tag back = roundTrip(tag, &bytes);
  ASSERT_GE(bytes.size(), 10u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), concat({bytesOf("ID3"), {3, 0, 0}}));
  // The header size counts everything after the 10-byte header, in synchsafe form.
  EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.begin() + 10),
            synchsafe(static_cast<std::uint32_t>(bytes.size() - 10)));
  // Frames in ID order: TIT2, TPE1, TRCK; TIT2 in ISO-8859-1 with its flag word.
  EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 26),
            concat({bytesOf("TIT2"), be32(6), {0, 0}, latin1("Title")}));
  EXPECT_EQ(W(back.getTitle()), L"Title");
  EXPECT_EQ(W(back.getArtist()), L"K\u00F8benhavn \u20AC");
  EXPECT_EQ(back.getTrackNumber(), 7);
}

TEST(ID3v2TagWriter, VersionFourWritesSynchsafeLengthsAndRoundTrips) {
  ID3v2_4Tag tag;
  tag.setComment(ccxx::WString(std::wstring(200, L'c')));
  tag.setYear(2020);
  tag.addFrame(ID3v2Frame("PRIV", ccxx::Blob("\x01\x02", 2)));
  Bytes bytes;
  ID3v2_4Tag back = roundTrip(tag, &bytes);
  // The comment frame comes first: 1 + 3 + 1 + 200 bytes, stored in the 28-bit form.
  EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 18),
            concat({bytesOf("COMM"), synchsafe(205)}));
  EXPECT_EQ(W(back.getComment()), std::wstring(200, L'c'));
  EXPECT_EQ(back.getYear(), 2020u);
  EXPECT_EQ(valuesOf(back, "PRIV").at(0).toBlob(), ccxx::Blob("\x01\x02", 2));
}

TEST(ID3v2TagWriter, VersionTwoAndGenericValueCheck) {
  ID3v2_2Tag tag;
  tag.setAlbum(ccxx::WString(L"Album"));
  tag.setComment(ccxx::WString(L"c"));
  ID3v2_2Tag back = roundTrip(tag);
  EXPECT_EQ(W(back.getAlbum()), L"Album");
  EXPECT_EQ(W(back.getComment()), L"c");

  ID3v2_3Tag bad;
  // An unsigned number as a PRIV value has no generic encoding, so writing fails with the text
  // below.
  bad.addFrame(ID3v2Frame("PRIV", ccxx::Variant(5u)));
  try {
    writeOf(bad);
    FAIL() << "no exception";
  } catch (const ccxx::IOException& e) {
    EXPECT_STREQ(e.what(), "invalid value type for generic encode");
  }
}

TEST(ID3v2TagWriter, ACopyHasHandlersOfItsOwn) {
  auto original = std::make_unique<ID3v2_4Tag>();
  readFrom(*original, tagAfterVersion(concat({frame("TIT2", latin1("Copied"), true),
                                              frame("TDRC", latin1("2001"), true)})));
  ID3v2_4Tag copy(*original);
  // The original is destroyed before the copy is used, so anything the copy still shared with it
  // would break here.
  original.reset();
  EXPECT_EQ(W(copy.getTitle()), L"Copied");
  ID3v2_4Tag back = roundTrip(copy);
  EXPECT_EQ(W(back.getTitle()), L"Copied");
  EXPECT_EQ(back.getYear(), 2001u);
  ID3v2_4Tag assigned;
  // Assignment must also give the target its own state, checked again through a write and read.
  assigned = back;
  EXPECT_EQ(roundTrip(assigned).getYear(), 2001u);
}

}  // namespace
}  // namespace sonorel
