#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sonorel::amio {

// The fields of the scot body that the plug-in reads and writes.
enum class ScotField {
  ATTRIBUTES,
  TITLE,
  CART,
  LENGTH_TEXT,
  START_SECONDS,
  START_HUNDREDTHS,
  LENGTH_SECONDS,
  LENGTH_HUNDREDTHS,
  START_DATE,
  END_DATE,
  DIGITAL,
  SAMPLE_RATE,
  STEREO,
  COMPRESSION,
  EOM_START,
  EOM_LENGTH,
  EXTENDED_ATTRIBUTES,
  ARTIST,
  TRIVIA,
  INTRO,
  YEAR,
  RECORD_HOUR,
  RECORD_DATE
};

// The plug-in's scot chunk as stored: "scot", the 32-bit size and a 432-byte
// body (the 424-byte automation record followed by an 8-byte trailer).
class ScotRecord {
 public:
  static constexpr std::size_t HEADER_SIZE = 8;
  static constexpr std::size_t BODY_SIZE = 432;
  static constexpr std::size_t RECORD_SIZE = HEADER_SIZE + BODY_SIZE;

  static constexpr uint8_t INITIAL_ATTRIBUTES = 0x82;
  static constexpr uint8_t ATTRIBUTE_HOURS_FORM = 0x02;
  static constexpr char INITIAL_DIGITAL = 'A';
  static constexpr uint32_t INITIAL_EXTENDED_ATTRIBUTES = 0x200;
  static constexpr std::size_t TRAILER_OFFSET = 424;
  static constexpr std::size_t TRAILER_TAG_OFFSET = 428;
  static constexpr const char* TRAILER_TAG = "AUDN";
  static constexpr uint8_t HOUR_VALID = 0x80;

  ScotRecord();

  // The field's width in bytes.
  static std::size_t getWidth(ScotField field);
  // Text with trailing spaces (and anything after a zero byte) removed.
  std::string getText(ScotField field) const;
  // Cut to the field's width, padded with spaces.
  void setText(ScotField field, const std::string& text);
  // Little-endian unsigned value of a 1, 2 or 4-byte field.
  uint32_t getNumber(ScotField field) const;
  void setNumber(ScotField field, uint32_t value);

  // Audio start in ms from the start seconds and hundredths.
  int64_t getAudioStartMs() const;

  uint8_t* getBody() { return record_.data() + HEADER_SIZE; }
  const uint8_t* getBody() const { return record_.data() + HEADER_SIZE; }
  const uint8_t* getRecord() const { return record_.data(); }

 private:
  std::array<uint8_t, RECORD_SIZE> record_{};
};

}  // namespace sonorel::amio
