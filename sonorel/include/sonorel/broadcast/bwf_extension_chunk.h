#pragma once

#include <cstddef>
#include <ostream>

#include "ccxx/blob.h"
#include "ccxx/date_time.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// The `bext` chunk of the EBU Broadcast Wave Format: description, originator, origination
// date-time, time reference, version, UMID, the loudness values of version 2 and coding history.
class SONOREL_API BWFExtensionChunk : public Chunk {
 public:
  static const char* const TYPE_ID;

  // Body layout: widths of the fields in the order they are stored.
  static constexpr size_t DESCRIPTION_LENGTH = 256;
  static constexpr size_t ORIGINATOR_LENGTH = 32;
  static constexpr size_t ORIGINATOR_REF_LENGTH = 32;
  static constexpr size_t DATE_LENGTH = 10;
  static constexpr size_t TIME_LENGTH = 8;
  static constexpr size_t UMID_LENGTH = 64;
  static constexpr size_t RESERVED_LENGTH = 190;
  // Body length up to the coding history.
  static constexpr size_t CODING_HISTORY_OFFSET = 602;
  // From version 2 on, the first ten reserved bytes hold five loudness values, each a signed
  // 16-bit count of hundredths: loudness value, loudness range, maximum true peak level, maximum
  // momentary and maximum short-term loudness.
  static constexpr ccxx::uint16 LOUDNESS_VERSION = 2;
  static constexpr size_t LOUDNESS_COUNT = 5;
  static constexpr size_t LOUDNESS_LENGTH = LOUDNESS_COUNT * 2;
  // The value of a loudness field that was not measured (0 would claim a measured 0.00).
  static constexpr ccxx::int16 LOUDNESS_NOT_SET = 0x7FFF;

  explicit BWFExtensionChunk(unsigned size = 0);
  BWFExtensionChunk(const BWFExtensionChunk&) = default;
  BWFExtensionChunk& operator=(const BWFExtensionChunk&) = default;
  ~BWFExtensionChunk() override;

  // Reads the body; any separator characters in the date and time texts are accepted. The loudness
  // values are taken from a chunk of version 2 or later; an older one has none (LOUDNESS_NOT_SET).
  // On failure the exception passes out (IOException with the parser's message for a bad date or
  // time) and the chunk keeps the values it had before the call.
  void read(ccxx::DataReader& reader) override;
  // Writes the body with zero-filled text fields. The reserved bytes are written as they were
  // read or set (zero-filled to 190); from version 2 on the loudness values take the first ten.
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  ccxx::String getDescription() const { return description_; }
  void setDescription(const ccxx::String& description) { description_ = description; }
  ccxx::String getOriginator() const { return originator_; }
  void setOriginator(const ccxx::String& originator) { originator_ = originator; }
  ccxx::String getOriginatorRef() const { return originator_ref_; }
  void setOriginatorRef(const ccxx::String& ref) { originator_ref_ = ref; }
  ccxx::String getCodingHistory() const { return coding_history_; }
  void setCodingHistory(const ccxx::String& history) {
    coding_history_ = history;
    coding_history_width_ = 0;
  }
  ccxx::DateTime getOriginationDate() const { return origination_date_; }
  void setOriginationDate(const ccxx::DateTime& date) {
    origination_date_ = date;
    stored_date_text_ = ccxx::String();
    stored_time_text_ = ccxx::String();
  }
  ccxx::uint64 getTimeRef() const { return time_ref_; }
  void setTimeRef(const ccxx::uint64& samples) { time_ref_ = samples; }
  ccxx::uint16 getVersion() const { return version_; }
  void setVersion(ccxx::uint16 version) { version_ = version; }
  ccxx::Blob getUMID() const { return umid_; }
  void setUMID(const ccxx::Blob& umid) { umid_ = umid; }
  // The 190 reserved bytes as read, the loudness values of version 2 included; written back
  // zero-filled or cut to 190 bytes, the loudness values of version 2 over their first ten.
  ccxx::Blob getReservedData() const { return reserved_data_; }
  void setReservedData(const ccxx::Blob& data) { reserved_data_ = data; }

  // The loudness values, in hundredths of their unit, or LOUDNESS_NOT_SET. Setting one makes the
  // chunk version 2 when it was older, since older versions have no room for it.
  // Integrated loudness of the whole programme, in LUFS.
  ccxx::int16 getLoudnessValue() const { return loudness_[LOUDNESS_VALUE]; }
  void setLoudnessValue(ccxx::int16 hundredths) { setLoudness(LOUDNESS_VALUE, hundredths); }
  // Loudness range, in LU.
  ccxx::int16 getLoudnessRange() const { return loudness_[LOUDNESS_RANGE]; }
  void setLoudnessRange(ccxx::int16 hundredths) { setLoudness(LOUDNESS_RANGE, hundredths); }
  // Maximum true peak level, in dBTP.
  ccxx::int16 getMaxTruePeakLevel() const { return loudness_[MAX_TRUE_PEAK_LEVEL]; }
  void setMaxTruePeakLevel(ccxx::int16 hundredths) { setLoudness(MAX_TRUE_PEAK_LEVEL, hundredths); }
  // Highest momentary loudness (400 ms window), in LUFS.
  ccxx::int16 getMaxMomentaryLoudness() const { return loudness_[MAX_MOMENTARY_LOUDNESS]; }
  void setMaxMomentaryLoudness(ccxx::int16 hundredths) {
    setLoudness(MAX_MOMENTARY_LOUDNESS, hundredths);
  }
  // Highest short-term loudness (3 s window), in LUFS.
  ccxx::int16 getMaxShortTermLoudness() const { return loudness_[MAX_SHORT_TERM_LOUDNESS]; }
  void setMaxShortTermLoudness(ccxx::int16 hundredths) {
    setLoudness(MAX_SHORT_TERM_LOUDNESS, hundredths);
  }
  // Whether the chunk's version has the loudness values.
  bool hasLoudness() const { return version_ >= LOUDNESS_VERSION; }

 private:
  // The loudness fields in the order they are stored.
  enum LoudnessField {
    LOUDNESS_VALUE,
    LOUDNESS_RANGE,
    MAX_TRUE_PEAK_LEVEL,
    MAX_MOMENTARY_LOUDNESS,
    MAX_SHORT_TERM_LOUDNESS,
  };

  void readBody(ccxx::DataReader& reader);
  void setLoudness(LoudnessField field, ccxx::int16 hundredths);

  ccxx::String description_;
  ccxx::String originator_;
  ccxx::String originator_ref_;
  ccxx::DateTime origination_date_;
  // The date and time texts as read, written back while the date is not set anew, so that the
  // separators another producer chose stay as they were.
  ccxx::String stored_date_text_;
  ccxx::String stored_time_text_;
  ccxx::uint64 time_ref_ = 0;
  ccxx::uint16 version_ = 0;
  ccxx::Blob umid_;
  ccxx::Blob reserved_data_;
  ccxx::int16 loudness_[LOUDNESS_COUNT] = {LOUDNESS_NOT_SET, LOUDNESS_NOT_SET, LOUDNESS_NOT_SET,
                                           LOUDNESS_NOT_SET, LOUDNESS_NOT_SET};
  ccxx::String coding_history_;
  // Bytes the coding history took in the body read (zero bytes after the text included), so that
  // an unchanged chunk is written back as long as it was.
  size_t coding_history_width_ = 0;
};

}  // namespace sonorel
