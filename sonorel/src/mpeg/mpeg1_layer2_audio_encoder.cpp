#include "sonorel/mpeg/mpeg1_layer2_audio_encoder.h"

#include <twolame.h>

#include "ccxx/exception.h"
#include "sonorel/foundation/audio_format.h"

namespace sonorel {

namespace {
// Room for one Layer II frame of any bit rate and sample rate TwoLAME supports (the largest is
// 384 kbit/s at 32 kHz: 1728 bytes plus a padding slot), with a margin.
constexpr ccxx::uint32 MAX_FRAME_BYTES = 2048;
constexpr ccxx::uint32 STEREO = 2;

twolame_options* asOptions(void* handle) { return static_cast<twolame_options*>(handle); }
}  // namespace

MPEG1Layer2AudioEncoder::MPEG1Layer2AudioEncoder() = default;

MPEG1Layer2AudioEncoder::~MPEG1Layer2AudioEncoder() { close(); }

void MPEG1Layer2AudioEncoder::open(const AudioFormat& format) {
  twolame_options* options = twolame_init();
  if (options == nullptr) throw ccxx::IOException("twolame_init() failed");
  // TwoLAME reports on stderr above verbosity 0; failures reach the caller as exceptions instead.
  twolame_set_verbosity(options, 0);
  twolame_set_in_samplerate(options, static_cast<int>(format.getSampleRate()));
  twolame_set_out_samplerate(options, static_cast<int>(format.getSampleRate()));
  // TwoLAME keeps its default channel count when it refuses one; PCM laid out for another count
  // would then be misread, so that counts as a refusal too.
  int channels_rc = twolame_set_num_channels(options, format.getChannels());
  twolame_set_bitrate(options, static_cast<int>(selectBitrate(format)));
  twolame_set_padding(options, TWOLAME_PAD_NO);
  if (channels_rc != 0 || twolame_init_params(options) != 0) {
    twolame_close(&options);
    throw ccxx::IOException("twolame_init_params() failed");
  }
  close();
  handle_ = options;
  resetStream();
}

void MPEG1Layer2AudioEncoder::close() {
  if (handle_ == nullptr) return;
  auto options = asOptions(handle_);
  twolame_close(&options);
  handle_ = nullptr;
}

int MPEG1Layer2AudioEncoder::encodeSamples(const ccxx::int16* pcm, ccxx::uint32 samples,
                                           ccxx::uint8* dest, ccxx::uint32 size) {
  if (queryChannels() == static_cast<int>(STEREO)) {
    return twolame_encode_buffer_interleaved(asOptions(handle_), pcm, static_cast<int>(samples),
                                             dest, static_cast<int>(size));
  }
  return twolame_encode_buffer(asOptions(handle_), pcm, pcm, static_cast<int>(samples), dest,
                               static_cast<int>(size));
}

int MPEG1Layer2AudioEncoder::encodeFinal(ccxx::uint8* dest, ccxx::uint32 size) {
  return twolame_encode_flush(asOptions(handle_), dest, static_cast<int>(size));
}

const char* MPEG1Layer2AudioEncoder::getFinalCallName() const { return "twolame_encode_flush"; }

ccxx::uint32 MPEG1Layer2AudioEncoder::getEncodeBound(ccxx::uint32 samples) const {
  // Up to 1151 samples from earlier calls wait inside TwoLAME and may complete one more frame.
  return (samples / TWOLAME_SAMPLES_PER_FRAME + 1) * MAX_FRAME_BYTES;
}

ccxx::uint32 MPEG1Layer2AudioEncoder::getFinalBound() const { return MAX_FRAME_BYTES; }

int MPEG1Layer2AudioEncoder::queryChannels() const {
  return twolame_get_num_channels(asOptions(handle_));
}

}  // namespace sonorel
