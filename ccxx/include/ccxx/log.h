#pragma once

#include <atomic>
#include <cstdarg>

#include "ccxx/export.h"
#include "ccxx/string.h"

namespace ccxx {

// Process-wide logger. Levels: 1 trace, 2 information, 4 warning, 8 error. Formats are printf's,
// and "%I64d" / "%I64u" print 64-bit values. Safe to call from several threads; never throws.
class CCXX_API Log {
 public:
  static constexpr int TRACE = 1;
  static constexpr int INFO = 2;
  static constexpr int WARNING = 4;
  static constexpr int ERROR = 8;

  // Callers name the level (TRACE ...) and print 64-bit values with "%lld" / "%llu" and a cast to
  // long long / unsigned long long; "%I64d" / "%I64u" are accepted too (see translateFormat), so
  // formats are not checked as printf's by the compiler.
  static void log(int level, const char* source, int line, const char* format, ...);
  static void logV(int level, const char* source, int line, const char* format, va_list args);

  // Lines below this level do not reach the console or the sink (default: warnings and errors
  // only, so that a library does not chatter).
  static void setMinimumLevel(int level);
  static int getMinimumLevel();
  // Lines below this level do not reach the log file (default: every level, since a log file is
  // asked for to get the full diagnostic record).
  static void setFileLogLevel(int level);
  static int getFileLogLevel();
  // True when a line of this level would reach some output.
  // Lock-free: chunk readers ask this for every trace line they could write.
  static bool isEnabled(int level) {
    return level >= lowest_enabled_.load(std::memory_order_relaxed);
  }

  static void setUseConsoleLog(bool on);
  static void setUseFileLog(bool on);
  // The log file is dir/base.log; rotated files are base.log.1 (the newest) ... base.log.N.
  static void setLogFile(const String& dir, const String& base);
  // The current log file's path.
  static String getLogFilePath();
  // Placeholders: %T date and time ("2009-05-12 10:11:12.345"), %l level name (TRACE, INFO,
  // WARNING, ERROR), %F source, %L line, %m message, %% a percent sign. Default "[%T] %l %F:%L -
  // %m".
  static void setFileLogFormat(const String& format);
  // The file is rotated before a line would make it exceed this many kilobytes (1024 bytes);
  // 0: never rotated. Default 1024.
  static void setLogFileMaxSize(uint32 kilobytes);
  // Rotated files kept besides the current one; 0: the full file is emptied instead. Default 3.
  static void setLogFileRotateCount(uint32 count);

  // Receives every line that passes the minimum level, with the formatted message (tests, log
  // windows). It is called under the logger's lock, so it must not log itself.
  using Sink = void (*)(int level, const char* source, int line, const char* message, void* user);
  // user is handed to the sink as it is; it stays the caller's and must stay valid until the sink
  // is replaced (a null sink removes it).
  static void setSink(Sink sink, void* user);

  // The text a line would have in the log file.
  static String formatLine(const String& format, int level, const char* source, int line,
                           const char* message);
  // Rewrites "%I64d"/"%I64u"/"%I64x" into the platform's 64-bit conversions.
  static String translateFormat(const char* format);

 private:
  // The lowest level that reaches any output; kept by the configuration calls.
  friend void updateLogLowestEnabled(int level);
  static inline std::atomic<int> lowest_enabled_{WARNING};
};

}  // namespace ccxx

// Logs with the calling file's log source (define LOG_SOURCE in the .cpp before use) and line.
#define CCXX_LOG(level, ...)                                        \
  do {                                                              \
    if (::ccxx::Log::isEnabled(level))                              \
      ::ccxx::Log::log((level), LOG_SOURCE, __LINE__, __VA_ARGS__); \
  } while (0)
