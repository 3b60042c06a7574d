/*
 * Draws a one-line progress bar on stderr, rewriting the line after a carriage return. update
 * always records the latest values but redraws at most once per REDRAW_INTERVAL. finish draws the
 * final state and ends the line, and the destructor ends a line that was left open.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <utility>

namespace sonorel {
namespace tool {

namespace {
constexpr int BAR_WIDTH = 40;
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(100);
constexpr int PERCENT = 100;
}  // namespace

ProgressBar::ProgressBar(bool enabled, std::string label)
    : enabled_(enabled), label_(std::move(label)) {}

ProgressBar::~ProgressBar() {
  if (enabled_ && drawn_) std::fputc('\n', stderr);
}

bool ProgressBar::isTerminal() { return isatty(STDERR_FILENO) == 1; }

void ProgressBar::update(ccxx::uint64 done, ccxx::uint64 total, double seconds) {
  done_ = done;
  total_ = total;
  seconds_ = seconds;
  if (!enabled_) return;
  auto now = std::chrono::steady_clock::now();
  // The first update always draws, since drawn_ is still false.
  if (drawn_ && now - last_draw_ < REDRAW_INTERVAL) return;
  last_draw_ = now;
  draw(done, total, seconds);
}

void ProgressBar::finish() {
  if (!enabled_) return;
  // With a known total the bar is drawn full; with none, only the seconds are printed.
  draw(total_ != 0 ? total_ : done_, total_, seconds_);
  std::fputc('\n', stderr);
  // Cleared so the destructor does not print a second newline.
  drawn_ = false;
}

void ProgressBar::draw(ccxx::uint64 done, ccxx::uint64 total, double seconds) {
  drawn_ = true;
  if (total == 0) {
    std::fprintf(stderr, "\r%s %.1f s", label_.c_str(), seconds);
  } else {
    if (done > total) done = total;
    // Example: 30 of 120 done fills 30 * 40 / 120 = 10 cells and shows 25%.
    int filled = static_cast<int>(done * BAR_WIDTH / total);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(BAR_WIDTH - filled), ' ');
    std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(),
                 static_cast<int>(done * PERCENT / total));
  }
  std::fflush(stderr);
}

}  // namespace tool
}  // namespace sonorel
