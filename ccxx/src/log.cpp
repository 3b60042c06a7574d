/*
 * Sends log lines to a callback sink, to standard error and to a size-limited, rotated log file.
 * All settings live in one process-wide LogState guarded by a mutex. Each setter goes through
 * configure, which changes the state and then stores the lowest level any enabled output accepts.
 * logV formats the message and then, under the mutex, hands it to each output whose threshold it
 * meets. The file is opened on first use and rotated before it would grow past the limit; on
 * errors it is dropped and reopened with the next line.
 */
#include "ccxx/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "ccxx/date_time.h"
#include "ccxx/file.h"

namespace ccxx {

// Stored with relaxed ordering. The value is recomputed under the state mutex, by updateLowest
// only.
void updateLogLowestEnabled(int level) {
  Log::lowest_enabled_.store(level, std::memory_order_relaxed);
}

namespace {

constexpr uint32 BYTES_PER_KILOBYTE = 1024;
constexpr uint32 DEFAULT_MAX_SIZE_KB = 1024;
constexpr uint32 DEFAULT_ROTATE_COUNT = 3;
constexpr const char* LOG_EXTENSION = ".log";
#if defined(_WIN32)
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

struct LogState {
  std::mutex mutex;
  int minimum_level = Log::WARNING;
  int file_level = Log::TRACE;
  bool use_console = true;
  bool use_file = false;
  std::string dir;
  std::string base = "log";
  std::string file_format = "[%T] %l %F:%L - %m";
  uint32 max_size_kb = DEFAULT_MAX_SIZE_KB;
  uint32 rotate_count = DEFAULT_ROTATE_COUNT;
  Log::Sink sink = nullptr;
  void* sink_user = nullptr;
  // The open log file and its size; reopened after rotation or a change of path.
  std::unique_ptr<File> file;
  int64 file_size = 0;
  // Starts at ERROR + 1, which is the value left when no output is on, then takes the lower of the
  // console or sink level and the file level.
  void updateLowest() {
    int lowest = Log::ERROR + 1;
    if (use_console || sink) lowest = std::min(lowest, minimum_level);
    if (use_file) lowest = std::min(lowest, file_level);
    updateLogLowestEnabled(lowest);
  }
};

// Never destroyed: lines may still be logged while static objects are torn down (a plug-in logs
// when its library is unloaded at process exit).
LogState& state() {
  static LogState* s = new LogState();
  return *s;
}

const char* levelName(int level) {
  switch (level) {
    case Log::TRACE:
      return "TRACE";
    case Log::INFO:
      return "INFO";
    case Log::WARNING:
      return "WARNING";
    case Log::ERROR:
      return "ERROR";
    default:
      return "LOG";
  }
}

std::string timestamp() {
  // Never destroyed, like the state.
  static const DateTimeFormat* format = new DateTimeFormat("%0Y-%0m-%0d %0H:%0M:%0S.%0i");
  return format->format(DateTime::now()).str();
}

// Index 0 is the current file and the others are rotated copies: dir "logs" and base "app" give
// logs/app.log, then logs/app.log.1 and so on, with '\' on Windows.
std::string logPath(const LogState& s, uint32 index) {
  std::string p = s.dir.empty() ? s.base : s.dir + PATH_SEPARATOR + s.base;
  p += LOG_EXTENSION;
  if (index > 0) p += "." + std::to_string(index);
  return p;
}

void closeFile(LogState& s) {
  if (s.file) {
    try {
      s.file->close();
    } catch (const Exception&) {
      // Nothing to report a failing log file to.
    }
    s.file.reset();
  }
}

void removeQuietly(const std::string& path) {
  try {
    if (File::exists(path)) File::remove(path);
  } catch (const Exception&) {
  }
}

// With rotate_count 3 it deletes .log.3, then renames .2 to .3, .1 to .2 and .log to .1; with 0 it
// deletes the current file. Failures are ignored so that logging carries on.
void rotate(LogState& s) {
  closeFile(s);
  if (s.rotate_count == 0) {
    removeQuietly(logPath(s, 0));
    return;
  }
  removeQuietly(logPath(s, s.rotate_count));
  for (uint32 i = s.rotate_count; i > 0; --i) {
    std::string from = logPath(s, i - 1);
    try {
      if (File::exists(from)) File::rename(from, logPath(s, i));
    } catch (const Exception&) {
    }
  }
}

void openFile(LogState& s) {
  std::unique_ptr<File> f(new File(logPath(s, 0)));
  f->open(IO_WRITE, FO_OPEN_OR_CREATE, Permissions::DEFAULT);
  // Writes append at the end, and the seek result is the existing size, which counts against the
  // size limit.
  s.file_size = f->seek(0, SEEK_FROM_END);
  s.file = std::move(f);
}

void writeFile(LogState& s, const std::string& line) {
  try {
    if (!s.file) openFile(s);
    uint64 max_bytes = static_cast<uint64>(s.max_size_kb) * BYTES_PER_KILOBYTE;
    // A line longer than the whole limit still goes into a fresh file of its own.
    if (max_bytes > 0 && s.file_size > 0 &&
        static_cast<uint64>(s.file_size) + line.size() > max_bytes) {
      rotate(s);
      openFile(s);
    }
    s.file->write(reinterpret_cast<const uint8*>(line.data()), line.size());
    s.file_size += static_cast<int64>(line.size());
  } catch (const Exception&) {
    // A log file that cannot be written must not stop the program; try again on the next line.
    closeFile(s);
  }
}

}  // namespace

// Rewrites the I64 length modifier as ll for the standard printf family: "%-8I64u" becomes
// "%-8llu". "%%" and all other conversions pass through unchanged.
String Log::translateFormat(const char* format) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      out += "%%";
      ++p;
      continue;
    }
    if (p[0] == '%') {
      // Copy flags and width, then look for the I64 length modifier.
      out += *p++;
      while (*p && std::string("-+ #0123456789.*").find(*p) != std::string::npos) out += *p++;
      if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        out += "ll";
        p += 3;
      }
      // A format that ends inside a conversion stops here instead of reading past the terminator.
      if (!*p) break;
      out += *p;
      continue;
    }
    out += *p;
  }
  return String(std::move(out));
}

