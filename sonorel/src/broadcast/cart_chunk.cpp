/*
 * Reads and writes the body of a "cart" chunk: a version, seven fixed-width texts, the start and
 * end of the air window as date and time texts, producer fields, a level reference, the post
 * timers, a reserved gap and, for the version that carries them, a URL and a tag text that runs to
 * the end of the body. read() parses into a copy through readBody() and keeps the copy only once
 * the whole body has been read. write() emits the same fields in the same order. Dates and times
 * pass through one shared text format. In the filter plug-in build, each date and time text is
 * first repaired through repairDateTime, validateDateTime and checkRange, measured against
 * ReferenceClock.
 */
#include "sonorel/broadcast/cart_chunk.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <limits>
#include <string>

#include "broadcast/reference_clock.h"
#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "riff/chunk_body_scope.h"

#define LOG_SOURCE "cart_chunk"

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
using ccxx::uint32;

// The four-character chunk id that the constructor hands to the base class.
const char* const CartChunk::TYPE_ID = "cart";
// Only a chunk whose version text equals this one reads and writes the URL and tag text; new
// chunks start with it.
const char* const CartChunk::VERSION_WITH_URL = "0101";

namespace {

#if defined(SONOREL_FILTER_PLUGIN)
// The filter plug-in takes carts back from an editor that may hand in malformed or far-off dates;
// it repairs the date and time texts instead of refusing the whole cart.
constexpr bool REPAIR_DATE_TEXTS = true;
constexpr const char* READ_LOG_FORMAT =
    "Version: %s, title: %s, artist: %s, cut: %s, client: %s, category: %s, classification: %s, "
    "outcue: %s, date_str: %s, time_str: %s";
#else
// Off: date and time texts go to the parser unchanged, and a text that does not parse makes
// readBody throw.
constexpr bool REPAIR_DATE_TEXTS = false;
constexpr const char* READ_LOG_FORMAT =
    "version: %s, title: %s, artist: %s, cut: %s, client: %s, category: %s, classification: %s, "
    "outcue: %s, date_str: %s, time_str: %s";
#endif

// Repairs: a date lies at most this many years after the reference year; two-digit years are
// of this century; at most this many characters of a text are looked at.
constexpr int MAX_YEARS_AHEAD = 19;
// Years below this get TWO_DIGIT_YEAR_BASE added, so a stored "24/3/5" gives the year 2024.
constexpr long long TWO_DIGIT_YEARS = 100;
constexpr long long TWO_DIGIT_YEAR_BASE = 2000;
// Only the first 14 characters of a text are scanned; anything after them is ignored.
constexpr size_t MAX_CHECKED_LENGTH = 14;
// Each text holds three numbers: year, month and day for a date, or hour, minute and second for a
// time.
constexpr int NUMBERS_IN_TEXT = 3;
// Larger numbers are out of every range; stopping there keeps the value from overflowing.
constexpr long long NUMBER_CAP = 100000000;
// Replaces an end time that fails validation, so the air window runs to the last second of its end
// day.
const char* const END_OF_DAY = "23:59:59";

String dateText(int year, int month, int day) {
  // Zero-pads each part to the stored widths: 2024, 3, 5 gives "2024/03/05".
  return ccxx::formatString("%.4d/%.2d/%.2d", year, month, day);
}

String timeText(int hour, int minute, int second) {
  return ccxx::formatString("%.2d:%.2d:%.2d", hour, minute, second);
}

// Dates are stored as year/month/day (10 characters), times as hours:minutes:seconds (8).
const ccxx::DateTimeFormat& cartFormat() {
  // Built once on first use and shared by parsing in decodeDateTime and formatting in
  // writeDateTime, so written texts read back in the same layout.
  static const ccxx::DateTimeFormat format(ccxx::DateTimeFormat::DEFAULT_DATE_TIME_PATTERN,
                                           "%0Y/%0m/%0d", "%0H:%0M:%0S");
  return format;
}

}  // namespace

// New chunks start at VERSION_WITH_URL, so write() emits the URL and tag text unless the version
// is changed.
CartChunk::CartChunk(unsigned size)
    : AutomationMetadataChunk(TYPE_ID, size), version_(VERSION_WITH_URL) {}

CartChunk::~CartChunk() = default;

