/*
 * Finds the running program's path by reading the /proc/self/exe link, and its directory from that
 * path.
 */
#include "ccxx/process.h"

#include <errno.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ccxx/exception.h"
#include "ccxx/file_name.h"

namespace ccxx {

String Process::getExecutablePath() {
  std::vector<char> buf(256);
  for (;;) {
    // readlink writes no closing zero and fills the whole buffer when the path is cut, so only an
    // n below the buffer size proves the full path fit. The buffer doubles from 256 up to 65536
    // bytes.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) throw IOException("cannot find the executable's path");
    if (static_cast<size_t>(n) < buf.size()) return String(buf.data(), static_cast<size_t>(n));
    // The path may have been cut; try again with more room.
    if (buf.size() >= 65536) throw IOException("executable path too long");
    buf.resize(buf.size() * 2);
  }
}

String Process::getExecutableDir() { return FileName(getExecutablePath()).getDirectory(); }

}  // namespace ccxx