// Expands %T to a timestamp, %l to the level name, %F to the source, %L to the line, %m to the
// message and %% to a percent sign. Any other %x stays as written, and a lone '%' at the end is
// copied.
String Log::formatLine(const String& format, int level, const char* source, int line,
                       const char* message) {
  std::string out;
  const std::string& f = format.str();
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size()) {
      char c = f[++i];
      switch (c) {
        case 'T':
          out += timestamp();
          break;
        case 'l':
          out += levelName(level);
          break;
        case 'F':
          out += source ? source : "";
          break;
        case 'L':
          out += std::to_string(line);
          break;
        case 'm':
          out += message ? message : "";
          break;
        case '%':
          out += '%';
          break;
        default:
          out += '%';
          out += c;
          break;
      }
    } else {
      out += f[i];
    }
  }
  return String(std::move(out));
}

void Log::logV(int level, const char* source, int line, const char* format, va_list args) {
  LogState& s = state();
  if (!isEnabled(level)) return;
  try {
    // The message is formatted before the lock is taken; only delivery runs under the mutex.
    String message = formatStringV(translateFormat(format ? format : "").c_str(), args);
    std::lock_guard<std::mutex> lock(s.mutex);
    bool to_console = s.use_console && level >= s.minimum_level;
    bool to_sink = s.sink && level >= s.minimum_level;
    bool to_file = s.use_file && level >= s.file_level;
    // The sink runs while the mutex is held. A sink that logged or changed settings would try to
    // lock the same std::mutex again.
    if (to_sink) s.sink(level, source, line, message.c_str(), s.sink_user);
    if (to_console) {
      std::fprintf(stderr, "%s %s:%d - %s\n", levelName(level), source ? source : "", line,
                   message.c_str());
    }
    if (to_file) {
      writeFile(
          s, formatLine(String(s.file_format), level, source, line, message.c_str()).str() + "\n");
    }
  } catch (...) {
    // Logging never throws (it runs in destructors and exception handlers).
  }
}

void Log::log(int level, const char* source, int line, const char* format, ...) {
  // Checked here too, so that a disabled level returns before va_start.
  if (!isEnabled(level)) return;
  va_list args;
  va_start(args, format);
  logV(level, source, line, format, args);
  va_end(args);
}

namespace {

// Applies the change under the mutex and then recomputes the lowest enabled level, so the early
// level check follows every setting.
template <typename F>
void configure(F change) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  change(s);
  s.updateLowest();
}

}  // namespace

void Log::setMinimumLevel(int level) {
  configure([level](LogState& s) { s.minimum_level = level; });
}
int Log::getMinimumLevel() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().minimum_level;
}
void Log::setFileLogLevel(int level) {
  configure([level](LogState& s) { s.file_level = level; });
}
int Log::getFileLogLevel() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().file_level;
}
void Log::setUseConsoleLog(bool on) {
  configure([on](LogState& s) { s.use_console = on; });
}
void Log::setUseFileLog(bool on) {
  configure([on](LogState& s) {
    s.use_file = on;
    if (!on) closeFile(s);
  });
}
void Log::setLogFile(const String& dir, const String& base) {
  configure([&](LogState& s) {
    // Closing the file here makes the next line open the file at the new path.
    closeFile(s);
    s.dir = dir.str();
    s.base = base.str();
  });
}
String Log::getLogFilePath() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return String(logPath(state(), 0));
}
void Log::setFileLogFormat(const String& format) {
  configure([&](LogState& s) { s.file_format = format.str(); });
}
void Log::setLogFileMaxSize(uint32 kilobytes) {
  configure([kilobytes](LogState& s) { s.max_size_kb = kilobytes; });
}
void Log::setLogFileRotateCount(uint32 count) {
  configure([count](LogState& s) { s.rotate_count = count; });
}
void Log::setSink(Sink sink, void* user) {
  configure([&](LogState& s) {
    s.sink = sink;
    s.sink_user = user;
  });
}

}  // namespace ccxx
