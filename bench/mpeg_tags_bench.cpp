// Reading the tags and the format of 1000 tagged MP3 files, against TagLib reading the same files
// in the same run (the benchmarks run interleaved in random order, repeated; compare medians):
//   tags:          MPEG1AudioFile::readID3 vs TagLib::MPEG::File without audio properties;
//   tags + format: readID3 and readAudioDataInitial (the stream's format from its first frame)
//                  vs TagLib::MPEG::File with its average audio properties.
// Each file: ID3v2.3 tag (title, artist, album, year, track, comment, a 2 KB private frame),
// 2 s of 128 kbit/s stereo Layer III, ID3v1 tag at the end. The files are made once in
// $SONOREL_BENCH_DIR/mpeg_tags (default: a folder in the temporary directory) and kept.
#include <benchmark/benchmark.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ccxx/byte_buffer_data_writer.h"
#include "sonorel/mpeg/id3_v1_tag.h"
#include "sonorel/mpeg/id3_v2_3_tag.h"
#include "sonorel/mpeg/mpeg1_audio_file.h"
#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"

namespace {

namespace fs = std::filesystem;

// Each file carries 2 s of 44100 Hz stereo audio at 128 kbit/s, and PRIVATE_BYTES sets the size of
// the private ID3v2 frame.
constexpr size_t FILES = 1000;
constexpr ccxx::uint32 RATE = 44100;
constexpr ccxx::uint16 CHANNELS = 2;
constexpr double SECONDS = 2.0;
constexpr ccxx::uint32 BITRATE = 128000;
constexpr size_t PRIVATE_BYTES = 2048;

// SONOREL_BENCH_DIR, when set, replaces the temporary folder. The files always go into its
// mpeg_tags subfolder.
fs::path benchDir() {
  const char* env = std::getenv("SONOREL_BENCH_DIR");
  fs::path base = env ? fs::path(env) : fs::temp_directory_path() / "sonorel_bench";
  return base / "mpeg_tags";
}

// The 2 s tone is 88200 frames, or 176400 samples. The samples are put into a buffer that is then
// flipped and fed to the encoder, with a drain after each in(). After flush and a final drain, the
// encoder's stream header is laid over the start of the stream.
std::vector<ccxx::uint8> encodeTone() {
  sonorel::AudioFormat format(sonorel::ENCODING_MPEG1_LAYER3, CHANNELS, RATE, 16, BITRATE);
  sonorel::MPEG1Layer3AudioEncoder encoder;
  encoder.open(format);
  std::vector<ccxx::int16> pcm(static_cast<size_t>(RATE * SECONDS) * CHANNELS);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<ccxx::int16>(8000 * std::sin(i / CHANNELS * 2 * M_PI * 440 / RATE));
  ccxx::Buffer<ccxx::int16> input(pcm.size());
  input.put(pcm.data(), pcm.size());
  // flip() sets the limit at the last sample put and the position back to 0, so in() reads from
  // the start.
  input.flip();
  std::vector<ccxx::uint8> stream;
  ccxx::Buffer<ccxx::uint8> area(1 << 16);
  auto drain = [&]() {
    for (;;) {
      area.clear();
      bool more = encoder.out(area);
      stream.insert(stream.end(), area.getBase(), area.getBase() + area.getPosition());
      // The drain stops only when out() both reports nothing more and wrote nothing in that call.
      if (!more && area.getPosition() == 0) return;
    }
  };
  while (input.hasRemaining()) {
    encoder.in(input);
    drain();
  }
  encoder.flush();
  drain();
  // The Info frame with the stream's length, as the library writes it over the first frame.
  std::vector<ccxx::uint8> header(8192);
  ccxx::uint32 n = encoder.getStreamHeader(header.data(), static_cast<ccxx::uint32>(header.size()));
  // The header bytes replace the first bytes of the stream. The min() keeps the copy inside the
  // stream if the header is longer than the stream.
  std::copy_n(header.begin(), std::min<size_t>(n, stream.size()), stream.begin());
  return stream;
}

// The tag is written into a 64 KiB buffer, and the bytes up to the writer's position are returned.
template <typename Tag>
std::vector<ccxx::uint8> tagBytes(Tag& tag) {
  ccxx::ByteBuffer buffer(1 << 16);
  ccxx::ByteBufferDataWriter writer(buffer);
  tag.write(writer);
  return std::vector<ccxx::uint8>(buffer.getBase(), buffer.getBase() + buffer.getPosition());
}

// All 1000 paths are always returned. A file that already exists is kept as it is. The tone is
// encoded only when the first missing file is met, and it is reused for every other missing file.
const std::vector<std::string>& files() {
  static std::vector<std::string> paths = [] {
    fs::path dir = benchDir();
    fs::create_directories(dir);
    std::vector<std::string> out;
    std::vector<ccxx::uint8> stream;
    for (size_t i = 0; i < FILES; ++i) {
      fs::path path = dir / ("tagged_" + std::to_string(i) + ".mp3");
      out.push_back(path.string());
      if (fs::exists(path)) continue;
      if (stream.empty()) stream = encodeTone();
      std::wstring n = std::to_wstring(i);
      sonorel::ID3v2_3Tag v2;
      v2.setTitle(ccxx::WString(L"Title " + n));
      v2.setArtist(ccxx::WString(L"Artist " + n));
      v2.setAlbum(ccxx::WString(L"Album"));
      // The year cycles through 2000 to 2024 and the track number through 1 to 20, so the tags
      // differ from file to file.
      v2.setYear(2000 + static_cast<ccxx::uint32>(i % 25));
      v2.setTrackNumber(static_cast<ccxx::uint8>(i % 20 + 1));
      v2.setComment(ccxx::WString(L"Comment \u00E9 " + n));
      v2.addFrame(sonorel::ID3v2Frame("PRIV", ccxx::Blob(PRIVATE_BYTES)));
      sonorel::ID3v1Tag v1;
      v1.setTitle(ccxx::WString(L"Title " + n));
      // The file is laid out as the ID3v2 tag first, then the Layer III stream, then the ID3v1 tag
      // at the end.
      std::vector<ccxx::uint8> bytes = tagBytes(v2);
      bytes.insert(bytes.end(), stream.begin(), stream.end());
      std::vector<ccxx::uint8> end = tagBytes(v1);
      bytes.insert(bytes.end(), end.begin(), end.end());
      std::FILE* f = std::fopen(path.string().c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return out;
  }();
  return paths;
}

// Each file is opened and its ID3 tags are read. Title lengths are summed so that the reads cannot
// be optimized away.
void BM_SonorelTags(benchmark::State& state) {
  const auto& paths = files();
  for (auto _ : state) {
    size_t titles = 0;
    for (const std::string& path : paths) {
      sonorel::MPEG1AudioFile file{ccxx::String(path)};
      file.open(ccxx::IO_READ);
      file.readID3();
      titles += file.getTag()->getTitle().length();
    }
    benchmark::DoNotOptimize(titles);
  }
  // kIsIterationInvariantRate multiplies the value by the iterations and divides by the time, and
  // kInvert turns that over. The result is seconds per 1e-6 × file, which is microseconds per
  // file. For example, 20 ms per iteration over 1000 files gives 0.020 / 0.001 = 20.
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(paths.size()) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TagLibTags(benchmark::State& state) {
  const auto& paths = files();
  for (auto _ : state) {
    size_t titles = 0;
    for (const std::string& path : paths) {
      // false is TagLib's readProperties flag, so only the tags are parsed.
      TagLib::MPEG::File file(path.c_str(), false);
      titles += file.tag()->title().size();
    }
    benchmark::DoNotOptimize(titles);
  }
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(paths.size()) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SonorelTagsAndFormat(benchmark::State& state) {
  const auto& paths = files();
  for (auto _ : state) {
    size_t sum = 0;
    for (const std::string& path : paths) {
      sonorel::MPEG1AudioFile file{ccxx::String(path)};
      file.open(ccxx::IO_READ);
      file.readID3();
      sum += file.getTag()->getTitle().length();
      // The sample rate comes from the stream's first frame and is added to the sum, so the format
      // read is kept.
      sum += file.readAudioDataInitial().getSampleRate();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(paths.size()) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TagLibTagsAndFormat(benchmark::State& state) {
  const auto& paths = files();
  for (auto _ : state) {
    size_t sum = 0;
    for (const std::string& path : paths) {
      // Audio properties are read in TagLib's Average style, which is the counterpart of the
      // format read on the sonorel side.
      TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
      sum += file.tag()->title().size();
      sum += static_cast<size_t>(file.audioProperties()->sampleRate());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(paths.size()) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Real time is measured so that time spent waiting on file I/O counts.
BENCHMARK(BM_SonorelTags)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TagLibTags)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SonorelTagsAndFormat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TagLibTagsAndFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
