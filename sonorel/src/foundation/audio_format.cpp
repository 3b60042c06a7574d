/*
 * Describes audio by encoding, channel count, sample rate, bits per sample and encoded bitrate,
 * and converts between samples, milliseconds and bytes. Linear encodings are converted bit by bit
 * per sample frame. The MPEG-1 layers are counted in whole frames, and the byte size of a frame
 * comes from the encoded bitrate and the sample rate. Every division by a field or by a derived
 * frame size is guarded and yields 0 instead.
 */
#include "sonorel/foundation/audio_format.h"

#include <cmath>
#include <limits>

namespace sonorel {

using ccxx::uint16;
using ccxx::uint32;
using ccxx::uint64;

namespace {

constexpr uint32 MS_PER_SECOND = 1000;
constexpr uint32 BITS_PER_BYTE = 8;
// Turns bit-milliseconds into bytes: 8 bits per byte times 1000 ms per second.
constexpr uint64 BITS_PER_BYTE_TIMES_MS = 8000;

// Truncates toward zero; values beyond 32 bits saturate instead of being undefined.
uint32 truncateToUInt32(double value) {
  // Written as a negated comparison so that NaN, as well as zero and negatives, maps to 0.
  if (!(value > 0.0)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<uint32>::max())) {
    return std::numeric_limits<uint32>::max();
  }
  // In range, the cast drops the fraction, so 2.9 becomes 2.
  return static_cast<uint32>(value);
}

bool isLinear(Encoding encoding) {
  // Relies on the linear encodings being declared contiguously in Encoding, from ENCODING_PCM16
  // through ENCODING_LINEAR6.
  return encoding >= ENCODING_PCM16 && encoding <= ENCODING_LINEAR6;
}

}  // namespace

AudioFormat::AudioFormat(Encoding encoding, uint16 channels, uint32 sample_rate,
                         uint16 bits_per_sample, uint32 encoded_bitrate)
    : encoding_(encoding),
      channels_(channels),
      sample_rate_(sample_rate),
      bits_per_sample_(bits_per_sample),
      encoded_bitrate_(encoded_bitrate) {}

AudioFormat::~AudioFormat() = default;

uint32 AudioFormat::getDecodedBitrate() const {
  // Bits per second of decoded audio, for example 16 bits × 44100 Hz × 2 channels = 1411200,
  // computed in 32 bits.
  return static_cast<uint32>(bits_per_sample_) * sample_rate_ * static_cast<uint32>(channels_);
}

uint32 AudioFormat::samplesToTime(uint32 samples) const {
  if (sample_rate_ == 0) return 0;
  // Divides in double first, so 22050 samples at 44100 Hz give 0.5 × 1000 = 500 ms.
  return truncateToUInt32(static_cast<double>(samples) / sample_rate_ * MS_PER_SECOND);
}

uint32 AudioFormat::timeToSamples(uint32 milliseconds) const {
  // For example, 250 ms at 44100 Hz gives 11025 samples; any fraction of a sample is truncated.
  return truncateToUInt32(static_cast<double>(milliseconds) * sample_rate_ / MS_PER_SECOND);
}

uint32 AudioFormat::timeToBytes(uint32 milliseconds) const {
  // Widens to 64 bits before multiplying so that long durations fit. For example, 1000 ms ×
  // 1411200 bits per second = 1411200000, and divided by 8000 that is 176400 bytes.
  uint64 bits = static_cast<uint64>(milliseconds) * getDecodedBitrate();
  return static_cast<uint32>(bits / BITS_PER_BYTE_TIMES_MS);
}

uint32 AudioFormat::samplesToEncodedBytes(uint32 samples) const {
  if (isLinear(encoding_)) {
    // For example, 16 bits × 100 samples × 2 channels / 8 = 400 bytes; the product is computed in
    // 32 bits.
    return static_cast<uint32>(bits_per_sample_) * samples * static_cast<uint32>(channels_) /
           BITS_PER_BYTE;
  }
  // Layer 1 has its own frame constants and layers 2 and 3 share the general ones; any other
  // encoding has no known size and gives 0.
  switch (encoding_) {
    case ENCODING_MPEG1_LAYER1:
      return calculateMPEGLayer1ByteCount(samples);
    case ENCODING_MPEG1_LAYER2:
    case ENCODING_MPEG1_LAYER3:
      return calculateMPEGByteCount(samples);
    default:
      return 0;
  }
}

uint32 AudioFormat::encodedBytesToSamples(uint32 bytes) const {
  if (isLinear(encoding_)) {
    // A format without channels describes no sample frames.
    if (bits_per_sample_ == 0 || channels_ == 0) return 0;
    // Widened so that bytes × 8 cannot overflow; for example, 400 bytes × 8 / 16 bits / 2 channels
    // = 100 sample frames.
    uint64 bits = static_cast<uint64>(bytes) * BITS_PER_BYTE;
    return static_cast<uint32>(bits / bits_per_sample_ / channels_);
  }
  switch (encoding_) {
    case ENCODING_MPEG1_LAYER1:
      return calculateMPEGLayer1SampleCount(bytes);
    case ENCODING_MPEG1_LAYER2:
    case ENCODING_MPEG1_LAYER3:
      return calculateMPEGSampleCount(bytes);
    default:
      return 0;
  }
}

// All five fields must match, so two formats that differ only in encoded bitrate compare unequal.
bool AudioFormat::operator==(const AudioFormat& other) const {
  return encoding_ == other.encoding_ && channels_ == other.channels_ &&
         sample_rate_ == other.sample_rate_ && bits_per_sample_ == other.bits_per_sample_ &&
         encoded_bitrate_ == other.encoded_bitrate_;
}

uint32 AudioFormat::calculateMPEGByteCount(uint32 samples) const {
  if (sample_rate_ == 0) return 0;
  // Frame bytes are bitrate × factor / rate, truncated, and only whole frames of samples count, so
  // a partial frame adds no bytes.
  uint32 frame_size = encoded_bitrate_ * MPEG_FRAME_SIZE_FACTOR / sample_rate_;
  return frame_size * (samples / MPEG_SAMPLES_PER_FRAME);
}

uint32 AudioFormat::calculateMPEGSampleCount(uint32 bytes) const {
  if (sample_rate_ == 0) return 0;
  uint32 frame_size = encoded_bitrate_ * MPEG_FRAME_SIZE_FACTOR / sample_rate_;
  // A bitrate too low for a whole byte per frame gives no frames to count.
  if (frame_size == 0) return 0;
  // Bytes short of a whole frame are dropped before scaling by samples per frame.
  return (bytes / frame_size) * MPEG_SAMPLES_PER_FRAME;
}

uint32 AudioFormat::calculateMPEGLayer1ByteCount(uint32 samples) const {
  if (sample_rate_ == 0) return 0;
  // The Layer 1 twin of calculateMPEGByteCount, using the Layer 1 factor and frame length.
  uint32 frame_size = encoded_bitrate_ * MPEG_LAYER1_FRAME_SIZE_FACTOR / sample_rate_;
  return frame_size * (samples / MPEG_LAYER1_SAMPLES_PER_FRAME);
}

uint32 AudioFormat::calculateMPEGLayer1SampleCount(uint32 bytes) const {
  if (sample_rate_ == 0) return 0;
  uint32 frame_size = encoded_bitrate_ * MPEG_LAYER1_FRAME_SIZE_FACTOR / sample_rate_;
  if (frame_size == 0) return 0;
  return (bytes / frame_size) * MPEG_LAYER1_SAMPLES_PER_FRAME;
}

}  // namespace sonorel
