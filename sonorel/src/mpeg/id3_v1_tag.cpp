/*
 * Reads and writes the fixed-size ID3v1 tag as ISO-8859-1 text. It holds 30-byte title, artist and
 * album fields, a four-character year, a 30-byte comment block and a genre code. read begins at
 * the title and does not consume the marker, which write emits first. A zero at offset 28 of the
 * comment block marks the ID3v1.1 form, whose last comment byte is a track number.
 */
#include "sonorel/mpeg/id3_v1_tag.h"

#include <string>

#include "ccxx/blob.h"
#include "id3_text.h"

namespace sonorel {

namespace {

constexpr size_t TEXT_FIELD_SIZE = 30;
constexpr size_t YEAR_FIELD_SIZE = 4;
constexpr size_t COMMENT_BLOCK_SIZE = 30;
// With a track number (ID3v1.1) the comment ends early: a zero byte, then the track number.
constexpr size_t SHORT_COMMENT_SIZE = 28;
constexpr size_t TRACK_MARK_OFFSET = 28;
constexpr size_t TRACK_NUMBER_OFFSET = 29;
constexpr ccxx::uint32 MAX_YEAR = 9999;

// The bytes of a field up to its first zero byte, without trailing spaces, as text.
ccxx::WString fieldText(const ccxx::uint8* data, size_t size) {
  // For example, the bytes "Song", two spaces, 0, "x" yield "Song"; anything after the first zero
  // is ignored even when it is not zero.
  size_t n = 0;
  while (n < size && data[n] != 0) ++n;
  while (n > 0 && data[n - 1] == ' ') --n;
  return id3_text::fromLatin1(data, n);
}

ccxx::WString readTextField(ccxx::DataReader& reader, size_t size) {
  ccxx::Blob field;
  reader >> ccxx::SetLength(size) >> field;
  return fieldText(field.getData(), field.getLength());
}

void writeTextField(ccxx::DataWriter& writer, const std::string& text, size_t size) {
  // Text longer than the field is cut to the field size, so a 35-byte title keeps only its first
  // 30 bytes.
  writer << ccxx::SetLength(size) << ccxx::Blob(text.data(), std::min(text.size(), size));
}

}  // namespace

ID3v1Tag::ID3v1Tag() = default;
ID3v1Tag::~ID3v1Tag() = default;

void ID3v1Tag::read(ccxx::DataReader& reader) {
  reader >> ccxx::SetEndianness(ccxx::ENDIAN_BIG) >> ccxx::SetStringPadding(false);
  title_ = readTextField(reader, TEXT_FIELD_SIZE);
  artist_ = readTextField(reader, TEXT_FIELD_SIZE);
  album_ = readTextField(reader, TEXT_FIELD_SIZE);
  ccxx::String year;
  reader >> ccxx::SetLength(YEAR_FIELD_SIZE) >> year;
  year_ = year.toUInt();
  ccxx::Blob comment;
  reader >> ccxx::SetLength(COMMENT_BLOCK_SIZE) >> comment;
  // The check also matches a plain ID3v1 comment of up to 28 characters padded with zeros, which
  // therefore reads as ID3v1.1 with track number 0.
  if (comment[TRACK_MARK_OFFSET] == 0) {
    use_track_number_ = true;
    track_number_ = comment[TRACK_NUMBER_OFFSET];
    comment_ = fieldText(comment.getData(), SHORT_COMMENT_SIZE);
  } else {
    use_track_number_ = false;
    comment_ = fieldText(comment.getData(), COMMENT_BLOCK_SIZE);
  }
  // Resets the fixed length left by the comment block so that the genre code is read by its own
  // type.
  reader >> ccxx::SetLength(0) >> genre_code_;
}

void ID3v1Tag::write(ccxx::DataWriter& writer) {
  writer << ccxx::SetEndianness(ccxx::ENDIAN_BIG) << ccxx::SetStringPadding(false);
  writeTextField(writer, MARKER, MARKER_SIZE);
  writeTextField(writer, id3_text::toLatin1(title_), TEXT_FIELD_SIZE);
  writeTextField(writer, id3_text::toLatin1(artist_), TEXT_FIELD_SIZE);
  writeTextField(writer, id3_text::toLatin1(album_), TEXT_FIELD_SIZE);
  // A year of more than four digits cannot be stored; its last four would be a wrong year.
  writeTextField(writer, year_ != 0 && year_ <= MAX_YEAR ? std::to_string(year_) : std::string(),
                 YEAR_FIELD_SIZE);
  if (use_track_number_) {
    writeTextField(writer, id3_text::toLatin1(comment_), SHORT_COMMENT_SIZE);
    // The comment is held to 28 bytes, so the zero mark and the track number fill offsets 28 and
    // 29, matching what read checks.
    writer << ccxx::SetLength(0) << static_cast<ccxx::uint8>(0) << track_number_;
  } else {
    writeTextField(writer, id3_text::toLatin1(comment_), COMMENT_BLOCK_SIZE);
  }
  // The length is reset, as in read, so that the genre code is written by its own type.
  writer << ccxx::SetLength(0) << genre_code_;
}

}  // namespace sonorel
