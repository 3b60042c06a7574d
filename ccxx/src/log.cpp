#include "ccxx/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>

namespace ccxx {

namespace {

struct LogState {
  std::mutex mutex;
  int minimum_level = Log::WARNING;
  bool use_console = true;
  bool use_file = false;
  std::string dir;
  std::string base = "log";
  std::string file_format = "[%T] %l %F:%L - %m";
  uint32 max_size = 1024 * 1024;
  uint32 rotate_count = 3;
  Log::Sink sink = nullptr;
  void* sink_user = nullptr;
};

LogState& state() {
  static LogState s;
  return s;
}

const char* levelName(int level) {
  switch (level) {
    case Log::TRACE: return "TRACE";
    case Log::INFO: return "INFO";
    case Log::WARNING: return "WARNING";
    case Log::ERROR: return "ERROR";
    default: return "LOG";
  }
}

std::string timestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

std::string logPath(const LogState& s, uint32 index) {
  std::string p = s.dir.empty() ? s.base : s.dir + "/" + s.base;
  p += ".log";
  if (index > 0) p += "." + std::to_string(index);
  return p;
}

void rotate(const LogState& s) {
  if (s.rotate_count == 0) {
    std::remove(logPath(s, 0).c_str());
    return;
  }
  std::remove(logPath(s, s.rotate_count).c_str());
  for (uint32 i = s.rotate_count; i > 0; --i)
    std::rename(logPath(s, i - 1).c_str(), logPath(s, i).c_str());
}

void writeFile(LogState& s, const std::string& line) {
  std::string path = logPath(s, 0);
  {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (in && s.max_size > 0 && static_cast<uint64>(in.tellg()) + line.size() > s.max_size)
      rotate(s);
  }
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << line;
}

}  // namespace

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
      while (*p && std::string("-+ #0123456789.").find(*p) != std::string::npos) out += *p++;
      if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        out += "ll";
        p += 3;
      }
      if (!*p) break;
      out += *p;
      continue;
    }
    out += *p;
  }
  return String(std::move(out));
}

String Log::formatLine(const String& format, int level, const char* source, int line,
                       const char* message) {
  std::string out;
  const std::string& f = format.str();
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size()) {
      char c = f[++i];
      switch (c) {
        case 'T': out += timestamp(); break;
        case 'l': out += levelName(level); break;
        case 'F': out += source ? source : ""; break;
        case 'L': out += std::to_string(line); break;
        case 'm': out += message ? message : ""; break;
        case '%': out += '%'; break;
        default: out += '%'; out += c; break;
      }
    } else {
      out += f[i];
    }
  }
  return String(std::move(out));
}

void Log::logV(int level, const char* source, int line, const char* format, va_list args) {
  LogState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (level < s.minimum_level) return;
  }
  String message = formatStringV(translateFormat(format ? format : "").c_str(), args);
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.sink) s.sink(level, source, line, message.c_str(), s.sink_user);
  if (s.use_console) {
    std::fprintf(stderr, "%s %s:%d - %s\n", levelName(level), source ? source : "", line,
                 message.c_str());
  }
  if (s.use_file) {
    writeFile(s, formatLine(String(s.file_format), level, source, line, message.c_str()).str() +
                     "\n");
  }
}

void Log::log(int level, const char* source, int line, const char* format, ...) {
  if (!isEnabled(level)) return;
  va_list args;
  va_start(args, format);
  logV(level, source, line, format, args);
  va_end(args);
}

void Log::setMinimumLevel(int level) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().minimum_level = level;
}
int Log::getMinimumLevel() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().minimum_level;
}
bool Log::isEnabled(int level) { return level >= getMinimumLevel(); }
void Log::setUseConsoleLog(bool on) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().use_console = on;
}
void Log::setUseFileLog(bool on) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().use_file = on;
}
void Log::setLogFile(const String& dir, const String& base) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().dir = dir.str();
  state().base = base.str();
}
void Log::setFileLogFormat(const String& format) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().file_format = format.str();
}
void Log::setLogFileMaxSize(uint32 bytes) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().max_size = bytes;
}
void Log::setLogFileRotateCount(uint32 count) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().rotate_count = count;
}
void Log::setSink(Sink sink, void* user) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().sink = sink;
  state().sink_user = user;
}

}  // namespace ccxx
