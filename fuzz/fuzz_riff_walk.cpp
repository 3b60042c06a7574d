// Walks and dumps arbitrary bytes as a WAV file (text and JSON), then reads its audio, as
// `sonorel info` and `sonorel decode` would. Every failure must be an exception, never a crash,
// a hang or an allocation of a claimed length.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "json_text.h"
#include "sonorel/riff/riff_audio_file.h"
#include "wav_report.h"

namespace {

// Samples read at most per input, so that a long valid stream does not slow the fuzzer down.
constexpr size_t MAX_SAMPLES = 1 << 16;
constexpr size_t BLOCK_SAMPLES = 4096;

// The input lives in an anonymous in-memory file, opened again by path for every run.
std::string inputPath(int& fd) {
  if (fd < 0) {
    fd = memfd_create("fuzz_riff_walk", 0);
    if (fd < 0) abort();
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

void readAudio(const std::string& path, const uint8_t* data, size_t size) {
  sonorel::RIFFAudioFile file{ccxx::String(path)};
  file.open(ccxx::IO_READ);
  file.readAudioDataInitial();
  std::vector<ccxx::int16> block(BLOCK_SAMPLES);
  size_t total = 0;
  bool seeked = false;
  while (total < MAX_SAMPLES) {
    size_t n = file.readAudioData(block.data(), block.size());
    if (n == 0) break;
    total += n;
    if (!seeked && size > 0) {
      // A seek somewhere in the first seconds, chosen by the input's last byte.
      file.seekAudioData(static_cast<ccxx::uint32>(data[size - 1]) * 20);
      seeked = true;
    }
  }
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

  sonorel::tool::WavReport report = sonorel::tool::WavReport::inspect(path);
  std::ostringstream text;
  report.print(text);
  std::ostringstream json;
  sonorel::tool::writeReportJson(json, report);
  // The document must be valid JSON whatever the input.
  if (!nlohmann::json::accept(json.str())) abort();

  try {
    readAudio(path, data, size);
  } catch (const ccxx::Exception&) {
    // Malformed input is expected to fail this way.
  }
  return 0;
}
