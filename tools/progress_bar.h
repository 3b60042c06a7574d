#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "ccxx/types.h"

namespace sonorel {
namespace tool {

// A one-line progress bar on stderr, redrawn at most a few times a second. Disabled, it prints
// nothing at all.
class ProgressBar {
 public:
  ProgressBar(bool enabled, std::string label);
  ~ProgressBar();

  // done and total in any unit; a total of 0 shows the done count in seconds of audio instead.
  void update(ccxx::uint64 done, ccxx::uint64 total, double seconds);
  // Draws the final state and ends the line.
  void finish();

  // True when stderr is a terminal.
  static bool isTerminal();

 private:
  void draw(ccxx::uint64 done, ccxx::uint64 total, double seconds);

  bool enabled_;
  bool drawn_ = false;
  std::string label_;
  std::chrono::steady_clock::time_point last_draw_;
  ccxx::uint64 done_ = 0;
  ccxx::uint64 total_ = 0;
  double seconds_ = 0;
};

}  // namespace tool
}  // namespace sonorel
