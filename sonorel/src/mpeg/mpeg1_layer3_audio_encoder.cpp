#define LOG_SOURCE "mpeg1_layer3_audio_encoder"

#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"

#include <lame/lame.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "sonorel/foundation/audio_format.h"

namespace sonorel {

namespace {
// LAME's worst case: n samples per channel need at most 1.25 * n + 7200 output bytes, and its
// final frames at most 7200.
constexpr ccxx::uint32 LAME_BOUND_MARGIN = 7200;
constexpr ccxx::uint32 STEREO = 2;

lame_global_flags* asFlags(void* handle) { return static_cast<lame_global_flags*>(handle); }

// LAME's messages go to the library's log instead of the application's stderr.
constexpr size_t MESSAGE_SIZE = 512;
void logLameMessage(int level, const char* format, va_list args) {
  char text[MESSAGE_SIZE];
  std::vsnprintf(text, sizeof text, format, args);
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty()) CCXX_LOG(level, "LAME: %s", line.c_str());
}
void lameError(const char* format, va_list args) { logLameMessage(ccxx::Log::ERROR, format, args); }
void lameMessage(const char* format, va_list args) {
  logLameMessage(ccxx::Log::INFO, format, args);
}
void lameDebug(const char* format, va_list args) { logLameMessage(ccxx::Log::TRACE, format, args); }
}  // namespace

MPEG1Layer3AudioEncoder::MPEG1Layer3AudioEncoder() = default;

MPEG1Layer3AudioEncoder::~MPEG1Layer3AudioEncoder() { close(); }

void MPEG1Layer3AudioEncoder::open(const AudioFormat& format) {
  lame_global_flags* flags = lame_init();
  if (flags == nullptr) throw ccxx::IOException("lame_init() failed");
  lame_set_errorf(flags, lameError);
  lame_set_msgf(flags, lameMessage);
  lame_set_debugf(flags, lameDebug);
  lame_set_in_samplerate(flags, static_cast<int>(format.getSampleRate()));
  lame_set_out_samplerate(flags, static_cast<int>(format.getSampleRate()));
  lame_set_num_channels(flags, format.getChannels());
  lame_set_quality(flags, QUALITY);
  lame_set_brate(flags, static_cast<int>(selectBitrate(format)));
  // LAME silently keeps its default of two channels for a count it cannot take; PCM laid out
  // for another count would then be misread, so that counts as a refusal too.
  if (lame_init_params(flags) < 0 || lame_get_num_channels(flags) != format.getChannels()) {
    lame_close(flags);
    throw ccxx::IOException("lame_init_params() failed");
  }
  close();
  handle_ = flags;
  resetStream();
}

void MPEG1Layer3AudioEncoder::close() {
  if (handle_ == nullptr) return;
  lame_close(asFlags(handle_));
  handle_ = nullptr;
}

int MPEG1Layer3AudioEncoder::encodeSamples(const ccxx::int16* pcm, ccxx::uint32 samples,
                                           ccxx::uint8* dest, ccxx::uint32 size) {
  if (queryChannels() == static_cast<int>(STEREO)) {
    return lame_encode_buffer_interleaved(asFlags(handle_), const_cast<short*>(pcm),
                                          static_cast<int>(samples), dest, static_cast<int>(size));
  }
  return lame_encode_buffer(asFlags(handle_), pcm, pcm, static_cast<int>(samples), dest,
                            static_cast<int>(size));
}

int MPEG1Layer3AudioEncoder::encodeFinal(ccxx::uint8* dest, ccxx::uint32 size) {
  return lame_encode_flush(asFlags(handle_), dest, static_cast<int>(size));
}

ccxx::uint32 MPEG1Layer3AudioEncoder::getStreamHeader(ccxx::uint8* dest, ccxx::uint32 size) {
  if (handle_ == nullptr) return 0;
  size_t n = lame_get_lametag_frame(asFlags(handle_), dest, size);
  // A frame larger than the room offered is not written at all.
  return n <= size ? static_cast<ccxx::uint32>(n) : 0;
}

const char* MPEG1Layer3AudioEncoder::getFinalCallName() const { return "lame_encode_flush"; }

ccxx::uint32 MPEG1Layer3AudioEncoder::getEncodeBound(ccxx::uint32 samples) const {
  return samples + samples / 4 + 1 + LAME_BOUND_MARGIN;
}

ccxx::uint32 MPEG1Layer3AudioEncoder::getFinalBound() const { return LAME_BOUND_MARGIN; }

int MPEG1Layer3AudioEncoder::queryChannels() const {
  return lame_get_num_channels(asFlags(handle_));
}

}  // namespace sonorel
