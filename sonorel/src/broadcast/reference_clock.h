#pragma once

#include "ccxx/date_time.h"

namespace sonorel {

// The date and time that repairs of stored dates measure against: the current local time, read
// anew at each use, so that a long-running host never repairs against a stale day. Tests fix it.
class ReferenceClock {
 public:
  using Source = ccxx::DateTime (*)();

  static ccxx::DateTime now();
  // Replaces the clock; a null source restores the system's.
  static void setSource(Source source);
};

}  // namespace sonorel
