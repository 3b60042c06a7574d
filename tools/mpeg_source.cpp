/*
 * Decodes MPEG audio from a byte range of a file into interleaved 16-bit samples for
 * AudioSource::read. The constructor decodes the first frame, which fixes the sample rate and
 * channel count. read drains the current frame's samples and calls nextFrame, which asks feed for
 * input only when the decoder has no frame ready. nextFrame also reports gaps after the last
 * accepted frame and holds frames of another format until FORMAT_CHANGE_FRAMES in a row prove a
 * change.
 */
#include "mpeg_source.h"

#include <algorithm>
#include <cstring>

#include "ccxx/exception.h"

namespace sonorel {
namespace tool {

namespace {

constexpr size_t FEED_PIECE = 16 * 1024;

std::string describeFormat(ccxx::uint32 rate, ccxx::uint16 channels) {
  std::string layout = channels == 1   ? "mono"
                       : channels == 2 ? "stereo"
                                       : std::to_string(channels) + " channels";
  return std::to_string(rate) + " Hz " + layout;
}

}  // namespace

MPEGSource::MPEGSource(ccxx::File& file, ccxx::int64 offset, ccxx::int64 length)
    : file_(file), offset_(offset), length_(length) {
  decoder_.open();
  if (!nextFrame()) throw ccxx::IOException("no decodable MPEG audio");
}

bool MPEGSource::feed() {
  if (fed_ >= length_) return false;
  // Pieces of at most 16 KiB never pass length_: 40000 bytes go in as 16384, 16384 and 7232.
  size_t want = static_cast<size_t>(std::min<ccxx::int64>(length_ - fed_, FEED_PIECE));
  input_.resize(want);
  file_.seek(offset_ + fed_);
  size_t got = file_.read(input_.data(), want);
  if (got == 0) throw ccxx::IOException("the input file ended inside its data chunk");
  ccxx::uint32 consumed = 0;
  decoder_.in(input_.data(), static_cast<ccxx::uint32>(got), &consumed);
  fed_ += static_cast<ccxx::int64>(got);
  return true;
}

void MPEGSource::warnSkipped(ccxx::int64 from, ccxx::int64 bytes) {
  warnings_.push_back("skipped " + std::to_string(bytes) +
                      " bytes of undecodable MPEG data at byte " + std::to_string(offset_ + from));
}

bool MPEGSource::nextFrame() {
  if (finished_) return false;
  for (;;) {
    MPEG1AudioDecoder::Frame frame;
    if (!decoder_.decodeFrame(frame)) {
      if (feed()) continue;
      finished_ = true;
      // Bytes after the last delivered frame are reported as skipped; if no frame was ever
      // delivered, nothing is reported.
      ccxx::int64 end = std::max<ccxx::int64>(last_end_, 0);
      if (last_end_ >= 0 && length_ > end) warnSkipped(end, length_ - end);
      return false;
    }
    if (channels_ == 0) {
      channels_ = frame.channels;
      sample_rate_ = frame.sample_rate;
    }
    if (frame.sample_rate != sample_rate_ || frame.channels != channels_) {
      // A held run needs contiguous frames of one format; anything else restarts it, so scattered
      // false frames never reach the limit.
      bool continues = !held_.empty() && held_.back().offset + held_.back().size == frame.offset &&
                       held_.back().sample_rate == frame.sample_rate &&
                       held_.back().channels == frame.channels;
      if (!continues) held_.clear();
      held_.push_back({frame.offset, frame.size, frame.sample_rate, frame.channels});
      if (held_.size() >= FORMAT_CHANGE_FRAMES)
        throw ccxx::IOException("the MPEG stream changes from " +
                                describeFormat(sample_rate_, channels_) + " to " +
                                describeFormat(frame.sample_rate, frame.channels) + " at byte " +
                                std::to_string(offset_ + held_.front().offset));
      continue;
    }
    held_.clear();
    // This gap also covers held frames that were just dropped, since last_end_ did not advance for
    // them.
    if (last_end_ >= 0 && frame.offset > last_end_)
      warnSkipped(last_end_, frame.offset - last_end_);
    last_end_ = frame.offset + frame.size;
    bytes_used_ = std::min(last_end_, length_);
    pending_.assign(frame.pcm, frame.pcm + frame.values);
    pending_used_ = 0;
    return true;
  }
}

size_t MPEGSource::read(ccxx::int16* dest, size_t count) {
  size_t done = 0;
  // Counts are cut to whole sample frames: 1001 values for stereo become 1000. The max keeps a
  // zero channel count from being used as a divisor.
  count -= count % std::max<size_t>(channels_, 1);
  while (done < count) {
    // Fewer than count values come back only once the stream is finished.
    if (pending_used_ == pending_.size() && !nextFrame()) break;
    size_t n = std::min(count - done, pending_.size() - pending_used_);
    std::memcpy(dest + done, pending_.data() + pending_used_, n * sizeof(ccxx::int16));
    pending_used_ += n;
    done += n;
  }
  return done;
}

}  // namespace tool
}  // namespace sonorel
