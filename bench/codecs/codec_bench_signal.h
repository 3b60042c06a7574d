#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "ccxx/types.h"

namespace sonorel {
namespace bench {

// Interleaved 16-bit PCM with something for a psychoacoustic model to do: a slow sweep, a chord
// with a high partial and a little deterministic noise, different per channel.
inline std::vector<ccxx::int16> makeProgramme(double seconds, ccxx::uint32 rate, int channels) {
  constexpr double TWO_PI = 2.0 * 3.14159265358979323846;
  auto frames = static_cast<size_t>(seconds * rate);
  std::vector<ccxx::int16> pcm;
  pcm.reserve(frames * channels);
  ccxx::uint32 noise = 12345;
  double sweep_phase = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    double sweep = 200.0 + 3000.0 * (0.5 + 0.5 * std::sin(TWO_PI * t / 7.0));
    sweep_phase += TWO_PI * sweep / rate;
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      double chord = std::sin(TWO_PI * 220.0 * (c + 1) * t) + 0.5 * std::sin(TWO_PI * 330.0 * t) +
                     0.25 * std::sin(TWO_PI * 5500.0 * t);
      double v = 6000.0 * std::sin(sweep_phase + c) + 4000.0 * chord +
                 1000.0 * (static_cast<double>(noise >> 16) / 32768.0 - 1.0);
      pcm.push_back(static_cast<ccxx::int16>(std::lround(v)));
    }
  }
  return pcm;
}

}  // namespace bench
}  // namespace sonorel
