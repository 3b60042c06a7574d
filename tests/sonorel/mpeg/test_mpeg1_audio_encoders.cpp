// Layer II (TwoLAME) and Layer III (LAME) encoders: output independent of the output area,
// decodable to the signal that went in, the bit-rate rule, and the buffer protocol of in/out/flush.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "ccxx/exception.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/mpeg/codec_test_support.h"
#include "sonorel/mpeg/mpeg1_layer2_audio_encoder.h"
#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"

namespace sonorel {
namespace {

using namespace test;

constexpr double SIGNAL_SECONDS = 2.0;
constexpr ccxx::uint32 SAMPLES_PER_FRAME = 1152;

std::unique_ptr<MPEG1AudioEncoder> makeEncoder(Encoding encoding) {
  if (encoding == ENCODING_MPEG1_LAYER2) return std::make_unique<MPEG1Layer2AudioEncoder>();
  return std::make_unique<MPEG1Layer3AudioEncoder>();
}

struct EncodeCase {
  const char* name;
  Encoding encoding;
  ccxx::uint16 channels;
  ccxx::uint32 sample_rate;
  ccxx::uint32 bitrate;
  // Decoded samples per channel beyond the input that the codec may add (delay and padding).
  ccxx::uint32 max_extra_samples;
};

const EncodeCase ENCODE_CASES[] = {
    {"Layer2Mono44100", ENCODING_MPEG1_LAYER2, 1, 44100, 96000, SAMPLES_PER_FRAME},
    {"Layer2Stereo44100", ENCODING_MPEG1_LAYER2, 2, 44100, 192000, SAMPLES_PER_FRAME},
    {"Layer2Mono48000", ENCODING_MPEG1_LAYER2, 1, 48000, 96000, SAMPLES_PER_FRAME},
    {"Layer2Stereo48000", ENCODING_MPEG1_LAYER2, 2, 48000, 256000, SAMPLES_PER_FRAME},
    {"Layer3Mono44100", ENCODING_MPEG1_LAYER3, 1, 44100, 64000, 4 * SAMPLES_PER_FRAME},
    {"Layer3Stereo44100", ENCODING_MPEG1_LAYER3, 2, 44100, 128000, 4 * SAMPLES_PER_FRAME},
    {"Layer3Mono48000", ENCODING_MPEG1_LAYER3, 1, 48000, 64000, 4 * SAMPLES_PER_FRAME},
    {"Layer3Stereo48000", ENCODING_MPEG1_LAYER3, 2, 48000, 160000, 4 * SAMPLES_PER_FRAME},
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncoderRoundTrip : public ::testing::TestWithParam<EncodeCase> {};

// The output areas of the tests: tiny, the audio file's staging buffer, and roomy.
const size_t AREA_SIZES[] = {64, 4096, 65536};

// Encodes the same sine once for each output-area size. The first stream becomes the reference,
// and every later stream must match it byte for byte, so the encoded stream must not depend on how
// much room out() is given per call.
TEST_P(EncoderRoundTrip, SameStreamForEveryAreaSizeAndDecodesToTheSignal) {
  const EncodeCase& c = GetParam();
  AudioFormat format(c.encoding, c.channels, c.sample_rate, 16, c.bitrate);
  Samples pcm = makeSine(c.sample_rate, c.channels, SIGNAL_SECONDS);

  Bytes reference;
  for (size_t area : AREA_SIZES) {
    // A new encoder for each area size, so no state from one run carries into the next.
    auto encoder = makeEncoder(c.encoding);
    encoder->open(format);
    // Pieces of 10000 values: not a multiple of a frame, and a partial buffer at each step.
    Bytes stream = encodeAll(*encoder, pcm, area, 10000);
    // The reference is empty only on the first pass. The ASSERT matters: if the first stream were
    // empty, the next pass would also take this branch and nothing would ever be compared.
    if (reference.empty()) {
      reference = stream;
      ASSERT_FALSE(reference.empty());
    } else {
      // The sizes are asserted first so that a length mismatch stops the test. The bytes are then
      // compared with ==, which reports only true or false rather than dumping both vectors.
      ASSERT_EQ(reference.size(), stream.size()) << "area " << area;
      EXPECT_TRUE(reference == stream) << "area " << area;
    }
  }

  // Constant bit rate: the size follows from the duration, give or take the frames of delay.
  double expected_bytes = SIGNAL_SECONDS * c.bitrate / 8.0;
  // Allows 8% either way. For Layer3Stereo44100 the expected size is 2.0 * 128000 / 8 = 32000
  // bytes, so any size from 29440 to 34560 passes.
  EXPECT_NEAR(static_cast<double>(reference.size()), expected_bytes, expected_bytes * 0.08);
  // headerBitrate reads kbit/s from the first frame header, so 128000 bit/s must show up as 128.
  EXPECT_EQ(headerBitrate(reference.data()), static_cast<int>(c.bitrate / 1000));

  Decoded decoded = decodeAll(reference, 4096, 4096);
  EXPECT_EQ(decoded.sample_rate, c.sample_rate);
  EXPECT_EQ(decoded.channels, c.channels);
  EXPECT_EQ(decoded.layer, c.encoding == ENCODING_MPEG1_LAYER2 ? 2 : 3);
  // Counts are per channel. Two seconds at 44100 Hz gives 88200 input samples, so a Layer III case
  // accepts 88200 to 88200 + 4608 decoded samples.
  size_t in_frames = pcm.size() / c.channels;
  size_t out_frames = decoded.pcm.size() / c.channels;
  EXPECT_GE(out_frames, in_frames);
  EXPECT_LE(out_frames, in_frames + c.max_extra_samples);
  // Each channel is checked on its own against sineFrequency(channel), within 10 Hz.
  for (int channel = 0; channel < c.channels; ++channel) {
    EXPECT_NEAR(dominantFrequency(decoded.pcm, c.channels, channel, c.sample_rate),
                sineFrequency(channel), 10.0)
        << "channel " << channel;
  }
}

// The name generator gives each instance its case name, such as Layer2Mono44100, instead of a
// numeric index.
INSTANTIATE_TEST_SUITE_P(Encoders, EncoderRoundTrip, ::testing::ValuesIn(ENCODE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// GetParam() can be used in the member initializers, so each test gets an encoder of the
// parameter's layer. The 44.1 kHz 16-bit stereo format at 128 kbit/s is not opened here; each test
// chooses whether and when to open it.
class EncoderProtocol : public ::testing::TestWithParam<Encoding> {
 protected:
  std::unique_ptr<MPEG1AudioEncoder> encoder_ = makeEncoder(GetParam());
  AudioFormat stereo_{GetParam(), 2, 44100, 16, 128000};
};

// produced starts at 99, so the test can see that out() writes 0 even when it returns false.
TEST_P(EncoderProtocol, OutOnAFreshEncoderReportsDryAndTheBufferStillTakesInput) {
  ccxx::uint8 area[16];
  ccxx::uint32 produced = 99;
  // Not even open: nothing buffered means nothing to ask the library.
  EXPECT_FALSE(encoder_->out(area, sizeof(area), &produced));
  EXPECT_EQ(produced, 0u);
  encoder_->open(stereo_);
  EXPECT_FALSE(encoder_->out(area, sizeof(area), &produced));
  EXPECT_EQ(produced, 0u);
  // 100 samples of 2 bytes each, hence 200 bytes. All of them are taken even though out() had just
  // reported dry.
  Samples pcm(100, 7);
  ccxx::uint32 consumed = 0;
  encoder_->in(reinterpret_cast<const ccxx::uint8*>(pcm.data()), 200, &consumed);
  EXPECT_EQ(consumed, 200u);
}

// PCM_BUFFER_SIZE is counted in bytes here, since pcm is a byte vector. The first 1000 bytes are
// taken. The second call offers more than remains and gets exactly the rest, PCM_BUFFER_SIZE -
// 1000. With the buffer full, even 4 bytes are refused.
TEST_P(EncoderProtocol, InTakesExactlyTheFreeSpace) {
  encoder_->open(stereo_);
  Bytes pcm(MPEG1AudioEncoder::PCM_BUFFER_SIZE + 1000, 0);
  ccxx::uint32 consumed = 0;
  encoder_->in(pcm.data(), 1000, &consumed);
  EXPECT_EQ(consumed, 1000u);
  encoder_->in(pcm.data(), static_cast<ccxx::uint32>(pcm.size()), &consumed);
  EXPECT_EQ(consumed, MPEG1AudioEncoder::PCM_BUFFER_SIZE - 1000);
  encoder_->in(pcm.data(), 4, &consumed);
  EXPECT_EQ(consumed, 0u);
}

// After flush(), in() refuses new PCM until out() has drained everything. Only after the drain
// does the last call succeed.
TEST_P(EncoderProtocol, InTakesNothingAfterFlushUntilOutRanDry) {
  encoder_->open(stereo_);
  // Exactly one PCM buffer full.
  Samples pcm = makeSine(44100, 2, 0.2);
  // Samples are 16-bit values, hence the factor 2 in bytes, so PCM_BUFFER_SIZE / 2 values fill the
  // buffer exactly.
  pcm.resize(MPEG1AudioEncoder::PCM_BUFFER_SIZE / 2);
  auto bytes = static_cast<ccxx::uint32>(pcm.size() * 2);
  ccxx::uint32 consumed = 0;
  encoder_->in(reinterpret_cast<const ccxx::uint8*>(pcm.data()), bytes, &consumed);
  ASSERT_EQ(consumed, bytes);
  encoder_->flush();
  encoder_->in(reinterpret_cast<const ccxx::uint8*>(pcm.data()), bytes, &consumed);
  EXPECT_EQ(consumed, 0u);

  // PCM that was only ever pushed in (never drained before the flush) is encoded in full.
  Bytes stream;
  ccxx::Buffer<ccxx::uint8> area(4096);
  drainEncoder(*encoder_, area, stream);
  Decoded decoded = decodeAll(stream, stream.size(), 65536);
  EXPECT_GE(decoded.pcm.size(), pcm.size());
  // Channel 1 is checked against RIGHT_FREQUENCY, so the right channel must survive the flush-time
  // encode.
  EXPECT_NEAR(dominantFrequency(decoded.pcm, 2, 1, 44100, 4096), RIGHT_FREQUENCY, 10.0);

  encoder_->in(reinterpret_cast<const ccxx::uint8*>(pcm.data()), bytes, &consumed);
  EXPECT_EQ(consumed, bytes);
}

// The same PCM is encoded twice on one encoder object: once in a single piece, and once in pieces
// of 1001 values. Both streams must be identical, so the encoder has to carry a half sample frame
// over from one in() to the next.
TEST_P(EncoderProtocol, PiecesSplittingASampleFrameGiveTheSameStream) {
  Samples pcm = makeSine(44100, 2, 0.5);
  encoder_->open(stereo_);
  Bytes whole = encodeAll(*encoder_, pcm, 4096, pcm.size());
  // 1001 values: every piece ends in the middle of a stereo sample frame.
  encoder_->open(stereo_);
  Bytes split = encodeAll(*encoder_, pcm, 4096, 1001);
  ASSERT_FALSE(whole.empty());
  EXPECT_TRUE(whole == split);
}

// The second stream matches the first only if open() throws away the 4000 bytes left in the
// buffer. If they were kept, they would come first in the new stream and change it.
TEST_P(EncoderProtocol, ReopeningStartsAFreshStream) {
  Samples pcm = makeSine(44100, 2, 0.5);
  encoder_->open(stereo_);
  Bytes first = encodeAll(*encoder_, pcm, 4096, 5000);
  // Leave input behind in the old stream, then start a new one.
  ccxx::uint32 consumed = 0;
  encoder_->in(reinterpret_cast<const ccxx::uint8*>(pcm.data()), 4000, &consumed);
  encoder_->open(stereo_);
  Bytes second = encodeAll(*encoder_, pcm, 4096, 5000);
  EXPECT_TRUE(first == second);
}

// in() accepts input without open(); consumed is not checked here. With input buffered, out() then
// throws instead of returning false, unlike OutOnAFreshEncoderReportsDry, where nothing was
// buffered.
TEST_P(EncoderProtocol, OutOnAClosedEncoderWithInputFails) {
  Samples pcm(2000, 1);
  ccxx::uint32 consumed = 0;
  encoder_->in(reinterpret_cast<const ccxx::uint8*>(pcm.data()), 4000, &consumed);
  ccxx::uint8 area[8192];
  ccxx::uint32 produced = 0;
  try {
    encoder_->out(area, sizeof(area), &produced);
    FAIL() << "no exception";
  } catch (const ccxx::IOException& e) {
    EXPECT_STREQ(e.what(), "encoder is not open");
  }
  EXPECT_EQ(produced, 0u);
}

// Six channels are refused by the library's parameter check, and the message names the library's
// init call. Afterwards the encoder counts as not open: buffered input makes out() throw, just as
// it does on an encoder that was never opened.
TEST_P(EncoderProtocol, RefusedChannelCountFailsAndLeavesTheEncoderClosed) {
  AudioFormat surround(GetParam(), 6, 44100, 16, 128000);
  std::string expected = GetParam() == ENCODING_MPEG1_LAYER2 ? "twolame_init_params() failed"
                                                             : "lame_init_params() failed";
  try {
    encoder_->open(surround);
    FAIL() << "no exception";
  } catch (const ccxx::IOException& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
  // Nothing was opened: buffered input cannot reach a library.
  Samples pcm(2000, 1);
  ccxx::uint32 consumed = 0;
  encoder_->in(reinterpret_cast<const ccxx::uint8*>(pcm.data()), 4000, &consumed);
  ccxx::uint8 area[8192];
  ccxx::uint32 produced = 0;
  EXPECT_THROW(encoder_->out(area, sizeof(area), &produced), ccxx::IOException);
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncoderProtocol,
                         ::testing::Values(ENCODING_MPEG1_LAYER2, ENCODING_MPEG1_LAYER3),
                         [](const auto& info) {
                           return std::string(info.param == ENCODING_MPEG1_LAYER2 ? "Layer2"
                                                                                  : "Layer3");
                         });

// The bit rate comes from the format's encoded bitrate, and only without one from the decoded
// bit rate.
struct BitrateCase {
  const char* name;
  Encoding encoding;
  AudioFormat format;
  // The format handed to open(), so the bitrate is chosen from its fields.
  int expected_kbps;  // 0: the library refuses the format
};

// The CD-quality case is 44100 * 16 * 2 = 1411200 bit/s, which selectBitrate turns into 1411
// kbit/s.
const BitrateCase BITRATE_CASES[] = {
    {"Layer2Encoded", ENCODING_MPEG1_LAYER2, {ENCODING_MPEG1_LAYER2, 2, 44100, 16, 224000}, 224},
    {"Layer3Encoded", ENCODING_MPEG1_LAYER3, {ENCODING_MPEG1_LAYER3, 2, 44100, 16, 96000}, 96},
    // 16 000 Hz * 8 bits * 1 channel = 128 000 bit/s.
    {"Layer2Decoded", ENCODING_MPEG1_LAYER2, {ENCODING_MPEG1_LAYER2, 1, 16000, 8, 0}, 128},
    {"Layer3Decoded", ENCODING_MPEG1_LAYER3, {ENCODING_MPEG1_LAYER3, 1, 16000, 8, 0}, 128},
    // CD quality asks for 1411 kbit/s, which Layer II cannot carry.
    {"Layer2DecodedCDQuality", ENCODING_MPEG1_LAYER2, {ENCODING_MPEG1_LAYER2, 2, 44100, 16, 0}, 0},
};

void PrintTo(const BitrateCase& c, std::ostream* os) { *os << c.name; }

class EncoderBitrate : public ::testing::TestWithParam<BitrateCase> {};

TEST_P(EncoderBitrate, FramesCarryTheChosenBitrate) {
  const BitrateCase& c = GetParam();
  auto encoder = makeEncoder(c.encoding);
  // Only the Layer II message is checked for refused cases, so any case with 0 kbit/s has to be a
  // Layer II case.
  if (c.expected_kbps == 0) {
    try {
      encoder->open(c.format);
      FAIL() << "no exception";
    } catch (const ccxx::IOException& e) {
      EXPECT_STREQ(e.what(), "twolame_init_params() failed");
    }
    return;
  }
  encoder->open(c.format);
  Samples pcm = makeSine(c.format.getSampleRate(), c.format.getChannels(), 0.5);
  Bytes stream = encodeAll(*encoder, pcm, 4096, pcm.size());
  // At least one 4-byte header word must exist before headerBitrate reads it.
  ASSERT_GE(stream.size(), 4u);
  EXPECT_EQ(headerBitrate(stream.data()), c.expected_kbps);
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncoderBitrate, ::testing::ValuesIn(BITRATE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A Layer III encoder whose library calls can be made to fail, to see what a failure leaves behind.
class FailingLayer3Encoder : public MPEG1Layer3AudioEncoder {
 public:
  // A nonzero value replaces the library's return code. Zero passes the call on to the real Layer
  // III encoder.
  int encode_error = 0;
  int final_error = 0;

 protected:
  int encodeSamples(const ccxx::int16* pcm, ccxx::uint32 samples, ccxx::uint8* dest,
                    ccxx::uint32 size) override {
    if (encode_error != 0) return encode_error;
    return MPEG1Layer3AudioEncoder::encodeSamples(pcm, samples, dest, size);
  }
  int encodeFinal(ccxx::uint8* dest, ccxx::uint32 size) override {
    if (final_error != 0) return final_error;
    return MPEG1Layer3AudioEncoder::encodeFinal(dest, size);
  }
};

// A plain encoder first produces the expected stream from the same PCM. The failing encoder takes
// all the input, then fails its first encode with -3. After the error is cleared, flushing and
// draining must give exactly the expected stream, so the failed out() dropped no buffered PCM and
// emitted no bytes.
TEST(EncoderFailures, EncodeFailureIsReportedAndKeepsTheInput) {
  AudioFormat format(ENCODING_MPEG1_LAYER3, 2, 44100, 16, 128000);
  Samples pcm = makeSine(44100, 2, 0.1);
  MPEG1Layer3AudioEncoder plain;
  plain.open(format);
  Bytes expected = encodeAll(plain, pcm, 4096, pcm.size());

  FailingLayer3Encoder encoder;
  encoder.open(format);
  ccxx::uint32 consumed = 0;
  encoder.in(reinterpret_cast<const ccxx::uint8*>(pcm.data()),
             static_cast<ccxx::uint32>(pcm.size() * 2), &consumed);
  ASSERT_EQ(consumed, pcm.size() * 2);
  // Set only after in(), so the input is buffered normally and only the encode step fails.
  encoder.encode_error = -3;
  ccxx::uint8 area[4096];
  ccxx::uint32 produced = 0;
  try {
    encoder.out(area, sizeof(area), &produced);
    FAIL() << "no exception";
  } catch (const ccxx::IOException& e) {
    EXPECT_STREQ(e.what(), "lame_encode_buffer failed with error -3");
  }
  // Once the library recovers, the same PCM is encoded: nothing was lost.
  encoder.encode_error = 0;
  encoder.flush();
  Bytes stream;
  ccxx::Buffer<ccxx::uint8> buffer(4096);
  drainEncoder(encoder, buffer, stream);
  EXPECT_TRUE(stream == expected);
}

// A negative result from the final-frames call must throw, naming lame_encode_flush. It must not
// be taken as a count of bytes produced.
TEST(EncoderFailures, NegativeFinalFramesResultIsAFailureNotAByteCount) {
  FailingLayer3Encoder encoder;
  encoder.open({ENCODING_MPEG1_LAYER3, 1, 44100, 16, 64000});
  Samples pcm = makeSine(44100, 1, 0.1);
  ccxx::uint32 consumed = 0;
  encoder.in(reinterpret_cast<const ccxx::uint8*>(pcm.data()),
             static_cast<ccxx::uint32>(pcm.size() * 2), &consumed);
  encoder.flush();
  // encodeSamples is left working, so the only failing call is the final one made after flush().
  encoder.final_error = -1;
  Bytes area(65536);
  ccxx::uint32 produced = 0;
  try {
    encoder.out(area.data(), static_cast<ccxx::uint32>(area.size()), &produced);
    FAIL() << "no exception";
  } catch (const ccxx::IOException& e) {
    EXPECT_STREQ(e.what(), "lame_encode_flush failed with error -1");
  }
}

// selectBitrate returns kbit/s. An encoded bitrate of 128000 gives 128. With no encoded bitrate,
// the decoded rate 44100 * 16 * 2 = 1411200 gives 1411. 256999 gives 256, so the division
// truncates rather than rounds.
TEST(EncoderBitrateRule, EncodedBitrateWinsOverDecodedBitrate) {
  EXPECT_EQ(MPEG1AudioEncoder::selectBitrate({ENCODING_MPEG1_LAYER3, 2, 44100, 16, 128000}), 128u);
  EXPECT_EQ(MPEG1AudioEncoder::selectBitrate({ENCODING_MPEG1_LAYER3, 2, 44100, 16, 0}), 1411u);
  EXPECT_EQ(MPEG1AudioEncoder::selectBitrate({ENCODING_MPEG1_LAYER2, 2, 48000, 16, 256999}), 256u);
}

}  // namespace
}  // namespace sonorel
