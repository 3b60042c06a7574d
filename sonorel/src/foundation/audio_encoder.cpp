/*
 * Adapts the byte-pointer in and out calls of an audio encoder to typed buffers: int16 PCM values
 * go in, and encoded bytes come out.
 */
#include "sonorel/foundation/audio_encoder.h"

namespace sonorel {

namespace {
// Bytes of one 16-bit PCM value.
constexpr ccxx::uint32 PCM16_BYTES = 2;
}  // namespace

AudioEncoder::~AudioEncoder() = default;

void AudioEncoder::in(ccxx::Buffer<ccxx::int16>& buffer) {
  // For example, 256 values offer 512 bytes, and 200 bytes consumed advance the buffer by 100
  // values.
  auto bytes = static_cast<ccxx::uint32>(buffer.getRemaining() * PCM16_BYTES);
  ccxx::uint32 consumed = 0;
  in(reinterpret_cast<const ccxx::uint8*>(buffer.getPointer()), bytes, &consumed);
  if (consumed != 0) buffer.bump(consumed / PCM16_BYTES);
}

bool AudioEncoder::out(ccxx::Buffer<ccxx::uint8>& buffer) {
  auto size = static_cast<ccxx::uint32>(buffer.getRemaining());
  if (size == 0) return false;
  ccxx::uint32 produced = 0;
  bool more = out(buffer.getPointer(), size, &produced);
  if (produced != 0) buffer.bump(produced);
  return more;
}

}  // namespace sonorel
