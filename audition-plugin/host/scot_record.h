/*
 * Reads a few scot fields from a copy of the record body at fixed offsets and widths; a field the
 * body does not reach reads as empty.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flt_host {

// The scot fields a person checks, read at the record's offsets.
class ScotRecord {
 public:
  explicit ScotRecord(const std::vector<std::uint8_t>& body) : body_(body) {}
  std::string title() const { return text(4, 43); }
  std::string cart() const { return text(47, 4); }
  std::string artist() const { return text(267, 34); }
  std::string trivia() const { return text(301, 34); }
  // A body of 337 bytes or fewer has no ending-type byte, and this reads as a space.
  char endingType() const { return body_.size() > 337 ? static_cast<char>(body_[337]) : ' '; }
  std::string year() const { return text(338, 4); }
  std::string describe() const;

 private:
  std::string text(std::size_t offset, std::size_t width) const;
  std::vector<std::uint8_t> body_;
};

}  // namespace flt_host
