/*
 * Encodes 16-bit PCM into MPEG audio, switching between two modes with draining_: while filling,
 * in appends to pcm_buffer_; out then flips the buffer and encodes whole sample frames through
 * encodeSamples and, after flush, encodeFinal. Encoded bytes go straight into the caller's buffer
 * when it has room for the worst case, and otherwise into staging_, which later out calls empty
 * first. resetStream sizes staging_ for the largest encode a full buffer can need. in refuses
 * input while draining, so the caller keeps calling out until it returns false.
 */
#include "sonorel/mpeg/mpeg1_audio_encoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ccxx/exception.h"
#include "sonorel/foundation/audio_format.h"

namespace sonorel {

namespace {
// Bytes of one 16-bit PCM value.
constexpr ccxx::uint32 PCM16_BYTES = 2;
constexpr ccxx::uint32 BITS_PER_KILOBIT = 1000;
}  // namespace

MPEG1AudioEncoder::MPEG1AudioEncoder() : pcm_buffer_(PCM_BUFFER_SIZE) {}

MPEG1AudioEncoder::~MPEG1AudioEncoder() = default;

ccxx::uint32 MPEG1AudioEncoder::selectBitrate(const AudioFormat& format) {
  // Prefers the encoded bitrate and falls back to the decoded one, both in bits per second: 128000
  // gives 128 kbps.
  ccxx::uint32 bits = format.getEncodedBitrate();
  if (bits == 0) bits = format.getDecodedBitrate();
  return bits / BITS_PER_KILOBIT;
}

void MPEG1AudioEncoder::resetStream() {
  pcm_buffer_.setLimit(pcm_buffer_.getCapacity());
  pcm_buffer_.setPosition(0);
  draining_ = false;
  flush_requested_ = false;
  staged_begin_ = staged_end_ = 0;
  int channels = std::max(queryChannels(), 1);
  // The most sample frames a full buffer can hold, at 2 bytes per value times channels, so stereo
  // gives PCM_BUFFER_SIZE / 4; at least one channel keeps the divisor above zero.
  ccxx::uint32 most_samples = PCM_BUFFER_SIZE / (PCM16_BYTES * static_cast<ccxx::uint32>(channels));
  staging_.assign(std::max(getEncodeBound(most_samples), getFinalBound()), 0);
}

void MPEG1AudioEncoder::in(const ccxx::uint8* data, ccxx::uint32 size, ccxx::uint32* consumed) {
  if (draining_) {
    *consumed = 0;
    return;
  }
  *consumed = static_cast<ccxx::uint32>(pcm_buffer_.put(data, size));
}

void MPEG1AudioEncoder::flush() {
  // The buffer still collects input: turn what it holds into what out() works through.
  if (!draining_) pcm_buffer_.flip();
  flush_requested_ = true;
  draining_ = true;
}

bool MPEG1AudioEncoder::out(ccxx::uint8* dest, ccxx::uint32 size, ccxx::uint32* produced) {
  *produced = 0;
  if (!draining_) {
    // Switches to draining; an empty buffer is compacted straight back to filling.
    pcm_buffer_.flip();
    if (!pcm_buffer_.hasRemaining()) {
      pcm_buffer_.compact();
      return false;
    }
    draining_ = true;
  }
  const ccxx::uint32 frame_bytes =
      PCM16_BYTES * static_cast<ccxx::uint32>(std::max(isOpen() ? queryChannels() : 1, 1));
  for (;;) {
    if (staged_begin_ < staged_end_) {
      auto n = static_cast<ccxx::uint32>(std::min<size_t>(size, staged_end_ - staged_begin_));
      std::memcpy(dest, staging_.data() + staged_begin_, n);
      dest += n;
      size -= n;
      *produced += n;
      staged_begin_ += n;
      // dest is full with staged bytes left, so true asks for another out call.
      if (staged_begin_ < staged_end_) return true;
      staged_begin_ = staged_end_ = 0;
    }
    // Example, stereo with frame_bytes 4: 10 bytes remaining encode 2 sample frames and leave 2
    // bytes for the next round.
    auto samples = static_cast<ccxx::uint32>(pcm_buffer_.getRemaining() / frame_bytes);
    ccxx::uint32 written = 0;
    if (samples > 0) {
      written = encodeNext(false, samples, frame_bytes, dest, size);
    } else if (flush_requested_) {
      // Half a sample frame at the very end cannot be encoded.
      pcm_buffer_.setPosition(pcm_buffer_.getLimit());
      written = encodeNext(true, 0, frame_bytes, dest, size);
      flush_requested_ = false;
    } else {
      // A partial sample frame stays at the front of the buffer until the rest of it arrives.
      pcm_buffer_.compact();
      draining_ = false;
      return false;
    }
    dest += written;
    size -= written;
    *produced += written;
  }
}

ccxx::uint32 MPEG1AudioEncoder::encodeNext(bool final_frames, ccxx::uint32 samples,
                                           ccxx::uint32 frame_bytes, ccxx::uint8* dest,
                                           ccxx::uint32 size) {
  requireOpen();
  ccxx::uint32 bound = final_frames ? getFinalBound() : getEncodeBound(samples);
  // Direct only when dest can hold the bound; otherwise output goes to staging_ and 0 is returned,
  // so out's next loop round copies it out.
  bool direct = size >= bound;
  ccxx::uint8* target = direct ? dest : staging_.data();
  auto room = direct ? size : static_cast<ccxx::uint32>(staging_.size());
  int result = 0;
  if (final_frames) {
    result = encodeFinal(target, room);
    if (result < 0) {
      throw ccxx::IOException(std::string(getFinalCallName()) + " failed with error " +
                              std::to_string(result));
    }
  } else {
    auto pcm = reinterpret_cast<const ccxx::int16*>(pcm_buffer_.getPointer());
    result = encodeSamples(pcm, samples, target, room);
    if (result < 0) {
      throw ccxx::IOException("lame_encode_buffer failed with error " + std::to_string(result));
    }
    // Consumed input is advanced only after the encode has succeeded.
    pcm_buffer_.bump(static_cast<size_t>(samples) * frame_bytes);
  }
  // A library never writes beyond the room it was given; the clamp keeps a surprise harmless.
  auto count = std::min(static_cast<ccxx::uint32>(result), room);
  if (direct) return count;
  staged_begin_ = 0;
  staged_end_ = count;
  return 0;
}

void MPEG1AudioEncoder::requireOpen() const {
  if (!isOpen()) throw ccxx::IOException("encoder is not open");
}

}  // namespace sonorel
