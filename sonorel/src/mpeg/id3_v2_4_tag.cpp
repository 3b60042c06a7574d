/*
 * Reads and writes ID3v2.4 tags by overriding the steps the ID3v2.3 reader and writer call while
 * walking a tag. readHeaderFields records the footer flag and skips any extended header.
 * readFrameLength tells synchsafe frame lengths from plain ones by checking where each reading
 * would end. preparePayload undoes per-frame unsynchronisation and drops data length indicators
 * before a handler sees the bytes. A handler bound to this object turns the timestamp frame into a
 * DateTime integer and back, and getYear and setYear work through that value.
 */
#include "sonorel/mpeg/id3_v2_4_tag.h"

#include <string>
#include <vector>

#include "ccxx/date_time.h"
#include "ccxx/exception.h"
#include "id3_text.h"
#include "sonorel/mpeg/delegating_id3_frame_handler.h"

namespace sonorel {

namespace {

constexpr size_t ID_SIZE = 4;
constexpr size_t FLAGS_SIZE = 2;
constexpr size_t DATA_LENGTH_SIZE = 4;
constexpr size_t EXTENDED_SIZE_FIELD = 4;
constexpr ccxx::uint32 HIGH_BITS = 0x80808080;
const char* const YEAR_FRAME_ID_V2_3 = "TYER";
const char* const RELEASE_FRAME_ID = "TDRL";

bool isFrameIDCharacter(ccxx::uint8 c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether a frame may end offset bytes ahead: at the end of the tag, at its padding, or where
// another frame ID starts. The reader is left where it was.
bool landsOnFrameBoundary(ccxx::DataReader& reader, ccxx::int64 offset) {
  const ccxx::int64 remaining = reader.getRemaining();
  if (offset == remaining) return true;
  if (offset > remaining) return false;
  const ccxx::int64 here = reader.getOffset();
  ccxx::uint8 id[ID_SIZE] = {};
  reader.setOffset(here + offset);
  size_t got = reader.readAvailable(id, ID_SIZE);
  reader.setOffset(here);
  // A zero byte there is padding and counts even when fewer than four bytes follow; any other
  // short read cannot hold a frame ID.
  if (got >= 1 && id[0] == 0) return true;
  if (got < ID_SIZE) return false;
  for (ccxx::uint8 c : id)
    if (!isFrameIDCharacter(c)) return false;
  return true;
}

// Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
ccxx::Blob resynchronised(const ccxx::Blob& payload) {
  std::vector<ccxx::uint8> out;
  out.reserve(payload.getLength());
  const ccxx::uint8* data = payload.getData();
  for (size_t i = 0; i < payload.getLength(); ++i) {
    out.push_back(data[i]);
    // Only the zero right after an 0xFF is dropped, and it is skipped without being checked
    // itself: FF 00 00 gives FF 00.
    if (data[i] == 0xFF && i + 1 < payload.getLength() && data[i + 1] == 0x00) ++i;
  }
  return ccxx::Blob(out.data(), out.size());
}

}  // namespace

ID3v2_4Tag::ID3v2_4Tag() {
  // The handler holds a reference to this object, so the copy constructor installs a fresh one
  // rather than keeping one bound to the source.
  setFrameHandler(TIMESTAMP_FRAME_ID, std::make_unique<DelegatingID3FrameHandler<ID3v2_4Tag>>(
                                          *this, &ID3v2_4Tag::readTimestampPayload,
                                          &ID3v2_4Tag::writeTimestampPayload));
}

ID3v2_4Tag::ID3v2_4Tag(const ID3v2_4Tag& other)
    : ID3v2_3Tag(other), has_footer_(other.has_footer_) {
  setFrameHandler(TIMESTAMP_FRAME_ID, std::make_unique<DelegatingID3FrameHandler<ID3v2_4Tag>>(
                                          *this, &ID3v2_4Tag::readTimestampPayload,
                                          &ID3v2_4Tag::writeTimestampPayload));
}

ID3v2_4Tag::~ID3v2_4Tag() = default;

void ID3v2_4Tag::read(ccxx::DataReader& reader) {
  ID3v2_3Tag::read(reader);
  // The footer's bytes are read past and discarded after the frames.
  if (has_footer_) {
    ccxx::uint8 footer[FOOTER_SIZE];
    reader.readAvailable(footer, FOOTER_SIZE);
  }
}

void ID3v2_4Tag::readHeaderFields(ccxx::DataReader& reader) {
  has_footer_ = (getFlags() & FLAG_FOOTER) != 0;
  if (!(getFlags() & FLAG_EXTENDED_HEADER)) return;
  ccxx::uint32 size = 0;
  reader >> size;
  // The extended header size is synchsafe and counts its own four-byte field, already consumed, so
  // a size of 6 skips 2 more bytes; sizes of 4 or less skip nothing.
  size = decode28BitLength(size);
  if (size > EXTENDED_SIZE_FIELD) reader.skip(size - EXTENDED_SIZE_FIELD);
}

ccxx::uint32 ID3v2_4Tag::readFrameLength(ccxx::DataReader& reader) {
  ccxx::uint32 stored = 0;
  reader >> stored;
  ccxx::uint32 synchsafe = decode28BitLength(stored);
  // A stored value with any byte's high bit set cannot be synchsafe, so only the plain reading is
  // tried. Example: stored 0x00000100 reads as 128 synchsafe or 256 plain; the two flag bytes plus
  // 128 are checked first, then plus 256, and if neither ends on a boundary 128 is used.
  if ((stored & HIGH_BITS) == 0 &&
      landsOnFrameBoundary(reader, static_cast<ccxx::int64>(FLAGS_SIZE) + synchsafe))
    return synchsafe;
  if (landsOnFrameBoundary(reader, static_cast<ccxx::int64>(FLAGS_SIZE) + stored)) return stored;
  return synchsafe;
}

void ID3v2_4Tag::writeFrameLength(ccxx::DataWriter& writer, ccxx::uint32 length) {
  writer << encode28BitLength(length);
}

bool ID3v2_4Tag::preparePayload(const ID3v2Frame& frame, ccxx::Blob& payload) {
  ccxx::uint16 flags = frame.getFlags();
  // Compressed or encrypted payloads are not decoded: returning false makes the caller keep the
  // raw bytes as the frame's blob value.
  if (flags & (FRAME_COMPRESSED | FRAME_ENCRYPTED)) return false;
  if ((flags & FRAME_UNSYNCHRONISED) || (getFlags() & FLAG_UNSYNCHRONISATION))
    payload = resynchronised(payload);
  // The indicator sits inside the unsynchronised data, so it is dropped only after
  // resynchronising; payloads shorter than its four bytes are left untouched.
  if ((flags & FRAME_DATA_LENGTH_INDICATOR) && payload.getLength() >= DATA_LENGTH_SIZE)
    payload =
        ccxx::Blob(payload.getData() + DATA_LENGTH_SIZE, payload.getLength() - DATA_LENGTH_SIZE);
  return true;
}

ccxx::uint32 ID3v2_4Tag::getYear() const {
  const ccxx::Variant& value = lookupFrame(TIMESTAMP_FRAME_ID);
  if (value.isNull()) {
    // Without a recording time, the year of a TYER frame or of the release time.
    const ccxx::Variant& year = lookupFrame(YEAR_FRAME_ID_V2_3);
    if (!year.isNull()) return year.toUInt32();
    const ccxx::Variant& release = lookupFrame(RELEASE_FRAME_ID);
    // Only a blob value is decoded as text; any other type gives 0.
    if (!release.isBlob()) return 0;
    return ccxx::String(id3_text::toLatin1(decodeTextPayload(release.toBlob()))).toUInt();
  }
  ccxx::int64 time = value.isInteger() ? value.toInt64() : 0;
  // 0 stands for a timestamp that was absent or failed to parse, so it yields year 0 rather than
  // the year of DateTime(0).
  if (time == 0) return 0;
  return static_cast<ccxx::uint32>(ccxx::DateTime(time).getYear());
}

void ID3v2_4Tag::setYear(ccxx::uint32 year) {
  const ccxx::Variant& current = lookupFrame(TIMESTAMP_FRAME_ID);
  // Month, day and time of an existing timestamp are kept and only the year is replaced; without
  // one, DateTime(0) is the base.
  ccxx::DateTime date(current.isInteger() ? current.toInt64() : 0);
  date.setYear(static_cast<int>(year));
  // The non-const lookup creates the timestamp frame if the tag had none.
  lookupFrame(TIMESTAMP_FRAME_ID) = date.getTime();
}

ccxx::Variant ID3v2_4Tag::readTimestampPayload(ccxx::DataReader& reader) {
  std::string text = id3_text::toLatin1(decodeTextPayload(readRest(reader)));
  // The pattern follows the text's length: 2009, 2009-05, 2009-05-12, 2009-05-12T10, ...
  std::string pattern = "%0Y";
  const size_t n = text.size();
  if (n > 4) pattern += "-%0m";
  if (n > 7) pattern += "-%0d";
  if (n > 10) pattern += "T%0H";
  if (n > 13) pattern += "%:0M";
  if (n > 16) pattern += "%:0S";
  // Example: 2009-05-12 has 10 characters, so the pattern is %0Y-%0m-%0d; 2009-05-12T10:30 has 16
  // and adds the hour and minutes. A parse failure returns 0, which getYear reads as no year.
  ccxx::DateTime date(0);
  try {
    ccxx::DateTimeFormat(ccxx::String(pattern)).parse(ccxx::String(text), date);
  } catch (const ccxx::Exception&) {
    return static_cast<ccxx::int64>(0);
  }
  return date.getTime();
}

void ID3v2_4Tag::writeTimestampPayload(const ccxx::Variant& value, ccxx::DataWriter& writer) {
  ccxx::DateTime date(value.isInteger() ? value.toInt64() : 0);
  // A date with nothing below the year is written as the year alone, as taggers write it.
  bool year_only = date.getMonth() == 1 && date.getDay() == 1 && date.getHour() == 0 &&
                   date.getMinute() == 0 && date.getSecond() == 0;
  ccxx::DateTimeFormat format(ccxx::String(year_only ? "%0Y" : "%0Y-%0m-%0dT%0H%:0M%:0S"));
  std::string text = format.format(date).str();
  // The length counts the encoding byte ahead of the text and no terminator is written: the year
  // 2009 gives a five-byte payload.
  beginFramePayload(writer, static_cast<ccxx::uint32>(text.size() + 1));
  writer << static_cast<ccxx::uint8>(id3_text::LATIN1);
  writer.write(reinterpret_cast<const ccxx::uint8*>(text.data()), text.size());
}

}  // namespace sonorel
