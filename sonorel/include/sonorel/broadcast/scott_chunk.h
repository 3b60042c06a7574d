#pragma once

#include <ostream>

#include "ccxx/bit_set.h"
#include "ccxx/date_time.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/broadcast/automation_metadata_chunk.h"
#include "sonorel/export.h"

namespace sonorel {

// The `scot` chunk: the fixed 424-byte cue and scheduling record of radio automation systems.
// Title, artist, cart, the positions in ms (audio start and end, intro end, EOM start) and the air
// window live in the base class; this class adds the record's own fields and its byte layout.
class SONOREL_API ScottChunk : public AutomationMetadataChunk {
 public:
  static const char* const TYPE_ID;
  // The reader consumes exactly this many bytes; writers may append more after them.
  static constexpr size_t BODY_LENGTH = 424;
  static constexpr unsigned AIR_HOURS = 168;
  static constexpr unsigned AIR_HOUR_BYTES = AIR_HOURS / 8;
  static constexpr unsigned MAX_TRIGGERS = 4;

  // Bits of the flags byte.
  enum ScottFlags : ccxx::uint8 {
    FLAG_VOICE_TRACK = 1u << 0,
    FLAG_STEREO = 1u << 1,
    FLAG_DIGITAL_AUDIO = 1u << 2,
    FLAG_AIR_HOURS_VALID = 1u << 3,
    FLAG_PLAY_LEVEL_SET = 1u << 4,
    FLAG_SQUEEZE_LENGTH_SET = 1u << 5,
    FLAG_CHOP_SIZE_SET = 1u << 6,
    FLAG_INTERNET_PLAY_ALLOWED = 1u << 7,
  };

  // A trigger: id 0 means the slot is unused; time in ms.
  struct ScottTrigger {
    ccxx::uint8 id = 0;
    ccxx::uint32 time = 0;
  };

  explicit ScottChunk(unsigned size = 0);
  ScottChunk(const ScottChunk&) = default;
  ScottChunk& operator=(const ScottChunk&) = default;
  ~ScottChunk() override;

  // Reads the 424-byte record. A body that ends early makes the reader throw; the chunk then keeps
  // the values it had before the call. Unparsable dates fall back to 1900-01-01 (air start,
  // record date) or 9999-12-31 (air end) and never fail the read.
  void read(ccxx::DataReader& reader) override;
  // Writes the 424-byte record.
  void write(ccxx::DataWriter& writer) override;
  // The base class's lines, then this record's own fields.
  void dump(std::ostream& os, unsigned indent) const override;

  ccxx::String getYear() const { return year_; }
  void setYear(const ccxx::String& year) { year_ = year; }
  // The sample rate in Hz (44100, not 441): the record stores it divided by
  // 100, and reading multiplies the stored word by 100 again.
  ccxx::uint16 getSampleRate() const { return sample_rate_; }
  void setSampleRate(ccxx::uint16 rate) { sample_rate_ = rate; }
  // Hook times in ms; negative means no hook.
  ccxx::int32 getHookStartTime() const { return hook_start_time_; }
  void setHookStartTime(ccxx::int32 ms) { hook_start_time_ = ms; }
  ccxx::int32 getHookEOMTime() const { return hook_eom_time_; }
  void setHookEOMTime(ccxx::int32 ms) { hook_eom_time_ = ms; }
  ccxx::int32 getHookEndTime() const { return hook_end_time_; }
  void setHookEndTime(ccxx::int32 ms) { hook_end_time_ = ms; }
  ccxx::String getTrivia() const { return trivia_; }
  void setTrivia(const ccxx::String& trivia) { trivia_ = trivia; }
  ccxx::DateTime getRecordDate() const { return record_date_; }
  void setRecordDate(const ccxx::DateTime& date) { record_date_ = date; }
  // In kbit/s, as stored in the record's 16-bit field (so 128, 256 and 320 all fit).
  ccxx::uint16 getMpegBitRate() const { return mpeg_bit_rate_; }
  void setMpegBitRate(ccxx::uint16 kbps) { mpeg_bit_rate_ = kbps; }
  // Pitch factor x 1000.
  ccxx::uint16 getPitch() const { return pitch_; }
  void setPitch(ccxx::uint16 pitch) { pitch_ = pitch; }
  // Play level factor x 1000.
  ccxx::uint16 getPlayLevel() const { return play_level_; }
  void setPlayLevel(ccxx::uint16 level) { play_level_ = level; }
  ccxx::uint8 getCompressionType() const { return compression_type_; }
  void setCompressionType(ccxx::uint8 type) { compression_type_ = type; }
  char getEndingType() const { return ending_type_; }
  void setEndingType(char type) { ending_type_ = type; }
  ccxx::uint32 getChopSize() const { return chop_size_; }
  // Also marks the chop size as set.
  void setChopSize(ccxx::uint32 ms);
  ccxx::uint32 getSqueezeLength() const { return squeeze_length_; }
  // Also marks the squeeze length as set.
  void setSqueezeLength(ccxx::uint32 ms);

