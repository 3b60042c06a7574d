// The codec wrappers against the same work done with direct library calls, in memory, so that
// the wrappers' own cost shows without file I/O: encoding through MPEG1Layer2AudioEncoder /
// MPEG1Layer3AudioEncoder with a small (4 KiB) and a roomy (64 KiB) output area versus TwoLAME /
// LAME called directly, and decoding through MPEG1AudioDecoder versus mpg123 in feed mode.

#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <mpg123.h>
#include <twolame.h>

#include <algorithm>
#include <vector>

#include "ccxx/buffer.h"
#include "codec_bench_signal.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"
#include "sonorel/mpeg/mpeg1_layer2_audio_encoder.h"
#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Samples = std::vector<short>;

// SECONDS and RATE together fix the size of the shared programme: 10 s at 44100 Hz in stereo is
// 441000 frames, 882000 samples and 1764000 bytes of PCM.
constexpr double SECONDS = 10.0;
constexpr int RATE = 44100;
constexpr int CHANNELS = 2;
constexpr int MP2_KBPS = 192;
constexpr int MP3_KBPS = 128;
// Samples per channel handed to a library per call: what one 32 KiB PCM buffer holds in stereo.
constexpr int CHUNK = 8192;

// The function-local static is built on the first call and reused by every benchmark. Each
// benchmark calls this before its timed loop, so generating the signal is never part of a measured
// run.
const Samples& programme() {
  static const Samples pcm = sonorel::bench::makeProgramme(SECONDS, RATE, CHANNELS);
  return pcm;
}

// Before each in() the encoder's output is drained until out() reports nothing more, so the
// encoder has room to take input. in() counts bytes and reports the bytes it took. Input is
// offered at most 1 MiB at a time: for the 1764000-byte programme the first call offers 1048576
// bytes and later calls offer what is left after the bytes consumed so far.
Bytes encodeWithWrapper(sonorel::MPEG1AudioEncoder& encoder, const Samples& pcm, size_t area_size) {
  Bytes stream;
  // pcm.size() is a sample count, half the PCM byte count. It is still far above the coded size:
  // 192 kbit/s for 10 s is 240000 bytes, against 882000 reserved.
  stream.reserve(pcm.size());
  ccxx::Buffer<ccxx::uint8> area(area_size);
  auto drain = [&] {
    for (;;) {
      // The area is reset before each out() so that its whole capacity is offered. The copy below
      // takes base to position, so out() is treated as writing from position 0 and advancing
      // position by the bytes it wrote.
      area.setLimit(area.getCapacity());
      area.setPosition(0);
      bool more = encoder.out(area);
      stream.insert(stream.end(), area.getBase(), area.getBase() + area.getPosition());
      if (!more) return;
    }
  };
  size_t position = 0;
  while (position < pcm.size()) {
    drain();
    ccxx::uint32 consumed = 0;
    // The remaining bytes are capped at 1 << 20 so that the count fits the uint32 length that in()
    // takes.
    size_t bytes = (pcm.size() - position) * 2;
    encoder.in(reinterpret_cast<const ccxx::uint8*>(pcm.data() + position),
               static_cast<ccxx::uint32>(std::min<size_t>(bytes, 1u << 20)), &consumed);
    // consumed is in bytes and position is in 16-bit samples, hence the halving.
    position += consumed / 2;
  }
  // The frames the encoder still holds come out only after flush(), so a last drain is needed to
  // collect them.
  encoder.flush();
  drain();
  return stream;
}

