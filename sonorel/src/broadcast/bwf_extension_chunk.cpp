#include "sonorel/broadcast/bwf_extension_chunk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "ccxx/exception.h"
#include "ccxx/hex.h"
#include "ccxx/log.h"
#include "riff/chunk_body_scope.h"

#define LOG_SOURCE "bwf_extension_chunk"

namespace sonorel {

using ccxx::Align;
using ccxx::DataReader;
using ccxx::DataWriter;
using ccxx::DateTime;
using ccxx::int64;
using ccxx::SetEndianness;
using ccxx::SetLength;
using ccxx::SetStringPadding;
using ccxx::String;

const char* const BWFExtensionChunk::TYPE_ID = "bext";

namespace {

// Positions of the separators in "YYYY/MM/DD" and "HH:MM:SS".
constexpr size_t DATE_SEPARATORS[] = {4, 7};
constexpr size_t TIME_SEPARATORS[] = {2, 5};

// Dates are stored as year/month/day (10 characters), times as hours:minutes:seconds (8).
const ccxx::DateTimeFormat& bextFormat() {
  static const ccxx::DateTimeFormat format(ccxx::DateTimeFormat::DEFAULT_DATE_TIME_PATTERN,
                                           "%0Y/%0m/%0d", "%0H:%0M:%0S");
  return format;
}

// Producers differ in the separators they put between the numbers; they are made uniform before
// the text is parsed.
template <size_t N>
String withSeparators(const String& text, const size_t (&positions)[N], char separator) {
  if (text.isNull()) return text;
  std::string s = text.str();
  for (size_t position : positions)
    if (position < s.size()) s[position] = separator;
  return String(s);
}

// A little-endian 16-bit field of the reserved bytes.
ccxx::int16 littleEndian16(const ccxx::Blob& bytes, size_t offset) {
  ccxx::uint16 v = static_cast<ccxx::uint16>(bytes[offset] | (bytes[offset + 1] << 8));
  ccxx::int16 signed_v;
  std::memcpy(&signed_v, &v, sizeof signed_v);
  return signed_v;
}

// Hundredths as a decimal with two places and the unit ("-23.00 LUFS"), or "(not set)".
std::string hundredthsText(ccxx::int16 value, const char* unit) {
  if (value == BWFExtensionChunk::LOUDNESS_NOT_SET) return "(not set)";
  const int v = value;
  const int magnitude = std::abs(v);
  char text[32];
  std::snprintf(text, sizeof text, "%s%d.%02d %s", v < 0 ? "-" : "", magnitude / 100,
                magnitude % 100, unit);
  return text;
}

}  // namespace

BWFExtensionChunk::BWFExtensionChunk(unsigned size) : Chunk(TYPE_ID, size) {}

BWFExtensionChunk::~BWFExtensionChunk() = default;

void BWFExtensionChunk::read(DataReader& reader) {
  ChunkBodyScope body(reader, getLength());
  // Read into a copy so that a body that fails half-way leaves this chunk as it was.
  BWFExtensionChunk result(*this);
  result.readBody(reader);
  *this = result;
}

void BWFExtensionChunk::readBody(DataReader& reader) {
  String date_text, time_text;
  reader >> SetEndianness(ccxx::ENDIAN_LITTLE) >> SetStringPadding(false);
  reader >> SetLength(DESCRIPTION_LENGTH) >> description_;
  reader >> SetLength(ORIGINATOR_LENGTH) >> originator_;
  reader >> SetLength(ORIGINATOR_REF_LENGTH) >> originator_ref_;
  reader >> SetLength(DATE_LENGTH) >> date_text >> SetLength(TIME_LENGTH) >> time_text;
  stored_date_text_ = date_text;
  stored_time_text_ = time_text;
  date_text = withSeparators(date_text, DATE_SEPARATORS, '/');
  time_text = withSeparators(time_text, TIME_SEPARATORS, ':');
  CCXX_LOG(ccxx::Log::TRACE,
           "desc: %s, originator: %s, originator ref: %s, date_str: %s, time_str: %s",
           description_.c_str(), originator_.c_str(), originator_ref_.c_str(), date_text.c_str(),
           time_text.c_str());
  try {
    origination_date_ =
        DateTime(bextFormat().parseDate(date_text), bextFormat().parseTime(time_text));
  } catch (const ccxx::ParseException& e) {
    throw ccxx::IOException(e.getMessage());
  }

  reader >> time_ref_ >> version_;
  reader >> SetLength(UMID_LENGTH) >> umid_ >> SetLength(RESERVED_LENGTH) >> reserved_data_;
  // The reserved data keeps all 190 bytes as stored; version 2 gives the first ten a meaning.
  for (size_t i = 0; i < LOUDNESS_COUNT; ++i)
    loudness_[i] = hasLoudness() ? littleEndian16(reserved_data_, 2 * i) : LOUDNESS_NOT_SET;
  // The coding history runs to the end of the body; the scope bounds the body whenever the
  // chunk's length is known.
  int64 remaining = reader.getRemaining();
  coding_history_width_ = 0;
  if (remaining == ccxx::DataEncoder::UNBOUNDED) {
    reader >> SetLength(0) >> coding_history_;
  } else if (remaining > 0) {
    if (static_cast<ccxx::uint64>(remaining) > std::numeric_limits<size_t>::max())
      throw ccxx::IOException("bext coding history too long");
    coding_history_width_ = static_cast<size_t>(remaining);
    reader >> SetLength(coding_history_width_) >> coding_history_;
  } else {
    coding_history_ = String::empty;
  }
  if ((reader.getOffset() & 1) != 0 && reader.getRemaining() > 0) reader >> Align(2);
  CCXX_LOG(ccxx::Log::TRACE, "timeRef: %llu, version: %u, codingHistory: %s",
           static_cast<unsigned long long>(time_ref_), static_cast<unsigned>(version_),
           coding_history_.c_str());
}

void BWFExtensionChunk::write(DataWriter& writer) {
  ChunkBodyScope body(writer, 0);
  // Text fields are zero-filled whatever padding the caller's context had.
  writer << SetEndianness(ccxx::ENDIAN_LITTLE) << SetStringPadding(false);
  writer << SetLength(DESCRIPTION_LENGTH) << description_;
  writer << SetLength(ORIGINATOR_LENGTH) << originator_;
  writer << SetLength(ORIGINATOR_REF_LENGTH) << originator_ref_;
  const bool as_read = !stored_date_text_.isNull() && !stored_time_text_.isNull();
  writer << SetLength(DATE_LENGTH)
         << (as_read ? stored_date_text_ : bextFormat().formatDate(origination_date_.getDate()));
  writer << SetLength(TIME_LENGTH)
         << (as_read ? stored_time_text_
                     : bextFormat().formatTime(origination_date_.getTimeOfDay()));
  writer << time_ref_ << version_;
  writer << SetLength(UMID_LENGTH) << umid_;
  if (hasLoudness()) {
    for (ccxx::int16 value : loudness_) writer << value;
    // The reserved bytes after the loudness values, as they were read.
    ccxx::Blob rest;
    if (reserved_data_.getLength() > LOUDNESS_LENGTH)
      rest = ccxx::Blob(reserved_data_.getData() + LOUDNESS_LENGTH,
                        reserved_data_.getLength() - LOUDNESS_LENGTH);
    writer << SetLength(RESERVED_LENGTH - LOUDNESS_LENGTH) << rest;
  } else {
    writer << SetLength(RESERVED_LENGTH) << reserved_data_;
  }
  // An empty coding history takes no bytes: a length of 0 would mean a terminated string.
  const size_t history_width = std::max(coding_history_.length(), coding_history_width_);
  if (history_width > 0) writer << SetLength(history_width) << coding_history_;
  writer << Align(2);
}

void BWFExtensionChunk::setLoudness(LoudnessField field, ccxx::int16 hundredths) {
  loudness_[field] = hundredths;
  if (version_ < LOUDNESS_VERSION) version_ = LOUDNESS_VERSION;
}

void BWFExtensionChunk::dump(std::ostream& os, unsigned indent) const {
  static const ccxx::DateTimeFormat default_format;
  label(os, indent, "Description:") << description_ << '\n';
  label(os, indent, "Originator:") << originator_ << '\n';
  label(os, indent, "Originator Ref:") << originator_ref_ << '\n';
  label(os, indent, "Origination Date:") << default_format.format(origination_date_) << '\n';
  label(os, indent, "Time Reference:") << time_ref_ << '\n';
  label(os, indent, "Version:") << version_ << '\n';
  label(os, indent, "UMID:") << ccxx::Hex::encode(umid_, true) << '\n';
  if (hasLoudness()) {
    label(os, indent, "Loudness Value:")
        << hundredthsText(loudness_[LOUDNESS_VALUE], "LUFS") << '\n';
    label(os, indent, "Loudness Range:") << hundredthsText(loudness_[LOUDNESS_RANGE], "LU") << '\n';
    label(os, indent, "Max True Peak:")
        << hundredthsText(loudness_[MAX_TRUE_PEAK_LEVEL], "dBTP") << '\n';
    label(os, indent, "Max Momentary:")
        << hundredthsText(loudness_[MAX_MOMENTARY_LOUDNESS], "LUFS") << '\n';
    label(os, indent, "Max Short-Term:")
        << hundredthsText(loudness_[MAX_SHORT_TERM_LOUDNESS], "LUFS") << '\n';
  }
  label(os, indent, "Coding History:") << coding_history_ << std::endl;
}

}  // namespace sonorel
