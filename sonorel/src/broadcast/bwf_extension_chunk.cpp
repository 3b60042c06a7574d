#include "sonorel/broadcast/bwf_extension_chunk.h"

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
using ccxx::Skip;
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
  // The coding history runs to the end of the body; the scope bounds the body whenever the
  // chunk's length is known.
  int64 remaining = reader.getRemaining();
  if (remaining == ccxx::DataEncoder::UNBOUNDED) {
    reader >> SetLength(0) >> coding_history_;
  } else if (remaining > 0) {
    if (static_cast<ccxx::uint64>(remaining) > std::numeric_limits<size_t>::max())
      throw ccxx::IOException("bext coding history too long");
    reader >> SetLength(static_cast<size_t>(remaining)) >> coding_history_;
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
  writer << SetLength(DATE_LENGTH) << bextFormat().formatDate(origination_date_.getDate());
  writer << SetLength(TIME_LENGTH) << bextFormat().formatTime(origination_date_.getTimeOfDay());
  writer << time_ref_ << version_;
  writer << SetLength(UMID_LENGTH) << umid_;
  writer << Skip(RESERVED_LENGTH);
  writer << SetLength(coding_history_.length()) << coding_history_ << Align(2);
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
  label(os, indent, "Coding History:") << coding_history_ << std::endl;
}

}  // namespace sonorel