template <typename Encoder>
void BM_EncodeWrapper(benchmark::State& state, sonorel::Encoding encoding, int kbps) {
  const Samples& pcm = programme();
  size_t area = static_cast<size_t>(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    Encoder encoder;
    encoder.open(sonorel::AudioFormat(encoding, CHANNELS, RATE, 16, kbps * 1000));
    Bytes stream = encodeWithWrapper(encoder, pcm, area);
    // Only the last iteration's size is kept. It is reported so that the wrapper and library runs
    // can be checked for producing streams of about the same length.
    bytes = stream.size();
    benchmark::DoNotOptimize(stream.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_EncodeLayer2Wrapper(benchmark::State& state) {
  BM_EncodeWrapper<sonorel::MPEG1Layer2AudioEncoder>(state, sonorel::ENCODING_MPEG1_LAYER2,
                                                     MP2_KBPS);
}
void BM_EncodeLayer3Wrapper(benchmark::State& state) {
  BM_EncodeWrapper<sonorel::MPEG1Layer3AudioEncoder>(state, sonorel::ENCODING_MPEG1_LAYER3,
                                                     MP3_KBPS);
}

// The whole stream goes into one buffer of pcm.size() + 65536 bytes, so every encode call is given
// the room left after fill. This function never reads state.range(0).
void BM_EncodeLayer2Library(benchmark::State& state) {
  const Samples& pcm = programme();
  size_t frames = pcm.size() / CHANNELS;
  size_t bytes = 0;
  for (auto _ : state) {
    twolame_options* options = twolame_init();
    twolame_set_in_samplerate(options, RATE);
    twolame_set_out_samplerate(options, RATE);
    twolame_set_num_channels(options, CHANNELS);
    twolame_set_bitrate(options, MP2_KBPS);
    twolame_set_padding(options, TWOLAME_PAD_NO);
    twolame_init_params(options);
    Bytes stream(pcm.size() + 65536);
    size_t fill = 0;
    for (size_t f = 0; f < frames; f += CHUNK) {
      // The last call takes the leftover frames: 441000 frames make 53 full chunks of 8192 (434176
      // frames), then 6824 frames.
      int n = static_cast<int>(std::min<size_t>(CHUNK, frames - f));
      fill += twolame_encode_buffer_interleaved(options, pcm.data() + f * CHANNELS, n,
                                                stream.data() + fill,
                                                static_cast<int>(stream.size() - fill));
    }
    // The flush output is appended after the encoded chunks, in the room that is left.
    fill +=
        twolame_encode_flush(options, stream.data() + fill, static_cast<int>(stream.size() - fill));
    // Setup and close happen inside the timed loop, matching the per-iteration encoder on the
    // wrapper side.
    twolame_close(&options);
    bytes = fill;
    benchmark::DoNotOptimize(stream.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_EncodeLayer3Library(benchmark::State& state) {
  const Samples& pcm = programme();
  size_t frames = pcm.size() / CHANNELS;
  size_t bytes = 0;
  for (auto _ : state) {
    lame_global_flags* flags = lame_init();
    lame_set_in_samplerate(flags, RATE);
    lame_set_out_samplerate(flags, RATE);
    lame_set_num_channels(flags, CHANNELS);
    lame_set_quality(flags, 2);
    lame_set_brate(flags, MP3_KBPS);
    lame_init_params(flags);
    Bytes stream(pcm.size() + 65536);
    size_t fill = 0;
    for (size_t f = 0; f < frames; f += CHUNK) {
      int n = static_cast<int>(std::min<size_t>(CHUNK, frames - f));
      // LAME's interleaved encode call takes a non-const short pointer, hence the cast on the
      // shared const programme.
      fill += lame_encode_buffer_interleaved(flags, const_cast<short*>(pcm.data() + f * CHANNELS),
                                             n, stream.data() + fill,
                                             static_cast<int>(stream.size() - fill));
    }
    fill += lame_encode_flush(flags, stream.data() + fill, static_cast<int>(stream.size() - fill));
    lame_close(flags);
    bytes = fill;
    benchmark::DoNotOptimize(stream.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Both function-local statics are passed on the first call, so both streams are encoded then,
// through the wrapper with a 64 KiB area. Any encoding other than Layer II gets the Layer III
// stream.
const Bytes& encodedStream(sonorel::Encoding encoding) {
  static const Bytes mp2 = [] {
    sonorel::MPEG1Layer2AudioEncoder encoder;
    encoder.open(
        sonorel::AudioFormat(sonorel::ENCODING_MPEG1_LAYER2, CHANNELS, RATE, 16, MP2_KBPS * 1000));
    return encodeWithWrapper(encoder, programme(), 65536);
  }();
  static const Bytes mp3 = [] {
    sonorel::MPEG1Layer3AudioEncoder encoder;
    encoder.open(
        sonorel::AudioFormat(sonorel::ENCODING_MPEG1_LAYER3, CHANNELS, RATE, 16, MP3_KBPS * 1000));
    return encodeWithWrapper(encoder, programme(), 65536);
  }();
  return encoding == sonorel::ENCODING_MPEG1_LAYER2 ? mp2 : mp3;
}

// Feeds the stream in 64 KiB pieces, as a file reader would, and pulls PCM through the area.
void BM_DecodeWrapper(benchmark::State& state, sonorel::Encoding encoding) {
  const Bytes& stream = encodedStream(encoding);
  // range(0) is given in bytes and the area holds 16-bit samples, so for example 4096 bytes become
  // a 2048-sample area.
  size_t area_samples = static_cast<size_t>(state.range(0)) / 2;
  size_t samples = 0;
  for (auto _ : state) {
    sonorel::MPEG1AudioDecoder decoder;
    decoder.open();
    ccxx::Buffer<ccxx::int16> area(area_samples);
    size_t position = 0;
    // The counter is reset each iteration, so the reported value is the sample count of one full
    // decode.
    samples = 0;
    for (;;) {
      area.setLimit(area.getCapacity());
      area.setPosition(0);
      // Output is pulled until out() reports nothing more, and only then is input fed. The loop
      // ends once out() is exhausted and every byte has been handed in.
      bool more = decoder.out(area);
      samples += area.getPosition();
      if (more) continue;
      if (position == stream.size()) break;
      ccxx::uint32 n = static_cast<ccxx::uint32>(std::min<size_t>(65536, stream.size() - position));
      ccxx::uint32 consumed = 0;
      decoder.in(stream.data() + position, n, &consumed);
      // The position advances only by what the decoder took, so any bytes it left are offered
      // again at the start of the next piece.
      position += consumed;
    }
    benchmark::DoNotOptimize(area.getBase());
  }
  state.counters["samples"] = static_cast<double>(samples);
}

void BM_DecodeLibrary(benchmark::State& state, sonorel::Encoding encoding) {
  const Bytes& stream = encodedStream(encoding);
  // mpg123_read fills bytes, so range(0) is used directly as the area size, matching the byte
  // sizes given to the wrapper.
  std::vector<unsigned char> area(static_cast<size_t>(state.range(0)));
  size_t samples = 0;
  for (auto _ : state) {
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    mpg123_open_feed(handle);
    size_t position = 0;
    samples = 0;
    for (;;) {
      size_t done = 0;
      int rc = mpg123_read(handle, area.data(), area.size(), &done);
      // mpg123's default output is 16-bit, so bytes are halved to count samples that compare with
      // the wrapper's counter.
      samples += done / 2;
      // MPG123_NEW_FORMAT comes when the stream's format is first known. Reading simply goes on
      // after it, as it does after MPG123_OK.
      if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) continue;
      // The loop ends on any code other than MPG123_NEED_MORE, or on NEED_MORE once the whole
      // stream has been fed.
      if (rc != MPG123_NEED_MORE || position == stream.size()) break;
      size_t n = std::min<size_t>(65536, stream.size() - position);
      // Unlike the wrapper, the whole piece is counted as taken, so position moves on by n each
      // time.
      mpg123_feed(handle, stream.data() + position, n);
      position += n;
    }
    mpg123_delete(handle);
    benchmark::DoNotOptimize(area.data());
  }
  state.counters["samples"] = static_cast<double>(samples);
}

void BM_DecodeLayer2Wrapper(benchmark::State& state) {
  BM_DecodeWrapper(state, sonorel::ENCODING_MPEG1_LAYER2);
}
void BM_DecodeLayer3Wrapper(benchmark::State& state) {
  BM_DecodeWrapper(state, sonorel::ENCODING_MPEG1_LAYER3);
}
void BM_DecodeLayer2Library(benchmark::State& state) {
  BM_DecodeLibrary(state, sonorel::ENCODING_MPEG1_LAYER2);
}
void BM_DecodeLayer3Library(benchmark::State& state) {
  BM_DecodeLibrary(state, sonorel::ENCODING_MPEG1_LAYER3);
}

// Each benchmark is repeated 5 times and reported in milliseconds, with only the aggregates across
// repetitions shown.
#define CODEC_BENCH(NAME) \
  BENCHMARK(NAME)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)

// The library encoders do not read range(0), so Arg(0) gives them a single run each.
CODEC_BENCH(BM_EncodeLayer2Library)->Arg(0);
CODEC_BENCH(BM_EncodeLayer2Wrapper)->Arg(4096)->Arg(65536);
CODEC_BENCH(BM_EncodeLayer3Library)->Arg(0);
CODEC_BENCH(BM_EncodeLayer3Wrapper)->Arg(4096)->Arg(65536);
// The decode area sizes are the same on the library side and the wrapper side, so the rows can be
// compared pairwise.
CODEC_BENCH(BM_DecodeLayer2Library)->Arg(4096)->Arg(65536);
CODEC_BENCH(BM_DecodeLayer2Wrapper)->Arg(4096)->Arg(65536);
CODEC_BENCH(BM_DecodeLayer3Library)->Arg(4096)->Arg(65536);
CODEC_BENCH(BM_DecodeLayer3Wrapper)->Arg(4096)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
