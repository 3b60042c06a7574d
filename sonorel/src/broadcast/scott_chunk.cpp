/*
 * Reads and writes the body of a "scot" chunk, a fixed-layout little-endian record of BODY_LENGTH
 * bytes whose byte offsets are noted beside each read and write. write() and readBody() call
 * matching section helpers in the same order: head, times, air window, format, EOM, hooks, air
 * hours, texts, record date, playback and triggers. Each write helper and its read twin must agree
 * on widths and units. On reading, values pass between sections: the attributes byte decides
 * whether the extended word counts, and the extended word decides the air hours, squeeze length
 * and triggers. Times held in milliseconds are stored as seconds, tenths or hundredths, so they
 * round down on writing. Dates are six-character month-day-year texts with two-digit years.
 */
#include "sonorel/broadcast/scott_chunk.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "riff/chunk_body_scope.h"

#define LOG_SOURCE "scott_chunk"

namespace sonorel {

using ccxx::DataReader;
using ccxx::DataWriter;
using ccxx::DateTime;
using ccxx::int32;
using ccxx::int64;
using ccxx::SetEndianness;
using ccxx::SetLength;
using ccxx::SetStringPadding;
using ccxx::Skip;
using ccxx::String;
using ccxx::TimeSpan;
using ccxx::uint16;
using ccxx::uint32;
using ccxx::uint64;
using ccxx::uint8;

const char* const ScottChunk::TYPE_ID = "scot";

namespace {

// Widths of the record's fields, in layout order (offsets in the comments).
constexpr size_t TITLE_LENGTH = 43;                   // 4
constexpr size_t CART_LENGTH = 4;                     // 47
constexpr size_t LENGTH_TEXT_LENGTH = 5;              // 52
// The air start, air end and record dates share this width.
constexpr size_t DATE_TEXT_LENGTH = 6;                // 65, 71, 344
constexpr size_t HOOK_RESERVED_LENGTH = 16;           // 106
constexpr size_t RESERVED_TEXT_LENGTH = 16;           // 122
// Reserved gaps like this one are skipped on reading and left as skipped bytes on writing.
constexpr size_t PRE_ARTIST_RESERVED_LENGTH = 108;    // 159
constexpr size_t ARTIST_LENGTH = 34;                  // 267
constexpr size_t TRIVIA_LENGTH = 34;                  // 301
constexpr size_t INTRO_LENGTH = 2;                    // 335
constexpr size_t YEAR_LENGTH = 4;                     // 338
constexpr size_t PRE_PLAY_LEVEL_RESERVED_LENGTH = 5;  // 356
constexpr size_t PRE_SQUEEZE_RESERVED_LENGTH = 4;     // 367

// Attributes byte (offset 1).
constexpr uint8 ATTR_LENGTH_IN_HOURS = 0x02;
constexpr uint8 ATTR_VOICE_TRACK = 0x08;
constexpr uint8 ATTR_ROTATOR = 0x10;
// writeHead sets this bit on every write; on reading, a record without it has its extended word
// treated as 0.
constexpr uint8 ATTR_EXTENDED_VALID = 0x80;

// Extended attributes word (offset 90).
constexpr uint32 EXT_INTERNET_PLAY = 0x01;
constexpr uint32 EXT_SQUEEZE_VALID = 0x04;
// writeHooks sets this bit on every write, so the four trigger words are always meant to be read
// back.
constexpr uint32 EXT_TRIGGERS_PRESENT = 0x08;
constexpr uint32 EXT_HOOKS_VALID = 0x10;
constexpr uint32 EXT_AIR_HOURS_VALID = 0x100;

// Hour bytes carry the hour in the low 7 bits and a set bit on top.
constexpr uint8 HOUR_SET = 0x80;
constexpr uint8 HOUR_MASK = 0x7F;
constexpr int MAX_HOUR = 23;
// 16-bit words whose top bit marks a set value (pitch, play level).
constexpr uint16 WORD_SET = 0x8000;
// Keeps the low 14 bits, so a pitch read back is at most 16383, a factor of 16.383.
constexpr uint16 PITCH_MASK = 0x3FFF;
constexpr uint16 PLAY_LEVEL_MASK = 0x7FFF;
// Written at offset 354 on every write; in the filter plug-in build, reading the play level
// depends on seeing it.
constexpr uint16 RESERVED_WORD = 0x5555;
// The chop word marks a set chop size with its top bit, on writing and on reading alike, and holds
// the chop size / 10 in the other 31 bits, so that every 32-bit chop size fits.
constexpr uint32 CHOP_SET = 0x80000000u;
constexpr uint32 CHOP_MASK = 0x7FFFFFFFu;
// Trigger words: id in the top 8 bits, time / 100 in the low 24 bits.
constexpr unsigned TRIGGER_ID_SHIFT = 24;
constexpr uint32 TRIGGER_TIME_MASK = 0x00FFFFFFu;

constexpr uint32 MS_PER_SECOND = 1000;
constexpr uint32 MS_PER_TENTH = 100;
constexpr uint32 MS_PER_HUNDREDTH = 10;
// Sample rates are stored in units of 100 Hz: 44,100 is stored as 441.
constexpr uint16 SAMPLE_RATE_UNIT = 100;
// A factor of 1.0 is held as 1000.
constexpr uint32 FACTOR_SCALE = 1000;
// The most that the two-character intro text can hold.
constexpr uint32 MAX_INTRO_SECONDS = 99;
// Length text: "MM:SS" below this many seconds, "HMMSS" up to 9:59:59, then this text.
constexpr uint32 MAX_MINUTES_FORM_SECONDS = 6000;
constexpr uint32 MAX_HOURS_FORM_HOURS = 10;
const char* const LONGEST_LENGTH_TEXT = "95959";

const char* const NOT_SET = "(unset)";

struct CompressionName {
  uint8 code;
  const char* name;
};
const CompressionName COMPRESSION_NAMES[] = {
    {0, "PCM16"},
    {1, "PCM8"},
    {2, "PCMU8"},
    {3, "ADPCM1"},
    {4, "ADPCME"},
    {5, "CDIB"},
    {6, "CDIC"},
    {7, "Dolby AC2"},
    {8, "MPEG"},
    {9, "APTX"},
    {10, "Wave"},
    {237, "APT (Uncompressed)"},
    {251, "APT (Compressed)"},
};

// Linear lookup in the table; codes not listed are shown as decimal numbers.
String compressionName(uint8 code) {
  for (const CompressionName& entry : COMPRESSION_NAMES)
    if (entry.code == code) return entry.name;
  return ccxx::formatString("%u", static_cast<unsigned>(code));
}

// Milliseconds from one mark to a later one; 0 when the later mark lies before the first.
uint32 forwardDistance(uint32 from, uint32 to) { return to >= from ? to - from : 0; }

// The sum of two non-negative int32 values, kept within int32.
int32 addClamped(int32 a, int32 b) {
  // The sum is taken in 64 bits so it cannot wrap: 2,000,000,000 + 2,000,000,000 gives
  // 2,147,483,647.
  int64 sum = static_cast<int64>(a) + b;
  return static_cast<int32>(std::min<int64>(sum, std::numeric_limits<int32>::max()));
}

// The product is taken in 64 bits and saturates at the largest uint32, so a chop word of
// 0x7FFFFFFF times 10 gives 4,294,967,295.
uint32 multiplyClamped(uint32 value, uint32 factor) {
  uint64 product = static_cast<uint64>(value) * factor;
  return static_cast<uint32>(std::min<uint64>(product, std::numeric_limits<uint32>::max()));
}

// Printable ASCII, from space to tilde.
bool isPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

// Only the low 7 bits of the hour are kept beside the set bit.
uint8 hourByte(int hour) { return static_cast<uint8>(HOUR_SET | (hour & HOUR_MASK)); }

// The hour an hour byte carries; -1 when its set bit is clear or the hour is not one of a day.
int storedHour(uint8 byte) {
  // Examples: 0x8E gives 14, 0x0E gives -1 because the set bit is clear, and 0x98 gives -1 because
  // 24 is not an hour of a day.
  if ((byte & HOUR_SET) == 0) return -1;
  int hour = byte & HOUR_MASK;
  return hour <= MAX_HOUR ? hour : -1;
}

// Exactly 23:59:59. writeAirWindow stores such an end as hour byte 0, and readAirWindow turns a
// byte without the set bit back into 23:59:59.
bool isEndOfDay(const DateTime& date_time) {
  return date_time.getHour() == 23 && date_time.getMinute() == 59 && date_time.getSecond() == 59;
}

String timeSpanText(int64 ms) { return TimeSpan(ms).toString(); }

const char* boolWord(bool on) { return on ? "true" : "false"; }

}  // namespace

// The air hour bits are sized by AIR_HOURS; they are written only while isAirHoursValid.
ScottChunk::ScottChunk(unsigned size)
    : AutomationMetadataChunk(TYPE_ID, size), valid_air_hours_(AIR_HOURS) {}

ScottChunk::~ScottChunk() = default;

// Also marks the chop size as set; among the code here, only readPlayback clears that flag.
void ScottChunk::setChopSize(uint32 ms) {
  chop_size_ = ms;
  setFlag(FLAG_CHOP_SIZE_SET, true);
}

void ScottChunk::setSqueezeLength(uint32 ms) {
  squeeze_length_ = ms;
  setFlag(FLAG_SQUEEZE_LENGTH_SET, true);
}

// pitch_ holds the factor times 1000: 1500 gives 1.5.
float ScottChunk::getPitchFactor() const { return static_cast<float>(pitch_) / FACTOR_SCALE; }

void ScottChunk::setPitchFactor(float factor) {
  // The clamp to 0 to 65535 before rounding keeps the cast to uint16 from wrapping; 1.2345 gives
  // 1234.5, which rounds to 1235.
  pitch_ =
      static_cast<uint16>(std::lround(std::min(std::max(factor * FACTOR_SCALE, 0.0f), 65535.0f)));
}

float ScottChunk::getPlayLevelFactor() const {
  // Gives 0 while the play level is not set, whatever play_level_ holds.
  return isPlayLevelSet() ? static_cast<float>(play_level_) / FACTOR_SCALE : 0.0f;
}

void ScottChunk::setPlayLevelFactor(float factor) {
  // Setting a factor marks the play level as set, so the getter returns it.
  setFlag(FLAG_PLAY_LEVEL_SET, true);
  play_level_ =
      static_cast<uint16>(std::lround(std::min(std::max(factor * FACTOR_SCALE, 0.0f), 65535.0f)));
}

// Changing a bit does not mark the air hours valid; writeAirHours writes the bits only while
// isAirHoursValid.
void ScottChunk::setValidAirHour(unsigned index) { valid_air_hours_.set(index); }
void ScottChunk::clearValidAirHour(unsigned index) { valid_air_hours_.clear(index); }
bool ScottChunk::isValidAirHour(unsigned index) const { return valid_air_hours_.isSet(index); }
void ScottChunk::clearAllValidAirHours() { valid_air_hours_.clearAll(); }
void ScottChunk::setAllValidAirHours() { valid_air_hours_.setAll(); }

// The trigger accessors ignore out-of-range indices, and the getters give 0 for them.
void ScottChunk::setTriggerID(unsigned index, uint8 id) {
  if (index < MAX_TRIGGERS) triggers_[index].id = id;
}

uint8 ScottChunk::getTriggerID(unsigned index) const {
  return index < MAX_TRIGGERS ? triggers_[index].id : 0;
}

void ScottChunk::setTriggerTime(unsigned index, uint32 ms) {
  if (index < MAX_TRIGGERS) triggers_[index].time = ms;
}

uint32 ScottChunk::getTriggerTime(unsigned index) const {
  return index < MAX_TRIGGERS ? triggers_[index].time : 0;
}

// Only a non-zero id counts; a time alone does not make a trigger set.
bool ScottChunk::isTriggerSet(unsigned index) const {
  return index < MAX_TRIGGERS && triggers_[index].id != 0;
}

void ScottChunk::clearTrigger(unsigned index) {
  // Resets the slot to a default-constructed ScottTrigger.
  if (index < MAX_TRIGGERS) triggers_[index] = ScottTrigger();
}

// Measures whole seconds from audio start to EOM start, or 0 when the EOM lies before the start.
// For example, 3599 s gives "59:59", 5999 s gives "99:59", 6000 s gives "14000" (1 h 40 min 0 s),
// and 36000 s or more gives LONGEST_LENGTH_TEXT.
String ScottChunk::formatLength() const {
  uint32 s = forwardDistance(getAudioStartTime(), getEOMStartTime()) / MS_PER_SECOND;
  String text;
  if (s < MAX_MINUTES_FORM_SECONDS) {
    text = ccxx::formatString("%02u:%02u", static_cast<unsigned>(s / 60),
                              static_cast<unsigned>(s % 60));
  } else if (s / 3600 < MAX_HOURS_FORM_HOURS) {
    text = ccxx::formatString("%01u%02u%02u", static_cast<unsigned>(s / 3600),
                              static_cast<unsigned>(s % 3600 / 60), static_cast<unsigned>(s % 60));
  } else {
    text = LONGEST_LENGTH_TEXT;
  }
  CCXX_LOG(ccxx::Log::TRACE, "asclen formatted to: %s", text.c_str());
  return text;
}

// Writes MMDDYY. The two sentinels round-trip because parseDate rejects month 00 and month 99,
// after which readAirWindow falls back to these same dates. Example: 5 March 2024 gives "030524".
String ScottChunk::formatDate(const DateTime& date) {
  int year = date.getYear();
  int month = date.getMonth();
  int day = date.getDay();
  // The two extremes stand for "always" and "never expires".
  if (year == 1900 && month == 1 && day == 1) return "000000";
  if (year == 9999 && month == 12 && day == 31) return "999999";
  // Two-digit years cover 1950 to 2049; dates outside are moved to the nearest end of that range.
  if (year <= 1949) {
    year = 1950;
    month = 1;
    day = 1;
  } else if (year >= 2050) {
    year = 2049;
    month = 12;
    day = 31;
  }
  // A year of 1930 was moved to 1 January 1950 above, giving "010150".
  return ccxx::formatString("%02d%02d%02d", month, day, year % 100);
}

// Reads MMDDYY. An out-of-range month or day returns false before date is touched; otherwise
// month, day and year are set and validity is judged on the full date, so "022923" (29 February
// 2023) returns false. Callers replace the date whenever false is returned.
bool ScottChunk::parseDate(DateTime& date, const String& text) {
  CCXX_LOG(ccxx::Log::TRACE, "parse date: %s", text.c_str());
  int month = text.substring(0, 2).toInt();
  int day = text.substring(2, 4).toInt();
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  date.setMonth(month);
  date.setDay(day);
  int yy = text.substring(4, 6).toInt();
  // YY above 49 means 19YY and the rest means 20YY: "99" gives 1999 and "49" gives 2049, matching
  // formatDate's 1950 to 2049 range.
  date.setYear(yy > 49 ? yy + 1900 : yy + 2000);
  CCXX_LOG(ccxx::Log::TRACE, "parsed: month %d, day %d, year %d", month, day, date.getYear());
  bool valid = date.getDate().isValid();
  CCXX_LOG(ccxx::Log::TRACE, "valid? %d", valid ? 1 : 0);
  return valid;
}

// Bit 8k+b goes to byte k, most significant bit first: bit 0 is 0x80 of byte 0, and bit 9 is 0x40
// of byte 1.
void ScottChunk::encodeBitSet(const ccxx::BitSet& bits, unsigned char* bytes, unsigned count) {
  for (unsigned k = 0; k < count; ++k) {
    unsigned char byte = 0;
    for (unsigned b = 0; b < 8; ++b)
      if (bits.isSet(8 * k + b)) byte = static_cast<unsigned char>(byte | (0x80u >> b));
    bytes[k] = byte;
  }
}

// Every bit covered by the bytes is set or cleared, so earlier contents in that range are
// overwritten; the layout matches encodeBitSet.
void ScottChunk::decodeBitSet(ccxx::BitSet& bits, const unsigned char* bytes, unsigned count) {
  for (unsigned k = 0; k < count; ++k)
    for (unsigned b = 0; b < 8; ++b) {
      if ((bytes[k] & (0x80u >> b)) != 0)
        bits.set(8 * k + b);
      else
        bits.clear(8 * k + b);
    }
}

#if defined(SONOREL_FILTER_PLUGIN)
// The filter plug-in's build keeps the play level as the records of its automation system hold
// it: 14 bits on writing; on reading, the level counts as set only beside the reserved marker
// word, and without the marker the level is that word's value.
uint16 ScottChunk::encodePlayLevel() const {
  // Only the low 14 bits of the level are kept, with the set bit on top.
  return static_cast<uint16>(WORD_SET | (play_level_ & PITCH_MASK));
}

void ScottChunk::decodePlayLevel(uint16 reserved_word, uint16 play_level_word) {
  play_level_ = reserved_word;
  setFlag(FLAG_PLAY_LEVEL_SET, false);
  // Example: the word 0x83E8 beside the marker gives 1000, a factor of 1.0.
  if (reserved_word == RESERVED_WORD) {
    setFlag(FLAG_PLAY_LEVEL_SET, true);
    play_level_ = (play_level_word & WORD_SET) != 0
                      ? static_cast<uint16>(play_level_word & PLAY_LEVEL_MASK)
                      : static_cast<uint16>(0);
  }
}
#else
// The set bit is added whether or not the level was set, so a chunk written by this build reads
// back with its play level marked set.
uint16 ScottChunk::encodePlayLevel() const { return static_cast<uint16>(WORD_SET + play_level_); }

void ScottChunk::decodePlayLevel(uint16 /*reserved_word*/, uint16 play_level_word) {
  // Without the top bit, the level reads as 0 and is marked unset.
  bool set = (play_level_word & WORD_SET) != 0;
  play_level_ = set ? static_cast<uint16>(play_level_word & PLAY_LEVEL_MASK) : 0;
  setFlag(FLAG_PLAY_LEVEL_SET, set);
}
#endif

// The section helpers write consecutive fields, so their order here is the record's layout and
// must match readBody.
void ScottChunk::write(DataWriter& writer) {
  ChunkBodyScope body(writer, 0);
  // Padding stays on for every text in the record.
  writer << SetEndianness(ccxx::ENDIAN_LITTLE) << SetStringPadding(true);
  // The length text decides one bit of the attributes byte written before it.
  String length_text = formatLength();
  writeHead(writer, length_text);
  writeTimes(writer, length_text);
  writeAirWindow(writer);
  writeFormat(writer);
  writeEOM(writer);
  writeHooks(writer);
  writeAirHours(writer);
  writeTexts(writer);
  writeRecordDate(writer);
  writePlayback(writer);
  writeTriggers(writer);
}

// Read into a copy so that a body that fails half-way leaves this chunk as it was.
void ScottChunk::read(DataReader& reader) {
  ChunkBodyScope body(reader, getLength());
  // Read into a copy so that a body that fails half-way leaves this chunk as it was.
  ScottChunk result(*this);
  result.readBody(reader);
  *this = result;
}

void ScottChunk::readBody(DataReader& reader) {
  reader >> SetEndianness(ccxx::ENDIAN_LITTLE) >> SetStringPadding(true);
  // The raw attributes byte is kept for readHooks, which needs its extended-valid bit.
  uint8 attributes = readHead(reader);
  readTimes(reader);
  readAirWindow(reader);
  readFormat(reader);
  uint16 eom_length = readEOM(reader);
  // The returned word is already 0 when the attributes byte lacked ATTR_EXTENDED_VALID, so later
  // sections see none of its flags.
  uint32 extended = readHooks(reader, attributes, eom_length);
  readAirHours(reader, extended);
  readTexts(reader);
  readRecordDate(reader);
  readPlayback(reader, extended);
  readTriggers(reader, extended);
}

// Offsets 0 to 51.

void ScottChunk::writeHead(DataWriter& writer, const String& length_text) const {
  // ATTR_EXTENDED_VALID is set on every write, because writeHooks always fills the extended word.
  uint8 attributes = ATTR_EXTENDED_VALID;
  // A length text without a colon, such as "14000", is the hours form.
  if (length_text.indexOf(':') < 0) attributes |= ATTR_LENGTH_IN_HOURS;
  if (isVoiceTrack()) attributes |= ATTR_VOICE_TRACK;
  if (rotator_) attributes |= ATTR_ROTATOR;
  writer << Skip(1);                                // 0: 1 byte
  writer << attributes;                             // 1: 1 byte
  writer << Skip(2);                                // 2: 2 bytes
  writer << SetLength(TITLE_LENGTH) << getTitle();  // 4: 43 bytes
  writer << SetLength(CART_LENGTH) << getCart();    // 47: 4 bytes
  writer << Skip(1);                                // 51: 1 byte
}

uint8 ScottChunk::readHead(DataReader& reader) {
  uint8 attributes = 0;
  String title, cart;
  reader >> Skip(1);                           // 0: 1 byte
  reader >> attributes;                        // 1: 1 byte
  reader >> Skip(2);                           // 2: 2 bytes
  reader >> SetLength(TITLE_LENGTH) >> title;  // 4: 43 bytes
  reader >> SetLength(CART_LENGTH) >> cart;    // 47: 4 bytes
  reader >> Skip(1);                           // 51: 1 byte
  // Only the voice track and rotator bits are kept from the attributes byte; on writing, the
  // length-in-hours bit is derived from formatLength.
  setTitle(title);
  setCart(cart);
  setVoiceTrack((attributes & ATTR_VOICE_TRACK) != 0);
  rotator_ = (attributes & ATTR_ROTATOR) != 0;
  return attributes;
}

// Offsets 52 to 64.

void ScottChunk::writeTimes(DataWriter& writer, const String& length_text) const {
  uint32 audio_start = getAudioStartTime();
  // The length is the audio end minus the audio start, split below into whole seconds and
  // hundredths.
  uint32 audio_length = getAudioEndTime() - audio_start;
  writer << SetLength(LENGTH_TEXT_LENGTH) << length_text;                          // 52: 5 bytes
  writer << static_cast<uint16>(audio_start / MS_PER_SECOND);                      // 57: 2 bytes
  // The millisecond remainder becomes hundredths: a start of 12,345 ms is stored as 12 s and 34,
  // losing the last 5 ms.
  writer << static_cast<uint16>(audio_start % MS_PER_SECOND / MS_PER_HUNDREDTH);   // 59: 2 bytes
  writer << static_cast<uint16>(audio_length / MS_PER_SECOND);                     // 61: 2 bytes
  writer << static_cast<uint16>(audio_length % MS_PER_SECOND / MS_PER_HUNDREDTH);  // 63: 2 bytes
}

void ScottChunk::readTimes(DataReader& reader) {
  String length_text;
  uint16 start_seconds = 0, start_hundredths = 0, length_seconds = 0, length_hundredths = 0;
  reader >> SetLength(LENGTH_TEXT_LENGTH) >> length_text;  // 52: 5 bytes
  reader >> start_seconds;                                 // 57: 2 bytes
  reader >> start_hundredths;                              // 59: 2 bytes
  // Rebuilds milliseconds from seconds and hundredths: 12 and 34 give 12,340 ms. The length text
  // read above is only logged, and the end time is the start plus the stored length.
  uint32 audio_start =
      uint32{start_seconds} * MS_PER_SECOND + uint32{start_hundredths} * MS_PER_HUNDREDTH;
  setAudioStartTime(audio_start);
  CCXX_LOG(ccxx::Log::TRACE, "title: %s, cart: %s, asclen: %s", getTitle().c_str(),
           getCart().c_str(), length_text.c_str());
  reader >> length_seconds;     // 61: 2 bytes
  reader >> length_hundredths;  // 63: 2 bytes
  setAudioEndTime(audio_start + uint32{length_seconds} * MS_PER_SECOND +
                  uint32{length_hundredths} * MS_PER_HUNDREDTH);
  CCXX_LOG(ccxx::Log::TRACE, "audio start time: %d, end time: %d",
           static_cast<int>(getAudioStartTime()), static_cast<int>(getAudioEndTime()));
}

// Offsets 65 to 78.

void ScottChunk::writeAirWindow(DataWriter& writer) const {
  DateTime air_start = getAirStartDate();
  DateTime air_end = getAirEndDate();
  // Dates are stored as MMDDYY and hours as hour bytes; minutes and seconds are not stored.
  writer << SetLength(DATE_TEXT_LENGTH) << formatDate(air_start);            // 65: 6 bytes
  writer << SetLength(DATE_TEXT_LENGTH) << formatDate(air_end);              // 71: 6 bytes
  writer << hourByte(air_start.getHour());                                   // 77: 1 byte
  // An end of exactly 23:59:59 is stored as 0 so that it reads back as end of day rather than as
  // 23:00:00.
  writer << (isEndOfDay(air_end) ? uint8{0} : hourByte(air_end.getHour()));  // 78: 1 byte
}

void ScottChunk::readAirWindow(DataReader& reader) {
  String start_text, end_text;
  uint8 start_hour = 0, end_hour = 0;
  reader >> SetLength(DATE_TEXT_LENGTH) >> start_text;  // 65: 6 bytes
  reader >> SetLength(DATE_TEXT_LENGTH) >> end_text;    // 71: 6 bytes
  DateTime air_start;
  // An unparsable start falls back to 1 January 1900 and an unparsable end to 31 December 9999,
  // the dates formatDate writes as "000000" and "999999". Both times are reset before the hour
  // bytes are applied.
  if (!parseDate(air_start, start_text)) air_start = DateTime(1900, 1, 1);
  air_start.setTime(ccxx::Time());
  DateTime air_end;
  if (!parseDate(air_end, end_text)) air_end = DateTime(9999, 12, 31);
  air_end.setTime(ccxx::Time());

  reader >> start_hour;  // 77: 1 byte
  reader >> end_hour;    // 78: 1 byte
  int hour = storedHour(start_hour);
  // A start without a valid hour begins at midnight.
  air_start.setHour(hour >= 0 ? hour : 0);
  hour = storedHour(end_hour);
  // An end with a valid hour gets that hour with zero minutes: 22:30 was written as 0x96 and reads
  // back as 22:00:00.
  if (hour >= 0)
    air_end.setHour(hour);
  else
    air_end.setTime(ccxx::Time(23, 59, 59));
  setAirStartDate(air_start);
  setAirEndDate(air_end);
  CCXX_LOG(ccxx::Log::TRACE, "air start date: %d/%d/%d %d:%02d:%02d", air_start.getYear(),
           air_start.getMonth(), air_start.getDay(), air_start.getHour(), air_start.getMinute(),
           air_start.getSecond());
  CCXX_LOG(ccxx::Log::TRACE, "air end date: %d/%d/%d %d:%02d:%02d", air_end.getYear(),
           air_end.getMonth(), air_end.getDay(), air_end.getHour(), air_end.getMinute(),
           air_end.getSecond());
}

// Offsets 79 to 83.

void ScottChunk::writeFormat(DataWriter& writer) const {
  // One byte each for digital ('D' or 'A') and stereo ('S' or 'M'); on reading, any other byte
  // means analog or mono.
  writer << (isDigitalAudio() ? 'D' : 'A');                        // 79: 1 byte
  // Stored in hundreds of Hz, truncated: 22,050 is stored as 220 and reads back as 22,000.
  writer << static_cast<uint16>(sample_rate_ / SAMPLE_RATE_UNIT);  // 80: 2 bytes
  writer << (isStereo() ? 'S' : 'M');                              // 82: 1 byte
  writer << compression_type_;                                     // 83: 1 byte
}

void ScottChunk::readFormat(DataReader& reader) {
  char digital = 0, stereo = 0;
  uint16 rate_word = 0;
  reader >> digital;            // 79: 1 byte
  reader >> rate_word;          // 80: 2 bytes
  reader >> stereo;             // 82: 1 byte
  reader >> compression_type_;  // 83: 1 byte
  // Only the exact letters 'D' and 'S' count as digital and stereo.
  setDigitalAudio(digital == 'D');
  sample_rate_ = static_cast<uint16>(rate_word * SAMPLE_RATE_UNIT);
  setStereo(stereo == 'S');
  CCXX_LOG(ccxx::Log::TRACE, "digital? %d, stereo? %d, compression: %d, sampleRate: %d",
           isDigitalAudio() ? 1 : 0, isStereo() ? 1 : 0, static_cast<int>(compression_type_),
           static_cast<int>(sample_rate_));
}

// Offsets 84 to 89.

void ScottChunk::writeEOM(DataWriter& writer) const {
  // The EOM start is stored signed, relative to the audio start, so that an EOM placed before the
  // audio start still reads back (to the tenth of a second).
  int64 eom_offset = static_cast<int64>(getEOMStartTime()) - getAudioStartTime();
  // The division truncates toward zero: an EOM 150 ms before the audio start is stored as -1 tenth
  // and reads back as 100 ms before it.
  writer << static_cast<int32>(eom_offset / static_cast<int64>(MS_PER_TENTH));  // 84: 4 bytes
  // The EOM length is stored in hundredths of a second.
  writer << static_cast<uint16>(getEOMLength() / MS_PER_HUNDREDTH);             // 88: 2 bytes
}

uint16 ScottChunk::readEOM(DataReader& reader) {
  int32 eom_word = 0;
  uint16 eom_length = 0;
  reader >> eom_word;  // 84: 4 bytes
  // The absolute EOM start is clamped into the uint32 range: a word of -5 with an audio start of
  // 200 ms gives -300, which is stored as 0.
  int64 eom_start = static_cast<int64>(eom_word) * MS_PER_TENTH + getAudioStartTime();
  setEOMStartTime(static_cast<uint32>(
      std::min<int64>(std::max<int64>(eom_start, 0), std::numeric_limits<uint32>::max())));
  CCXX_LOG(ccxx::Log::TRACE, "eomStartTime: %d", static_cast<int>(getEOMStartTime()));
  reader >> eom_length;  // 88: 2 bytes
  // The EOM length word is returned to readBody as stored, in hundredths, and is not set through a
  // setter here.
  return eom_length;
}

// Offsets 90 to 137.

void ScottChunk::writeHooks(DataWriter& writer) const {
  // The hook fields count as valid only when all three hook times are set, that is non-negative.
  bool hooks_valid = hook_start_time_ >= 0 && hook_eom_time_ >= 0 && hook_end_time_ >= 0;
  // Triggers are marked present on every write, since writeTriggers always emits all four words.
  uint32 extended = EXT_TRIGGERS_PRESENT;
  if (isAirHoursValid()) extended |= EXT_AIR_HOURS_VALID;
  if (isSqueezeLengthSet()) extended |= EXT_SQUEEZE_VALID;
  if (isInternetPlayAllowed()) extended |= EXT_INTERNET_PLAY;
  if (hooks_valid) extended |= EXT_HOOKS_VALID;
  // The hook start is stored as is; hook EOM and hook end are stored as distances from the hook
  // start, which is how the reader (and files from automation systems) take them.
  int32 hook_start = std::max<int32>(hook_start_time_, 0);
  // Example: hook start 10,000, hook EOM 25,000 and hook end 30,000 are stored as 10,000, 15,000
  // and 20,000; a time before the hook start is stored as 0.
  int32 hook_eom = hook_eom_time_ >= 0 ? std::max<int32>(hook_eom_time_ - hook_start, 0) : 0;
  int32 hook_end = hook_end_time_ >= 0 ? std::max<int32>(hook_end_time_ - hook_start, 0) : 0;
  writer << extended;                                          // 90: 4 bytes
  writer << hook_start;                                        // 94: 4 bytes
  writer << hook_eom;                                          // 98: 4 bytes
  writer << hook_end;                                          // 102: 4 bytes
  writer << Skip(HOOK_RESERVED_LENGTH);                        // 106: 16 bytes
  writer << SetLength(RESERVED_TEXT_LENGTH) << String::empty;  // 122: 16 bytes
}

uint32 ScottChunk::readHooks(DataReader& reader, uint8 attributes, uint16 eom_length) {
  uint32 extended = 0;
  int32 hook_start = 0, hook_eom = 0, hook_end = 0;
  reader >> extended;                    // 90: 4 bytes
  reader >> hook_start;                  // 94: 4 bytes
  reader >> hook_eom;                    // 98: 4 bytes
  reader >> hook_end;                    // 102: 4 bytes
  reader >> Skip(HOOK_RESERVED_LENGTH);  // 106: 16 bytes
  reader >> Skip(RESERVED_TEXT_LENGTH);  // 122: 16 bytes
  CCXX_LOG(ccxx::Log::TRACE, "eomlen: %d, attrib2 flags: %08X", static_cast<int>(eom_length),
           static_cast<unsigned>(extended));
  // Without the attributes flag the extended word is ignored, so every flag tested from it below
  // and in later sections is clear.
  if ((attributes & ATTR_EXTENDED_VALID) == 0) extended = 0;
  setInternetPlayAllowed((extended & EXT_INTERNET_PLAY) != 0);
  if ((extended & EXT_HOOKS_VALID) != 0) {
    hook_start_time_ = std::max<int32>(hook_start, 0);
    // Rebuilds absolute hook times from the stored distances: 10,000 + 15,000 gives 25,000,
    // clamped within int32.
    hook_eom_time_ = addClamped(hook_start_time_, std::max<int32>(hook_eom, 0));
    hook_end_time_ = addClamped(hook_start_time_, std::max<int32>(hook_end, 0));
  } else {
    // -1 marks the hooks unset, as writeHooks and dump test them.
    hook_start_time_ = hook_eom_time_ = hook_end_time_ = -1;
  }
  CCXX_LOG(ccxx::Log::TRACE, "flags2: %08X, hookStartTime: %d, hookEOMTime: %d, hookEndTime: %d",
           static_cast<unsigned>(extended), static_cast<int>(hook_start_time_),
           static_cast<int>(hook_eom_time_), static_cast<int>(hook_end_time_));
  return extended;
}

// Offsets 138 to 158.

void ScottChunk::writeAirHours(DataWriter& writer) const {
  // Without valid air hours, 21 zero bytes keep the later offsets in place.
  if (isAirHoursValid()) {
    unsigned char hours[AIR_HOUR_BYTES];
    encodeBitSet(valid_air_hours_, hours, AIR_HOUR_BYTES);
    writer.write(hours, AIR_HOUR_BYTES);  // 138: 21 bytes
  } else {
    writer << Skip(AIR_HOUR_BYTES);  // 138: 21 bytes
  }
}

void ScottChunk::readAirHours(DataReader& reader, uint32 extended) {
  unsigned char hours[AIR_HOUR_BYTES];
  // The bytes are consumed in every case so that later offsets stay right.
  reader.read(hours, AIR_HOUR_BYTES);  // 138: 21 bytes
  // extended is 0 unless the attributes byte marks it valid.
  bool hours_valid = (extended & EXT_AIR_HOURS_VALID) != 0;
  // When the hours are not valid, valid_air_hours_ keeps the bits this chunk had before the read,
  // because readBody runs on a copy.
  if (hours_valid) decodeBitSet(valid_air_hours_, hours, AIR_HOUR_BYTES);
  setAirHoursValid(hours_valid);
}

// Offsets 159 to 342.

void ScottChunk::writeTexts(DataWriter& writer) const {
  // Whole seconds from audio start to intro end, capped at 99, so an intro ending 7.9 s after the
  // start is written as "07".
  uint32 intro_seconds = std::min(
      forwardDistance(getAudioStartTime(), getIntroEndTime()) / MS_PER_SECOND, MAX_INTRO_SECONDS);
  String intro_text = ccxx::formatString("%02u", static_cast<unsigned>(intro_seconds));
  writer << Skip(PRE_ARTIST_RESERVED_LENGTH);                  // 159: 108 bytes
  writer << SetLength(ARTIST_LENGTH) << getArtist();           // 267: 34 bytes
  writer << SetLength(TRIVIA_LENGTH) << trivia_;               // 301: 34 bytes
  writer << SetLength(INTRO_LENGTH) << intro_text;             // 335: 2 bytes
  // A non-printable ending type is written as a space, the same rule readTexts applies.
  writer << (isPrintable(ending_type_) ? ending_type_ : ' ');  // 337: 1 byte
  writer << SetLength(YEAR_LENGTH) << year_;                   // 338: 4 bytes
  writer << Skip(1);                                           // 342: 1 byte
}

void ScottChunk::readTexts(DataReader& reader) {
  String artist, intro_text;
  reader >> Skip(PRE_ARTIST_RESERVED_LENGTH);     // 159: 108 bytes
  reader >> SetLength(ARTIST_LENGTH) >> artist;   // 267: 34 bytes
  reader >> SetLength(TRIVIA_LENGTH) >> trivia_;  // 301: 34 bytes
  setArtist(artist);
  CCXX_LOG(ccxx::Log::TRACE, "artist: %s, trivia: %s", artist.c_str(), trivia_.c_str());
  reader >> SetLength(INTRO_LENGTH) >> intro_text;  // 335: 2 bytes
  // A negative value is taken as 0; the intro end is the audio start plus these seconds in
  // milliseconds.
  int intro_seconds = std::max(intro_text.toInt(), 0);
  setIntroEndTime(multiplyClamped(static_cast<uint32>(intro_seconds), MS_PER_SECOND) +
                  getAudioStartTime());
  reader >> ending_type_;  // 337: 1 byte
  // Keeps the ending type printable, so dump and writeTexts see a character.
  if (!isPrintable(ending_type_)) ending_type_ = ' ';
  reader >> SetLength(YEAR_LENGTH) >> year_;  // 338: 4 bytes
  CCXX_LOG(ccxx::Log::TRACE, "introEndTime: %d, ending type: [%c], year: %s",
           static_cast<int>(getIntroEndTime()), ending_type_, year_.c_str());
  reader >> Skip(1);  // 342: 1 byte
}

// Offsets 343 to 349.

void ScottChunk::writeRecordDate(DataWriter& writer) const {
  // Only the hour of the record date is kept beside the MMDDYY text; minutes and seconds are lost.
  writer << hourByte(record_date_.getHour());                         // 343: 1 byte
  writer << SetLength(DATE_TEXT_LENGTH) << formatDate(record_date_);  // 344: 6 bytes
}

void ScottChunk::readRecordDate(DataReader& reader) {
  uint8 record_hour = 0;
  String record_text;
  reader >> record_hour;                                 // 343: 1 byte
  reader >> SetLength(DATE_TEXT_LENGTH) >> record_text;  // 344: 6 bytes
  DateTime record;
  // An unparsable record date falls back to 1 January 1900, the date formatDate writes as
  // "000000".
  if (!parseDate(record, record_text)) record = DateTime(1900, 1, 1);
  record.setTime(ccxx::Time());
  int hour = storedHour(record_hour);
  // Unlike the air end, a record date without a valid hour stays at midnight.
  if (hour >= 0) record.setHour(hour);
  record_date_ = record;
  CCXX_LOG(ccxx::Log::TRACE, "record date: %d/%d/%d %d:%02d:%02d", record.getYear(),
           record.getMonth(), record.getDay(), record.getHour(), record.getMinute(),
           record.getSecond());
}

// Offsets 350 to 374.

void ScottChunk::writePlayback(DataWriter& writer) const {
  // The chop size is stored in hundredths with the set bit on top: 1,234 ms gives 123 with
  // CHOP_SET and reads back as 1,230 ms. An unset chop size is written as 0, which reads back as
  // unset.
  uint32 chop_word = isChopSizeSet() ? (CHOP_SET | (chop_size_ / MS_PER_HUNDREDTH)) : 0;
  // The bit rate field holds kbit/s, and so does the in-memory value: no conversion either way.
  writer << mpeg_bit_rate_;                                           // 350: 2 bytes
  // The pitch is written with its set bit whether or not a pitch was given; readPlayback keeps
  // only the low 14 bits.
  writer << static_cast<uint16>(WORD_SET + pitch_);                   // 352: 2 bytes
  // The marker word that the filter plug-in build's decodePlayLevel looks for.
  writer << RESERVED_WORD;                                            // 354: 2 bytes
  writer << Skip(PRE_PLAY_LEVEL_RESERVED_LENGTH);                     // 356: 5 bytes
  writer << encodePlayLevel();                                        // 361: 2 bytes
  writer << chop_word;                                                // 363: 4 bytes
  writer << Skip(PRE_SQUEEZE_RESERVED_LENGTH);                        // 367: 4 bytes
  // The squeeze length is written in hundredths even when it is not set; the reader keeps it only
  // when the extended word carries EXT_SQUEEZE_VALID.
  writer << static_cast<uint32>(squeeze_length_ / MS_PER_HUNDREDTH);  // 371: 4 bytes
}

void ScottChunk::readPlayback(DataReader& reader, uint32 extended) {
  uint16 pitch_word = 0, reserved_word = 0, play_level_word = 0;
  uint32 chop_word = 0, squeeze_word = 0;
  reader >> mpeg_bit_rate_;                        // 350: 2 bytes
  reader >> pitch_word;                            // 352: 2 bytes
  reader >> reserved_word;                         // 354: 2 bytes
  reader >> Skip(PRE_PLAY_LEVEL_RESERVED_LENGTH);  // 356: 5 bytes
  reader >> play_level_word;                       // 361: 2 bytes
  reader >> chop_word;                             // 363: 4 bytes
  reader >> Skip(PRE_SQUEEZE_RESERVED_LENGTH);     // 367: 4 bytes
  reader >> squeeze_word;                          // 371: 4 bytes
  // A pitch word without its top bit reads as 0.
  pitch_ = (pitch_word & WORD_SET) != 0 ? static_cast<uint16>(pitch_word & PITCH_MASK) : 0;
  decodePlayLevel(reserved_word, play_level_word);
  bool chop_set = (chop_word & CHOP_SET) != 0;
  // The multiplication saturates, so even the largest 31-bit chop word gives a valid uint32.
  chop_size_ = chop_set ? multiplyClamped(chop_word & CHOP_MASK, MS_PER_HUNDREDTH) : 0;
  setFlag(FLAG_CHOP_SIZE_SET, chop_set);
  // Whether the squeeze length counts is taken from the extended word, not from the squeeze word
  // itself.
  bool squeeze_set = (extended & EXT_SQUEEZE_VALID) != 0;
  squeeze_length_ = squeeze_set ? multiplyClamped(squeeze_word, MS_PER_HUNDREDTH) : 0;
  setFlag(FLAG_SQUEEZE_LENGTH_SET, squeeze_set);
  CCXX_LOG(ccxx::Log::TRACE,
           "mpegBitRate: %d, pitch: %d, playLevel: %d, chopSize: %d, squeezeLength: %d",
           static_cast<int>(mpeg_bit_rate_), static_cast<int>(pitch_),
           static_cast<int>(play_level_), static_cast<int>(chop_size_),
           static_cast<int>(squeeze_length_));
}

// Offsets 375 to 423: four trigger words, then reserved bytes up to the end of the record.

void ScottChunk::writeTriggers(DataWriter& writer) const {
  for (unsigned i = 0; i < MAX_TRIGGERS; ++i) {
    const ScottTrigger& trigger = triggers_[i];
    // The id takes the top 8 bits and the time in tenths the low 24; a time beyond 24 bits loses
    // its high bits to the mask.
    uint32 word = (static_cast<uint32>(trigger.id) << TRIGGER_ID_SHIFT) |
                  ((trigger.time / MS_PER_TENTH) & TRIGGER_TIME_MASK);
    CCXX_LOG(ccxx::Log::TRACE, "encoding trigger #%d: id= %d, time= %d", static_cast<int>(i),
             static_cast<int>(trigger.id), static_cast<int>(trigger.time));
    writer << word;  // 375 + 4 i: 4 bytes
  }
  // Fills the rest of the record with skipped bytes so that it reaches BODY_LENGTH.
  int64 rest = static_cast<int64>(BODY_LENGTH) - writer.getOffset();
  CCXX_LOG(ccxx::Log::TRACE, "skipping the final %d bytes", static_cast<int>(rest));
  if (rest > 0) writer << Skip(rest);  // 391: 33 bytes
}

void ScottChunk::readTriggers(DataReader& reader, uint32 extended) {
  if ((extended & EXT_TRIGGERS_PRESENT) != 0) {
    for (unsigned i = 0; i < MAX_TRIGGERS; ++i) {
      uint32 word = 0;
      reader >> word;  // 375 + 4 i: 4 bytes
      // A zero word clears the slot. A non-zero word with id 0 keeps its time but does not count
      // as a set trigger.
      if (word != 0) {
        triggers_[i].id = static_cast<uint8>(word >> TRIGGER_ID_SHIFT);
        triggers_[i].time = (word & TRIGGER_TIME_MASK) * MS_PER_TENTH;
        CCXX_LOG(ccxx::Log::TRACE, "trigger #%d: id=%d, time=%d", static_cast<int>(i),
                 static_cast<int>(triggers_[i].id), static_cast<int>(triggers_[i].time));
      } else {
        clearTrigger(i);
      }
    }
  } else {
    // Without the flag, the four words are skipped and triggers_ keeps the values this chunk had
    // before the read.
    reader >> Skip(MAX_TRIGGERS * 4);  // 375: 16 bytes
    CCXX_LOG(ccxx::Log::TRACE, "(no triggers set)");
  }
  // Skips whatever remains up to BODY_LENGTH, and nothing when the offset is already there.
  int64 consumed = reader.getOffset();
  if (consumed < static_cast<int64>(BODY_LENGTH))
    reader >> Skip(static_cast<int64>(BODY_LENGTH) - consumed);  // 391: 33 bytes
}

// Prints the base fields, then this chunk's own fields. Hook times are shown only when
// non-negative, and the air hours only while valid. The record date is shown in its stored MMDDYY
// form, including the sentinels. Each trigger's id and time are shown only when isTriggerSet.
void ScottChunk::dump(std::ostream& os, unsigned indent) const {
  AutomationMetadataChunk::dump(os, indent);
  auto hook = [](int32 ms) { return ms < 0 ? String(NOT_SET) : timeSpanText(ms); };
  label(os, indent, "Year:") << year_ << '\n';
  label(os, indent, "Sample Rate:") << sample_rate_ << '\n';
  label(os, indent, "Hook Start Time:") << hook(hook_start_time_) << '\n';
  label(os, indent, "Hook EOM Time:") << hook(hook_eom_time_) << '\n';
  label(os, indent, "Hook End Time:") << hook(hook_end_time_) << '\n';
  label(os, indent, "Trivia:") << trivia_ << '\n';
  label(os, indent, "Air Hours Mask:")
      << (isAirHoursValid() ? valid_air_hours_.toString() : String(NOT_SET)) << '\n';
  label(os, indent, "Record Date:") << formatDate(record_date_) << '\n';
  label(os, indent, "Play Level Factor:") << getPlayLevelFactor() << '\n';
  label(os, indent, "MPEG Bitrate:") << mpeg_bit_rate_ << '\n';
  label(os, indent, "Pitch Factor:") << getPitchFactor() << '\n';
  label(os, indent, "Compression:") << compressionName(compression_type_) << '\n';
  label(os, indent, "Ending Type:") << ending_type_ << '\n';
  label(os, indent, "Chop Size:") << (isChopSizeSet() ? timeSpanText(chop_size_) : String(NOT_SET))
                                  << '\n';
  label(os, indent, "Squeeze Length:")
      << (isSqueezeLengthSet() ? timeSpanText(squeeze_length_) : String(NOT_SET)) << '\n';
  label(os, indent, "Voice Track:") << boolWord(isVoiceTrack()) << '\n';
  label(os, indent, "Stereo:") << boolWord(isStereo()) << '\n';
  label(os, indent, "Digital Audio:") << boolWord(isDigitalAudio()) << '\n';
  label(os, indent, "Internet Play OK:") << boolWord(isInternetPlayAllowed()) << '\n';
  for (unsigned i = 0; i < MAX_TRIGGERS; ++i) {
    String name = ccxx::formatString("Trigger #%u:", i + 1);
    label(os, indent, name.c_str());
    if (isTriggerSet(i))
      os << std::setw(3) << static_cast<int>(triggers_[i].id) << "  "
         << timeSpanText(triggers_[i].time);
    else
      os << NOT_SET;
    os << '\n';
  }
  os << std::endl;
}

}  // namespace sonorel
