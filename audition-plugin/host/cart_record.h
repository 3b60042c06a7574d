#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flt_host {

// A cart chunk body as the host carries it, read and edited field by field at the offsets of its
// published layout; independent of the plug-in's chunk classes, so that it checks them.
class CartRecord {
 public:
  static constexpr std::size_t TIMERS = 8;
  struct Timer {
    std::string label;
    std::uint32_t value = 0;
  };

  explicit CartRecord(const std::vector<std::uint8_t>& body);

  std::string version() const { return text(VERSION, 4); }
  std::string title() const { return text(TITLE, TEXT); }
  std::string artist() const { return text(ARTIST, TEXT); }
  std::string cut() const { return text(CUT, TEXT); }
  std::string category() const { return text(CATEGORY, TEXT); }
  std::string outCue() const { return text(OUT_CUE, TEXT); }
  std::string startDate() const { return text(START_DATE, DATE); }
  std::string startTime() const { return text(START_TIME, TIME); }
  std::string endDate() const { return text(END_DATE, DATE); }
  std::string endTime() const { return text(END_TIME, TIME); }
  std::string userDefinedText() const { return text(USER_TEXT, TEXT); }
  Timer timer(std::size_t index) const;

  // Sets a field by its name (title, artist, cut, category, outcue, user, startdate, enddate);
  // false for an unknown name.
  bool set(const std::string& field, const std::string& value);
  const std::vector<std::uint8_t>& body() const { return body_; }
  // One field a line, for people.
  std::string describe() const;

 private:
  static constexpr std::size_t VERSION = 0, TITLE = 4, ARTIST = 68, CUT = 132, CATEGORY = 260,
                               OUT_CUE = 388, START_DATE = 452, START_TIME = 462, END_DATE = 470,
                               END_TIME = 480, USER_TEXT = 616, TIMER_TABLE = 684, TEXT = 64,
                               DATE = 10, TIME = 8;
  std::string text(std::size_t offset, std::size_t width) const;
  void put(std::size_t offset, std::size_t width, const std::string& value);
  std::vector<std::uint8_t> body_;
};

}  // namespace flt_host
