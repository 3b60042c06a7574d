#pragma once

#include <vector>

#include "audio_source.h"
#include "ccxx/file.h"
#include "sample_format.h"

namespace sonorel {
namespace tool {

// Linear PCM of any width the sample format can convert, read from a stretch of a file.
class PCMSource : public AudioSource {
 public:
  // Throws ccxx::IOException naming the format when it is no linear PCM that can be converted.
  PCMSource(ccxx::File& file, ccxx::int64 offset, ccxx::int64 length, const SampleFormat& format);

  size_t read(ccxx::int16* dest, size_t count) override;
  // As read(), but the values as stored, full scale 1.0, for measuring.
  size_t readFloat(float* dest, size_t count);

 private:
  // Reads the next whole frames that count values hold into bytes_; returns the frames.
  size_t readFrames(size_t count);

  ccxx::File& file_;
  ccxx::int64 offset_;
  ccxx::int64 length_;
  SampleFormat format_;
  std::vector<ccxx::uint8> bytes_;
};

}  // namespace tool
}  // namespace sonorel