  float getPitchFactor() const;
  void setPitchFactor(float factor);
  // The play level / 1000 when a play level is set, else 0.
  float getPlayLevelFactor() const;
  // Stores factor x 1000 and marks the play level as set.
  void setPlayLevelFactor(float factor);

  bool isVoiceTrack() const { return hasFlag(FLAG_VOICE_TRACK); }
  void setVoiceTrack(bool on) { setFlag(FLAG_VOICE_TRACK, on); }
  bool isStereo() const { return hasFlag(FLAG_STEREO); }
  void setStereo(bool on) { setFlag(FLAG_STEREO, on); }
  bool isDigitalAudio() const { return hasFlag(FLAG_DIGITAL_AUDIO); }
  void setDigitalAudio(bool on) { setFlag(FLAG_DIGITAL_AUDIO, on); }
  bool isInternetPlayAllowed() const { return hasFlag(FLAG_INTERNET_PLAY_ALLOWED); }
  void setInternetPlayAllowed(bool on) { setFlag(FLAG_INTERNET_PLAY_ALLOWED, on); }
  bool isAirHoursValid() const { return hasFlag(FLAG_AIR_HOURS_VALID); }
  void setAirHoursValid(bool on) { setFlag(FLAG_AIR_HOURS_VALID, on); }
  bool isPlayLevelSet() const { return hasFlag(FLAG_PLAY_LEVEL_SET); }
  bool isChopSizeSet() const { return hasFlag(FLAG_CHOP_SIZE_SET); }
  bool isSqueezeLengthSet() const { return hasFlag(FLAG_SQUEEZE_LENGTH_SET); }
  bool isRotator() const { return rotator_; }
  void setRotator(bool on) { rotator_ = on; }

  // Valid air hours, one per hour of a week (index 0 to 167). These change only the hours, not
  // the air-hours-valid flag.
  void setValidAirHour(unsigned index);
  void clearValidAirHour(unsigned index);
  bool isValidAirHour(unsigned index) const;
  void clearAllValidAirHours();
  void setAllValidAirHours();
  ccxx::BitSet& getValidAirHours() { return valid_air_hours_; }
  const ccxx::BitSet& getValidAirHours() const { return valid_air_hours_; }

  // Triggers, index 0 to 3. Setters and clears ignore a larger index; getters answer 0 for it.
  void setTriggerID(unsigned index, ccxx::uint8 id);
  ccxx::uint8 getTriggerID(unsigned index) const;
  void setTriggerTime(unsigned index, ccxx::uint32 ms);
  ccxx::uint32 getTriggerTime(unsigned index) const;
  bool isTriggerSet(unsigned index) const;
  void clearTrigger(unsigned index);

 private:
  bool hasFlag(ccxx::uint8 flag) const { return (flags_ & flag) != 0; }
  void setFlag(ccxx::uint8 flag, bool on) {
    flags_ = static_cast<ccxx::uint8>(on ? (flags_ | flag) : (flags_ & ~flag));
  }

