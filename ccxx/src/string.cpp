/*
 * printf-style formatting into a String.
 */
#include "ccxx/string.h"

#include <cstdio>
#include <vector>

namespace ccxx {

String formatStringV(const char* format, va_list args) {
  va_list copy;
  // The size pass runs on a copy because vsnprintf uses up a va_list; the buffer has one extra
  // byte for the terminator, and a format error gives an empty string.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) return String("");
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  return String(buf.data(), static_cast<size_t>(n));
}

String formatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  String s = formatStringV(format, args);
  va_end(args);
  return s;
}

}  // namespace ccxx
