// ID3v1Tag: the 128-byte layout, the ID3v1.1 track number in the comment block, the genre code,
// fields cut to their width, and round trips.

#include <gtest/gtest.h>

#include "ccxx/exception.h"
#include "sonorel/mpeg/id3_test_support.h"
#include "sonorel/mpeg/id3_v1_tag.h"

namespace sonorel {
namespace {

using namespace id3_test;

// The 125 bytes after "TAG".
Bytes v1Body(const std::string& title, const std::string& artist, const std::string& album,
             const std::string& year, const Bytes& comment_block, std::uint8_t genre) {
  // Each field is cut or zero-padded to its fixed width by resize, so "Live" becomes 4 letters and
  // 26 zero bytes, and any text longer than the width loses its tail.
  auto field = [](const std::string& text, size_t size) {
    Bytes out = bytesOf(text);
    out.resize(size, 0);
    return out;
  };
  // Widths 30 + 30 + 30 + 4 + 30 + 1 give 125 bytes, the 128-byte tag without its "TAG" marker,
  // which is why readFrom is given this body directly.
  return test_support::concat({field(title, 30),
                               field(artist, 30),
                               field(album, 30),
                               field(year, 4),
                               comment_block,
                               {genre}});
}

// A negative byte28 or byte29 leaves that position as the text or padding put it; byte 28 set to 0
// with a track in byte 29 is the form the reader takes as a track number.
Bytes commentBlock(const std::string& text, int byte28, int byte29) {
  Bytes out = bytesOf(text);
  out.resize(30, 0);
  if (byte28 >= 0) out[28] = static_cast<std::uint8_t>(byte28);
  if (byte29 >= 0) out[29] = static_cast<std::uint8_t>(byte29);
  return out;
}

TEST(ID3v1Tag, ReadsEveryFieldAfterTheMarker) {
  ID3v1Tag tag;
  // The artist's 0xE9 is an ISO-8859-1 byte; the comment block has byte 28 = 0 and byte 29 = 7, so
  // track 7 is expected.
  readFrom(tag, v1Body("Morning News", "Caf\xE9 Band   ", "Live", "2009",
                       commentBlock("short note", 0, 7), 17));
  EXPECT_EQ(tag.getTitle().str(), L"Morning News");
  EXPECT_EQ(tag.getArtist().str(), L"Caf\u00E9 Band");  // ISO-8859-1, trailing spaces dropped
  EXPECT_EQ(tag.getAlbum().str(), L"Live");
  EXPECT_EQ(tag.getYear(), 2009u);
  EXPECT_EQ(tag.getComment().str(), L"short note");
  EXPECT_TRUE(tag.getUseTrackNumber());
  EXPECT_EQ(tag.getTrackNumber(), 7);
  EXPECT_EQ(tag.getGenreCode(), 17);
}

TEST(ID3v1Tag, CommentBlockWithAndWithoutTrackNumber) {
  struct Case {
    const char* name;
    Bytes block;
    bool use_track;
    int track;
    std::wstring comment;
  };
  // A 28-character comment fills bytes 0 to 27 and still leaves byte 28 free for the zero marker;
  // 30 'x' characters put a nonzero byte at 28, so no track is read and all 30 characters stay
  // comment.
  const Case cases[] = {
      {"byte 28 zero: track in byte 29", commentBlock("", 0, 7), true, 7, L""},
      {"28 characters and a track", commentBlock(std::string(28, 'c'), 0, 12), true, 12,
       std::wstring(28, L'c')},
      {"byte 28 set: 30-byte comment", commentBlock(std::string(30, 'x'), -1, -1), false, 0,
       std::wstring(30, L'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ID3v1Tag tag;
    readFrom(tag, v1Body("t", "a", "b", "1999", c.block, 0));
    EXPECT_EQ(tag.getUseTrackNumber(), c.use_track);
    EXPECT_EQ(tag.getTrackNumber(), c.track);
    EXPECT_EQ(tag.getComment().str(), c.comment);
  }
}

// Offsets in the written tag: "TAG" 0–2, title 3–32, artist 33–62, album 63–92, year 93–96,
// comment 97–126, genre 127; with a track, byte 125 is 0 and byte 126 holds it.
TEST(ID3v1Tag, WritesTheFixedLayout) {
  ID3v1Tag tag;
  tag.setTitle(ccxx::WString(std::wstring(40, L'T')));  // cut to 30
  tag.setArtist(ccxx::WString(L"Artist \u20AC"));       // no euro sign in ISO-8859-1
  tag.setAlbum(ccxx::WString(L"Album"));
  tag.setYear(2024);
  tag.setComment(ccxx::WString(L"note"));
  tag.setGenre(ccxx::WString(L"Jazz"));  // not stored
  tag.setGenreCode(8);
  tag.setUseTrackNumber(true);
  tag.setTrackNumber(5);
  Bytes bytes = writeOf(tag);
  ASSERT_EQ(bytes.size(), ID3v1Tag::TAG_SIZE);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "TAG");
  EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 33), std::string(30, 'T'));
  // The euro sign comes out as '?', making the artist the 8 bytes 33–40, and byte 41 starts its
  // zero padding.
  EXPECT_EQ(std::string(bytes.begin() + 33, bytes.begin() + 41), "Artist ?");
  EXPECT_EQ(bytes[41], 0);
  EXPECT_EQ(std::string(bytes.begin() + 93, bytes.begin() + 97), "2024");
  EXPECT_EQ(std::string(bytes.begin() + 97, bytes.begin() + 101), "note");
  EXPECT_EQ(bytes[125], 0);
  EXPECT_EQ(bytes[126], 5);
  EXPECT_EQ(bytes[127], 8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("Jazz"), std::string::npos);

