#pragma once

// Helpers of the tool tests: a temporary folder per test, running the built tool, and reading
// the top-level chunks of a WAV file as raw bytes.

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tool_test {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The shared temporary folder under the names the tool tests use: path(name) is a file in it,
// get() the folder itself.
class TempDir {
 public:
  std::string path(const std::string& name) const { return folder_.file(name); }
  const fs::path& get() const { return folder_.fsPath(); }

 private:
  test_support::TempFolder folder_{"sonorel_tool"};
};

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the built tool with the given arguments (each passed as one word); stdin is empty and
// stdout/stderr are captured.
RunResult runTool(const std::vector<std::string>& args);
// Runs a shell command line; returns its exit code, -1 when it did not exit normally.
int runShell(const std::string& command);
bool haveProgram(const std::string& name);

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);

// One chunk of the RIFF container, its header and its bytes exactly as stored.
struct RawChunk {
  std::string type;
  Bytes body;
};
// The chunks inside the RIFF container, in file order (no descent into LIST).
std::vector<RawChunk> rawChunks(const std::string& path);

std::string example(const std::string& name);
std::string fixture(const std::string& name);

}  // namespace tool_test