// Parses both texts into one DateTime. A parse failure on the air start surfaces as an IOException
// that carries the parser's message; on the air end, the ParseException itself propagates.
DateTime CartChunk::decodeDateTime(WindowEnd end, const String& date_text,
                                   const String& time_text) {
  try {
    return DateTime(cartFormat().parseDate(date_text), cartFormat().parseTime(time_text));
  } catch (const ccxx::ParseException& e) {
    if (end == AIR_START) throw ccxx::IOException(e.getMessage());
    throw;
  }
}

// Rewrites the date text and then the time text in place. The results of validateDateTime are not
// checked: a text that fails is replaced by a fallback, so decodeDateTime is handed a text either
// way.
void CartChunk::repairDateTime(WindowEnd end, String& date_text, String& time_text) {
  bool start = end == AIR_START;
  validateDateTime(start ? "sd" : "ed", date_text);
  validateDateTime(start ? "st" : "et", time_text);
  CCXX_LOG(
      ccxx::Log::TRACE,
      start ? "x=%d StartDate (%s)->%s  Time (%s)->%s" : "x=%d End Date (%s)->%s  Time (%s)->%s", 0,
      "XX", date_text.c_str(), "XX", time_text.c_str());
}

// kind is two characters: 's' or 'e' for start or end, then 'd' or 't' for date or time. The text
// is scanned as three digit runs, each followed by one separator character of any kind and each
// checked by checkRange. A text that passes is rewritten in canonical form and true is returned;
// any other text becomes a fallback from ReferenceClock and false is returned. Example: the start
// date "24-3-5" gives 24, 3, 5, then the year 2024, then the text "2024/03/05".
bool CartChunk::validateDateTime(const char* kind, String& text) {
  CCXX_LOG(ccxx::Log::TRACE, "Type %s Len %d", kind, static_cast<int>(text.length()));
  const bool is_date = kind[1] == 'd';
  // A null text is scanned as empty and fails at the first number.
  const std::string checked =
      text.isNull() ? std::string() : text.str().substr(0, MAX_CHECKED_LENGTH);
  long long numbers[NUMBERS_IN_TEXT] = {0, 0, 0};
  bool valid = true;
  size_t pos = 0;
  for (int i = 0; i < NUMBERS_IN_TEXT; ++i) {
    // Every number must begin exactly at pos, so a leading space, a sign or a doubled separator
    // makes the text invalid.
    if (pos >= checked.size() || !std::isdigit(static_cast<unsigned char>(checked[pos]))) {
      valid = false;
      break;
    }
    long long value = 0;
    for (; pos < checked.size() && std::isdigit(static_cast<unsigned char>(checked[pos])); ++pos)
      if (value < NUMBER_CAP) value = value * 10 + (checked[pos] - '0');
    CCXX_LOG(ccxx::Log::TRACE, "Capture %s i=%d val=%d ", kind, i, static_cast<int>(value));
    if (!checkRange(kind[1], i, value)) {
      valid = false;
      break;
    }
    numbers[i] = value;
    // After the third number the rest is ignored: "12:30:45pm" reads as 12, 30, 45.
    if (i + 1 == NUMBERS_IN_TEXT) break;
    // Too few numbers: the text ends after this one.
    if (pos >= checked.size()) {
      valid = false;
      break;
    }
    ++pos;  // one separator, whichever character it is
  }

  // Read once per call, so the year cap and any fallback refer to the same moment.
  const DateTime reference = ReferenceClock::now();
  const int latest_year = reference.getDate().getYear() + MAX_YEARS_AHEAD;
  // For a time text, numbers[0] is the hour and this year goes unused. For a date with a reference
  // year of 2024, the cap is 2043: "99/1/1" becomes 2099 and then 2043, and "2050/1/1" becomes
  // 2043.
  long long year = numbers[0] < TWO_DIGIT_YEARS ? numbers[0] + TWO_DIGIT_YEAR_BASE : numbers[0];
  year = std::min<long long>(year, latest_year);
  // A day the month does not have (31 February) would fail the parser and lose the whole cart.
  if (valid && is_date &&
      !ccxx::Date(static_cast<int>(year), static_cast<int>(numbers[1]),
                  static_cast<int>(numbers[2]))
           .isValid()) {
    CCXX_LOG(ccxx::Log::TRACE, "Date %s is no calendar date", checked.c_str());
    valid = false;
  }
  if (valid) {
    if (is_date) {
      // A valid text is rewritten zero-padded, so the parser sees fixed widths; the time "9:5:0"
      // becomes "09:05:00".
      text = dateText(static_cast<int>(year), static_cast<int>(numbers[1]),
                      static_cast<int>(numbers[2]));
    } else {
      text = timeText(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                      static_cast<int>(numbers[2]));
    }
    return true;
  }

  // Fallbacks: a start date takes the reference day, an end date takes the reference month and day
  // in latest_year, a start time takes the reference time, and an end time takes END_OF_DAY.
  const ccxx::Date& day = reference.getDate();
  const ccxx::Time& time = reference.getTimeOfDay();
  const bool start = kind[0] == 's';
  if (is_date && start) {
    text = dateText(day.getYear(), day.getMonth(), day.getDay());
  } else if (is_date) {
    // 29 February of a reference year becomes the 28th when the later year has none.
    int month_days = ccxx::Date::getDaysInMonth(latest_year, day.getMonth());
    text = dateText(latest_year, day.getMonth(), std::min(day.getDay(), month_days));
  } else if (start) {
    text = timeText(time.getHour(), time.getMinute(), time.getSecond());
  } else {
    text = String(END_OF_DAY);
  }
  return false;
}

