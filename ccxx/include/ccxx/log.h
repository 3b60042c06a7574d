#pragma once

#include <cstdarg>

#include "ccxx/string.h"

namespace ccxx {

// Process-wide logger. Levels: 1 trace, 2 information, 4 warning, 8 error. Formats are printf's,
// and "%I64d" / "%I64u" print 64-bit values. Safe to call from several threads.
class Log {
 public:
  static constexpr int TRACE = 1;
  static constexpr int INFO = 2;
  static constexpr int WARNING = 4;
  static constexpr int ERROR = 8;

  // Not checked as printf by the compiler, since "%I64d" is accepted here.
  static void log(int level, const char* source, int line, const char* format, ...);
  static void logV(int level, const char* source, int line, const char* format, va_list args);

  // Messages below this level are dropped everywhere (default: warnings and errors only).
  static void setMinimumLevel(int level);
  static int getMinimumLevel();
  static bool isEnabled(int level);

  static void setUseConsoleLog(bool on);
  static void setUseFileLog(bool on);
  // The log file is dir/base.log; rotated files are base.log.1 ... base.log.N.
  static void setLogFile(const String& dir, const String& base);
  // Placeholders: %T time, %l level name, %F source, %L line, %m message.
  static void setFileLogFormat(const String& format);
  static void setLogFileMaxSize(uint32 bytes);
  static void setLogFileRotateCount(uint32 count);

  // Receives every line that passes the minimum level, already formatted (tests, log windows).
  using Sink = void (*)(int level, const char* source, int line, const char* message, void* user);
  static void setSink(Sink sink, void* user);

  // The text a line would have in the log file.
  static String formatLine(const String& format, int level, const char* source, int line,
                           const char* message);
  // Rewrites "%I64d"/"%I64u"/"%I64x" into the platform's 64-bit conversions.
  static String translateFormat(const char* format);
};

}  // namespace ccxx

// Logs with the calling file's log source (define LOG_SOURCE in the .cpp before use) and line.
#define CCXX_LOG(level, ...) ::ccxx::Log::log((level), LOG_SOURCE, __LINE__, __VA_ARGS__)
