/*
 * Reads and writes the av10 chunk: a little-endian 16-bit payload length, then records of key,
 * zero byte, VALUE_MARK, value and zero byte, closed by one more zero byte. Writing builds the
 * whole payload first, so its length can be checked before any byte goes out. Reading allocates
 * only what the chunk holds, skips whatever is left of the body, then scans the records into a
 * copy that is assigned back. store maps each known key to a field and drops any other key.
 */
#include "sonorel/broadcast/av10_chunk.h"

#include <algorithm>
#include <cstring>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "riff/chunk_body_scope.h"

#define LOG_SOURCE "av10_chunk"

namespace sonorel {

using ccxx::Align;
using ccxx::Blob;
using ccxx::DataReader;
using ccxx::DataWriter;
using ccxx::DateTime;
using ccxx::int64;
using ccxx::SetEndianness;
using ccxx::SetLength;
using ccxx::String;
using ccxx::uint16;
using ccxx::uint32;
using ccxx::uint64;
using ccxx::uint8;

const char* const AV10Chunk::TYPE_ID = "av10";

namespace {

// Size of the uint16 that precedes the payload; read() counts it with the payload bytes when
// working out what is left of the body.
constexpr size_t PAYLOAD_LENGTH_FIELD = 2;
constexpr uint64 MS_PER_SECOND = 1000;
// Upper bound for clamping stored seconds and for saturating the conversion of seconds to ms.
constexpr uint64 MAX_UINT32 = 0xFFFFFFFFu;

// Keys of the payload records.
const char* const KEY_AUDIO_START_END = "1";
const char* const KEY_EOM = "2";
const char* const KEY_CATEGORY = "C";
const char* const KEY_ARTIST = "CI";
const char* const KEY_CLASS = "CL";
const char* const KEY_CODES = "CO";
const char* const KEY_DESCRIPTION = "D";
const char* const KEY_DURATION = "DD";
const char* const KEY_G = "G";
const char* const KEY_AIR_END = "K";
const char* const KEY_INTRO = "IN";
const char* const KEY_CART = "N";
const char* const KEY_OUT_CUE = "Q";
const char* const KEY_AIR_START = "S";
const char* const KEY_SR = "SR";

// Keys "K" and "S" hold a date-time as whole seconds since 1970-01-01 00:00:00 in eight hex
// digits ("%08X"), written and read the same way; dates outside 1970 to 2106 are clamped to
// that range.
uint32 toStoredSeconds(const DateTime& date_time) {
  int64 ms;
  try {
    ms = date_time.getTime();
  } catch (const ccxx::Exception&) {
    // A date-time whose ms value cannot be had is clamped by its year alone: before 1970 to 0,
    // otherwise to 0xFFFFFFFF.
    return date_time.getYear() < 1970 ? 0 : static_cast<uint32>(MAX_UINT32);
  }
  if (ms < 0) return 0;
  // Example: 1,700,000,123,456 ms gives 1,700,000,123 s, which fits 32 bits; the milliseconds are
  // dropped, so a date written and read back loses them.
  uint64 seconds = static_cast<uint64>(ms) / MS_PER_SECOND;
  return static_cast<uint32>(std::min(seconds, MAX_UINT32));
}

DateTime fromStoredSeconds(const String& hex) {
  // Hex values above 0xFFFFFFFF are clamped, so a date read back stays inside the range
  // toStoredSeconds writes.
  uint64 seconds = std::min<uint64>(hex.toUInt64(16), MAX_UINT32);
  return DateTime(static_cast<int64>(seconds * MS_PER_SECOND));
}

// Whole seconds to ms, saturating where the product would not fit 32 bits.
uint32 secondsToMs(uint32 seconds) {
  // Example: 5,000,000 s would be 5,000,000,000 ms, which is over 32 bits, so the result is
  // 0xFFFFFFFF.
  return static_cast<uint32>(std::min<uint64>(uint64{seconds} * MS_PER_SECOND, MAX_UINT32));
}

// Lays out one record exactly as scanPayload expects to find it, with the key and the value each
// ending in a zero byte.
void appendRecord(Blob& payload, const char* key, const String& value) {
  static const uint8 ZERO = 0;
  payload.append(key, std::strlen(key));
  payload.append(&ZERO, 1);
  payload.append(&AV10Chunk::VALUE_MARK, 1);
  payload.append(value.data(), value.length());
  payload.append(&ZERO, 1);
}

// Position of the first zero byte at or after from; length when there is none.
size_t findZero(const uint8* bytes, size_t length, size_t from) {
  // memchr runs only while from lies inside the buffer, so from == length returns length without
  // reading any byte.
  const void* hit = from < length ? std::memchr(bytes + from, 0, length - from) : nullptr;
  return hit ? static_cast<size_t>(static_cast<const uint8*>(hit) - bytes) : length;
}

}  // namespace

AV10Chunk::AV10Chunk(unsigned size) : AutomationMetadataChunk(TYPE_ID, size) {}

AV10Chunk::~AV10Chunk() = default;

// Every key is written in a fixed order, even when its value is empty. The intro end is stored in
// whole seconds, so 2,500 ms is written as 2 and read back as 2,000 ms.
Blob AV10Chunk::buildPayload() const {
  Blob payload;
  appendRecord(payload, KEY_AUDIO_START_END,
               ccxx::formatString("%u,%u", static_cast<unsigned>(getAudioStartTime()),
                                  static_cast<unsigned>(getAudioEndTime())));
  // The EOM record holds the start and the length; store reads back only the start.
  appendRecord(payload, KEY_EOM,
               ccxx::formatString("%u,%u", static_cast<unsigned>(getEOMStartTime()),
                                  static_cast<unsigned>(getEOMLength())));
  appendRecord(payload, KEY_CATEGORY, getCategory());
  appendRecord(payload, KEY_ARTIST, getArtist());
  appendRecord(payload, KEY_CLASS, class_);
  appendRecord(payload, KEY_CODES, codes_);
  appendRecord(payload, KEY_DESCRIPTION, description_);
  appendRecord(payload, KEY_DURATION,
               ccxx::formatString("%u", static_cast<unsigned>(audio_duration_)));
  appendRecord(payload, KEY_G, g_);
  appendRecord(payload, KEY_AIR_END,
               ccxx::formatString("%08X", static_cast<unsigned>(toStoredSeconds(getAirEndDate()))));
  appendRecord(payload, KEY_INTRO,
               ccxx::formatString("%u", static_cast<unsigned>(getIntroEndTime() / MS_PER_SECOND)));
  appendRecord(payload, KEY_CART, getCart());
  appendRecord(payload, KEY_OUT_CUE, out_cue_);
  appendRecord(
      payload, KEY_AIR_START,
      ccxx::formatString("%08X", static_cast<unsigned>(toStoredSeconds(getAirStartDate()))));
  appendRecord(payload, KEY_SR, sr_);
  static const uint8 END_OF_LIST = 0;
  // This final zero is read as a key with nothing after it, which ends the scan.
  payload.append(&END_OF_LIST, 1);
  return payload;
}

void AV10Chunk::write(DataWriter& writer) {
  Blob payload = buildPayload();
  // A longer payload would be stored with a wrong length and corrupt everything after it.
  if (payload.getLength() > MAX_PAYLOAD_LENGTH)
    throw ccxx::IOException(ccxx::formatString("av10 payload of %u bytes exceeds %u bytes",
                                               static_cast<unsigned>(payload.getLength()),
                                               static_cast<unsigned>(MAX_PAYLOAD_LENGTH)));
  ChunkBodyScope body(writer, 0);
  writer << SetEndianness(ccxx::ENDIAN_LITTLE) << static_cast<uint16>(payload.getLength());
  // Align(2) adds one pad byte when the write position is odd after the payload.
  writer << SetLength(payload.getLength()) << payload << Align(2);
}

void AV10Chunk::read(DataReader& reader) {
  ChunkBodyScope body(reader, getLength());
  uint16 declared = 0;
  reader >> SetEndianness(ccxx::ENDIAN_LITTLE) >> declared;

  // Only what the chunk really holds is allocated and read, whatever the length field claims.
  size_t wanted = declared;
  int64 remaining = reader.getRemaining();
  // UNBOUNDED means the reader knows no end to the body, so the declared length is taken as it
  // stands.
  if (remaining != ccxx::DataEncoder::UNBOUNDED)
    wanted = static_cast<size_t>(std::min<int64>(wanted, std::max<int64>(remaining, 0)));
  Blob payload(wanted);
  // readAvailable can deliver fewer bytes than were asked for; the blob is trimmed to the number
  // that arrived.
  size_t got = wanted ? reader.readAvailable(payload.getData(), wanted) : 0;
  payload.setLength(got);
  if (got < declared)
    CCXX_LOG(ccxx::Log::WARNING,
             "payload length %u reaches beyond the chunk; scanning the %u bytes present",
             static_cast<unsigned>(declared), static_cast<unsigned>(got));

  // Example: a chunk length of 120 and 100 payload bytes read give 102 bytes consumed, so 18 bytes
  // are skipped, but never more than the reader still holds.
  uint32 consumed = static_cast<uint32>(PAYLOAD_LENGTH_FIELD + got);
  if (getLength() > consumed) {
    int64 rest = getLength() - consumed;
    remaining = reader.getRemaining();
    if (remaining != ccxx::DataEncoder::UNBOUNDED) rest = std::min(rest, remaining);
    if (rest > 0) reader.skip(rest);
  }

  // The records are decoded into a copy and assigned back in one step, so this chunk changes only
  // after the whole scan has run.
  AV10Chunk result(*this);
  result.scanPayload(payload);
  *this = result;
}

void AV10Chunk::scanPayload(const Blob& payload) {
  const uint8* bytes = payload.getData();
  const size_t length = payload.getLength();
  size_t key_start = 0;
  // Each pass consumes one record or one key without a value; a record cut off by the end of the
  // payload is dropped, and so is everything after it.
  while (key_start < length) {
    size_t key_end = findZero(bytes, length, key_start);
    if (key_end >= length) break;
    size_t mark = key_end + 1;
    if (mark >= length) break;
    if (bytes[mark] != VALUE_MARK) {
      // A key without a value: the next key starts right after its zero byte.
      key_start = mark;
      continue;
    }
    size_t value_start = mark + 1;
    size_t value_end = findZero(bytes, length, value_start);
    if (value_end >= length) break;
    String key(reinterpret_cast<const char*>(bytes + key_start), key_end - key_start);
    String value(reinterpret_cast<const char*>(bytes + value_start), value_end - value_start);
    CCXX_LOG(ccxx::Log::TRACE, "decoded: %s = %s", key.c_str(), value.c_str());
    store(key, value);
    key_start = value_end + 1;
  }
}

void AV10Chunk::store(const String& key, const String& value) {
  if (key == KEY_AUDIO_START_END) {
    // The value reads "start,end": the start comes from the whole text and the end from the text
    // after the first comma; without a comma, only the start is set.
    setAudioStartTime(value.toUInt());
    int comma = value.indexOf(',');
    if (comma >= 0) setAudioEndTime(value.substring(static_cast<size_t>(comma) + 1).toUInt());
  } else if (key == KEY_EOM) {
    // The second number (the EOM length) follows from the audio end and is not read back.
    setEOMStartTime(value.toUInt());
  } else if (key == KEY_CATEGORY) {
    setCategory(value);
  } else if (key == KEY_ARTIST) {
    setArtist(value);
  } else if (key == KEY_CLASS) {
    class_ = value;
  } else if (key == KEY_CODES) {
    codes_ = value;
  } else if (key == KEY_DESCRIPTION) {
    description_ = value;
  } else if (key == KEY_DURATION) {
    audio_duration_ = value.toUInt();
  } else if (key == KEY_G) {
    g_ = value;
  } else if (key == KEY_AIR_END) {
    setAirEndDate(fromStoredSeconds(value));
  } else if (key == KEY_INTRO) {
    // The value is stored in whole seconds and is turned back into ms, saturating at 32 bits.
    setIntroEndTime(secondsToMs(value.toUInt()));
  } else if (key == KEY_CART) {
    setCart(value);
  } else if (key == KEY_OUT_CUE) {
    out_cue_ = value;
  } else if (key == KEY_AIR_START) {
    setAirStartDate(fromStoredSeconds(value));
  } else if (key == KEY_SR) {
    sr_ = value;
  }
}

// Prints the shared fields first, then the fields that only av10 has.
void AV10Chunk::dump(std::ostream& os, unsigned indent) const {
  AutomationMetadataChunk::dump(os, indent);
  label(os, indent, "Audio duration:") << audio_duration_ << '\n';
  label(os, indent, "Client Info:") << client_info_ << '\n';
  label(os, indent, "Description:") << description_ << '\n';
  label(os, indent, "Class:") << class_ << '\n';
  label(os, indent, "Out Cue:") << out_cue_ << '\n';
  label(os, indent, "Codes:") << codes_ << '\n';
  label(os, indent, "G:") << g_ << '\n';
  label(os, indent, "SR:") << sr_ << std::endl;
}

}  // namespace sonorel
