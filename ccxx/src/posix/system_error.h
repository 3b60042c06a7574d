#pragma once

#include <string.h>

#include <string>

namespace ccxx {

// The system's text for an errno value.
inline std::string systemErrorText(int error) {
  char buf[256];
  // The GNU variant may return a static string instead of filling buf.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return strerror_r(error, buf, sizeof(buf));
#else
  if (strerror_r(error, buf, sizeof(buf)) != 0) return "error " + std::to_string(error);
  return buf;
#endif
}

}  // namespace ccxx
