#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sonorel {
namespace tool {

// `sonorel check`: reads every file's audio through the multiplexer and reports, per file, its
// format, the duration its header states and the duration of the audio it holds, the peak level
// and clipped samples, its metadata chunks and its problems, then a summary.
class CheckCommand {
 public:
  enum Output { TEXT, JSON, CSV };
  static constexpr unsigned DEFAULT_JOBS = 16;
  static constexpr unsigned BUFFER_SIZE = 65536;

  CheckCommand(Output output, unsigned jobs, bool progress);
  // Checks the files and the .wav files found in the folders (walked recursively, in name order).
  // Returns the exit status: 0 when no file has a problem, 1 otherwise.
  int run(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err);

  // The files to check: files as given, folders walked for .wav files (any case).
  static std::vector<std::string> collect(const std::vector<std::string>& paths,
                                          std::vector<std::string>& unreadable);

 private:
  Output output_;
  unsigned jobs_;
  bool progress_;
};

}  // namespace tool
}  // namespace sonorel
