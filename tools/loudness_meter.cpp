#include "loudness_meter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ccxx/exception.h"

namespace sonorel {
namespace tool {

namespace {

constexpr int MODES =
    EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_M | EBUR128_MODE_S;
constexpr ccxx::uint32 STEPS_PER_SECOND = 10;
constexpr double DECIBELS_PER_LOG10_AMPLITUDE = 20.0;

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
      // The rounding libebur128 applies to its own 100 ms blocks.
      step_frames_((sample_rate + STEPS_PER_SECOND / 2) / STEPS_PER_SECOND) {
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
    size_t n = std::min(frames, step_frames_ - frames_in_step_);
    if (addToState(state_.get(), values, n) != EBUR128_SUCCESS)
      throw ccxx::IOException("the loudness measurement ran out of memory");
    values += n * channels_;
    frames -= n;
    frames_in_step_ += n;
    if (frames_in_step_ == step_frames_) {
      takeWindowMaxima();
      frames_in_step_ = 0;
    }
  }
}

void LoudnessMeter::takeWindowMaxima() {
  double momentary = Loudness::SILENT;
  double short_term = Loudness::SILENT;
  if (ebur128_loudness_momentary(state_.get(), &momentary) == EBUR128_SUCCESS)
    max_momentary_ = std::max(max_momentary_, momentary);
  if (ebur128_loudness_shortterm(state_.get(), &short_term) == EBUR128_SUCCESS)
    max_short_term_ = std::max(max_short_term_, short_term);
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
  result.true_peak = peak > 0 ? DECIBELS_PER_LOG10_AMPLITUDE * std::log10(peak) : Loudness::SILENT;
  result.max_momentary = max_momentary_;
  result.max_short_term = max_short_term_;
  // A last step shorter than 100 ms still counts for the maxima.
  if (frames_in_step_ > 0) {
    double momentary = Loudness::SILENT;
    double short_term = Loudness::SILENT;
    if (ebur128_loudness_momentary(state, &momentary) == EBUR128_SUCCESS)
      result.max_momentary = std::max(result.max_momentary, momentary);
    if (ebur128_loudness_shortterm(state, &short_term) == EBUR128_SUCCESS)
      result.max_short_term = std::max(result.max_short_term, short_term);
  }
  return result;
}

}  // namespace tool
}  // namespace sonorel
