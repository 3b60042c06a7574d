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

 private:
  ccxx::File& file_;
  ccxx::int64 offset_;
  ccxx::int64 length_;
  SampleFormat format_;
  std::vector<ccxx::uint8> bytes_;
};

}  // namespace tool
}  // namespace sonorel