// Checks one number by its position. A year passes with any value here; a month must be 1 to 12
// and a day 1 to 31, with the day checked against its month later. An hour must be 0 to 23, and
// minutes and seconds 0 to 59. Values are never negative, since they are built from digits. Any
// kind other than 'd' or 't' fails.
bool CartChunk::checkRange(char kind, int index, long long value) {
  static const char* const PLACES[NUMBERS_IN_TEXT] = {"First", "Second", "Third"};
  bool in_range = false;
  const char* kind_name = "?";
  if (kind == 'd') {
    kind_name = "Date";
    in_range = index == 0 || (index == 1 && value >= 1 && value <= 12) ||
               (index == 2 && value >= 1 && value <= 31);
  } else if (kind == 't') {
    kind_name = "Time";
    in_range = index == 0 ? value <= 23 : value <= 59;
  }
  if (!in_range)
    CCXX_LOG(ccxx::Log::TRACE, "%s value %s (%d) Out of Range",
             index >= 0 && index < NUMBERS_IN_TEXT ? PLACES[index] : "?", kind_name,
             static_cast<int>(value));
  return in_range;
}

void CartChunk::read(DataReader& reader) {
  // Bounds reading to this chunk's stated length; the tag text read below relies on that bound.
  ChunkBodyScope body(reader, getLength());
  // Read into a copy so that a body that fails half-way leaves this chunk as it was.
  CartChunk result(*this);
  result.readBody(reader);
  *this = result;
}

