/*
 * Builds a SampleFormat from a RIFF format chunk, names it for people, and converts little-endian
 * sample bytes to 16-bit integers or to floats. fromChunk resolves an extensible format to its
 * sub-format tag before choosing the kind, so the converters see the real sample type.
 * convertToPCM16 and convertToFloat rely on isConvertiblePCM to have ruled out other widths, and
 * both step through the bytes one value at a time, frames times channels values in all.
 */
#include "sample_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sonorel/riff/extensible_format_extension.h"
#include "sonorel/riff/mpeg1_format_extension.h"

namespace sonorel {
namespace tool {

namespace {

constexpr ccxx::uint16 BITS_8 = 8;
constexpr ccxx::uint16 BITS_16 = 16;
constexpr ccxx::uint16 BITS_24 = 24;
constexpr ccxx::uint16 BITS_32 = 32;
constexpr ccxx::uint16 BITS_64 = 64;
constexpr int BITS_PER_BYTE = 8;
constexpr int UNSIGNED_8_BIAS = 128;
constexpr ccxx::int32 PCM16_MAX = 32767;
constexpr ccxx::int32 PCM16_MIN = -32768;
constexpr double FLOAT_SCALE = 32768.0;

// Saturates to the 16-bit range.
ccxx::int16 clip(ccxx::int64 v) {
  if (v > PCM16_MAX) return PCM16_MAX;
  if (v < PCM16_MIN) return PCM16_MIN;
  return static_cast<ccxx::int16>(v);
}

// Drops the low bits of a wider integer sample, rounding half up: adding half of the dropped
// range before the arithmetic shift.
ccxx::int16 narrow(ccxx::int64 v, int dropped_bits) {
  // dropped_bits must be at least 1. Example for 24 bits: 0x123480 plus 0x80 is 0x123500, shifted
  // by 8 gives 0x1235. The largest value 0x7FFFFF rounds up to 0x8000, which clip brings back to
  // 32767.
  return clip((v + (ccxx::int64{1} << (dropped_bits - 1))) >> dropped_bits);
}

ccxx::int16 fromFloat(double v) {
  // NaN has no nearest integer, so it becomes silence; infinities are clipped below.
  if (std::isnan(v)) return 0;
  // Full scale 1.0 maps to 32768 and is clipped to 32767, while -1.0 maps exactly to -32768.
  double scaled = std::nearbyint(v * FLOAT_SCALE);
  if (scaled > PCM16_MAX) return PCM16_MAX;
  if (scaled < PCM16_MIN) return PCM16_MIN;
  return static_cast<ccxx::int16>(scaled);
}

ccxx::uint32 littleEndian(const ccxx::uint8* p, int bytes) {
  ccxx::uint32 v = 0;
  // Assembles from the last byte down, so p[0] ends up least significant: bytes 0x34 0x12 give
  // 0x1234.
  for (int i = bytes - 1; i >= 0; --i) v = (v << BITS_PER_BYTE) | p[i];
  return v;
}

}  // namespace

SampleFormat SampleFormat::fromChunk(const FormatChunk& chunk) {
  SampleFormat f;
  f.tag = chunk.getFormatTag();
  // For a plain format the sample tag equals the chunk tag; only an extensible format replaces it
  // below.
  f.sample_tag = f.tag;
  f.channels = chunk.getChannels();
  f.sample_rate = chunk.getSamplesPerSec();
  f.bits = chunk.getBitsPerSample();
  f.valid_bits = f.bits;
  if (f.tag == FormatChunk::FORMAT_EXTENSIBLE) {
    f.extensible = true;
    auto* ext = dynamic_cast<const ExtensibleFormatExtension*>(chunk.getExtension());
    // Without an extension the sub-format is unknown; 0 is what describe() reports as an unknown
    // sub-format.
    f.sample_tag = ext != nullptr ? ext->getSubFormatTag() : 0;
    if (ext != nullptr) {
      // A valid-bits count of 0 says nothing, so the container width is kept.
      f.valid_bits = ext->getValidBitsPerSample() != 0 ? ext->getValidBitsPerSample() : f.bits;
      f.channel_mask = ext->getChannelMask();
    }
  }
  switch (f.sample_tag) {
    case FormatChunk::FORMAT_PCM:
      f.kind = PCM_INTEGER;
      break;
    case FormatChunk::FORMAT_IEEE_FLOAT:
      f.kind = IEEE_FLOAT;
      break;
    case FormatChunk::FORMAT_MPEG: {
      f.kind = MPEG;
      auto* ext = dynamic_cast<const MPEG1FormatExtension*>(chunk.getExtension());
      ccxx::uint16 layer = ext != nullptr ? ext->getLayer() : 0;
      f.mpeg_layer = layer == MPEG1FormatExtension::LAYER_1   ? 1
                     : layer == MPEG1FormatExtension::LAYER_3 ? 3
                                                              : 2;
      break;
    }
    case FormatChunk::FORMAT_MPEG_LAYER3:
      f.kind = MPEG;
      f.mpeg_layer = 3;
      break;
    default:
      f.kind = OTHER;
  }
  return f;
}

std::string SampleFormat::describe() const {
  std::string sample;
  switch (kind) {
    case PCM_INTEGER:
      sample = "PCM " + std::to_string(bits) + "-bit";
      if (bits == BITS_8) sample += " unsigned";
      if (valid_bits != bits) sample += " (" + std::to_string(valid_bits) + " valid)";
      break;
    case IEEE_FLOAT:
      sample = "IEEE float " + std::to_string(bits) + "-bit";
      break;
    case MPEG:
      sample = std::string("MPEG-1 Layer ") + (mpeg_layer == 1   ? "I"
                                               : mpeg_layer == 3 ? "III"
                                                                 : "II");
      break;
    case OTHER: {
      char text[64];
      std::snprintf(text, sizeof text, "format tag 0x%X (%s)", static_cast<unsigned>(sample_tag),
                    FormatChunk::getFormatTagName(sample_tag));
      sample = text;
      if (extensible && sample_tag == 0) sample = "an unknown sub-format";
      break;
    }
  }
  if (!extensible) return sample;
  char mask[32];
  std::snprintf(mask, sizeof mask, ", channel mask 0x%X", static_cast<unsigned>(channel_mask));
  return "extensible, " + sample + mask;
}

bool SampleFormat::isConvertiblePCM() const {
  // With zero channels frameBytes would be 0 and every conversion empty.
  if (channels == 0) return false;
  if (kind == PCM_INTEGER)
    return bits == BITS_8 || bits == BITS_16 || bits == BITS_24 || bits == BITS_32;
  if (kind == IEEE_FLOAT) return bits == BITS_32 || bits == BITS_64;
  return false;
}

size_t SampleFormat::frameBytes() const {
  // Example: 24-bit stereo gives 2 * 3 = 6 bytes.
  return static_cast<size_t>(channels) * (bits / BITS_PER_BYTE);
}

size_t SampleFormat::convertToPCM16(const ccxx::uint8* src, size_t frames,
                                    ccxx::int16* dest) const {
  size_t values = frames * channels;
  const int bytes = bits / BITS_PER_BYTE;
  for (size_t i = 0; i < values; ++i, src += bytes) {
    if (kind == IEEE_FLOAT) {
      if (bits == BITS_32) {
        ccxx::uint32 word = littleEndian(src, 4);
        float v;
        std::memcpy(&v, &word, sizeof v);
        dest[i] = fromFloat(v);
      } else {
        ccxx::uint64 word =
            static_cast<ccxx::uint64>(littleEndian(src + 4, 4)) << 32 | littleEndian(src, 4);
        double v;
        std::memcpy(&v, &word, sizeof v);
        dest[i] = fromFloat(v);
      }
      continue;
    }
    switch (bits) {
      case BITS_8:
        // Unsigned 8-bit is centred on 128 and moved to the top byte: 0 gives -32768, 255 gives
        // 32512.
        dest[i] = static_cast<ccxx::int16>((src[0] - UNSIGNED_8_BIAS) * (1 << BITS_PER_BYTE));
        break;
      case BITS_16:
        // The low 16 bits are taken as two's complement: 0xFFFF becomes -1.
        dest[i] = static_cast<ccxx::int16>(littleEndian(src, 2));
        break;
      case BITS_24: {
        // Sign-extended from bit 23.
        ccxx::int32 v =
            static_cast<ccxx::int32>(littleEndian(src, 3) << BITS_PER_BYTE) / (1 << BITS_PER_BYTE);
        dest[i] = narrow(v, BITS_24 - BITS_16);
        break;
      }
      default:
        // 32-bit integers drop 16 bits with the same rounding; 0x7FFFFFFF rounds up to 32768 and
        // is clipped to 32767.
        dest[i] = narrow(static_cast<ccxx::int32>(littleEndian(src, 4)), BITS_32 - BITS_16);
    }
  }
  return values;
}

size_t SampleFormat::convertToFloat(const ccxx::uint8* src, size_t frames, float* dest) const {
  // Each integer width is divided by 2 to the power of its bits less one, so the most negative
  // value maps to exactly -1.0 and the largest stays just below 1.0.
  constexpr double INT8_SCALE = 128.0;
  constexpr double INT16_SCALE = 32768.0;
  constexpr double INT24_SCALE = 8388608.0;
  constexpr double INT32_SCALE = 2147483648.0;
  size_t values = frames * channels;
  const int bytes = bits / BITS_PER_BYTE;
  for (size_t i = 0; i < values; ++i, src += bytes) {
    double v = 0;
    if (kind == IEEE_FLOAT && bits == BITS_32) {
      ccxx::uint32 word = littleEndian(src, 4);
      float f;
      std::memcpy(&f, &word, sizeof f);
      v = f;
    } else if (kind == IEEE_FLOAT) {
      ccxx::uint64 word =
          static_cast<ccxx::uint64>(littleEndian(src + 4, 4)) << 32 | littleEndian(src, 4);
      std::memcpy(&v, &word, sizeof v);
    } else if (bits == BITS_8) {
      // Example: a byte of 0 gives -1.0 and a byte of 128 gives 0.
      v = (src[0] - UNSIGNED_8_BIAS) / INT8_SCALE;
    } else if (bits == BITS_16) {
      v = static_cast<ccxx::int16>(littleEndian(src, 2)) / INT16_SCALE;
    } else if (bits == BITS_24) {
      // Shifting left by 8 and dividing by 256 sign-extends from bit 23; the division is exact
      // because the low 8 bits are zero.
      v = (static_cast<ccxx::int32>(littleEndian(src, 3) << BITS_PER_BYTE) / (1 << BITS_PER_BYTE)) /
          INT24_SCALE;
    } else {
      v = static_cast<ccxx::int32>(littleEndian(src, 4)) / INT32_SCALE;
    }
    // Not-a-number would poison the whole measurement; it stands for no signal.
    dest[i] = std::isnan(v) ? 0.0f : static_cast<float>(v);
  }
  return values;
}

}  // namespace tool
}  // namespace sonorel
