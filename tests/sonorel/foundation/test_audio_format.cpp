/*
 * Checks AudioFormat's conversions between sample frames, milliseconds and bytes, along with its
 * accessors, its copy behaviour and the ranges of the encoding-related enum traits. Each row of
 * the conversion table names a format, an operation, an input and the expected 32-bit result.
 * apply maps the operation tag onto the matching AudioFormat method, so one loop checks every row.
 * The shared formats are built once at namespace scope and reused by many rows. The rows are
 * grouped by rule: default formats, CD arithmetic with truncation, wrapping and saturation, other
 * linear encodings, MPEG-1 frame sizes, and encodings with no size rule.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "sonorel/foundation/audio_format.h"

using ccxx::uint32;
using sonorel::AudioFormat;
using sonorel::Encoding;

namespace {

// Selects which AudioFormat conversion a table row runs; DECODED_BITRATE takes no argument, so the
// row's input is ignored for it.
enum class Op {
  DECODED_BITRATE,
  SAMPLES_TO_TIME,
  TIME_TO_SAMPLES,
  TIME_TO_BYTES,
  SAMPLES_TO_ENCODED_BYTES,
  ENCODED_BYTES_TO_SAMPLES
};

// One table row; name goes to SCOPED_TRACE, so a failing comparison reports which row broke.
struct ConversionCase {
  const char* name;
  AudioFormat format;
  Op op;
  uint32 input;
  uint32 expected;
};

// Calls the method named by op and returns its raw uint32 result, so every row is compared the
// same way whatever the operation.
uint32 apply(const AudioFormat& f, Op op, uint32 v) {
  switch (op) {
    case Op::DECODED_BITRATE:
      return f.getDecodedBitrate();
    case Op::SAMPLES_TO_TIME:
      return f.samplesToTime(v);
    case Op::TIME_TO_SAMPLES:
      return f.timeToSamples(v);
    case Op::TIME_TO_BYTES:
      return f.timeToBytes(v);
    case Op::SAMPLES_TO_ENCODED_BYTES:
      return f.samplesToEncodedBytes(v);
    case Op::ENCODED_BYTES_TO_SAMPLES:
      return f.encodedBytesToSamples(v);
  }
  // Reached only for an Op value outside the enumerators, which keeps the function returning a
  // value on every path.
  return 0;
}

// Default-constructed; the first rows expect 0 from every conversion on it, even where a division
// would otherwise involve zero fields.
const AudioFormat NONE;
// Worked numbers for the CD rows: 44100 frames x 2 channels x 16 bits = 1411200 bits per second,
// and 1411200 / 8 = 176400 bytes per second, so 1000 ms gives 176400 bytes.
const AudioFormat CD(sonorel::ENCODING_PCM16, 2, 44100, 16, 0);
// The Layer II and III rows expect 417-byte frames of 1152 samples at this rate and bitrate,
// counting only whole frames: 2303 samples is still one frame, 417 bytes.
const AudioFormat LAYER2(sonorel::ENCODING_MPEG1_LAYER2, 2, 44100, 16, 128000);
const AudioFormat LAYER3(sonorel::ENCODING_MPEG1_LAYER3, 2, 44100, 16, 128000);
const AudioFormat LAYER1(sonorel::ENCODING_MPEG1_LAYER1, 2, 48000, 16, 384000);
// Largest 32-bit input, used by the rows that check wrapping, low-bit truncation and saturation.
const uint32 MAX32 = std::numeric_limits<uint32>::max();

// Built at static initialisation after NONE, CD and the layer formats, which come earlier in this
// file and are therefore already constructed. Traces: CD timeToSamples(1) is 44100 x 1 / 1000 =
// 44.1, truncated to 44; a CD frame is 2 x 16 / 8 = 4 bytes, so 7 bytes give 1 sample; the
// 3-channel 24-bit format has 9-byte frames, so 10 samples are 90 bytes and 17 bytes are 1 sample;
// 0x10000000 x 16 x 2 is 2^33, which is 0 in 32 bits.
const std::vector<ConversionCase> CONVERSIONS = {
    // A default format converts everything to 0.
    {"default samplesToTime", NONE, Op::SAMPLES_TO_TIME, 44100, 0},
    {"default timeToSamples", NONE, Op::TIME_TO_SAMPLES, 1000, 0},
    {"default timeToBytes", NONE, Op::TIME_TO_BYTES, 1000, 0},
    {"default samplesToEncodedBytes", NONE, Op::SAMPLES_TO_ENCODED_BYTES, 1152, 0},
    {"default encodedBytesToSamples", NONE, Op::ENCODED_BYTES_TO_SAMPLES, 1152, 0},
    {"default MPEG layer 2 helpers", AudioFormat(sonorel::ENCODING_MPEG1_LAYER2),
     Op::SAMPLES_TO_ENCODED_BYTES, 1152, 0},
    {"default MPEG layer 1 helpers", AudioFormat(sonorel::ENCODING_MPEG1_LAYER1),
     Op::ENCODED_BYTES_TO_SAMPLES, 1152, 0},

    // CD audio.
    {"CD decoded bitrate", CD, Op::DECODED_BITRATE, 0, 1411200},
    {"CD timeToBytes 1 s", CD, Op::TIME_TO_BYTES, 1000, 176400},
    {"CD samplesToTime 1 s", CD, Op::SAMPLES_TO_TIME, 44100, 1000},
    {"CD timeToSamples 1 s", CD, Op::TIME_TO_SAMPLES, 1000, 44100},
    {"CD timeToSamples truncates", CD, Op::TIME_TO_SAMPLES, 1, 44},
    {"CD encodedBytesToSamples", CD, Op::ENCODED_BYTES_TO_SAMPLES, 176400, 44100},
    {"CD encodedBytesToSamples partial frame", CD, Op::ENCODED_BYTES_TO_SAMPLES, 7, 1},
    {"CD samplesToEncodedBytes", CD, Op::SAMPLES_TO_ENCODED_BYTES, 44100, 176400},
    // The division comes before the multiplication, in floating point: 48048 / 48000 * 1000 is
    // just below 1001.
    {"samplesToTime divides first", AudioFormat(sonorel::ENCODING_PCM16, 2, 48000, 16),
     Op::SAMPLES_TO_TIME, 48048, 1000},
    {"samplesToTime divides first at 44.1 kHz", CD, Op::SAMPLES_TO_TIME, 88641, 2009},
    // 64-bit intermediate, low 32 bits of the quotient.
    {"timeToBytes keeps low 32 bits", CD, Op::TIME_TO_BYTES, MAX32, 1717986742u},
    {"encodedBytesToSamples 64-bit product", CD, Op::ENCODED_BYTES_TO_SAMPLES, MAX32, 1073741823u},
    // bits x samples x channels is a 32-bit product that wraps before the division by 8.
    {"samplesToEncodedBytes 32-bit product", CD, Op::SAMPLES_TO_ENCODED_BYTES, 0x10000000u, 0},
    // Results too large for 32 bits saturate.
    {"samplesToTime saturates", AudioFormat(sonorel::ENCODING_PCM16, 1, 1, 16), Op::SAMPLES_TO_TIME,
     MAX32, MAX32},
    {"timeToSamples saturates", CD, Op::TIME_TO_SAMPLES, MAX32, MAX32},

    // Other linear encodings share the PCM rules.
    {"24-bit linear bytes", AudioFormat(sonorel::ENCODING_LINEAR3, 3, 48000, 24),
     Op::SAMPLES_TO_ENCODED_BYTES, 10, 90},
    {"24-bit linear samples", AudioFormat(sonorel::ENCODING_LINEAR3, 3, 48000, 24),
     Op::ENCODED_BYTES_TO_SAMPLES, 17, 1},
    {"linear 6 samples", AudioFormat(sonorel::ENCODING_LINEAR6, 1, 8000, 8),
     Op::ENCODED_BYTES_TO_SAMPLES, 17, 17},
    {"linear zero bits", AudioFormat(sonorel::ENCODING_PCM16, 2, 44100, 0),
     Op::ENCODED_BYTES_TO_SAMPLES, 100, 0},
    // A format without channels has no sample frames (no division by zero).
    {"linear zero channels samples", AudioFormat(sonorel::ENCODING_PCM16, 0, 44100, 16),
     Op::ENCODED_BYTES_TO_SAMPLES, 100, 0},
    {"linear zero channels bytes", AudioFormat(sonorel::ENCODING_PCM16, 0, 44100, 16),
     Op::SAMPLES_TO_ENCODED_BYTES, 100, 0},

    // MPEG-1 Layer II and III: 417-byte frames of 1152 samples; partial frames count as none.
    {"layer 2 partial frame", LAYER2, Op::SAMPLES_TO_ENCODED_BYTES, 1151, 0},
    {"layer 2 one frame", LAYER2, Op::SAMPLES_TO_ENCODED_BYTES, 1152, 417},
    {"layer 2 one and a bit frames", LAYER2, Op::SAMPLES_TO_ENCODED_BYTES, 2303, 417},
    {"layer 2 bytes to samples", LAYER2, Op::ENCODED_BYTES_TO_SAMPLES, 833, 1152},
    {"layer 2 two frames of bytes", LAYER2, Op::ENCODED_BYTES_TO_SAMPLES, 834, 2304},
    {"layer 3 one frame", LAYER3, Op::SAMPLES_TO_ENCODED_BYTES, 1152, 417},
    {"layer 3 bytes to samples", LAYER3, Op::ENCODED_BYTES_TO_SAMPLES, 833, 1152},
    // MPEG-1 Layer I: 384-byte frames of 384 samples.
    {"layer 1 two frames", LAYER1, Op::SAMPLES_TO_ENCODED_BYTES, 768, 768},
    {"layer 1 partial frame", LAYER1, Op::SAMPLES_TO_ENCODED_BYTES, 767, 384},
    {"layer 1 bytes to samples", LAYER1, Op::ENCODED_BYTES_TO_SAMPLES, 1000, 768},
    // A bitrate too low for one byte per frame gives 0 (no division by zero).
    {"layer 2 frame size 0 bytes", AudioFormat(sonorel::ENCODING_MPEG1_LAYER2, 2, 48000, 16, 100),
     Op::SAMPLES_TO_ENCODED_BYTES, 1152, 0},
    {"layer 2 frame size 0 samples", AudioFormat(sonorel::ENCODING_MPEG1_LAYER2, 2, 48000, 16, 100),
     Op::ENCODED_BYTES_TO_SAMPLES, 1000, 0},
    {"layer 1 frame size 0 samples", AudioFormat(sonorel::ENCODING_MPEG1_LAYER1, 2, 48000, 16, 100),
     Op::ENCODED_BYTES_TO_SAMPLES, 1000, 0},
    {"layer 3 sample rate 0", AudioFormat(sonorel::ENCODING_MPEG1_LAYER3, 2, 0, 16, 128000),
     Op::ENCODED_BYTES_TO_SAMPLES, 1000, 0},

    // Encodings without a size rule.
    {"apt-X bytes", AudioFormat(sonorel::ENCODING_APTX, 2, 44100, 16, 128000),
     Op::SAMPLES_TO_ENCODED_BYTES, 44100, 0},
    {"apt-X samples", AudioFormat(sonorel::ENCODING_APTX, 2, 44100, 16, 128000),
     Op::ENCODED_BYTES_TO_SAMPLES, 44100, 0},
    {"encoding 1 bytes", AudioFormat(sonorel::ENCODING_RESERVED1, 2, 44100, 16),
     Op::SAMPLES_TO_ENCODED_BYTES, 44100, 0},
    {"encoding 10 samples", AudioFormat(sonorel::ENCODING_RESERVED10, 2, 44100, 16, 128000),
     Op::ENCODED_BYTES_TO_SAMPLES, 44100, 0},
    {"unsupported samples", AudioFormat(sonorel::ENCODING_UNSUPPORTED, 2, 44100, 16),
     Op::ENCODED_BYTES_TO_SAMPLES, 44100, 0},
};

}  // namespace

// EXPECT_EQ, not ASSERT, so one bad row does not hide the rows after it; the trace names the row.
TEST(AudioFormat, ConversionTable) {
  for (const ConversionCase& c : CONVERSIONS) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(apply(c.format, c.op, c.input), c.expected);
  }
}

// Checks the zero defaults, then copies b, changes every field of the copy through its setters,
// and confirms b still equals its own constructor arguments, so the copy does not share state with
// its source.
TEST(AudioFormat, DefaultsAccessorsAndValueCopies) {
  AudioFormat a;
  EXPECT_EQ(a.getEncoding(), sonorel::ENCODING_UNKNOWN);
  EXPECT_EQ(a.getChannels(), 0);
  EXPECT_EQ(a.getSampleRate(), 0u);
  EXPECT_EQ(a.getBitsPerSample(), 0);
  EXPECT_EQ(a.getEncodedBitrate(), 0u);

  AudioFormat b(sonorel::ENCODING_MPEG1_LAYER3, 1, 32000, 16, 64000);
  AudioFormat c(b);
  c.setChannels(2);
  c.setSampleRate(48000);
  c.setBitsPerSample(24);
  c.setEncodedBitrate(320000);
  c.setEncoding(sonorel::ENCODING_PCM16);
  EXPECT_EQ(b, AudioFormat(sonorel::ENCODING_MPEG1_LAYER3, 1, 32000, 16, 64000));
  EXPECT_EQ(c, AudioFormat(sonorel::ENCODING_PCM16, 2, 48000, 24, 320000));
  // Copy assignment replaces all of a's defaults; a then differs from b because every field of c
  // was changed.
  a = c;
  EXPECT_EQ(a, c);
  EXPECT_NE(a, b);
}

// Pins the trait bounds that range checks elsewhere depend on; AudioLocation's minimum is -1, and
// the casts to int make gtest print the raw values on failure.
TEST(AudioFormat, EnumTraitsRanges) {
  using ccxx::EnumTraits;
  EXPECT_EQ(EnumTraits<Encoding>::min(), sonorel::ENCODING_UNSUPPORTED);
  EXPECT_EQ(EnumTraits<Encoding>::max(), sonorel::ENCODING_APTX);
  EXPECT_EQ(EnumTraits<Encoding>::defval(), sonorel::ENCODING_UNKNOWN);
  EXPECT_TRUE(EnumTraits<Encoding>::isValid(11));
  EXPECT_FALSE(EnumTraits<Encoding>::isValid(13));
  EXPECT_EQ(static_cast<int>(EnumTraits<sonorel::AudioLocation>::min()), -1);
  EXPECT_EQ(static_cast<int>(EnumTraits<sonorel::AudioLocation>::max()), 7);
  EXPECT_EQ(static_cast<int>(EnumTraits<sonorel::AuralMode>::min()), 0);
  EXPECT_EQ(static_cast<int>(EnumTraits<sonorel::AuralMode>::max()), 7);
  EXPECT_EQ(static_cast<int>(EnumTraits<sonorel::AuralMode>::defval()), 0);
}
