#include "ccxx/process.h"

#include <windows.h>

#include <vector>

#include "ccxx/exception.h"
#include "ccxx/file_name.h"
#include "win32_text.h"

namespace ccxx {

String Process::getExecutablePath() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    // A null module handle names the program, not the DLL this code lives in.
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0)
      throw IOException("cannot find the executable's path: " + win32::errorText(GetLastError()));
    if (n < buf.size()) return win32::fromWide(buf.data(), n);
    if (buf.size() >= 32768) throw IOException("executable path too long");
    buf.resize(buf.size() * 2);
  }
}

String Process::getExecutableDir() { return FileName(getExecutablePath()).getDirectory(); }

}  // namespace ccxx
