/*
 * Reads linear PCM from a byte range of a file in whole sample frames and hands the bytes to
 * SampleFormat for conversion to 16-bit or float values. The constructor rejects formats the
 * converter cannot read and trims a trailing partial frame from the length. Both read methods go
 * through readFrames, which fills bytes_ and advances bytes_used_, so each call continues where
 * the last one stopped.
 */
#include "pcm_source.h"

#include <algorithm>

#include "ccxx/exception.h"

namespace sonorel {
namespace tool {

namespace {
// Caps each read at this many frames, so bytes_ stays bounded whatever count the caller passes.
constexpr size_t MAX_FRAMES_PER_READ = 8192;
}  // namespace

PCMSource::PCMSource(ccxx::File& file, ccxx::int64 offset, ccxx::int64 length,
                     const SampleFormat& format)
    : file_(file), offset_(offset), length_(length), format_(format) {
  if (!format.isConvertiblePCM())
    throw ccxx::IOException("cannot convert audio stored as " + format.describe());
  if (format.sample_rate == 0) throw ccxx::IOException("the format chunk gives no sample rate");
  channels_ = format.channels;
  sample_rate_ = format.sample_rate;
  // frameBytes is non-zero here because isConvertiblePCM required at least one channel and a known
  // width. Example: 16-bit stereo has 4-byte frames, so a length of 1003 leaves 3 bytes that no
  // frame can use.
  ccxx::int64 partial = length_ % static_cast<ccxx::int64>(format.frameBytes());
  if (partial != 0) {
    warnings_.push_back("ignored the last " + std::to_string(partial) +
                        " bytes of the data chunk: they are no whole sample frame");
    length_ -= partial;
  }
}

size_t PCMSource::read(ccxx::int16* dest, size_t count) {
  size_t frames = readFrames(count);
  return frames == 0 ? 0 : format_.convertToPCM16(bytes_.data(), frames, dest);
}

size_t PCMSource::readFloat(float* dest, size_t count) {
  size_t frames = readFrames(count);
  return frames == 0 ? 0 : format_.convertToFloat(bytes_.data(), frames, dest);
}

size_t PCMSource::readFrames(size_t count) {
  const size_t frame_bytes = format_.frameBytes();
  // count is in values, not frames: 1000 values of stereo give 500 frames, and a count below the
  // channel count gives 0 frames.
  size_t frames = std::min<size_t>(count / format_.channels, MAX_FRAMES_PER_READ);
  frames = static_cast<size_t>(std::min<ccxx::int64>(
      frames, (length_ - bytes_used_) / static_cast<ccxx::int64>(frame_bytes)));
  if (frames == 0) return 0;
  bytes_.resize(frames * frame_bytes);
  // Seeks before every read, so the position comes from bytes_used_ and not from wherever the file
  // was left.
  file_.seek(offset_ + bytes_used_);
  size_t got = 0;
  while (got < bytes_.size()) {
    size_t n = file_.read(bytes_.data() + got, bytes_.size() - got);
    // Short reads are repeated until the buffer is full; only a read of zero bytes, where the file
    // is shorter than its data chunk claims, ends with an exception.
    if (n == 0) throw ccxx::IOException("the input file ended inside its data chunk");
    got += n;
  }
  bytes_used_ += static_cast<ccxx::int64>(got);
  return frames;
}

}  // namespace tool
}  // namespace sonorel