  void readBody(ccxx::DataReader& reader);
  // One write and one read per section of the record, in offset order. Readers hand on what later
  // sections need: the attributes byte, the stored EOM length (only logged) and the extended
  // attributes (0 when the attributes byte does not mark them valid).
  // 0-51: attributes, title, cart. The length text decides the hours-form attribute bit.
  void writeHead(ccxx::DataWriter& writer, const ccxx::String& length_text) const;
  ccxx::uint8 readHead(ccxx::DataReader& reader);
  // 52-64: length text, audio start and length.
  void writeTimes(ccxx::DataWriter& writer, const ccxx::String& length_text) const;
  void readTimes(ccxx::DataReader& reader);
  // 65-78: air start and end dates and hours.
  void writeAirWindow(ccxx::DataWriter& writer) const;
  void readAirWindow(ccxx::DataReader& reader);
  // 79-83: digital, sample rate, stereo, compression.
  void writeFormat(ccxx::DataWriter& writer) const;
  void readFormat(ccxx::DataReader& reader);
  // 84-89: EOM start and length.
  void writeEOM(ccxx::DataWriter& writer) const;
  ccxx::uint16 readEOM(ccxx::DataReader& reader);
  // 90-137: extended attributes, hook times, reserved bytes.
  void writeHooks(ccxx::DataWriter& writer) const;
  ccxx::uint32 readHooks(ccxx::DataReader& reader, ccxx::uint8 attributes, ccxx::uint16 eom_length);
  // 138-158: valid air hours.
  void writeAirHours(ccxx::DataWriter& writer) const;
  void readAirHours(ccxx::DataReader& reader, ccxx::uint32 extended);
  // 159-342: artist, trivia, intro, ending type, year.
  void writeTexts(ccxx::DataWriter& writer) const;
  void readTexts(ccxx::DataReader& reader);
  // 343-349: record hour and date.
  void writeRecordDate(ccxx::DataWriter& writer) const;
  void readRecordDate(ccxx::DataReader& reader);
  // 350-374: MPEG bit rate, pitch, play level, chop size, squeeze length.
  void writePlayback(ccxx::DataWriter& writer) const;
  void readPlayback(ccxx::DataReader& reader, ccxx::uint32 extended);
  // 375-423: triggers, then reserved bytes up to the record's end.
  void writeTriggers(ccxx::DataWriter& writer) const;
  void readTriggers(ccxx::DataReader& reader, ccxx::uint32 extended);
  // The stored play-level word, and the play level with its flag from the stored words; kept
  // apart because builds of the record for other hosts treat the play level differently.
  ccxx::uint16 encodePlayLevel() const;
  void decodePlayLevel(ccxx::uint16 reserved_word, ccxx::uint16 play_level_word);

  // Length text of the EOM position: "MM:SS" below 100 minutes, else "HMMSS" (at most 95959).
  ccxx::String formatLength() const;
  // Six-digit month-day-year text of a date; 1900-01-01 and 9999-12-31 are "000000" and "999999".
  static ccxx::String formatDate(const ccxx::DateTime& date);
  // Sets month, day and year from a six-digit text; false when it is not a valid date.
  static bool parseDate(ccxx::DateTime& date, const ccxx::String& text);
  static void encodeBitSet(const ccxx::BitSet& bits, unsigned char* bytes, unsigned count);
  static void decodeBitSet(ccxx::BitSet& bits, const unsigned char* bytes, unsigned count);

  ccxx::String year_;
  ccxx::uint16 sample_rate_ = 0;
  // Hook times are held absolute (ms from the audio start). In the record the hook start word is
  // absolute and the hook EOM and hook end words are distances from the hook start, on writing
  // and on reading alike.
  ccxx::int32 hook_start_time_ = -1;
  ccxx::int32 hook_eom_time_ = -1;
  ccxx::int32 hook_end_time_ = -1;
  ccxx::String trivia_;
  ccxx::BitSet valid_air_hours_;
  ccxx::DateTime record_date_;
  ccxx::uint16 play_level_ = 0;
  // kbit/s, the unit of the record's 16-bit field; stored and read without conversion.
  ccxx::uint16 mpeg_bit_rate_ = 0;
  ccxx::uint16 pitch_ = 0;
  ccxx::uint8 compression_type_ = 0;
  char ending_type_ = ' ';
  // Stored as chop size / 10 with bit 31 of the word marking a set chop size, on both sides.
  ccxx::uint32 chop_size_ = 0;
  // Stored as squeeze length / 10 in the word at offset 371 (after four reserved bytes at 367),
  // on both sides; valid with extended attribute bit 0x04.
  ccxx::uint32 squeeze_length_ = 0;
  ccxx::uint8 flags_ = 0;
  bool rotator_ = false;
  ScottTrigger triggers_[MAX_TRIGGERS];
};

}  // namespace sonorel
