// MPEG1AudioDecoder over mpg123: format discovery with scan, decoding independent of how input and
// output are cut, agreement with the mpg123 command-line decoder, seeking, and its error texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "ccxx/exception.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/mpeg/codec_test_support.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"
#include "sonorel/mpeg/mpeg1_layer2_audio_encoder.h"
#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"
#include "support/temp_folder.h"

namespace sonorel {
namespace {

using namespace test;

// mpg123's text for a call without a valid handle.
const char* const BAD_HANDLE_TEXT = "Invalid mpg123 handle. (code 10)";

// A Layer I stream of silent frames: MPEG-1, no CRC, 384 kbit/s, 48 kHz, mono. Every subband has
// allocation 0, so the frame body is all zero bits. Frame size: 12 * 384000 / 48000 * 4 = 384.
Bytes makeLayer1Stream(int frames) {
  constexpr size_t FRAME_BYTES = 384;
  const ccxx::uint8 header[] = {0xFF, 0xFF, 0xC4, 0xC0};
  Bytes stream;
  for (int i = 0; i < frames; ++i) {
    stream.insert(stream.end(), std::begin(header), std::end(header));
    // Each frame is its 4-byte header followed by 380 zero bytes; 20 frames make 7680 bytes.
    stream.resize(stream.size() + FRAME_BYTES - sizeof(header), 0);
  }
  return stream;
}

Bytes encodeSine(Encoding encoding, ccxx::uint16 channels, ccxx::uint32 rate, ccxx::uint32 bitrate,
                 double seconds) {
  AudioFormat format(encoding, channels, rate, 16, bitrate);
  Samples pcm = makeSine(rate, channels, seconds);
  // A Layer II request uses the Layer II encoder; any other encoding goes to the Layer III one.
  if (encoding == ENCODING_MPEG1_LAYER2) {
    MPEG1Layer2AudioEncoder encoder;
    encoder.open(format);
    return encodeAll(encoder, pcm, 65536, pcm.size());
  }
  MPEG1Layer3AudioEncoder encoder;
  encoder.open(format);
  return encodeAll(encoder, pcm, 65536, pcm.size());
}

struct StreamCase {
  const char* name;
  Bytes stream;
  ccxx::uint32 sample_rate;
  ccxx::uint16 channels;
  ccxx::uint8 layer;
};

// Streams of the three layers; the layer II and III ones are made by our encoders.
const std::vector<StreamCase>& streamCases() {
  // The static vector encodes each stream once and shares it across every parameterised test; its
  // order must match the indices 0 to 4 given to INSTANTIATE_TEST_SUITE_P.
  static const std::vector<StreamCase> cases = {
      {"Layer1Mono48000", makeLayer1Stream(20), 48000, 1, 1},
      {"Layer2Stereo44100", encodeSine(ENCODING_MPEG1_LAYER2, 2, 44100, 192000, 1.5), 44100, 2, 2},
      {"Layer2Mono48000", encodeSine(ENCODING_MPEG1_LAYER2, 1, 48000, 96000, 1.5), 48000, 1, 2},
      {"Layer3Stereo44100", encodeSine(ENCODING_MPEG1_LAYER3, 2, 44100, 128000, 1.5), 44100, 2, 3},
      {"Layer3Mono48000", encodeSine(ENCODING_MPEG1_LAYER3, 1, 48000, 64000, 1.5), 48000, 1, 3},
  };
  return cases;
}

class DecoderStreams : public ::testing::TestWithParam<size_t> {
 protected:
  const StreamCase& stream() const { return streamCases()[GetParam()]; }
};

TEST_P(DecoderStreams, ScanFindsTheFormatOfTheFirstFrame) {
  const StreamCase& c = stream();
  MPEG1AudioDecoder decoder;
  decoder.open();
  // Three bytes hold no complete frame header.
  ccxx::Buffer<ccxx::uint8> start(3);
  start.put(c.stream.data(), 3);
  start.flip();
  EXPECT_FALSE(decoder.scan(start));
  EXPECT_EQ(start.getPosition(), 0u);
  EXPECT_EQ(decoder.getLayer(), 0);

  // The rest of the stream from byte 3 on is a separate buffer; scan must still report the
  // stream's format and leave that buffer's position at 0.
  ccxx::Buffer<ccxx::uint8> rest(c.stream.size() - 3);
  rest.put(c.stream.data() + 3, rest.getCapacity());
  rest.flip();
  EXPECT_TRUE(decoder.scan(rest));
  EXPECT_EQ(rest.getPosition(), 0u) << "scan must leave the buffer where it was";
  EXPECT_EQ(decoder.getSampleRate(), c.sample_rate);
  EXPECT_EQ(decoder.getChannels(), c.channels);
  EXPECT_EQ(decoder.getLayer(), c.layer);
  EXPECT_TRUE(decoder.isPCM16());
}

TEST_P(DecoderStreams, DecodingIsIndependentOfInputPiecesAndOutputArea) {
  const StreamCase& c = stream();
  Decoded whole = decodeAll(c.stream, c.stream.size(), 1 << 20);
  ASSERT_FALSE(whole.pcm.empty());
  EXPECT_EQ(whole.sample_rate, c.sample_rate);
  EXPECT_EQ(whole.channels, c.channels);
  EXPECT_EQ(whole.layer, c.layer);
  struct Cut {
    size_t piece;
    size_t area;
  };
  // Input pieces of 1, 7, 333 and 4097 bytes and output areas down to a single byte must all give
  // the same PCM as one whole pass.
  for (Cut cut : {Cut{1, 4096}, Cut{7, 333}, Cut{333, 1}, Cut{4097, 2048}}) {
    Decoded pieces = decodeAll(c.stream, cut.piece, cut.area);
    EXPECT_TRUE(pieces.pcm == whole.pcm) << "pieces of " << cut.piece << ", area " << cut.area;
  }
}

TEST_P(DecoderStreams, DecodesLikeTheCommandLineDecoder) {
  if (!haveCommand("mpg123")) GTEST_SKIP() << "mpg123 command-line decoder not installed";
  const StreamCase& c = stream();
  test_support::TempFolder dir("sonorel_codec");
  auto input = dir.fsPath() / "stream.mpa";
  auto output = dir.fsPath() / "stream.raw";
  writeFile(input, c.stream);
  // mpg123 -s writes raw samples to standard output and -q silences its messages; the paths are
  // single-quoted for the shell.
  std::string command =
      "mpg123 -q -s '" + input.string() + "' > '" + output.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Bytes expected = readFile(output);
  Decoded ours = decodeAll(c.stream, 1000, 4096);
  // Our PCM is 16-bit samples, so its sample count times 2 must equal the byte count mpg123 wrote.
  ASSERT_EQ(ours.pcm.size() * 2, expected.size());
  EXPECT_EQ(std::memcmp(ours.pcm.data(), expected.data(), expected.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, DecoderStreams, ::testing::Range<size_t>(0, 5),
                         [](const auto& info) {
                           // Each instance is named after its StreamCase instead of its index.
                           return std::string(streamCases()[info.param].name);
                         });

TEST(MPEG1AudioDecoder, Layer1SilenceDecodesToWholeFramesOfZeros) {
  Bytes stream = makeLayer1Stream(20);
  Decoded decoded = decodeAll(stream, 100, 4096);
  EXPECT_EQ(decoded.pcm.size() % 384, 0u);
  EXPECT_GE(decoded.pcm.size(), 384u * 18);
  for (ccxx::int16 v : decoded.pcm) ASSERT_EQ(v, 0);
}

TEST(MPEG1AudioDecoder, OutWithoutRoomReturnsTrueAtOnce) {
  MPEG1AudioDecoder decoder;
  ccxx::uint8 area[4];
  ccxx::uint32 produced = 7;
  // With no room, out returns true and sets produced to 0 even though open was never called.
  EXPECT_TRUE(decoder.out(area, 0, &produced));
  EXPECT_EQ(produced, 0u);
}

TEST(MPEG1AudioDecoder, FirstOutMeetsTheFormatChangeAndGoesOnDecoding) {
  Bytes stream = encodeSine(ENCODING_MPEG1_LAYER2, 2, 48000, 192000, 0.5);
  MPEG1AudioDecoder decoder;
  decoder.open();
  ccxx::uint32 consumed = 0;
  decoder.in(stream.data(), static_cast<ccxx::uint32>(stream.size()), &consumed);
  EXPECT_EQ(consumed, stream.size());
  ccxx::uint8 area[4096];
  ccxx::uint32 produced = 0;
  // The first out must go past the new-format point and fill the whole 4096-byte area, after which
  // the format getters hold the stream's values.
  EXPECT_TRUE(decoder.out(area, sizeof(area), &produced));
  EXPECT_EQ(produced, sizeof(area));
  EXPECT_EQ(decoder.getSampleRate(), 48000u);
  EXPECT_EQ(decoder.getChannels(), 2);
  EXPECT_EQ(decoder.getLayer(), 2);
}

TEST(MPEG1AudioDecoder, OpeningTwiceKeepsTheStream) {
  Bytes stream = encodeSine(ENCODING_MPEG1_LAYER2, 2, 44100, 192000, 0.5);
  Decoded expected = decodeAll(stream, stream.size(), 1 << 20);

  MPEG1AudioDecoder decoder;
  decoder.open();
  size_t half = stream.size() / 2;
  ccxx::uint32 consumed = 0;
  decoder.in(stream.data(), static_cast<ccxx::uint32>(half), &consumed);
  // The second open comes after half the stream has been fed; the output must still equal a single
  // whole-stream decode.
  decoder.open();  // must not start a new mpg123 stream
  decoder.in(stream.data() + half, static_cast<ccxx::uint32>(stream.size() - half), &consumed);
  // 4096 extra samples of room make sure the area never limits the output.
  Samples pcm(expected.pcm.size() + 4096);
  ccxx::uint32 produced = 0;
  decoder.out(reinterpret_cast<ccxx::uint8*>(pcm.data()), static_cast<ccxx::uint32>(pcm.size() * 2),
              &produced);
  pcm.resize(produced / 2);
  EXPECT_TRUE(pcm == expected.pcm);
}

TEST(MPEG1AudioDecoder, CallsOnAClosedDecoderFailWithMpg123sText) {
  MPEG1AudioDecoder decoder;
  ccxx::uint8 data[16] = {};
  ccxx::uint32 count = 0;
  ccxx::Buffer<ccxx::uint8> buffer(16);
  struct Call {
    const char* name;
    std::function<void()> run;
  };
  // Before open, each call fails with mpg123's invalid-handle text.
  const Call calls[] = {
      {"in", [&] { decoder.in(data, sizeof(data), &count); }},
      {"out", [&] { decoder.out(data, sizeof(data), &count); }},
      {"seek", [&] { decoder.seek(0); }},
      {"scan", [&] { decoder.scan(buffer); }},
  };
  for (const Call& call : calls) {
    try {
      call.run();
      ADD_FAILURE() << call.name << ": no exception";
    } catch (const ccxx::IOException& e) {
      EXPECT_STREQ(e.what(), BAD_HANDLE_TEXT) << call.name;
    }
  }
  decoder.open();
  decoder.close();
  decoder.close();  // harmless
  EXPECT_THROW(decoder.in(data, sizeof(data), &count), ccxx::IOException);
}

TEST(MPEG1AudioDecoder, SeekReturnsTheInputOffsetToContinueFrom) {
  Bytes stream = encodeSine(ENCODING_MPEG1_LAYER2, 2, 44100, 192000, 1.5);
  Decoded whole = decodeAll(stream, stream.size(), 1 << 20);

  MPEG1AudioDecoder decoder;
  decoder.open();
  ccxx::Buffer<ccxx::uint8> head(4096);
  head.put(stream.data(), head.getCapacity());
  head.flip();
  ASSERT_TRUE(decoder.scan(head));
  // 1152 samples per Layer II frame: the target is 100 samples into frame 10, 11620 samples per
  // channel, or 23240 interleaved stereo values.
  constexpr ccxx::uint32 TARGET = 10 * 1152 + 100;
  // seek gives the input byte offset to feed from; decoding from there must equal the whole decode
  // after the target sample.
  ccxx::int64 offset = decoder.seek(TARGET);
  ASSERT_GE(offset, 0);
  ASSERT_LT(static_cast<size_t>(offset), stream.size());
  ccxx::uint32 consumed = 0;
  decoder.in(stream.data() + offset, static_cast<ccxx::uint32>(stream.size() - offset), &consumed);
  Samples pcm(whole.pcm.size());
  ccxx::uint32 produced = 0;
  decoder.out(reinterpret_cast<ccxx::uint8*>(pcm.data()), static_cast<ccxx::uint32>(pcm.size() * 2),
              &produced);
  pcm.resize(produced / 2);
  ASSERT_EQ(pcm.size(), whole.pcm.size() - TARGET * 2);
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), whole.pcm.begin() + TARGET * 2));
}

TEST(MPEG1AudioDecoder, SeekWithoutAnyInputFailsWithMpg123sText) {
  MPEG1AudioDecoder decoder;
  decoder.open();
  try {
    decoder.seek(0);
    FAIL() << "no exception";
  } catch (const ccxx::IOException& e) {
    EXPECT_STREQ(e.what(), "Error reading the stream. (code 18)");
  }
}

TEST(MPEG1AudioDecoder, BytesWithoutFramesGiveNoPCMAndNoFailure) {
  Bytes noise(5000);
  // The bytes come from (i × 7919) >> 3 cut to 8 bits; all 5000 must be consumed, with no PCM and
  // no layer found.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<ccxx::uint8>((i * 7919u) >> 3);
  MPEG1AudioDecoder decoder;
  decoder.open();
  ccxx::uint32 consumed = 0;
  decoder.in(noise.data(), static_cast<ccxx::uint32>(noise.size()), &consumed);
  EXPECT_EQ(consumed, noise.size());
  ccxx::uint8 area[4096];
  ccxx::uint32 produced = 1;
  EXPECT_FALSE(decoder.out(area, sizeof(area), &produced));
  EXPECT_EQ(produced, 0u);
  EXPECT_EQ(decoder.getLayer(), 0);
}

}  // namespace
}  // namespace sonorel
