#pragma once

#include <string>
#include <vector>

#include "ccxx/log.h"

namespace test_support {

struct LogLine {
  int level;
  std::string source;
  std::string message;
};

// Collects every log line at trace level while it lives, then restores the logger.
class LogCapture {
 public:
  LogCapture() : saved_level_(ccxx::Log::getMinimumLevel()) {
    ccxx::Log::setMinimumLevel(ccxx::Log::TRACE);
    ccxx::Log::setSink(&LogCapture::collect, this);
  }
  ~LogCapture() {
    ccxx::Log::setSink(nullptr, nullptr);
    ccxx::Log::setMinimumLevel(saved_level_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }

  // A line with exactly this level, source and message was logged.
  bool has(int level, const std::string& source, const std::string& message) const {
    for (const LogLine& l : lines_)
      if (l.level == level && l.source == source && l.message == message) return true;
    return false;
  }
  bool has(const std::string& source, const std::string& message,
           int level = ccxx::Log::TRACE) const {
    return has(level, source, message);
  }
  // A line of this level holds the text somewhere in its message.
  bool contains(int level, const std::string& text) const {
    for (const LogLine& l : lines_)
      if (l.level == level && l.message.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  static void collect(int level, const char* source, int, const char* message, void* user) {
    static_cast<LogCapture*>(user)->lines_.push_back({level, source ? source : "", message});
  }

  int saved_level_;
  std::vector<LogLine> lines_;
};

}  // namespace test_support
