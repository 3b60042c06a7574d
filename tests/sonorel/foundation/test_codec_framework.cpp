// The buffer operations of AudioDecoder and AudioEncoder over a scripted codec: what reaches the
// codec, how far the buffers move, and what happens on empty buffers and failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccxx/buffer.h"
#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "sonorel/foundation/audio_decoder.h"
#include "sonorel/foundation/audio_encoder.h"
#include "support/log_capture.h"

namespace sonorel {
namespace {

// Records every call and answers with the scripted counts.
struct Script {
  // calls counts record invocations; last_size and last_pointer keep the arguments of the latest
  // call.
  int calls = 0;
  ccxx::uint32 last_size = 0;
  const void* last_pointer = nullptr;
  // Copied into consumed or produced as given, without clamping to the size offered, so a test can
  // script any count.
  ccxx::uint32 answer = 0;  // bytes consumed or produced
  // Becomes the return value of out; the wrappers are expected to pass it through.
  bool more = true;
  // record still counts the call and stores its arguments before throwing, so the test knows the
  // codec was reached.
  bool fail = false;
};

// Overrides the byte-level in/out of AudioDecoder to report through a shared Script; the
// using-declarations bring back the base class's Buffer overloads, which the overrides would
// otherwise hide.
class ScriptedDecoder : public AudioDecoder {
 public:
  explicit ScriptedDecoder(Script& script) : script_(script) {}
  void open() override {}
  void close() override {}
  void in(const ccxx::uint8* data, ccxx::uint32 size, ccxx::uint32* consumed) override {
    record(data, size);
    *consumed = script_.answer;
  }
  bool out(ccxx::uint8* dest, ccxx::uint32 size, ccxx::uint32* produced) override {
    record(dest, size);
    *produced = script_.answer;
    return script_.more;
  }
  ccxx::int64 seek(ccxx::uint32) override { return -1; }
  using AudioDecoder::in;
  using AudioDecoder::out;

 private:
  void record(const void* pointer, ccxx::uint32 size) {
    ++script_.calls;
    script_.last_pointer = pointer;
    script_.last_size = size;
    if (script_.fail) throw ccxx::IOException("scripted failure");
  }
  // Held by reference, so the Script must outlive the codec; each test declares its Script before
  // the codec.
  Script& script_;
};

// Mirrors ScriptedDecoder; open takes a format and flush does nothing, and the tests here only
// call in and out.
class ScriptedEncoder : public AudioEncoder {
 public:
  explicit ScriptedEncoder(Script& script) : script_(script) {}
  void open(const AudioFormat&) override {}
  void close() override {}
  void in(const ccxx::uint8* data, ccxx::uint32 size, ccxx::uint32* consumed) override {
    record(data, size);
    *consumed = script_.answer;
  }
  void flush() override {}
  bool out(ccxx::uint8* dest, ccxx::uint32 size, ccxx::uint32* produced) override {
    record(dest, size);
    *produced = script_.answer;
    return script_.more;
  }
  using AudioEncoder::in;
  using AudioEncoder::out;

 private:
  void record(const void* pointer, ccxx::uint32 size) {
    ++script_.calls;
    script_.last_pointer = pointer;
    script_.last_size = size;
    if (script_.fail) throw ccxx::IOException("scripted failure");
  }
  Script& script_;
};

using test_support::LogCapture;

// A buffer of `capacity` elements positioned at `position`.
template <typename T>
ccxx::Buffer<T> bufferAt(size_t capacity, size_t position) {
  // The expected sizes below rely on a new buffer's limit equalling its capacity: capacity 8 at
  // position 2 leaves 6 int16 values, which the codec sees as 12 bytes.
  ccxx::Buffer<T> buffer(capacity);
  buffer.setPosition(position);
  return buffer;
}

// Position 10 and limit 30 offer 20 bytes starting at base + 10; the codec takes 5, so the
// position moves to 15.
TEST(AudioDecoderBuffers, InFeedsTheRemainingBytesAndMovesByWhatWasTaken) {
  Script script;
  script.answer = 5;
  ScriptedDecoder decoder(script);
  auto buffer = bufferAt<ccxx::uint8>(32, 10);
  buffer.setLimit(30);
  decoder.in(buffer);
  EXPECT_EQ(script.calls, 1);
  EXPECT_EQ(script.last_size, 20u);
  EXPECT_EQ(script.last_pointer, buffer.getBase() + 10);
  EXPECT_EQ(buffer.getPosition(), 15u);
}

// Position equals capacity, so 0 bytes remain, yet the codec is still called. Exactly two log
// lines are expected; rfind(prefix, 0) == 0 is a prefix test, because the rest of the first line
// varies.
TEST(AudioDecoderBuffers, InOnAnEmptyBufferStillCallsTheCodecAndLogs) {
  Script script;
  ScriptedDecoder decoder(script);
  auto buffer = bufferAt<ccxx::uint8>(8, 8);
  LogCapture log;
  decoder.in(buffer);
  EXPECT_EQ(script.calls, 1);
  EXPECT_EQ(script.last_size, 0u);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].source, "audio_decoder");
  EXPECT_EQ(log.lines()[0].message.rfind("feeding 0 bytes at ", 0), 0u) << log.lines()[0].message;
  EXPECT_TRUE(log.has("audio_decoder", "bump buffer by 0"));
}