// Field order and widths here must match write() exactly. Title, artist, category and out cue go
// through the base class's setters; the other texts are read straight into members.
void CartChunk::readBody(DataReader& reader) {
  String title, artist, category, out_cue, date_text, time_text;
  reader >> SetEndianness(ccxx::ENDIAN_LITTLE) >> SetStringPadding(false);
  reader >> SetLength(VERSION_LENGTH) >> version_;
  // Seven texts of TEXT_LENGTH each, in this order.
  reader >> SetLength(TEXT_LENGTH) >> title >> artist >> cut_ >> client_ >> category >>
      classification_ >> out_cue;
  reader >> SetLength(DATE_LENGTH) >> date_text >> SetLength(TIME_LENGTH) >> time_text;
  setTitle(title);
  setArtist(artist);
  setCategory(category);
  setOutCue(out_cue);
  CCXX_LOG(ccxx::Log::TRACE, READ_LOG_FORMAT, version_.c_str(), title.c_str(), artist.c_str(),
           cut_.c_str(), client_.c_str(), category.c_str(), classification_.c_str(),
           out_cue.c_str(), date_text.c_str(), time_text.c_str());
  // The air start pair is repaired and decoded before the air end pair is read into the same two
  // strings.
  if (REPAIR_DATE_TEXTS) repairDateTime(AIR_START, date_text, time_text);
  setAirStartDate(decodeDateTime(AIR_START, date_text, time_text));

  reader >> SetLength(DATE_LENGTH) >> date_text >> SetLength(TIME_LENGTH) >> time_text;
  if (REPAIR_DATE_TEXTS) repairDateTime(AIR_END, date_text, time_text);
  setAirEndDate(decodeDateTime(AIR_END, date_text, time_text));

  reader >> SetLength(TEXT_LENGTH) >> producer_app_ >> producer_app_version_ >> user_defined_text_;
  reader >> level_reference_;
  CCXX_LOG(ccxx::Log::TRACE,
           "producerApp: %s, producerAppVersion: %s, userDefinedText: %s, levelReference: %d",
           producer_app_.c_str(), producer_app_version_.c_str(), user_defined_text_.c_str(),
           static_cast<int>(level_reference_));

  // Every slot is read, whatever it held before.
  for (PostTimer& timer : post_timers_) {
    // A label is the bytes up to the first zero byte, whatever the slot held before, so that the
    // same bytes always read as the same label.
    reader >> SetStringPadding(false) >> SetLength(TIMER_LABEL_LENGTH) >> timer.label;
    reader >> timer.value;
    // An empty label marks the slot unused: the label becomes null and the stored value is
    // discarded in favour of UNUSED_TIMER. This matches write(), which stores a null label as zero
    // bytes.
    if (timer.label.isEmpty()) {
      timer.label = String();
      timer.value = UNUSED_TIMER;
    }
    CCXX_LOG(ccxx::Log::TRACE, "extracted timer label: %s, value : %u", timer.label.c_str(),
             static_cast<unsigned>(timer.value));
  }

  // The reserved bytes are skipped, not kept; write() skips the same count.
  reader >> Skip(RESERVED_LENGTH);

  // For any other version the URL and tag text are not read, and url_ and tag_text_ keep the
  // values this chunk had before the read, because readBody runs on a copy.
  if (version_ == VERSION_WITH_URL) {
    reader >> SetLength(URL_LENGTH) >> url_;
    CCXX_LOG(ccxx::Log::TRACE, "url: %s", url_.c_str());
    // The tag text runs to the end of the body; the scope bounds the body whenever the chunk's
    // length is known.
    int64 remaining = reader.getRemaining();
    if (remaining == ccxx::DataEncoder::UNBOUNDED) {
      reader >> SetLength(0) >> tag_text_;
    } else if (remaining > 0) {
      // Guards the cast to size_t on platforms where size_t is narrower than 64 bits.
      if (static_cast<ccxx::uint64>(remaining) > std::numeric_limits<size_t>::max())
        throw ccxx::IOException("cart tag text too long");
      reader >> SetLength(static_cast<size_t>(remaining)) >> tag_text_;
    } else {
      tag_text_ = String::empty;
    }
    // An odd offset with bytes still left means one pad byte follows the tag text; Align(2)
    // consumes it, as write() adds it.
    if ((reader.getOffset() & 1) != 0 && reader.getRemaining() > 0) reader >> Align(2);
    CCXX_LOG(ccxx::Log::TRACE, "tag text: %s", tag_text_.c_str());
  }
}

// Uses the same cartFormat as decodeDateTime, so the written texts parse back.
void CartChunk::writeDateTime(DataWriter& writer, const DateTime& date_time) const {
  writer << SetLength(DATE_LENGTH) << cartFormat().formatDate(date_time.getDate());
  writer << SetLength(TIME_LENGTH) << cartFormat().formatTime(date_time.getTimeOfDay());
}

// Writes the fields in readBody's order; a change to either side must be made to the other.
void CartChunk::write(DataWriter& writer) {
  ChunkBodyScope body(writer, 0);
  writer << SetEndianness(ccxx::ENDIAN_LITTLE) << SetStringPadding(false);
  writer << SetLength(VERSION_LENGTH) << version_;
  writer << SetLength(TEXT_LENGTH) << getTitle() << getArtist() << cut_ << client_ << getCategory()
         << classification_ << getOutCue();
  writeDateTime(writer, getAirStartDate());
  writeDateTime(writer, getAirEndDate());
  writer << SetLength(TEXT_LENGTH) << producer_app_ << producer_app_version_ << user_defined_text_;
  writer << level_reference_;
  for (const PostTimer& timer : post_timers_) {
    // Used labels are filled with spaces (AES46 usage codes such as "EOD "), unused slots are
    // zero bytes.
    writer << SetStringPadding(!timer.label.isNull()) << SetLength(TIMER_LABEL_LENGTH)
           << timer.label;
    writer << SetStringPadding(false) << timer.value;
  }
  writer << Skip(RESERVED_LENGTH);
  if (version_ == VERSION_WITH_URL) {
    writer << SetLength(URL_LENGTH) << url_;
    // The tag text is written at its own length and padded to an even offset; readBody takes all
    // bytes up to the body's end as tag text.
    writer << SetLength(tag_text_.length()) << tag_text_ << Align(2);
  }
}

