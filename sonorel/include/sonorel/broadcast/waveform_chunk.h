#pragma once

#include "sonorel/export.h"
#include "sonorel/riff/binary_chunk.h"

namespace sonorel {

// The "wfm " chunk: a waveform overview for drawing a file without reading its audio. The object
// holds the 16-byte header; the overview values after it are streamed as binary data.
class SONOREL_API WaveformChunk : public BinaryChunk {
 public:
  static constexpr const char* TYPE_ID = "wfm ";
  static constexpr ccxx::uint32 HEADER_SIZE = 16;
  static constexpr ccxx::uint16 DEFAULT_VERSION = 1;

  explicit WaveformChunk(unsigned size = 0);
  WaveformChunk(const WaveformChunk&) = default;
  WaveformChunk& operator=(const WaveformChunk&) = default;
  ~WaveformChunk() override;

  // The header only; the reader or writer is left where the overview values begin.
  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  ccxx::uint16 getVersion() const { return version_; }
  void setVersion(ccxx::uint16 version) { version_ = version; }
  ccxx::uint8 getChannels() const { return channels_; }
  void setChannels(ccxx::uint8 channels) { channels_ = channels; }
  ccxx::uint32 getSamplesPerValue() const { return samples_per_value_; }
  void setSamplesPerValue(ccxx::uint32 samples) { samples_per_value_ = samples; }
  ccxx::int16 getLeftMax() const { return left_max_; }
  void setLeftMax(ccxx::int16 value) { left_max_ = value; }
  ccxx::int16 getRightMax() const { return right_max_; }
  void setRightMax(ccxx::int16 value) { right_max_ = value; }

 private:
  ccxx::uint16 version_;
  ccxx::uint8 channels_;
  ccxx::uint32 samples_per_value_;
  ccxx::int16 left_max_;
  ccxx::int16 right_max_;
};

}  // namespace sonorel
