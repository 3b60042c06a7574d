#pragma once

#include <vector>

#include "audio_source.h"
#include "ccxx/file.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"

namespace sonorel {
namespace tool {

// MPEG audio read from a stretch of a file and decoded frame by frame. The format is the
// stream's own, taken from its first frame. Corrupt bytes are skipped and reported with their
// place; a few frames of another format between corrupt bytes are false frames and skipped with
// them, while a stream that goes on in another format is refused.
class MPEGSource : public AudioSource {
 public:
  // Frames of another format in a row, without a gap, that make a real change of format.
  static constexpr size_t FORMAT_CHANGE_FRAMES = 3;

  // Decodes up to the first frame. Throws "no decodable MPEG audio" when there is none.
  MPEGSource(ccxx::File& file, ccxx::int64 offset, ccxx::int64 length);

  size_t read(ccxx::int16* dest, size_t count) override;

 private:
  struct HeldFrame {
    ccxx::int64 offset;
    ccxx::uint32 size;
    ccxx::uint32 sample_rate;
    ccxx::uint16 channels;
  };

  // Moves the next frame of the stream's format into pending_; false at the end.
  bool nextFrame();
  // Hands the decoder the next piece of input; false when all was fed.
  bool feed();
  void warnSkipped(ccxx::int64 from, ccxx::int64 bytes);

  ccxx::File& file_;
  ccxx::int64 offset_;
  ccxx::int64 length_;
  ccxx::int64 fed_ = 0;
  MPEG1AudioDecoder decoder_;
  std::vector<ccxx::uint8> input_;
  std::vector<ccxx::int16> pending_;
  size_t pending_used_ = 0;
  std::vector<HeldFrame> held_;
  // Stream offset just past the last frame delivered; -1 before the first.
  ccxx::int64 last_end_ = -1;
  bool finished_ = false;
};

}  // namespace tool
}  // namespace sonorel