  ID3v1Tag back;
  // The first 3 bytes ("TAG") are dropped because read expects the bytes after the marker.
  readFrom(back, Bytes(bytes.begin() + 3, bytes.end()));
  EXPECT_EQ(back.getTitle().str(), std::wstring(30, L'T'));
  EXPECT_EQ(back.getArtist().str(), L"Artist ?");
  EXPECT_EQ(back.getAlbum().str(), L"Album");
  EXPECT_EQ(back.getYear(), 2024u);
  EXPECT_EQ(back.getComment().str(), L"note");
  EXPECT_EQ(back.getTrackNumber(), 5);
  EXPECT_EQ(back.getGenreCode(), 8);
  EXPECT_TRUE(back.getGenre().isEmpty());
}

// Thirty characters fill bytes 28 and 29 with 'z', so the read-back tag must not see a track
// number there; the unset year reads back as 0.
TEST(ID3v1Tag, ThirtyByteCommentRoundTrip) {
  ID3v1Tag tag;
  tag.setComment(ccxx::WString(std::wstring(30, L'z')));
  Bytes bytes = writeOf(tag);
  ID3v1Tag back;
  readFrom(back, Bytes(bytes.begin() + 3, bytes.end()));
  EXPECT_FALSE(back.getUseTrackNumber());
  EXPECT_EQ(back.getComment().str(), std::wstring(30, L'z'));
  EXPECT_EQ(back.getYear(), 0u);
}

TEST(ID3v1Tag, ShortDataKeepsTheFieldsReadSoFar) {
  ID3v1Tag tag;
  Bytes body = v1Body("Title", "Artist", "Album", "2001", commentBlock("c", 0, 1), 3);
  // 70 bytes hold the title (30), the artist (30) and only 10 of the album's 30, so the read
  // throws, yet the two complete fields stay set.
  body.resize(70);  // ends inside the album
  EXPECT_THROW(readFrom(tag, body), ccxx::IOException);
  EXPECT_EQ(tag.getTitle().str(), L"Title");
  EXPECT_EQ(tag.getArtist().str(), L"Artist");
}

}  // namespace
}  // namespace sonorel
