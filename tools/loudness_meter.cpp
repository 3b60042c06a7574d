/*
 * Feeds interleaved float or 16-bit frames into a libebur128 state in 100 ms steps. At the end of
 * each step it reads that step's loudness back as mean-square energy and keeps the last 30
 * energies, so the momentary (4 steps) and short-term (30 steps) windows can be summed from them
 * and their maxima tracked. getLoudness asks the state for integrated loudness, range and
 * per-channel true peak, then adds the two maxima.
 */
#include "loudness_meter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ccxx/exception.h"

namespace sonorel {
namespace tool {

namespace {

// Integrated loudness, range and true peak are what getLoudness queries; libebur128 fails a query
// whose mode was not requested at init.
constexpr int MODES =
    EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_M | EBUR128_MODE_S;
constexpr ccxx::uint32 STEPS_PER_SECOND = 10;
constexpr unsigned STEP_MS = 100;
constexpr size_t MOMENTARY_STEPS = 4;    // 400 ms
constexpr size_t SHORT_TERM_STEPS = 30;  // 3 s
constexpr double DECIBELS_PER_LOG10_AMPLITUDE = 20.0;
constexpr double DECIBELS_PER_LOG10_POWER = 10.0;
// BS.1770's offset between the log of the weighted mean square and the loudness in LUFS.
constexpr double LOUDNESS_OFFSET = -0.691;

// The inverse of energyToLoudness: -23 LUFS gives 10^((-23 + 0.691) / 10), about 0.0059. Minus
// infinity (silence) gives 0, so a silent step adds nothing to a window sum.
double loudnessToEnergy(double lufs) {
  return std::isfinite(lufs) ? std::pow(10.0, (lufs - LOUDNESS_OFFSET) / DECIBELS_PER_LOG10_POWER)
                             : 0.0;
}

double energyToLoudness(double energy) {
  return energy > 0 ? LOUDNESS_OFFSET + DECIBELS_PER_LOG10_POWER * std::log10(energy)
                    : Loudness::SILENT;
}

// The mean of the last count energies, the missing ones (before the start) counting as silence.
double meanOfLast(const std::deque<double>& energies, size_t count) {
  // The sum is divided by count, not by n: after only two steps the momentary window is (e1 + e2)
  // / 4, as if two silent steps preceded the audio.
  double sum = 0;
  const size_t n = std::min(count, energies.size());
  for (size_t i = energies.size() - n; i < energies.size(); ++i) sum += energies[i];
  return sum / static_cast<double>(count);
}

int addToState(ebur128_state* state, const float* values, size_t frames) {
  return ebur128_add_frames_float(state, values, frames);
}

int addToState(ebur128_state* state, const ccxx::int16* values, size_t frames) {
  return ebur128_add_frames_short(state, values, frames);
}

}  // namespace

void LoudnessMeter::StateDeleter::operator()(ebur128_state* state) const {
  ebur128_destroy(&state);
}

LoudnessMeter::LoudnessMeter(unsigned channels, ccxx::uint32 sample_rate)
    : state_(ebur128_init(channels, sample_rate, MODES)),
      channels_(channels),
      // The frames libebur128 takes for a window of 100 ms.
      step_frames_(sample_rate / STEPS_PER_SECOND) {
  // ebur128_init returns null for a channel count or rate it rejects. A rate below 10 Hz would
  // give zero-frame steps, and add would then never make progress, hence the extra test.
  if (!state_ || channels == 0 || step_frames_ == 0)
    throw ccxx::IOException("cannot measure loudness of " + std::to_string(channels) +
                            " channels at " + std::to_string(sample_rate) + " Hz");
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::addFrames(const float* values, size_t frames) { add(values, frames); }

void LoudnessMeter::addFrames(const ccxx::int16* values, size_t frames) { add(values, frames); }

template <typename T>
void LoudnessMeter::add(const T* values, size_t frames) {
  // Fed in 100 ms steps, so that the momentary and short-term windows can be read as they pass.
  while (frames > 0) {
    // n never crosses a step boundary. At 48000 Hz a step is 4800 frames, so with 1000 frames
    // already in the step a call of 10000 frames is fed as 3800, 4800 and 1400.
    size_t n = std::min(frames, step_frames_ - frames_in_step_);
    if (addToState(state_.get(), values, n) != EBUR128_SUCCESS)
      throw ccxx::IOException("the loudness measurement ran out of memory");
    // The values are interleaved, so n frames span n times channels_ values.
    values += n * channels_;
    frames -= n;
    frames_in_step_ += n;
    // A trailing partial step is already in libebur128's totals but enters the window maxima only
    // once later calls complete it.
    if (frames_in_step_ == step_frames_) {
      endStep();
      frames_in_step_ = 0;
    }
  }
}

void LoudnessMeter::endStep() {
  double step_loudness = Loudness::SILENT;
  if (ebur128_loudness_window(state_.get(), STEP_MS, &step_loudness) != EBUR128_SUCCESS)
    step_loudness = Loudness::SILENT;
  step_energies_.push_back(loudnessToEnergy(step_loudness));
  if (step_energies_.size() > SHORT_TERM_STEPS) step_energies_.pop_front();
  max_momentary_ =
      std::max(max_momentary_, energyToLoudness(meanOfLast(step_energies_, MOMENTARY_STEPS)));
  max_short_term_ =
      std::max(max_short_term_, energyToLoudness(meanOfLast(step_energies_, SHORT_TERM_STEPS)));
}

Loudness LoudnessMeter::getLoudness() const {
  Loudness result;
  ebur128_state* state = state_.get();
  if (ebur128_loudness_global(state, &result.integrated) != EBUR128_SUCCESS)
    result.integrated = Loudness::SILENT;
  if (ebur128_loudness_range(state, &result.range) != EBUR128_SUCCESS) result.range = 0;
  double peak = 0;
  for (unsigned channel = 0; channel < channels_; ++channel) {
    double channel_peak = 0;
    if (ebur128_true_peak(state, channel, &channel_peak) == EBUR128_SUCCESS)
      peak = std::max(peak, channel_peak);
  }
  // Peaks are linear amplitudes, so 0.5 gives about -6.02 dBTP; if no channel could be read, or
  // every peak is zero, the result is silence.
  result.true_peak = peak > 0 ? DECIBELS_PER_LOG10_AMPLITUDE * std::log10(peak) : Loudness::SILENT;
  result.max_momentary = max_momentary_;
  result.max_short_term = max_short_term_;
  return result;
}

}  // namespace tool
}  // namespace sonorel
