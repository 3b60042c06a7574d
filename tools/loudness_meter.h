#pragma once

#include <ebur128.h>

#include <cstddef>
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
  // Takes the momentary and short-term loudness at the end of a 100 ms step into their maxima.
  void takeWindowMaxima();

  struct StateDeleter {
    void operator()(ebur128_state* state) const;
  };
  std::unique_ptr<ebur128_state, StateDeleter> state_;
  unsigned channels_;
  // Frames of a 100 ms step, as libebur128 counts them, and those of the current step so far.
  size_t step_frames_;
  size_t frames_in_step_ = 0;
  double max_momentary_ = Loudness::SILENT;
  double max_short_term_ = Loudness::SILENT;
};

}  // namespace tool
}  // namespace sonorel
