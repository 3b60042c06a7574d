#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__MINGW32__)
#define AMIO_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define AMIO_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define AMIO_PRINTF_FORMAT(f, a)
#endif

namespace sonorel::amio {

// Diagnostic lines go to an outside log viewer window titled "MLFWINDOW" as
// copy-data messages; without that window they are dropped. The plug-in
// writes no log file.
class LogChannel {
 public:
  static constexpr std::size_t LINE_CAPACITY = 500;  // terminator included
  static constexpr uintptr_t COPY_DATA_TAG = 444;
  static constexpr const char* VIEWER_TITLE = "MLFWINDOW";

  // Formats a line (cut to LINE_CAPACITY - 1 characters) and sends it;
  // returns the viewer's answer, or 0 without a viewer.
  static intptr_t log(const char* format, ...) AMIO_PRINTF_FORMAT(1, 2);
  static intptr_t send(const char* line);
};

}  // namespace sonorel::amio