// Reused for the encoder's in, where produced stands for bytes consumed.
struct OutCase {
  const char* name;
  ccxx::uint32 produced;
  bool more;
  size_t expected_position;  // samples, from position 2
};

// The position moves by whole int16 samples: 7 bytes make 3 samples, 2 + 3 = 5; 12 bytes fill all
// 6, ending at 8. out returns the codec's more flag.
TEST(AudioDecoderBuffers, OutMovesByTheWholeSamplesProduced) {
  const OutCase cases[] = {
      {"nothing", 0, false, 2},
      {"two samples", 4, true, 4},
      {"odd byte count", 7, true, 5},
      {"all room", 12, true, 8},
  };
  for (const OutCase& c : cases) {
    Script script;
    script.answer = c.produced;
    script.more = c.more;
    ScriptedDecoder decoder(script);
    auto buffer = bufferAt<ccxx::int16>(8, 2);
    EXPECT_EQ(decoder.out(buffer), c.more) << c.name;
    EXPECT_EQ(script.last_size, 12u) << c.name;
    EXPECT_EQ(script.last_pointer, buffer.getBase() + 2) << c.name;
    EXPECT_EQ(buffer.getPosition(), c.expected_position) << c.name;
  }
}

// With no room left, out returns false without calling the codec.
TEST(AudioDecoderBuffers, OutOnAFullBufferDoesNotCallTheCodec) {
  Script script;
  ScriptedDecoder decoder(script);
  auto buffer = bufferAt<ccxx::int16>(8, 8);
  EXPECT_FALSE(decoder.out(buffer));
  EXPECT_EQ(script.calls, 0);
}

// The codec throws inside record; both buffers must keep position 3, so a position change may only
// follow a codec call that returned.
TEST(AudioDecoderBuffers, AFailingCodecLeavesTheBufferAlone) {
  Script script;
  script.fail = true;
  ScriptedDecoder decoder(script);
  auto bytes = bufferAt<ccxx::uint8>(16, 3);
  EXPECT_THROW(decoder.in(bytes), ccxx::IOException);
  EXPECT_EQ(bytes.getPosition(), 3u);
  auto samples = bufferAt<ccxx::int16>(16, 3);
  EXPECT_THROW(decoder.out(samples), ccxx::IOException);
  EXPECT_EQ(samples.getPosition(), 3u);
}

// Capacity 10 at position 2 offers 8 samples as 16 bytes; 9 consumed bytes make 4 whole samples,
// ending at 6.
TEST(AudioEncoderBuffers, InOffersTheRemainingSamplesAsBytesAndMovesByWholeSamples) {
  const OutCase cases[] = {
      {"nothing", 0, false, 2},
      {"three samples", 6, false, 5},
      {"odd byte count", 9, false, 6},
  };
  for (const OutCase& c : cases) {
    Script script;
    script.answer = c.produced;
    ScriptedEncoder encoder(script);
    auto buffer = bufferAt<ccxx::int16>(10, 2);
    encoder.in(buffer);
    EXPECT_EQ(script.last_size, 16u) << c.name;
    EXPECT_EQ(script.last_pointer, buffer.getBase() + 2) << c.name;
    EXPECT_EQ(buffer.getPosition(), c.expected_position) << c.name;
  }
}

// 64 at position 4 offers 60 bytes; 9 produced bytes move the position to 13. The second call
// produces 0 bytes, returns false and leaves the position at 13.
TEST(AudioEncoderBuffers, OutWritesIntoTheRemainingBytes) {
  Script script;
  script.answer = 9;
  script.more = true;
  ScriptedEncoder encoder(script);
  auto buffer = bufferAt<ccxx::uint8>(64, 4);
  EXPECT_TRUE(encoder.out(buffer));
  EXPECT_EQ(script.last_size, 60u);
  EXPECT_EQ(script.last_pointer, buffer.getBase() + 4);
  EXPECT_EQ(buffer.getPosition(), 13u);

  script.more = false;
  script.answer = 0;
  EXPECT_FALSE(encoder.out(buffer));
  EXPECT_EQ(buffer.getPosition(), 13u);
}

// A full byte buffer gives false with no codec call, as on the decoder side.
TEST(AudioEncoderBuffers, OutOnAFullBufferDoesNotCallTheCodec) {
  Script script;
  ScriptedEncoder encoder(script);
  auto buffer = bufferAt<ccxx::uint8>(16, 16);
  EXPECT_FALSE(encoder.out(buffer));
  EXPECT_EQ(script.calls, 0);
}

// Same as the decoder failure test, starting at position 1.
TEST(AudioEncoderBuffers, AFailingCodecLeavesTheBufferAlone) {
  Script script;
  script.fail = true;
  ScriptedEncoder encoder(script);
  auto samples = bufferAt<ccxx::int16>(16, 1);
  EXPECT_THROW(encoder.in(samples), ccxx::IOException);
  EXPECT_EQ(samples.getPosition(), 1u);
  auto bytes = bufferAt<ccxx::uint8>(16, 1);
  EXPECT_THROW(encoder.out(bytes), ccxx::IOException);
  EXPECT_EQ(bytes.getPosition(), 1u);
}

}  // namespace
}  // namespace sonorel
