#pragma once

#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/encoding.h"

namespace sonorel {

// Describes an audio stream (encoding, channels, sample rate, bits per decoded sample, encoded
// bitrate) and converts between sample frames, bytes and milliseconds. A value type.
class SONOREL_API AudioFormat {
 public:
  // Samples per frame of MPEG-1 Layers II and III, and of Layer I.
  static constexpr ccxx::uint32 MPEG_SAMPLES_PER_FRAME = 1152;
  static constexpr ccxx::uint32 MPEG_LAYER1_SAMPLES_PER_FRAME = 384;
  // Frame size in bytes is bitrate * factor / sample rate (no padding slot counted).
  static constexpr ccxx::uint32 MPEG_FRAME_SIZE_FACTOR = 144;
  static constexpr ccxx::uint32 MPEG_LAYER1_FRAME_SIZE_FACTOR = 48;

  AudioFormat(Encoding encoding = ENCODING_UNKNOWN, ccxx::uint16 channels = 0,
              ccxx::uint32 sample_rate = 0, ccxx::uint16 bits_per_sample = 0,
              ccxx::uint32 encoded_bitrate = 0);
  AudioFormat(const AudioFormat&) = default;
  AudioFormat& operator=(const AudioFormat&) = default;
  virtual ~AudioFormat();

  Encoding getEncoding() const { return encoding_; }
  void setEncoding(Encoding encoding) { encoding_ = encoding; }
  ccxx::uint16 getChannels() const { return channels_; }
  void setChannels(ccxx::uint16 channels) { channels_ = channels; }
  ccxx::uint32 getSampleRate() const { return sample_rate_; }
  void setSampleRate(ccxx::uint32 sample_rate) { sample_rate_ = sample_rate; }
  ccxx::uint16 getBitsPerSample() const { return bits_per_sample_; }
  void setBitsPerSample(ccxx::uint16 bits) { bits_per_sample_ = bits; }
  ccxx::uint32 getEncodedBitrate() const { return encoded_bitrate_; }
  void setEncodedBitrate(ccxx::uint32 bitrate) { encoded_bitrate_ = bitrate; }

  // Bits per second of the decoded PCM (wraps in 32 bits).
  ccxx::uint32 getDecodedBitrate() const;

  // Sample frames to milliseconds and back; results beyond 32 bits saturate.
  ccxx::uint32 samplesToTime(ccxx::uint32 samples) const;
  ccxx::uint32 timeToSamples(ccxx::uint32 milliseconds) const;
  // Milliseconds to bytes of decoded PCM.
  ccxx::uint32 timeToBytes(ccxx::uint32 milliseconds) const;
  // Sample frames to bytes of the encoded stream and back; 0 for encodings without a size rule,
  // for 0 channels and for an MPEG frame size of 0.
  ccxx::uint32 samplesToEncodedBytes(ccxx::uint32 samples) const;
  ccxx::uint32 encodedBytesToSamples(ccxx::uint32 bytes) const;

  bool operator==(const AudioFormat& other) const;
  bool operator!=(const AudioFormat& other) const { return !(*this == other); }

 private:
  ccxx::uint32 calculateMPEGByteCount(ccxx::uint32 samples) const;
  ccxx::uint32 calculateMPEGSampleCount(ccxx::uint32 bytes) const;
  ccxx::uint32 calculateMPEGLayer1ByteCount(ccxx::uint32 samples) const;
  ccxx::uint32 calculateMPEGLayer1SampleCount(ccxx::uint32 bytes) const;

  Encoding encoding_;
  ccxx::uint16 channels_;
  ccxx::uint32 sample_rate_;
  ccxx::uint16 bits_per_sample_;
  ccxx::uint32 encoded_bitrate_;
};

}  // namespace sonorel
