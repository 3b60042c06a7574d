#pragma once

#include "ccxx/export.h"
#include "ccxx/string.h"

namespace ccxx {

// Facts about the running process.
class CCXX_API Process {
 public:
  // Directory of the running program's executable (of the host program, not of a library it
  // loaded), without a trailing separator. Throws IOException when the system cannot tell.
  static String getExecutableDir();
  // Full path of the running program's executable; throws IOException when the system cannot tell.
  static String getExecutablePath();
};

}  // namespace ccxx
