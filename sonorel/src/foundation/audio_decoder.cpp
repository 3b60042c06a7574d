// Adapts the byte-pointer in and out calls of an audio decoder to typed buffers. in feeds
// compressed bytes from a byte buffer and advances it by what was consumed. out fills an int16
// buffer with decoded 16-bit PCM, turning its value count into bytes and back.
#define LOG_SOURCE "audio_decoder"

#include "sonorel/foundation/audio_decoder.h"

#include "ccxx/log.h"

namespace sonorel {

namespace {
// Bytes of one 16-bit PCM value.
constexpr ccxx::uint32 PCM16_BYTES = 2;
}  // namespace

AudioDecoder::~AudioDecoder() = default;

void AudioDecoder::in(ccxx::Buffer<ccxx::uint8>& buffer) {
  const ccxx::uint8* data = buffer.getPointer();
  auto size = static_cast<ccxx::uint32>(buffer.getRemaining());
  CCXX_LOG(ccxx::Log::TRACE, "feeding %d bytes at %p", static_cast<int>(size),
           static_cast<const void*>(data));
  ccxx::uint32 consumed = 0;
  in(data, size, &consumed);
  CCXX_LOG(ccxx::Log::TRACE, "bump buffer by %d", static_cast<int>(consumed));
  buffer.bump(consumed);
}

bool AudioDecoder::out(ccxx::Buffer<ccxx::int16>& buffer) {
  // For example, 512 free values offer 1024 bytes, and 300 bytes produced advance the buffer by
  // 150 values; a full buffer returns false without calling the decoder.
  auto bytes = static_cast<ccxx::uint32>(buffer.getRemaining() * PCM16_BYTES);
  if (bytes == 0) return false;
  ccxx::uint32 produced = 0;
  bool more = out(reinterpret_cast<ccxx::uint8*>(buffer.getPointer()), bytes, &produced);
  if (produced != 0) buffer.bump(produced / PCM16_BYTES);
  return more;
}

}  // namespace sonorel
