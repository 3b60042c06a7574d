// Reading a library of broadcast WAV files whole: through SonorelMuxer (16 streams at once) against
// a plain sequential read() loop, in one run with the two sides interleaved run by run, page-cached
// and (with --drop-caches, as root) with the page cache dropped before every run. Then the cost of
// one mux() pass over 1000 idle contexts. Prints medians and the ratio sequential / multiplexer
// (above 1: the multiplexer is faster).
//
// Usage: bench_mux [--dir DIR] [--files N] [--kb K] [--runs R] [--jobs J] [--buffer-kb B]
//                  [--drop-caches]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ccxx/buffer.h"
#include "sonorel/mux/sonorel_muxer.h"
#include "sonorel/wave/riff_sonorel_handler.h"

namespace {

using Clock = std::chrono::steady_clock;
// READ_SIZE is the 64 KiB piece used by the sequential read() loop.
constexpr size_t READ_SIZE = 65536;

// The defaults give 1000 files of 256 KiB audio, 5 runs, 16 concurrent streams and 64 KiB
// multiplexer buffers.
struct Options {
  std::string dir = "/tmp/sonorel_mux_bench";
  int files = 1000;
  int kb = 256;
  int runs = 5;
  unsigned jobs = 16;
  size_t buffer_kb = 64;
  bool drop_caches = false;
};

// A broadcast WAV (RIFF, fmt, fact, scot, cart, data) of 16-bit stereo noise-like audio.
void makeFile(const std::string& path, size_t audio_bytes, unsigned seed) {
  // encodeFileInitial writes the RIFF header chunks for the format into the buffer. After flip()
  // they become the first bytes of the file.
  sonorel::RIFFSonorelHandler handler;
  const sonorel::AudioFormat format(sonorel::ENCODING_PCM16, 2, 44100, 16);
  ccxx::ByteBuffer buffer(8192);
  ccxx::int64 offset = 0;
  handler.encodeFileInitial(&buffer, &format, &offset);
  buffer.flip();
  std::vector<unsigned char> file(buffer.getBase(), buffer.getBase() + buffer.getLimit());
  // The seed is mixed so that files with neighbouring indexes get different byte sequences.
  unsigned x = seed * 2654435761u + 1;
  for (size_t i = 0; i < audio_bytes; ++i) {
    x = x * 1103515245u + 12345u;
    file.push_back(static_cast<unsigned char>(x >> 16));
  }
  // The offset starts at the full file size. encodeFileFinal then sets the offset to patch and
  // puts the bytes in the buffer, and four of those bytes are copied in at that place. This
  // repeats until the call returns true.
  offset = static_cast<ccxx::int64>(file.size());
  for (;;) {
    buffer.clear();
    if (handler.encodeFileFinal(&buffer, &offset)) break;
    std::memcpy(&file[static_cast<size_t>(offset)], buffer.getBase(), 4);
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

void dropCaches() {
  sync();
  // sync() writes out dirty pages first so they can be dropped. Writing 3 to drop_caches frees the
  // page cache as well as dentries and inodes.
  std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
}

// The peer: each file opened, read whole with read() in 64 KiB pieces, closed, one after another.
double sequential(const std::vector<std::string>& paths, unsigned long long* bytes) {
  std::vector<char> buffer(READ_SIZE);
  auto t0 = Clock::now();
  for (const std::string& p : paths) {
    int fd = open(p.c_str(), O_RDONLY);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) *bytes += static_cast<size_t>(n);
    close(fd);
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// readAll keeps up to jobs files open at a time and calls mux() to drive the callbacks.
// bufferReady counts the bytes and releases the buffer. endOfData closes the file, and fileClosed
// lowers active. The loop ends only when every path has been started and active is back to zero.
class BenchMuxer : public sonorel::SonorelMuxer {
 public:
  unsigned long long bytes = 0;
  unsigned active = 0;
  unsigned errors = 0;

  double readAll(const std::vector<std::string>& paths, unsigned jobs) {
    auto t0 = Clock::now();
    size_t next = 0;
    while (next < paths.size() || active > 0) {
      while (next < paths.size() && active < jobs) {
        readFile(paths[next++].c_str(), 0, true);
        ++active;
      }
      mux();
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }

 protected:
  void fileOpened(ccxx::uint32, sonorel::FileType, const sonorel::AudioFormat&, ccxx::int64,
                  ccxx::uint32) override {}
  void ioError(ccxx::uint32, const ccxx::IOException&) override { ++errors; }
  // The bytes of each buffer are counted before releaseBuffer() returns it to its context.
  void bufferReady(ccxx::uint32 index, ccxx::ByteBuffer* buffer, ccxx::int64&) override {
    bytes += buffer->getRemaining();
    releaseBuffer(index);
  }
  void endOfData(ccxx::uint32 index) override { closeFile(index); }
  void fileClosed(ccxx::uint32) override { --active; }
  void fileRejected(ccxx::uint32) override { ++errors; }
};

// The vector is taken by value, so sorting leaves the caller's order alone. For an even count the
// upper middle value is used: with 4 runs it is index 2.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void compare(const Options& o, const std::vector<std::string>& paths, bool drop) {
  std::vector<double> seq_times, mux_times;
  unsigned long long seq_bytes = 0, mux_bytes = 0;
  for (int run = 0; run < o.runs; ++run) {
    // The side that goes first alternates, so that neither always meets a warmer machine.
    for (int side = 0; side < 2; ++side) {
      // On run 0 the multiplexer goes first, and on run 1 the sequential read goes first, and so
      // on alternately.
      bool mux_side = (side + run) % 2 == 0;
      if (drop) dropCaches();
      if (mux_side) {
        BenchMuxer m;
        m.init(o.jobs, static_cast<ccxx::uint32>(o.buffer_kb * 1024));
        mux_times.push_back(m.readAll(paths, o.jobs));
        // Only the last run's byte count is kept. It is the one used for the MB/s figures.
        mux_bytes = m.bytes;
        if (m.errors) std::printf("multiplexer: %u errors\n", m.errors);
      } else {
        unsigned long long b = 0;
        seq_times.push_back(sequential(paths, &b));
        seq_bytes = b;
      }
    }
  }
  // The ratio is sequential time over multiplexer time, so a value above 1 means the multiplexer
  // was faster.
  double s = median(seq_times), m = median(mux_times);
  std::printf(
      "%-13s sequential read(): median %.3f s (%.0f MB/s)   multiplexer, %u streams: median "
      "%.3f s (%.0f MB/s, %zu KiB buffers)   ratio sequential/multiplexer %.2fx  [%d runs each]\n",
      drop ? "cache dropped" : "page-cached", s, seq_bytes / s / 1e6, o.jobs, m,
      mux_bytes / m / 1e6, o.buffer_kb, s / m, o.runs);
}

// The muxer is set up with 1000 contexts and opens no file, so each mux() pass only walks idle
// contexts. The median ns per pass is taken over 15 batches of 2000 passes.
void idlePass() {
  BenchMuxer m;
  m.init(1000, 4096);
  std::vector<double> per_pass;
  for (int batch = 0; batch < 15; ++batch) {
    constexpr int PASSES = 2000;
    auto t0 = Clock::now();
    for (int i = 0; i < PASSES; ++i) m.mux();
    per_pass.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                       PASSES);
  }
  double med = median(per_pass);
  std::printf(
      "idle pass     one mux() over 1000 idle contexts: median %.0f ns (%.2f ns a context)\n", med,
      med / 1000);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option's value is the next argument, which is consumed here. Past the last argument the
    // value is an empty string.
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--dir")
      o.dir = next();
    else if (a == "--files")
      o.files = std::stoi(next());
    else if (a == "--kb")
      o.kb = std::stoi(next());
    else if (a == "--runs")
      o.runs = std::stoi(next());
    else if (a == "--buffer-kb")
      o.buffer_kb = static_cast<size_t>(std::stoi(next()));
    else if (a == "--jobs")
      o.jobs = static_cast<unsigned>(std::stoi(next()));
    else if (a == "--drop-caches")
      o.drop_caches = true;
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::filesystem::create_directories(o.dir);
  std::vector<std::string> paths;
  for (int i = 0; i < o.files; ++i) {
    std::string p = o.dir + "/bwf_" + std::to_string(i) + ".wav";
    // A file is made only when it is missing, so files from an earlier run keep their size even if
    // --kb has changed.
    if (!std::filesystem::exists(p)) makeFile(p, static_cast<size_t>(o.kb) * 1024, i);
    paths.push_back(p);
  }
  std::printf("%d files of %d KiB audio in %s\n", o.files, o.kb, o.dir.c_str());
  compare(o, paths, false);
  if (o.drop_caches) {
    // Writing to drop_caches needs root, so the cache-dropped comparison runs only for effective
    // uid 0.
    if (geteuid() != 0)
      std::printf("cache dropped: skipped (dropping the page cache needs root)\n");
    else
      compare(o, paths, true);
  }
  idlePass();
  return 0;
}
