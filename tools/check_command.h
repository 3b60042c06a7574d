#pragma once

#include <CLI/CLI.hpp>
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
  // Large enough that the cost of each transfer is small beside the copying.
  static constexpr unsigned BUFFER_SIZE = 262144;
  static constexpr double DEFAULT_TOLERANCE = 1.0;

  // The subcommand's arguments as the command line fills them.
  struct Arguments {
    std::vector<std::string> paths;
    bool json = false;
    bool csv = false;
    unsigned jobs = DEFAULT_JOBS;
    // Loudness: measured with --loudness or --target; a file whose integrated loudness lies
    // further than the tolerance from the target is a problem.
    bool loudness = false;
    std::vector<double> target;
    double tolerance = DEFAULT_TOLERANCE;
  };
  // What --loudness asks of every file.
  struct LoudnessCheck {
    bool measure = false;
    bool has_target = false;
    double target = 0;
    double tolerance = DEFAULT_TOLERANCE;
  };
  // Adds the "check" subcommand to the tool's command line; quiet is the tool's no-progress flag.
  static CLI::App* addTo(CLI::App& app, Arguments& args, bool& quiet);
  // Runs the subcommand on stdout and stderr; returns the exit status.
  static int run(const Arguments& args, bool progress);

  CheckCommand(Output output, unsigned jobs, bool progress);
  CheckCommand(Output output, unsigned jobs, bool progress, LoudnessCheck loudness);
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
  LoudnessCheck loudness_;
};

}  // namespace tool
}  // namespace sonorel
