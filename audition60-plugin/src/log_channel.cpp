/*
 * Formats a printf-style line into a 500-byte stack buffer and passes it, with its terminator, to
 * the viewer window that Platform finds by title.
 */
#include "log_channel.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform.h"

namespace sonorel::amio {

intptr_t LogChannel::log(const char* format, ...) {
  char line[LINE_CAPACITY];
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // A formatting error leaves the buffer's contents undefined, so an empty line is sent instead.
  if (written < 0) line[0] = '\0';
  line[LINE_CAPACITY - 1] = '\0';
  return send(line);
}

intptr_t LogChannel::send(const char* line) {
  intptr_t window = Platform::findWindow(VIEWER_TITLE);
  if (window == 0) return 0;
  auto byteCount = static_cast<uint32_t>(std::strlen(line) + 1);
  return Platform::sendCopyData(window, COPY_DATA_TAG, byteCount, line);
}

}  // namespace sonorel::amio
