// Runs `sonorel decode` on arbitrary bytes: the walk of the input, the copies, PCM of every width
// and MPEG audio, and the output file. Every failure must be a ConversionError, never a crash, a
// hang, a leak or an allocation of a claimed length; a conversion that succeeds must leave its
// output and nothing else.
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "ccxx/log.h"
#include "conversion.h"

namespace {

// The output goes to a folder of its own, made once; the input lives in an anonymous in-memory
// file.
const std::string& outputFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz_conversion_XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    return std::string(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = [] {
    ccxx::Log::setUseConsoleLog(false);
    int made = memfd_create("fuzz_conversion", 0);
    if (made < 0) abort();
    return made;
  }();
  if (ftruncate(fd, 0) != 0) abort();
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) abort();
  const std::string input = "/proc/self/fd/" + std::to_string(fd);
  const std::string output = outputFolder() + "/out.wav";
  sonorel::tool::ConversionOptions options;
  options.target = sonorel::ENCODING_PCM16;
  try {
    sonorel::tool::convertFile(input, output, options);
    if (unlink(output.c_str()) != 0) abort();
  } catch (const sonorel::tool::ConversionError&) {
    // Malformed input is expected to fail this way, leaving no output behind.
    if (access(output.c_str(), F_OK) == 0) abort();
  }
  return 0;
}
