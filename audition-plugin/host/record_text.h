#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flt_host {

// A fixed-width text field of a record: its bytes up to the first zero byte, without trailing
// spaces; the part of the field the body does not hold counts as empty.
inline std::string recordText(const std::vector<std::uint8_t>& body, std::size_t offset,
                              std::size_t width) {
  std::string text;
  for (std::size_t i = offset; i < offset + width && i < body.size() && body[i] != 0; ++i)
    text.push_back(static_cast<char>(body[i]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace flt_host
