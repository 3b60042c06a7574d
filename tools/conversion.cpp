#include "conversion.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

#include "ccxx/exception.h"
#include "ccxx/file.h"
#include "copying_riff_audio_file.h"
#include "progress_bar.h"
#include "sonorel/riff/riff_chunk.h"

namespace sonorel {
namespace tool {

namespace {

// Samples moved per pump step (16-bit values, channels interleaved).
constexpr size_t PUMP_SAMPLES = 32 * 1024;
constexpr ccxx::uint16 PCM_BITS = 16;
constexpr ccxx::uint32 BITS_PER_KILOBIT = 1000;
constexpr size_t BYTES_PER_SAMPLE = 2;
constexpr mode_t DEFAULT_FILE_MODE = 0666;

// The temporary file being written, removed if the process is interrupted. A fixed array, since a
// signal handler may only touch what needs no allocation.
char g_temporary_path[4096];

void removeTemporaryOnSignal(int signal_number) {
  if (g_temporary_path[0] != '\0') unlink(g_temporary_path);
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Removes the temporary file and restores the default signal handling when the conversion ends,
// however it ends.
class TemporaryFileGuard {
 public:
  explicit TemporaryFileGuard(const std::string& path) : path_(path) {
    if (path.size() < sizeof g_temporary_path) {
      std::memcpy(g_temporary_path, path.c_str(), path.size() + 1);
      std::signal(SIGINT, removeTemporaryOnSignal);
      std::signal(SIGTERM, removeTemporaryOnSignal);
      std::signal(SIGHUP, removeTemporaryOnSignal);
    }
  }
  ~TemporaryFileGuard() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    g_temporary_path[0] = '\0';
    if (!committed_) unlink(path_.c_str());
  }
  void commit() { committed_ = true; }

 private:
  std::string path_;
  bool committed_ = false;
};

AudioFormat targetFormat(const AudioFormat& source, const ConversionOptions& options) {
  if (options.target == ENCODING_PCM16)
    return AudioFormat(ENCODING_PCM16, source.getChannels(), source.getSampleRate(), PCM_BITS, 0);
  if (source.getEncoding() != ENCODING_PCM16)
    throw ccxx::IOException("input is not 16-bit PCM");
  // Checked here so that the message is ours and the codec library prints nothing.
  ccxx::uint32 rate = source.getSampleRate();
  if (rate != 32000 && rate != 44100 && rate != 48000)
    throw ccxx::IOException("MPEG-1 audio needs a sample rate of 32000, 44100 or 48000 Hz, not " +
                            std::to_string(rate));
  if (source.getChannels() > 2)
    throw ccxx::IOException("MPEG-1 audio holds one or two channels, not " +
                            std::to_string(source.getChannels()));
  return AudioFormat(options.target, source.getChannels(), source.getSampleRate(), PCM_BITS,
                     options.bitrate_kbps * BITS_PER_KILOBIT);
}

std::string temporaryPathFor(const std::string& output) {
  return output + ".part" + std::to_string(getpid());
}

}  // namespace

void convertFile(const std::string& input_path, const std::string& output_path,
                 const ConversionOptions& options) {
  CopyingRIFFAudioFile input{ccxx::String(input_path)};
  input.open(ccxx::IO_READ);
  std::vector<ChunkPtr> before;
  std::vector<ChunkPtr> after;
  ccxx::uint32 data_length = 0;
  input.collectChunks(before, after, data_length);
  AudioFormat source = input.readAudioDataInitial();
  AudioFormat target = targetFormat(source, options);
  if (source.getChannels() == 0 || source.getSampleRate() == 0)
    throw ccxx::IOException("the format chunk gives no channels or no sample rate");

  std::string temporary = temporaryPathFor(output_path);
  TemporaryFileGuard guard(temporary);
  {
    RIFFAudioFile output{ccxx::String(temporary)};
    output.open(ccxx::IO_WRITE);
    output.writeChunk(ChunkPtr(new RIFFChunk()));
    for (const ChunkPtr& chunk : before) output.writeChunk(chunk);
    output.setChunksAfterAudioData(after);
    output.writeAudioDataInitial(target);

    // PCM input shows progress in bytes of its data chunk; compressed input in seconds decoded.
    bool pcm_input = source.getEncoding() == ENCODING_PCM16;
    ProgressBar progress(options.show_progress,
                         options.target == ENCODING_PCM16 ? "decoding" : "encoding");
    std::vector<ccxx::int16> samples(PUMP_SAMPLES);
    ccxx::uint64 total_samples = 0;
    for (;;) {
      size_t n = input.readAudioData(samples.data(), samples.size());
      if (n == 0) break;
      size_t taken = 0;
      while (taken < n) {
        size_t t = output.writeAudioData(samples.data() + taken, n - taken);
        if (t == 0) throw ccxx::IOException("the encoder took no samples");
        taken += t;
      }
      total_samples += n;
      double seconds = static_cast<double>(total_samples) / source.getChannels() /
                       source.getSampleRate();
      progress.update(total_samples * BYTES_PER_SAMPLE, pcm_input ? data_length : 0, seconds);
    }
    output.writeAudioDataFinal();
    output.close();
    progress.finish();
  }
  // The library creates files readable by their owner only; a converted file gets the usual
  // permissions of a new file instead.
  mode_t mask = umask(0);
  umask(mask);
  chmod(temporary.c_str(), DEFAULT_FILE_MODE & ~mask);
  ccxx::File::rename(ccxx::String(temporary), ccxx::String(output_path));
  guard.commit();
}

}  // namespace tool
}  // namespace sonorel
