/*
 * Test helpers that run shell commands and the built tool through std::system, and read, write and
 * split WAV files as raw bytes. runTool builds one command line in which every word passes through
 * quote. It redirects the tool's stdout and stderr into files in its own TempDir and reads them
 * back after the command returns. rawChunks walks only the top level of the RIFF container and
 * throws on anything it cannot follow.
 */
#include "tool_test_support.h"

#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace tool_test {

namespace {

// A single quote ends the quoted text, adds an escaped quote and starts a new quoted run, so it's
// becomes 'it'\''s'.
std::string quote(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int runShell(const std::string& command) {
  int status = std::system(command.c_str());
  // The result is -1 when std::system itself fails or the shell did not exit normally, e.g. it was
  // killed by a signal.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool haveProgram(const std::string& name) {
  return runShell("command -v " + quote(name) + " >/dev/null 2>&1") == 0;
}

RunResult runTool(const std::vector<std::string>& args) {
  TempDir capture;
  std::string command = quote(SONOREL_CLI_PATH);
  for (const std::string& a : args) command += " " + quote(a);
  // stdin comes from /dev/null, so a tool that reads input sees end of file at once instead of
  // waiting.
  command += " </dev/null >" + quote(capture.path("out")) + " 2>" + quote(capture.path("err"));
  RunResult r;
  r.exit_code = runShell(command);
  r.out = slurp(capture.path("out"));
  r.err = slurp(capture.path("err"));
  return r;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<RawChunk> rawChunks(const std::string& path) {
  Bytes b = readFile(path);
  auto le32 = [&](size_t at) {
    return static_cast<size_t>(b[at]) | static_cast<size_t>(b[at + 1]) << 8 |
           static_cast<size_t>(b[at + 2]) << 16 | static_cast<size_t>(b[at + 3]) << 24;
  };
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF")
    throw std::runtime_error("not a RIFF file: " + path);
  // The walk ends at the smaller of the file size and 8 plus the RIFF length, so a file of 1000
  // bytes that states 2000 is walked only to byte 1000.
  size_t end = std::min(b.size(), 8 + le32(4));
  std::vector<RawChunk> chunks;
  for (size_t at = 12; at + 8 <= end;) {
    size_t length = le32(at + 4);
    if (at + 8 + length > end) throw std::runtime_error("chunk past the end: " + path);
    chunks.push_back(
        {std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4),
         Bytes(b.begin() + static_cast<long>(at) + 8,
               b.begin() + static_cast<long>(at + 8 + length))});
    // An odd length is followed by one pad byte, so a 5-byte chunk moves the walk 8 + 5 + 1 = 14
    // bytes.
    at += 8 + length + (length & 1);
  }
  return chunks;
}

std::string example(const std::string& name) {
  return std::string(SONOREL_EXAMPLES_DIR) + "/" + name;
}
std::string fixture(const std::string& name) {
  return std::string(SONOREL_TEST_DATA_DIR) + "/" + name;
}

}  // namespace tool_test
