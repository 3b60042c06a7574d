// RIFF reading compared with libsndfile in one run:
//   PCM throughput: AudioFile::readAudioData vs sf_read_short on one page-cached WAV of 128 MB;
//   metadata scan:  walking 1000 small broadcast WAVs (bext, cart, scot, LIST, 10 s of audio) and
//                   reading every metadata chunk, vs libsndfile opening each file and getting its
//                   cart and broadcast info, vs a floor that opens each file, reads 4 KiB, closes.
// The files are made once in $SONOREL_BENCH_DIR (default: a folder in the temporary directory)
// and kept for later runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ccxx/date_time.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "sonorel/wave/wave_file.h"

namespace {

namespace fs = std::filesystem;

constexpr ccxx::uint32 RATE = 44100;
constexpr unsigned BIG_CHANNELS = 2;
// BIG_BYTES is 128 MiB of PCM for the throughput test.
constexpr size_t BIG_BYTES = 128u << 20;
constexpr size_t SMALL_FILES = 1000;
constexpr unsigned SMALL_SECONDS = 10;
// Each read is 64 Ki samples, which is 128 KiB of 16-bit PCM.
constexpr size_t READ_BLOCK_SAMPLES = 64 * 1024;
constexpr size_t FLOOR_READ_BYTES = 4096;

fs::path benchDir() {
  const char* env = std::getenv("SONOREL_BENCH_DIR");
  // SONOREL_BENCH_DIR, when set, replaces the temporary folder, and files from earlier runs there
  // are reused.
  return env ? fs::path(env) : fs::temp_directory_path() / "sonorel_riff_bench";
}

std::vector<ccxx::int16> tone(size_t samples) {
  std::vector<ccxx::int16> pcm(samples);
  for (size_t i = 0; i < samples; ++i)
    pcm[i] = static_cast<ccxx::int16>(9000 * std::sin(i * 0.031));
  return pcm;
}

sonorel::ChunkPtr info(const char* type, const std::string& text) {
  auto c = ccxx::makeShared<sonorel::OpaqueChunk>(ccxx::String(type), 0);
  // The text is stored with its terminating NUL, hence size() + 1.
  c->setData(ccxx::Blob(text.c_str(), text.size() + 1));
  return c;
}

// Each write is a block of 1 << 20 samples, which is 2 MiB. The loop writes 64 blocks to reach the
// 128 MiB.
void writeBig(const std::string& path) {
  sonorel::RIFFAudioFile f{ccxx::String(path)};
  f.open(ccxx::IO_WRITE);
  f.writeAudioDataInitial(sonorel::AudioFormat(sonorel::ENCODING_PCM16, BIG_CHANNELS, RATE, 16, 0));
  std::vector<ccxx::int16> block = tone(1 << 20);
  for (size_t written = 0; written < BIG_BYTES; written += block.size() * 2)
    f.writeAudioData(block.data(), block.size());
  f.writeAudioDataFinal();
}

// The chunks are written in this order: RIFF, bext, cart, scot, LIST and the two INFO text chunks.
// writeChunkFinal comes before the mono audio, which is written last.
void writeSmall(const std::string& path, size_t index, const std::vector<ccxx::int16>& audio) {
  sonorel::RIFFAudioFile f{ccxx::String(path)};
  f.open(ccxx::IO_WRITE);
  f.writeChunk(sonorel::ChunkPtr(new sonorel::RIFFChunk()));
  auto bext = ccxx::makeShared<sonorel::BWFExtensionChunk>();
  bext->setDescription("Benchmark file " + std::to_string(index));
  bext->setOriginator("sonorel bench");
  bext->setOriginationDate(ccxx::DateTime(2026, 1, 2, 3, 4, 5));
  bext->setCodingHistory("A=PCM,F=44100,W=16,M=mono\r\n");
  f.writeChunk(bext);
  auto cart = ccxx::makeShared<sonorel::CartChunk>();
  cart->setTitle("Title " + std::to_string(index));
  cart->setArtist("Artist");
  cart->setCut(std::to_string(10000 + index));
  cart->setAirStartDate(ccxx::DateTime(2026, 1, 1, 0, 0, 0));
  cart->setAirEndDate(ccxx::DateTime(2026, 12, 31, 23, 59, 59));
  f.writeChunk(cart);
  auto scot = ccxx::makeShared<sonorel::ScottChunk>();
  scot->setTitle("Title " + std::to_string(index));
  scot->setArtist("Artist");
  scot->setAudioEndTime(SMALL_SECONDS * 1000);
  f.writeChunk(scot);
  f.writeChunk(sonorel::ChunkPtr(new sonorel::ListChunk()));
  f.writeChunk(info("INAM", "Title " + std::to_string(index)));
  f.writeChunk(info("IART", "Artist"));
  f.writeChunkFinal();
  f.writeAudioDataInitial(sonorel::AudioFormat(sonorel::ENCODING_PCM16, 1, RATE, 16, 0));
  f.writeAudioData(audio.data(), audio.size());
  f.writeAudioDataFinal();
}

struct Files {
  std::string big;
  std::vector<std::string> small;
};

// Makes the files on first use; a marker file says that a folder is complete.
const Files& files() {
  // The paths are built on every run, but the files are written only when the "complete" marker is
  // missing. The marker is written after the last file, so a run that stops part-way writes
  // everything again next time.
  static Files f = [] {
    Files out;
    fs::path dir = benchDir();
    fs::create_directories(dir / "small");
    out.big = (dir / "big.wav").string();
    for (size_t i = 0; i < SMALL_FILES; ++i)
      out.small.push_back((dir / "small" / ("file" + std::to_string(i) + ".wav")).string());
    if (!fs::exists(dir / "complete")) {
      std::fprintf(stderr, "writing benchmark files to %s ...\n", dir.string().c_str());
      writeBig(out.big);
      // One 10 s mono tone of 441000 samples is shared by all the small files.
      std::vector<ccxx::int16> audio = tone(RATE * SMALL_SECONDS);
      for (size_t i = 0; i < SMALL_FILES; ++i) writeSmall(out.small[i], i, audio);
      std::FILE* marker = std::fopen((dir / "complete").string().c_str(), "w");
      if (marker) std::fclose(marker);
    }
    return out;
  }();
  return f;
}

// Each iteration reads the big file whole. bytes adds up over all iterations, so SetBytesProcessed
// yields a throughput.
void BM_PCMRead_Sonorel(benchmark::State& state) {
  const Files& f = files();
  std::vector<ccxx::int16> block(READ_BLOCK_SAMPLES);
  size_t bytes = 0;
  for (auto _ : state) {
    sonorel::RIFFAudioFile file{ccxx::String(f.big)};
    file.open(ccxx::IO_READ);
    file.readAudioDataInitial();
    // readAudioData returns a sample count, which is doubled here to get bytes. A return of 0 ends
    // the file.
    for (size_t n; (n = file.readAudioData(block.data(), block.size())) != 0;) bytes += n * 2;
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_PCMRead_Libsndfile(benchmark::State& state) {
  const Files& f = files();
  std::vector<short> block(READ_BLOCK_SAMPLES);
  size_t bytes = 0;
  for (auto _ : state) {
    // SF_INFO is zeroed because libsndfile expects its format field to be 0 when it opens a
    // non-raw file for reading.
    SF_INFO info{};
    SNDFILE* sf = sf_open(f.big.c_str(), SFM_READ, &info);
    if (!sf) {
      // The benchmark stops at the first file libsndfile cannot open and reports its error text.
      state.SkipWithError(sf_strerror(nullptr));
      return;
    }
    for (sf_count_t n;
         (n = sf_read_short(sf, block.data(), static_cast<sf_count_t>(block.size()))) > 0;)
      bytes += static_cast<size_t>(n) * 2;
    benchmark::DoNotOptimize(block.data());
    sf_close(sf);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// Reads every file whole, as applications do: every chunk, the metadata chunks into their
// objects, and the audio format.
void BM_MetadataScan_Sonorel(benchmark::State& state) {
  const Files& f = files();
  size_t chunks = 0;
  for (auto _ : state) {
    for (const std::string& path : f.small) {
      sonorel::WaveFile wave = sonorel::WaveFile::read(ccxx::String(path));
      // Every chunk node the visit reaches is counted, and that count gives the chunks_per_file
      // figure.
      wave.visit([&chunks](const sonorel::ChunkNode& node) {
        benchmark::DoNotOptimize(node.chunk);
        ++chunks;
        return true;
      });
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.small.size()));
  // chunks adds up over all iterations, so it is divided by iterations × files to get a per-file
  // average.
  state.counters["chunks_per_file"] =
      static_cast<double>(chunks) / static_cast<double>(state.iterations() * f.small.size());
}

void BM_MetadataScan_Libsndfile(benchmark::State& state) {
  const Files& f = files();
  for (auto _ : state) {
    for (const std::string& path : f.small) {
      SF_INFO info{};
      SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
      if (!sf) {
        state.SkipWithError(sf_strerror(nullptr));
        return;
      }
      // The cart and broadcast info are fetched only to make libsndfile do the work. Their
      // contents are not used.
      SF_CART_INFO cart;
      SF_BROADCAST_INFO bext;
      benchmark::DoNotOptimize(sf_command(sf, SFC_GET_CART_INFO, &cart, sizeof cart));
      benchmark::DoNotOptimize(sf_command(sf, SFC_GET_BROADCAST_INFO, &bext, sizeof bext));
      sf_close(sf);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.small.size()));
}

// The floor does only an open, one 4 KiB read and a close per file. It bounds what any metadata
// scan of these files can cost.
void BM_MetadataScan_Floor(benchmark::State& state) {
  const Files& f = files();
  char buffer[FLOOR_READ_BYTES];
  for (auto _ : state) {
    for (const std::string& path : f.small) {
      int fd = ::open(path.c_str(), O_RDONLY);
      benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
      ::close(fd);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.small.size()));
}

// Real time is measured so that time spent waiting on file I/O counts.
BENCHMARK(BM_PCMRead_Sonorel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PCMRead_Libsndfile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MetadataScan_Sonorel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MetadataScan_Libsndfile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MetadataScan_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
