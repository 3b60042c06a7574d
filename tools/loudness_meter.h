#pragma once

#include <ebur128.h>

#include <cstddef>
#include <deque>
#include <limits>
#include <memory>

#include "ccxx/types.h"

namespace sonorel {
namespace tool {

// What EBU R 128 measures of a programme. Silence measures minus infinity.
struct Loudness {
  static constexpr double SILENT = -std::numeric_limits<double>::infinity();

  // Gated loudness of the whole programme, in LUFS.
  double integrated = SILENT;
  // Loudness range, in LU.
  double range = 0;
  // Highest true (inter-sample) peak of any channel, in dBTP.
  double true_peak = SILENT;
  // Highest momentary (400 ms window) and short-term (3 s window) loudness, in LUFS, as the
  // windows stand every 100 ms.
  double max_momentary = SILENT;
  double max_short_term = SILENT;
};

// Measures the loudness of interleaved audio with libebur128, the reference implementation of
// EBU R 128 and ITU-R BS.1770. Channels are weighted as libebur128 maps them by their count
// (left, right, centre, then the surrounds; the fourth of six is the unweighted LFE).
class LoudnessMeter {
 public:
  // Throws ccxx::IOException when libebur128 takes no such channel count or sample rate.
  LoudnessMeter(unsigned channels, ccxx::uint32 sample_rate);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // Whole frames of interleaved values: floats at full scale 1.0, or 16-bit integers.
  void addFrames(const float* values, size_t frames);
  void addFrames(const ccxx::int16* values, size_t frames);

  // The measurement of everything added so far.
  Loudness getLoudness() const;

 private:
  template <typename T>
  void add(const T* values, size_t frames);
  // Takes the energy of the 100 ms step just ended and the momentary and short-term loudness of
  // the windows that end with it into their maxima.
  void endStep();

  struct StateDeleter {
    void operator()(ebur128_state* state) const;
  };
  std::unique_ptr<ebur128_state, StateDeleter> state_;
  unsigned channels_;
  // Frames of a 100 ms step, and those of the current step so far.
  size_t step_frames_;
  size_t frames_in_step_ = 0;
  // Mean-square energies of the last 100 ms steps, newest last, as many as the short-term window
  // holds; the windows are summed from them rather than asked of libebur128, which would sum
  // every sample of a 3 s window anew ten times a second.
  std::deque<double> step_energies_;
  double max_momentary_ = Loudness::SILENT;
  double max_short_term_ = Loudness::SILENT;
};

}  // namespace tool
}  // namespace sonorel
