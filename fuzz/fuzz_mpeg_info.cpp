// Reads arbitrary bytes as an MPEG audio file, as `sonorel info` and `sonorel decode` would: its
// tags, its frames and its audio. Every failure must be an exception, never a crash, a hang or an
// allocation of a claimed length.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "mpeg_report.h"
#include "sonorel/mpeg/mpeg1_audio_file.h"

namespace {

// Samples read at most per input, so that a long valid stream does not slow the fuzzer down.
constexpr size_t MAX_SAMPLES = 1 << 16;
constexpr size_t BLOCK_SAMPLES = 4096;

// The input lives in an anonymous in-memory file, opened again by path for every run.
std::string inputPath(int& fd) {
  if (fd < 0) {
    fd = memfd_create("fuzz_mpeg_info", 0);
    if (fd < 0) abort();
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

void readAudio(const std::string& path) {
  sonorel::MPEG1AudioFile file{ccxx::String(path)};
  file.open(ccxx::IO_READ);
  try {
    file.readID3();
  } catch (const ccxx::Exception&) {
  }
  file.readAudioDataInitial();
  std::vector<ccxx::int16> block(BLOCK_SAMPLES);
  size_t total = 0;
  while (total < MAX_SAMPLES) {
    size_t n = file.readAudioData(block.data(), block.size());
    if (n == 0) break;
    total += n;
  }
}

// Valid UTF-8 without control characters other than tab and line feed: no C0 character, no
// DEL, no C1 character (U+0080 to U+009F).
bool isTerminalSafe(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return false;
    if (c < 0x80) continue;
    size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;
    i += n - 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = -1;
  static bool init = [] {
    ccxx::Log::setUseConsoleLog(false);
    return true;
  }();
  (void)init;
  std::string path = inputPath(fd);
  if (ftruncate(fd, 0) != 0) abort();
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) abort();

  sonorel::tool::MPEGReport report = sonorel::tool::MPEGReport::inspect(path);
  std::ostringstream text;
  report.print(text);
  // Whatever the input, nothing of it may reach a terminal raw.
  if (!isTerminalSafe(text.str())) abort();
  std::ostringstream json;
  report.writeJson(json);
  if (!nlohmann::json::accept(json.str())) abort();
  const nlohmann::json flat = nlohmann::json::parse(json.str()).flatten();
  for (const auto& item : flat.items()) {
    if (item.value().is_string() && !isTerminalSafe(item.value().get<std::string>())) abort();
  }

  try {
    readAudio(path);
  } catch (const ccxx::Exception&) {
  }
  return 0;
}
