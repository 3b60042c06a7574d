/*
 * Exercises the process-wide Log facade: rewriting of 64-bit printf conversions, delivery to a
 * sink callback, level filtering, a file log with its own level and line format, size-based
 * rotation, whole lines from concurrent threads, and a log file that cannot be opened. Log's
 * settings are static and shared by every test, so the fixture restores one set of defaults before
 * and after each test. The file tests name a file with setLogFile, switch the file log on and log.
 * They switch it off again before reading the file back with lines().
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ccxx/file.h"
#include "ccxx/log.h"
#include "support/temp_folder.h"

using namespace ccxx;
using test_support::TempFolder;

namespace {

// One sink call; source and message are copied into std::string because the sink receives only C
// strings.
struct Captured {
  int level;
  std::string source;
  int line;
  std::string message;
};

// Matches the signature setSink expects. user is the vector registered alongside it, so that
// vector must outlive every log call made while it is set, and records are appended in call order.
void capture(int level, const char* source, int line, const char* message, void* user) {
  static_cast<std::vector<Captured>*>(user)->push_back({level, source, line, message});
}

// Returns the lines of a file without their line ends. A file that cannot be opened gives an empty
// vector, since the first getline already fails.
std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Each test starts from the logger's defaults and leaves them behind.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { restoreDefaults(); }
  void TearDown() override { restoreDefaults(); }
  // Defaults are console on, minimum level WARNING and file level TRACE. The rotation test gives
  // setLogFileMaxSize(1) as 1024 bytes, so the 1024 here counts 1024 such units.
  static void restoreDefaults() {
    Log::setSink(nullptr, nullptr);
    Log::setUseFileLog(false);
    Log::setUseConsoleLog(true);
    Log::setMinimumLevel(Log::WARNING);
    Log::setFileLogLevel(Log::TRACE);
    Log::setFileLogFormat("[%T] %l %F:%L - %m");
    Log::setLogFileMaxSize(1024);
    Log::setLogFileRotateCount(3);
  }
  TempFolder dir_;
};

}  // namespace

// Translation only rewrites the %I64 length modifier to ll. Width flags such as 08 stay, %% is not
// taken for a conversion, and a lone trailing % is left as it is.
TEST_F(LogTest, SixtyFourBitConversionsAndPlaceholders) {
  struct Case {
    const char* format;
    const char* translated;
  } cases[] = {
      {"%I64d", "%lld"},     {"%I64u bytes", "%llu bytes"},
      {"%08I64x", "%08llx"}, {"100%% %I64d", "100%% %lld"},
      {"%d %s", "%d %s"},    {"tail %", "tail %"},
  };
  for (const auto& c : cases) EXPECT_EQ(Log::translateFormat(c.format), c.translated) << c.format;

  std::vector<Captured> got;
  Log::setUseConsoleLog(false);
  Log::setSink(&capture, &got);
  // Both values need 64 bits: -5000000000 is below the int32 range and 18000000000000000000 is
  // above the int64 maximum. The message is right only if %I64d and %I64u read signed and unsigned
  // 64-bit arguments.
  Log::log(Log::ERROR, "cart_chunk", 42, "offset %I64d of %I64u", int64(-5000000000LL),
           uint64(18000000000000000000ULL));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, "offset -5000000000 of 18000000000000000000");
  EXPECT_EQ(got[0].source, "cart_chunk");
  EXPECT_EQ(got[0].line, 42);

  // %T is a timestamp with milliseconds, %l the level name, %F the source, %L the line, %m the
  // message and %% a literal percent; the unknown %q is copied unchanged.
  String line = Log::formatLine("[%T] %l %F:%L - %m %% %q", Log::INFO, "src", 7, "hello");
  EXPECT_TRUE(std::regex_match(
      line.str(),
      std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] INFO src:7 - hello % %q)")))
      << line;
}

// With the default minimum of WARNING, TRACE and INFO never reach the sink, and isEnabled reports
// the same cut.
TEST_F(LogTest, NothingBelowWarningsByDefault) {
  std::vector<Captured> got;
  Log::setSink(&capture, &got);
  EXPECT_FALSE(Log::isEnabled(Log::TRACE));
  EXPECT_FALSE(Log::isEnabled(Log::INFO));
  EXPECT_TRUE(Log::isEnabled(Log::WARNING));
  Log::setUseConsoleLog(false);
  Log::log(Log::TRACE, "t", 1, "trace");
  Log::log(Log::INFO, "t", 2, "info");
  Log::log(Log::WARNING, "t", 3, "warning");
  Log::log(Log::ERROR, "t", 4, "error");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, "warning");
  EXPECT_EQ(got[1].message, "error");
}

// The file log keeps its own level, TRACE by default, so INFO and TRACE lines reach the file
// although the overall minimum is WARNING. Raising it to INFO drops the later TRACE, and the ERROR
// logged after the file log is off is not written, leaving two lines.
TEST_F(LogTest, FileLogTakesEveryLevelInItsFormat) {
  // As a plug-in configures it: file only, with its own line format.
  Log::setLogFile(String(dir_.path()), "ondrel");
  Log::setFileLogFormat("[%T] %l %F:%L - %m");
  Log::setUseFileLog(true);
  Log::setUseConsoleLog(false);
  EXPECT_EQ(Log::getLogFilePath(), dir_.file("ondrel.log"));
  Log::log(Log::INFO, "audition_plugin", 10, "Plugin initialized");
  Log::log(Log::TRACE, "riff_audio_file", 20, "chunk '%s' length %d", "fmt ", 16);
  Log::setFileLogLevel(Log::INFO);
  Log::log(Log::TRACE, "riff_audio_file", 21, "dropped");
  Log::setUseFileLog(false);
  Log::log(Log::ERROR, "riff_audio_file", 22, "not in the file");
  std::vector<std::string> got = lines(dir_.file("ondrel.log"));
  ASSERT_EQ(got.size(), 2u);
  // Group 1 is everything after the timestamp and the space that follows it.
  std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] (.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(got[0], m, stamp)) << got[0];
  EXPECT_EQ(m[1].str(), "INFO audition_plugin:10 - Plugin initialized");
  ASSERT_TRUE(std::regex_match(got[1], m, stamp)) << got[1];
  EXPECT_EQ(m[1].str(), "TRACE riff_audio_file:20 - chunk 'fmt ' length 16");
}

// Each line is 49 characters plus its line end, so a 1024-byte file holds about 20 whole lines.
// With rotate_count 2, rot.log, .1 and .2 remain; with 0 only rot.log remains, and older lines are
// gone.
TEST_F(LogTest, RotationKeepsTheNewestLinesWithinTheSizeLimit) {
  struct Case {
    uint32 rotate_count;
    std::vector<bool> exist;  // base.log, .1, .2, .3
  } cases[] = {{2, {true, true, true, false}}, {0, {true, false, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotate_count);
    TempFolder dir;
    Log::setLogFile(String(dir.path()), "rot");
    Log::setFileLogFormat("%m");
    Log::setLogFileMaxSize(1);  // 1024 bytes
    Log::setLogFileRotateCount(c.rotate_count);
    Log::setUseFileLog(true);
    Log::setUseConsoleLog(false);
    // 100 lines of 50 bytes: several files' worth.
    for (int i = 0; i < 100; ++i) Log::log(Log::INFO, "r", i, "line %04d %039d", i, 0);
    Log::setUseFileLog(false);
    std::vector<std::string> names = {"rot.log", "rot.log.1", "rot.log.2", "rot.log.3"};
    int expected_next = 99;
    for (size_t k = 0; k < names.size(); ++k) {
      std::string path = dir.file(names[k]);
      EXPECT_EQ(File::exists(path), c.exist[k]) << names[k];
      if (!File::exists(path)) continue;
      EXPECT_LE(File(path).getSize(), 1024) << names[k];
      // Files hold consecutive lines, newest in rot.log, whole lines only.
      std::vector<std::string> got = lines(path);
      ASSERT_FALSE(got.empty());
      // j-- > 0 walks from the last index down to 0 without wrapping the unsigned index.
      for (size_t j = got.size(); j-- > 0;) {
        char want[64];
        std::snprintf(want, sizeof(want), "line %04d %039d", expected_next--, 0);
        EXPECT_EQ(got[j], want) << names[k];
      }
    }
  }
}

// A maximum size of 0 must leave the file unrotated, since all 2000 lines are expected in
// threads.log. Each thread logs its number as the line, so %F:%L %m yields "worker:t message i of
// t". A line that fails the regex was torn by another thread, and next[] checks that each thread's
// lines stay in order.
TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
  Log::setLogFile(String(dir_.path()), "threads");
  Log::setFileLogFormat("%F:%L %m");
  Log::setLogFileMaxSize(0);
  Log::setUseFileLog(true);
  Log::setUseConsoleLog(false);
  constexpr int THREADS = 4, LINES = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < LINES; ++i) Log::log(Log::TRACE, "worker", t, "message %d of %d", i, t);
    });
  }
  for (auto& th : threads) th.join();
  Log::setUseFileLog(false);
  std::vector<std::string> got = lines(dir_.file("threads.log"));
  ASSERT_EQ(got.size(), static_cast<size_t>(THREADS * LINES));
  std::vector<int> next(THREADS, 0);
  std::regex form(R"(worker:(\d) message (\d+) of (\d))");
  for (const std::string& l : got) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, form)) << l;
    int t = std::stoi(m[1].str());
    EXPECT_EQ(std::stoi(m[3].str()), t);
    EXPECT_EQ(std::stoi(m[2].str()), next[t]++);  // each thread's lines in order
  }
}

// The directory does not exist, so the file cannot be created; logging must still return without
// throwing.
TEST_F(LogTest, AnUnwritableLogFileDoesNotThrow) {
  Log::setLogFile(String(dir_.file("no/such/dir")), "x");
  Log::setUseFileLog(true);
  Log::setUseConsoleLog(false);
  EXPECT_NO_THROW(Log::log(Log::ERROR, "s", 1, "lost"));
}
