#pragma once

#include <string>
#include <vector>

#include "ccxx/types.h"

namespace sonorel {
namespace tool {

// The audio of a data chunk as 16-bit PCM, read in whole sample frames, whatever is stored.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  // Up to count 16-bit values, channels interleaved, always whole frames (count must hold at
  // least one); 0 at the end. Throws ccxx::IOException for what cannot be read.
  virtual size_t read(ccxx::int16* dest, size_t count) = 0;

  // The format of what read() delivers.
  ccxx::uint16 getChannels() const { return channels_; }
  ccxx::uint32 getSampleRate() const { return sample_rate_; }
  // Bytes of the data chunk used so far, for progress.
  ccxx::int64 getBytesUsed() const { return bytes_used_; }
  // What was skipped or could not be read exactly, for people, in the order met.
  const std::vector<std::string>& getWarnings() const { return warnings_; }

 protected:
  AudioSource() = default;

  ccxx::uint16 channels_ = 0;
  ccxx::uint32 sample_rate_ = 0;
  ccxx::int64 bytes_used_ = 0;
  std::vector<std::string> warnings_;
};

}  // namespace tool
}  // namespace sonorel