// Out-of-range indices are ignored. The label is cut to TIMER_LABEL_LENGTH characters, and a null
// label also marks the slot's value unused.
void CartChunk::setPostTimerLabel(unsigned index, const String& label) {
  if (index >= MAX_POST_TIMERS) return;
  PostTimer& timer = post_timers_[index];
  timer.label = label.substring(0, TIMER_LABEL_LENGTH);
  if (timer.label.isNull()) timer.value = UNUSED_TIMER;
}

String CartChunk::getPostTimerLabel(unsigned index) const {
  // Out-of-range indices give a null String.
  return index < MAX_POST_TIMERS ? post_timers_[index].label : String();
}

void CartChunk::setPostTimerValue(unsigned index, uint32 value) {
  if (index < MAX_POST_TIMERS) post_timers_[index].value = value;
}

uint32 CartChunk::getPostTimerValue(unsigned index) const {
  // Out-of-range indices give 0, not UNUSED_TIMER.
  return index < MAX_POST_TIMERS ? post_timers_[index].value : 0;
}

// A slot counts as set only with a non-null label and a value other than UNUSED_TIMER; setting a
// value alone is not enough.
bool CartChunk::isPostTimerSet(unsigned index) const {
  return index < MAX_POST_TIMERS && !post_timers_[index].label.isNull() &&
         post_timers_[index].value != UNUSED_TIMER;
}

// Returns the first slot whose label equals label exactly, or -1. A null label never matches, not
// even a slot whose label is null.
int CartChunk::findPostTimer(const String& label) const {
  if (label.isNull()) return -1;
  for (unsigned i = 0; i < MAX_POST_TIMERS; ++i)
    if (post_timers_[i].label == label) return static_cast<int>(i);
  return -1;
}

void CartChunk::clearPostTimer(unsigned index) {
  if (index >= MAX_POST_TIMERS) return;
  post_timers_[index].label = String();
  post_timers_[index].value = UNUSED_TIMER;
}

void CartChunk::clearAllPostTimers() {
  for (unsigned i = 0; i < MAX_POST_TIMERS; ++i) clearPostTimer(i);
}

// Prints the base fields, then this chunk's own fields. Each timer label is left-aligned to the
// label width, a null label is shown as one space, and the value is shown only when
// isPostTimerSet.
void CartChunk::dump(std::ostream& os, unsigned indent) const {
  AutomationMetadataChunk::dump(os, indent);
  label(os, indent, "Version:") << version_ << '\n';
  label(os, indent, "Cut:") << cut_ << '\n';
  label(os, indent, "Client:") << client_ << '\n';
  label(os, indent, "Classification:") << classification_ << '\n';
  label(os, indent, "Producer App:") << producer_app_ << '\n';
  label(os, indent, "Producer App Ver:") << producer_app_version_ << '\n';
  label(os, indent, "User Defined Text:") << user_defined_text_ << '\n';
  label(os, indent, "Level Reference:") << level_reference_ << '\n';
  for (unsigned i = 0; i < MAX_POST_TIMERS; ++i) {
    const PostTimer& timer = post_timers_[i];
    String name = ccxx::formatString("Timer %u:", i + 1);
    label(os, indent, name.c_str())
        << std::left << std::setw(static_cast<int>(TIMER_LABEL_LENGTH))
        << (timer.label.isNull() ? String(" ") : timer.label) << std::right << "  ";
    if (isPostTimerSet(i))
      os << timer.value;
    else
      os << "(unset)";
    os << '\n';
  }
  label(os, indent, "URL:") << url_ << '\n';
  label(os, indent, "Tag Text:") << tag_text_ << '\n';
  os << std::endl;
}

}  // namespace sonorel
