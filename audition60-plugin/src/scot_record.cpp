/*
 * Keeps the scot chunk as one fixed byte array. The constructor writes the "scot" id, the
 * little-endian body size, the default attributes and the trailer tag. Each field accessor looks
 * up the field's offset and width in a table of places, with offsets counted from the body after
 * the 8-byte header. getText and setText treat a field as space-padded text, and getNumber and
 * setNumber treat it as a little-endian unsigned value. No accessor checks the field's kind, so
 * either form works on any field.
 */
#include "scot_record.h"

#include <cstring>

namespace sonorel::amio {

namespace {
enum class Kind { TEXT, NUMBER };

// A field's offset and width within the body, and whether it holds text or a number.
struct FieldPlace {
  ScotField field;
  std::size_t offset;
  std::size_t width;
  Kind kind;
};

// The places of the record's fields in the body, in offset order.
constexpr FieldPlace PLACES[] = {
    {ScotField::ATTRIBUTES, 1, 1, Kind::NUMBER},
    {ScotField::TITLE, 4, 43, Kind::TEXT},
    {ScotField::CART, 47, 4, Kind::TEXT},
    {ScotField::LENGTH_TEXT, 52, 5, Kind::TEXT},
    {ScotField::START_SECONDS, 57, 2, Kind::NUMBER},
    {ScotField::START_HUNDREDTHS, 59, 2, Kind::NUMBER},
    {ScotField::LENGTH_SECONDS, 61, 2, Kind::NUMBER},
    {ScotField::LENGTH_HUNDREDTHS, 63, 2, Kind::NUMBER},
    {ScotField::START_DATE, 65, 6, Kind::TEXT},
    {ScotField::END_DATE, 71, 6, Kind::TEXT},
    {ScotField::DIGITAL, 79, 1, Kind::NUMBER},
    {ScotField::SAMPLE_RATE, 80, 2, Kind::NUMBER},
    {ScotField::STEREO, 82, 1, Kind::NUMBER},
    {ScotField::COMPRESSION, 83, 1, Kind::NUMBER},
    {ScotField::EOM_START, 84, 4, Kind::NUMBER},
    {ScotField::EOM_LENGTH, 88, 2, Kind::NUMBER},
    {ScotField::EXTENDED_ATTRIBUTES, 90, 4, Kind::NUMBER},
    {ScotField::ARTIST, 267, 34, Kind::TEXT},
    {ScotField::TRIVIA, 301, 34, Kind::TEXT},
    {ScotField::INTRO, 335, 2, Kind::TEXT},
    {ScotField::YEAR, 338, 4, Kind::TEXT},
    {ScotField::RECORD_HOUR, 343, 1, Kind::NUMBER},
    {ScotField::RECORD_DATE, 344, 6, Kind::TEXT},
};

// This is a linear search over the 23 places, and each ScotField matches exactly one of them.
const FieldPlace& placeOf(ScotField field) {
  for (const FieldPlace& place : PLACES) {
    if (place.field == field) return place;
  }
  return PLACES[0];  // unreachable: every field has a place
}

constexpr char CHUNK_ID[] = "scot";
constexpr std::size_t CHUNK_ID_SIZE = 4;
constexpr std::size_t SIZE_OFFSET = 4;
constexpr std::size_t TRAILER_TAG_SIZE = 4;
}  // namespace

ScotRecord::ScotRecord() {
  std::memcpy(record_.data(), CHUNK_ID, CHUNK_ID_SIZE);
  // The size is stored low byte first, so 432 (0x1B0) is written as B0 01 00 00.
  uint32_t size = BODY_SIZE;
  for (std::size_t i = 0; i < 4; ++i)
    record_[SIZE_OFFSET + i] = static_cast<uint8_t>(size >> (8 * i));
  setNumber(ScotField::ATTRIBUTES, INITIAL_ATTRIBUTES);
  // DIGITAL is a one-byte field, so the character 'A' is stored as its character code.
  setNumber(ScotField::DIGITAL, static_cast<uint8_t>(INITIAL_DIGITAL));
  setNumber(ScotField::EXTENDED_ATTRIBUTES, INITIAL_EXTENDED_ATTRIBUTES);
  // The four tag bytes, without a terminator, fill body offsets 428 to 431, the end of the body.
  // Trailer bytes 424 to 427 stay zero from record_'s value initialization.
  std::memcpy(getBody() + TRAILER_TAG_OFFSET, TRAILER_TAG, TRAILER_TAG_SIZE);
}

std::size_t ScotRecord::getWidth(ScotField field) { return placeOf(field).width; }

std::string ScotRecord::getText(ScotField field) const {
  const FieldPlace& place = placeOf(field);
  // Reading stops at the field's width or at a zero byte, whichever comes first, and trailing
  // spaces are then dropped. For example, "Song" set into the 43-byte title reads back as "Song".
  const auto* start = reinterpret_cast<const char*>(getBody() + place.offset);
  std::size_t length = 0;
  while (length < place.width && start[length] != '\0') ++length;
  while (length > 0 && start[length - 1] == ' ') --length;
  return std::string(start, length);
}

void ScotRecord::setText(ScotField field, const std::string& text) {
  const FieldPlace& place = placeOf(field);
  uint8_t* start = getBody() + place.offset;
  // Longer text is cut byte by byte to the width. Shorter text is padded, so no bytes remain from
  // an earlier, longer value. For example, "ABCDEF" set into CART (4 bytes) stores "ABCD".
  std::size_t n = text.size() < place.width ? text.size() : place.width;
  std::memcpy(start, text.data(), n);
  std::memset(start + n, ' ', place.width - n);
}

uint32_t ScotRecord::getNumber(ScotField field) const {
  const FieldPlace& place = placeOf(field);
  uint32_t value = 0;
  // Byte i supplies bits 8i to 8i+7, so EOM_LENGTH bytes 10 27 read as 0x2710, which is 10000.
  for (std::size_t i = 0; i < place.width; ++i)
    value |= uint32_t{getBody()[place.offset + i]} << (8 * i);
  return value;
}

void ScotRecord::setNumber(ScotField field, uint32_t value) {
  const FieldPlace& place = placeOf(field);
  // Only the low width bytes are kept, so 0x1234 set into a one-byte field stores 0x34.
  for (std::size_t i = 0; i < place.width; ++i)
    getBody()[place.offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Both fields are raw unsigned values: seconds 3 and hundredths 25 give 3025 ms. The hundredths
// are not limited to values below 100.
int64_t ScotRecord::getAudioStartMs() const {
  return int64_t{getNumber(ScotField::START_SECONDS)} * 1000 +
         int64_t{getNumber(ScotField::START_HUNDREDTHS)} * 10;
}

}  // namespace sonorel::amio
