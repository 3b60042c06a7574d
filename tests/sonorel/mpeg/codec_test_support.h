#pragma once

// Signals, pumps and measurements shared by the codec tests: sines generated in code, encoders and
// decoders driven through their buffer operations the way the audio file classes drive them, and
// a dominant-frequency measurement of decoded PCM.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccxx/buffer.h"
#include "ccxx/types.h"
#include "sonorel/foundation/audio_encoder.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"

namespace sonorel {
namespace test {

using Bytes = std::vector<ccxx::uint8>;
using Samples = std::vector<ccxx::int16>;

// Guards the pumps against a codec that never stops reporting more output.
constexpr int MAX_PUMP_STEPS = 1000000;
constexpr double PI = 3.14159265358979323846;

// Frequencies of the generated sines, per channel.
constexpr double LEFT_FREQUENCY = 440.0;
constexpr double RIGHT_FREQUENCY = 1000.0;

inline double sineFrequency(int channel) { return channel == 0 ? LEFT_FREQUENCY : RIGHT_FREQUENCY; }

// Interleaved 16-bit PCM: a half-scale sine per channel (440 Hz left, 1000 Hz right).
inline Samples makeSine(ccxx::uint32 rate, int channels, double seconds) {
  auto frames = static_cast<size_t>(rate * seconds);
  Samples pcm(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      double phase = 2.0 * PI * sineFrequency(c) * static_cast<double>(i) / rate;
      pcm[i * channels + c] = static_cast<ccxx::int16>(std::lround(16000.0 * std::sin(phase)));
    }
  }
  return pcm;
}

// Pulls everything the encoder has ready through an output area of area_size bytes.
inline void drainEncoder(AudioEncoder& encoder, ccxx::Buffer<ccxx::uint8>& area, Bytes& stream) {
  for (int step = 0; step < MAX_PUMP_STEPS; ++step) {
    area.setLimit(area.getCapacity());
    area.setPosition(0);
    bool more = encoder.out(area);
    stream.insert(stream.end(), area.getBase(), area.getBase() + area.getPosition());
    if (!more) return;
  }
  FAIL() << "encoder never ran dry";
}

// Encodes all of pcm through the buffer operations: out until dry, then in with up to piece_values
// values; at the end flush and out until dry. Returns the concatenated output.
inline Bytes encodeAll(AudioEncoder& encoder, const Samples& pcm, size_t area_size,
                       size_t piece_values) {
  Bytes stream;
  ccxx::Buffer<ccxx::uint8> area(area_size);
  size_t position = 0;
  int idle_steps = 0;
  while (position < pcm.size()) {
    drainEncoder(encoder, area, stream);
    size_t n = std::min(piece_values, pcm.size() - position);
    ccxx::Buffer<ccxx::int16> piece(n);
    piece.put(pcm.data() + position, n);
    piece.flip();
    encoder.in(piece);
    position += piece.getPosition();
    if (piece.getPosition() == 0 && ++idle_steps > MAX_PUMP_STEPS) {
      ADD_FAILURE() << "encoder stopped taking input";
      return stream;
    }
  }
  encoder.flush();
  drainEncoder(encoder, area, stream);
  return stream;
}

struct Decoded {
  Samples pcm;
  ccxx::uint32 sample_rate = 0;
  ccxx::uint16 channels = 0;
  ccxx::uint8 layer = 0;
};

// Decodes the stream, feeding it in pieces of piece_size bytes and pulling PCM through an area of
// area_samples values.
inline Decoded decodeAll(const Bytes& stream, size_t piece_size, size_t area_samples) {
  Decoded result;
  MPEG1AudioDecoder decoder;
  decoder.open();
  ccxx::Buffer<ccxx::int16> area(area_samples);
  size_t position = 0;
  for (int step = 0; step < MAX_PUMP_STEPS; ++step) {
    area.setLimit(area.getCapacity());
    area.setPosition(0);
    bool more = decoder.out(area);
    result.pcm.insert(result.pcm.end(), area.getBase(), area.getBase() + area.getPosition());
    if (more) continue;
    if (position == stream.size()) break;
    size_t n = std::min(piece_size, stream.size() - position);
    ccxx::Buffer<ccxx::uint8> piece(n);
    piece.put(stream.data() + position, n);
    piece.flip();
    decoder.in(piece);
    position += piece.getPosition();
  }
  result.sample_rate = decoder.getSampleRate();
  result.channels = decoder.getChannels();
  result.layer = decoder.getLayer();
  return result;
}

// Power of one frequency in a run of samples of one channel (Goertzel).
inline double powerAt(const Samples& pcm, int channels, int channel, size_t first, size_t count,
                      double rate, double frequency) {
  double coefficient = 2.0 * std::cos(2.0 * PI * frequency / rate);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = 0; i < count; ++i) {
    double s0 = pcm[(first + i) * channels + channel] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The strongest frequency between 100 Hz and 4 kHz, in 10 Hz steps, of a window of `window`
// samples from the middle of the signal; 0 when the signal is shorter than the window.
inline double dominantFrequency(const Samples& pcm, int channels, int channel, double rate,
                                size_t window = 8192) {
  size_t frames = pcm.size() / channels;
  if (frames < window) return 0.0;
  size_t first = (frames - window) / 2;
  double best = 0.0, best_power = -1.0;
  for (double f = 100.0; f <= 4000.0; f += 10.0) {
    double p = powerAt(pcm, channels, channel, first, window, rate, f);
    if (p > best_power) {
      best_power = p;
      best = f;
    }
  }
  return best;
}

// Bit rate in kbit/s of the MPEG audio frame header at the start of bytes; 0 when there is none.
inline int headerBitrate(const ccxx::uint8* bytes) {
  static const int MPEG1[3][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
  static const int MPEG2[3][15] = {
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
  if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return 0;
  int version = (bytes[1] >> 3) & 3;  // 3: MPEG-1
  int layer = 4 - ((bytes[1] >> 1) & 3);
  int index = bytes[2] >> 4;
  if (layer < 1 || layer > 3 || index == 15) return 0;
  return version == 3 ? MPEG1[layer - 1][index] : MPEG2[layer - 1][index];
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool haveCommand(const char* name) {
  std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

}  // namespace test
}  // namespace sonorel
