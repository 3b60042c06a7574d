#pragma once

#include <string>

#include "ccxx/types.h"
#include "sonorel/riff/format_chunk.h"

namespace sonorel {
namespace tool {

// How the samples of a "data" chunk are stored, as its "fmt " chunk says: integer PCM of any
// width, IEEE float, MPEG audio or something else, plainly or through WAVE_FORMAT_EXTENSIBLE.
// Converts whole sample frames of linear PCM to 16-bit values.
struct SampleFormat {
  enum Kind { PCM_INTEGER, IEEE_FLOAT, MPEG, OTHER };

  Kind kind = OTHER;
  // The chunk's format tag, and for extensible formats the tag of the sub-format.
  ccxx::uint16 tag = 0;
  ccxx::uint16 sample_tag = 0;
  bool extensible = false;
  ccxx::uint16 channels = 0;
  ccxx::uint32 sample_rate = 0;
  // Bits each sample occupies, and the bits of it that carry audio (extensible formats only).
  ccxx::uint16 bits = 0;
  ccxx::uint16 valid_bits = 0;
  ccxx::uint32 channel_mask = 0;
  // 1, 2 or 3 for MPEG audio, as far as the format chunk tells.
  int mpeg_layer = 0;

  static SampleFormat fromChunk(const FormatChunk& chunk);

  // For people: "PCM 16-bit", "PCM 8-bit unsigned", "IEEE float 32-bit", "extensible, PCM 24-bit,
  // channel mask 0x3", "MPEG-1 Layer II", "format tag 0x6 (A-law)".
  std::string describe() const;

  // True for the linear PCM that convertToPCM16 reads: 8-bit unsigned, 16-, 24- and 32-bit
  // integer, 32- and 64-bit float, with at least one channel.
  bool isConvertiblePCM() const;
  // Bytes of one sample frame of linear PCM (all channels).
  size_t frameBytes() const;
  // Converts whole frames to 16-bit values, rounding to the nearest value and clipping; returns
  // the number of values written (frames times channels).
  size_t convertToPCM16(const ccxx::uint8* src, size_t frames, ccxx::int16* dest) const;
  // Converts whole frames to float values, full scale 1.0, with no rounding to 16 bits and no
  // clipping (a measurement must see what is stored); returns the number of values written.
  size_t convertToFloat(const ccxx::uint8* src, size_t frames, float* dest) const;
};

}  // namespace tool
}  // namespace sonorel
