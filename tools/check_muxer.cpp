/*
 * Reads many files' audio at once through the multiplexer base and measures the samples as buffers
 * arrive. start claims a context with readFile and keeps the file's AudioScan in the slot at the
 * returned index, and the overridden callbacks then receive that index while mux runs. Each buffer
 * becomes 16-bit values, PCM by conversion with split frames carried over and MPEG audio by
 * decoding, and measureValues folds them into the peak, the clipped count and the optional meter.
 * fileClosed moves the scan to finished_, and step hands those scans to its callback after each
 * pass.
 */
#include "check_muxer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "ccxx/exception.h"
#include "sonorel/foundation/codec_factory.h"
#ifdef SONOREL_LOUDNESS
#include "loudness_meter.h"
#else
namespace sonorel {
namespace tool {
// The builds without the loudness meter never make one; the slots only need it complete.
class LoudnessMeter {
 public:
  // Takes the frames and drops them, so measureValues compiles unchanged; here fileOpened never
  // makes a meter, so it is never called.
  void addFrames(const ccxx::int16*, size_t) {}
};
}  // namespace tool
}  // namespace sonorel
#endif

namespace sonorel {
namespace tool {

namespace {
// measureValues counts a 16-bit value as clipped when it equals either extreme.
constexpr ccxx::int32 FULL_SCALE_POSITIVE = 32767;
constexpr ccxx::int32 FULL_SCALE_NEGATIVE = -32768;
// 16-bit values one conversion or decoding step produces at most.
constexpr size_t PCM_CHUNK = 16384;
}  // namespace

// pcm_ is shared by every slot; each measure call fills it and consumes it before returning.
CheckMuxer::CheckMuxer(ccxx::uint32 contexts, ccxx::uint32 bufferSize, bool loudness)
    : slots_(contexts), pcm_(PCM_CHUNK), loudness_(loudness) {
  init(contexts, bufferSize);
}

CheckMuxer::~CheckMuxer() = default;

bool CheckMuxer::start(AudioScan scan) {
  // With every context busy the caller has to step and try again once a file has closed.
  if (active_ >= slots_.size()) return false;
  ccxx::uint32 index = 0;
  try {
    // A file that cannot be opened goes straight to finished_, so the next step delivers it
    // without it taking a slot or counting in active_.
    index = readFile(scan.path.c_str(), 0, true);
  } catch (const ccxx::IOException& e) {
    scan.errors.push_back(e.what());
    finished_.push_back(std::move(scan));
    return true;
  }
  Slot& slot = slots_[index];
  // Clears what an earlier file left in this slot, such as its carry and errors.
  slot = Slot();
  slot.scan = std::move(scan);
  slot.busy = true;
  ++active_;
  return true;
}

void CheckMuxer::step(const std::function<void(AudioScan&&)>& done) {
  // Scans finished during mux, and those that failed in start, are delivered after the pass, and
  // then the list is emptied.
  mux();
  for (AudioScan& scan : finished_) done(std::move(scan));
  finished_.clear();
}

void CheckMuxer::fileOpened(ccxx::uint32 index, FileType, const AudioFormat& format, ccxx::int64,
                            ccxx::uint32) {
  Slot& slot = slots_[index];
  slot.scan.opened = true;
  const SampleFormat& f = slot.scan.sample_format;
  // If the decoder cannot be made, measured stays false and bufferReady only counts the bytes.
  if (f.kind == SampleFormat::MPEG) {
    try {
      slot.decoder = CodecFactory::makeDecoder(format.getEncoding());
      slot.decoder->open();
      slot.scan.measured = true;
    } catch (const ccxx::IOException& e) {
      slot.decoder.reset();
      slot.scan.errors.push_back(std::string("cannot decode: ") + e.what());
    }
  } else {
    slot.scan.measured = f.isConvertiblePCM();
  }
#ifdef SONOREL_LOUDNESS
  if (loudness_ && slot.scan.measured) {
    try {
      // Channels are raised to at least 1 for the meter; a meter failure is recorded, but the peak
      // is still measured.
      slot.meter = std::make_unique<LoudnessMeter>(std::max<ccxx::uint16>(f.channels, 1),
                                                   format.getSampleRate());
    } catch (const ccxx::IOException& e) {
      slot.scan.errors.push_back(std::string("cannot measure loudness: ") + e.what());
    }
  }
#endif
}

void CheckMuxer::ioError(ccxx::uint32 index, const ccxx::IOException& e) {
  slots_[index].scan.errors.push_back(e.what());
}

// Bytes are counted even when nothing is measured; the buffer is released only after its data has
// been read.
void CheckMuxer::bufferReady(ccxx::uint32 index, ccxx::ByteBuffer* buffer, ccxx::int64&) {
  Slot& slot = slots_[index];
  const ccxx::uint8* data = buffer->getPointer();
  size_t size = buffer->getRemaining();
  slot.scan.bytes += size;
  if (slot.decoder) {
    measureMPEG(slot, data, size);
  } else if (slot.scan.measured) {
    measurePCM(slot, data, size);
  }
  releaseBuffer(index);
}

void CheckMuxer::measurePCM(Slot& slot, const ccxx::uint8* data, size_t size) {
  const SampleFormat& f = slot.scan.sample_format;
  const size_t frame = f.frameBytes();
  // Frames per conversion, so that their values fit in pcm_: stereo gives 16384 / 2 = 8192 frames.
  const size_t per_chunk = PCM_CHUNK / f.channels;
  // A frame split between buffers is completed from the carry first.
  if (!slot.carry.empty()) {
    // With 6-byte frames and 4 bytes carried, this takes 2 bytes and converts the completed frame
    // on its own.
    size_t take = std::min(frame - slot.carry.size(), size);
    slot.carry.insert(slot.carry.end(), data, data + take);
    data += take;
    size -= take;
    if (slot.carry.size() == frame) {
      size_t n = f.convertToPCM16(slot.carry.data(), 1, pcm_.data());
      measureValues(slot, pcm_.data(), n);
      ++slot.scan.frames;
      slot.carry.clear();
    }
  }
  // For example, 100000 bytes of 4-byte stereo frames are 25000 frames, converted as 8192, 8192,
  // 8192 and 424.
  size_t frames = size / frame;
  for (size_t done = 0; done < frames;) {
    size_t n = std::min(per_chunk, frames - done);
    size_t values = f.convertToPCM16(data + done * frame, n, pcm_.data());
    measureValues(slot, pcm_.data(), values);
    done += n;
  }
  slot.scan.frames += frames;
  // Keeps the bytes after the last whole frame for the next buffer: 10 bytes of 4-byte frames
  // leave 2.
  slot.carry.assign(data + frames * frame, data + size);
}

void CheckMuxer::measureMPEG(Slot& slot, const ccxx::uint8* data, size_t size) {
  const ccxx::uint16 channels = std::max<ccxx::uint16>(slot.scan.sample_format.channels, 1);
  try {
    // Feeds the buffer in and drains the decoder after each feed; it stops when nothing is
    // consumed, so it cannot spin. 2304 stereo values count as 1152 frames.
    while (size > 0) {
      ccxx::uint32 consumed = 0;
      slot.decoder->in(data, static_cast<ccxx::uint32>(size), &consumed);
      data += consumed;
      size -= consumed;
      bool more = true;
      while (more) {
        ccxx::uint32 produced = 0;
        more = slot.decoder->out(reinterpret_cast<ccxx::uint8*>(pcm_.data()),
                                 static_cast<ccxx::uint32>(pcm_.size() * sizeof(ccxx::int16)),
                                 &produced);
        size_t values = produced / sizeof(ccxx::int16);
        measureValues(slot, pcm_.data(), values);
        slot.scan.frames += values / channels;
        if (produced == 0) break;
      }
      if (consumed == 0) break;
    }
  } catch (const ccxx::IOException& e) {
    slot.scan.errors.push_back(std::string("cannot decode: ") + e.what());
    slot.decoder.reset();
  }
}

void CheckMuxer::measureValues(Slot& slot, const ccxx::int16* values, size_t count) {
  // Starts from the running peak. std::abs of -32768 in 32 bits is 32768, so the peak can reach
  // 32768. Clipping is counted per value, not per frame.
  ccxx::int32 peak = slot.scan.peak;
  ccxx::uint64 clipped = 0;
  for (size_t i = 0; i < count; ++i) {
    ccxx::int32 v = values[i];
    clipped += v == FULL_SCALE_POSITIVE || v == FULL_SCALE_NEGATIVE;
    peak = std::max(peak, std::abs(v));
  }
  slot.scan.peak = peak;
  slot.scan.clipped += clipped;
  if (slot.meter) {
    const size_t channels = std::max<ccxx::uint16>(slot.scan.sample_format.channels, 1);
    slot.meter->addFrames(values, count / channels);
  }
}

void CheckMuxer::endOfData(ccxx::uint32 index) { closeFile(index); }

void CheckMuxer::fileClosed(ccxx::uint32 index) {
  Slot& slot = slots_[index];
  // Slots not taken through start, or already closed, are ignored, so active_ is never decremented
  // twice.
  if (!slot.busy) return;
  slot.decoder.reset();
#ifdef SONOREL_LOUDNESS
  if (slot.meter) {
    // The result is read before the meter is reset below.
    const Loudness measured = slot.meter->getLoudness();
    slot.scan.loudness_measured = true;
    slot.scan.integrated_lufs = measured.integrated;
    slot.scan.true_peak_dbtp = measured.true_peak;
  }
#endif
  slot.meter.reset();
  slot.busy = false;
  --active_;
  finished_.push_back(std::move(slot.scan));
}

// Only marks the scan; nothing here ends the file or frees the slot.
void CheckMuxer::fileRejected(ccxx::uint32 index) { slots_[index].scan.rejected = true; }

}  // namespace tool
}  // namespace sonorel
