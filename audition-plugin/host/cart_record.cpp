/*
 * Reads and edits a cart chunk body held as a copy in a byte vector. Every text getter goes
 * through recordText, which stops at the first zero byte or the body's end and drops trailing
 * spaces. put writes a field zero-padded, growing the body first when it is too short. set maps a
 * field name to its offset and width, timer decodes one timer-table entry, and describe collects
 * the getters into lines.
 */
#include "cart_record.h"

#include <sstream>

#include "record_text.h"

namespace flt_host {

namespace {
// Each timer entry is a 4-byte label followed by a 4-byte value, so entry 2 starts at 684 + 2 * 8
// = 700.
constexpr std::size_t TIMER_BYTES = 8;
constexpr std::size_t LABEL_BYTES = 4;
}  // namespace

CartRecord::CartRecord(const std::vector<std::uint8_t>& body) : body_(body) {}

std::string CartRecord::text(std::size_t offset, std::size_t width) const {
  return recordText(body_, offset, width);
}

CartRecord::Timer CartRecord::timer(std::size_t index) const {
  Timer timer;
  std::size_t at = TIMER_TABLE + index * TIMER_BYTES;
  // An index past the table, or an entry the body does not fully hold, yields an empty label and
  // value 0, which describe then skips.
  if (index >= TIMERS || at + TIMER_BYTES > body_.size()) return timer;
  timer.label = recordText(body_, at, LABEL_BYTES);
  // The value is little-endian: bytes 01 02 00 00 give 0x0201, which is 513.
  for (std::size_t i = 0; i < 4; ++i)
    timer.value |= static_cast<std::uint32_t>(body_[at + LABEL_BYTES + i]) << (8 * i);
  return timer;
}

void CartRecord::put(std::size_t offset, std::size_t width, const std::string& value) {
  // A short body is zero-extended, so a 500-byte body grows to 680 bytes for the user text at 616
  // with width 64. A longer value is cut to the width, and a shorter one is zero-padded.
  if (body_.size() < offset + width) body_.resize(offset + width, 0);
  for (std::size_t i = 0; i < width; ++i)
    body_[offset + i] = i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0;
}

bool CartRecord::set(const std::string& field, const std::string& value) {
  if (field == "title") {
    put(TITLE, TEXT, value);
  } else if (field == "artist") {
    put(ARTIST, TEXT, value);
  } else if (field == "cut") {
    put(CUT, TEXT, value);
  } else if (field == "category") {
    put(CATEGORY, TEXT, value);
  } else if (field == "outcue") {
    put(OUT_CUE, TEXT, value);
  } else if (field == "user") {
    put(USER_TEXT, TEXT, value);
  } else if (field == "startdate") {
    put(START_DATE, DATE, value);
  } else if (field == "enddate") {
    put(END_DATE, DATE, value);
  } else {
    return false;
  }
  return true;
}

std::string CartRecord::describe() const {
  std::ostringstream out;
  out << "  title:      " << title() << "\n"
      << "  artist:     " << artist() << "\n"
      << "  cut:        " << cut() << "\n"
      << "  category:   " << category() << "\n"
      << "  out cue:    " << outCue() << "\n"
      << "  air start:  " << startDate() << " " << startTime() << "\n"
      << "  air end:    " << endDate() << " " << endTime() << "\n"
      << "  user text:  " << userDefinedText() << "\n";
  // Only timers with a non-empty label are listed.
  for (std::size_t i = 0; i < TIMERS; ++i) {
    Timer t = timer(i);
    if (!t.label.empty()) out << "  timer " << i << ":    " << t.label << " " << t.value << "\n";
  }
  return out.str();
}

}  // namespace flt_host
