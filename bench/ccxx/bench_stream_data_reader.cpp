// Reads a page-cached file of 16-bit little-endian samples through StreamDataReader and, in the
// same run, the same bytes with plain read() into a buffer; prints the median throughput of each
// and their ratio (wall-clock time).
//
//   bench_stream_data_reader [--file=PATH] [--mib=N] [Google Benchmark flags]
//
// Without --file a file of N MiB (default 256) is written to the temporary directory, read once to
// bring it into the page cache, and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ccxx/file.h"
#include "ccxx/stream_data_reader.h"

namespace {

constexpr size_t MIB = 1024 * 1024;
constexpr size_t DEFAULT_MIB = 256;
// read() size of the baseline: what cat uses.
constexpr size_t PLAIN_READ_SIZE = 128 * 1024;
// Samples per StreamDataReader::read call in the array benchmark.
constexpr size_t SAMPLES_PER_CALL = 4096;

std::string file_path;
int64_t file_size = 0;

void makeFile(const std::string& path, size_t mib) {
  std::vector<int16_t> block(MIB / sizeof(int16_t));
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i * 31);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  for (size_t m = 0; m < mib; ++m) std::fwrite(block.data(), 1, MIB, f);
  std::fclose(f);
}

int64_t warmCache(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buf(PLAIN_READ_SIZE);
  int64_t total = 0;
  for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += n;
  ::close(fd);
  return total;
}

void BM_PlainRead(benchmark::State& state) {
  std::vector<char> buf(PLAIN_READ_SIZE);
  for (auto _ : state) {
    int fd = ::open(file_path.c_str(), O_RDONLY);
    int64_t total = 0;
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) {
      total += n;
      benchmark::DoNotOptimize(buf.data());
    }
    ::close(fd);
    if (total != file_size) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * file_size);
}

// Arrays of 16-bit little-endian values: the bulk path sample data takes.
void BM_StreamDataReaderInt16Array(benchmark::State& state) {
  std::vector<int16_t> samples(SAMPLES_PER_CALL);
  for (auto _ : state) {
    ccxx::File f(file_path);
    f.open(ccxx::IO_READ, ccxx::FO_OPEN);
    ccxx::StreamDataReader r(f);
    r >> ccxx::SetEndianness(ccxx::ENDIAN_LITTLE);
    int64_t total = 0;
    for (int64_t left; (left = r.getRemaining()) > 0;) {
      size_t n = std::min<size_t>(samples.size(), static_cast<size_t>(left) / sizeof(int16_t));
      if (n == 0) break;
      r.read(samples.data(), n);
      total += static_cast<int64_t>(n * sizeof(int16_t));
      benchmark::DoNotOptimize(samples.data());
    }
    if (total != file_size) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * file_size);
}

// One value per >> call: the path of header fields, for scale.
void BM_StreamDataReaderInt16Each(benchmark::State& state) {
  for (auto _ : state) {
    ccxx::File f(file_path);
    f.open(ccxx::IO_READ, ccxx::FO_OPEN);
    ccxx::StreamDataReader r(f);
    r >> ccxx::SetEndianness(ccxx::ENDIAN_LITTLE);
    int64_t count = file_size / static_cast<int64_t>(sizeof(int16_t));
    int32_t sum = 0;
    for (int64_t i = 0; i < count; ++i) {
      int16_t v;
      r >> v;
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * file_size);
}

// Prints what the console reporter prints, keeping each benchmark's median for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved run reads cleanly.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") {
        auto it = run.counters.find("bytes_per_second");
        if (it != run.counters.end()) medians_[run.run_name.function_name] = it->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printSummary() const {
    auto get = [this](const char* name) {
      auto it = medians_.find(name);
      return it == medians_.end() ? 0.0 : it->second;
    };
    double plain = get("BM_PlainRead");
    double array = get("BM_StreamDataReaderInt16Array");
    double each = get("BM_StreamDataReaderInt16Each");
    std::printf("\nfile: %lld MiB, page-cached\n", static_cast<long long>(file_size / MIB));
    std::printf("plain read() (%zu KiB calls):             %8.0f MiB/s (median)\n",
                PLAIN_READ_SIZE / 1024, plain / MIB);
    std::printf("StreamDataReader int16 arrays (%zu each): %8.0f MiB/s (median)  ratio %.0f%%\n",
                SAMPLES_PER_CALL, array / MIB, plain > 0 ? 100.0 * array / plain : 0.0);
    if (each > 0)
      std::printf("StreamDataReader int16 one by one:        %8.0f MiB/s (median)  ratio %.0f%%\n",
                  each / MIB, plain > 0 ? 100.0 * each / plain : 0.0);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  size_t mib = DEFAULT_MIB;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0)
      file_path = argv[i] + 7;
    else if (std::strncmp(argv[i], "--mib=", 6) == 0)
      mib = static_cast<size_t>(std::atol(argv[i] + 6));
    else
      rest.push_back(argv[i]);
  }
  bool own_file = file_path.empty();
  if (own_file) {
    file_path = (std::filesystem::temp_directory_path() / "ccxx_bench_samples.raw").string();
    makeFile(file_path, mib);
  }
  file_size = warmCache(file_path);
  file_size -= file_size % 2;

  const int repetitions = 7;
  benchmark::RegisterBenchmark("BM_PlainRead", BM_PlainRead)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("BM_StreamDataReaderInt16Array", BM_StreamDataReaderInt16Array)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("BM_StreamDataReaderInt16Each", BM_StreamDataReaderInt16Each)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(3)
      ->Iterations(1)
      ->ReportAggregatesOnly(true);

  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();
  if (own_file) std::remove(file_path.c_str());
  return 0;
}
