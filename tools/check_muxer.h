#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ccxx/types.h"
#include "sample_format.h"
#include "sonorel/foundation/audio_decoder.h"
#include "sonorel/mux/sonorel_muxer.h"

namespace sonorel {
namespace tool {

class LoudnessMeter;

// What reading one file's audio found.
struct AudioScan {
  std::string path;
  // How the header says the samples are stored (from the file's "fmt " chunk).
  SampleFormat sample_format;
  bool opened = false;
  bool rejected = false;
  // Audio bytes delivered, and the sample frames they held (decoded frames for MPEG audio).
  ccxx::uint64 bytes = 0;
  ccxx::uint64 frames = 0;
  // Largest magnitude of a sample as 16-bit PCM, and the samples at full scale.
  ccxx::int32 peak = 0;
  ccxx::uint64 clipped = 0;
  // Whether sample values were measured (linear PCM, decoded MPEG audio).
  bool measured = false;
  // EBU R 128 integrated loudness (LUFS) and true peak (dBTP), when asked for and measured;
  // silence is minus infinity.
  bool loudness_measured = false;
  double integrated_lufs = 0;
  double true_peak_dbtp = 0;
  std::vector<std::string> errors;
};

// Reads the audio of many files through the multiplexer, at most contexts at a time, and
// measures it on the way: every buffer is converted to 16-bit PCM (MPEG audio decoded) for the
// peak and the clipped samples. Memory: two buffers per context, whatever the number of files.
class CheckMuxer : public SonorelMuxer {
 public:
  // With loudness, every file's audio is also measured for EBU R 128 loudness (in the builds that
  // have the meter; elsewhere the request is refused by the command line).
  CheckMuxer(ccxx::uint32 contexts, ccxx::uint32 bufferSize, bool loudness = false);
  ~CheckMuxer() override;

  // Starts reading a file; false when every context is busy. A file that cannot be opened ends
  // at once with its error.
  bool start(AudioScan scan);
  // One pass; then hands every file that has finished since to done.
  void step(const std::function<void(AudioScan&&)>& done);
  size_t getActive() const { return active_; }

 protected:
  void fileOpened(ccxx::uint32 index, FileType type, const AudioFormat& format,
                  ccxx::int64 dataLength, ccxx::uint32 beginMark) override;
  void ioError(ccxx::uint32 index, const ccxx::IOException& e) override;
  void bufferReady(ccxx::uint32 index, ccxx::ByteBuffer* buffer, ccxx::int64& position) override;
  void endOfData(ccxx::uint32 index) override;
  void fileClosed(ccxx::uint32 index) override;
  void fileRejected(ccxx::uint32 index) override;

 private:
  struct Slot {
    AudioScan scan;
    std::unique_ptr<AudioDecoder> decoder;
    std::unique_ptr<LoudnessMeter> meter;
    // Bytes of a sample frame split between two buffers.
    std::vector<ccxx::uint8> carry;
    bool busy = false;
  };
  void measurePCM(Slot& slot, const ccxx::uint8* data, size_t size);
  void measureMPEG(Slot& slot, const ccxx::uint8* data, size_t size);
  void measureValues(Slot& slot, const ccxx::int16* values, size_t count);

  std::vector<Slot> slots_;
  std::vector<AudioScan> finished_;
  std::vector<ccxx::int16> pcm_;
  size_t active_ = 0;
  bool loudness_;
};

}  // namespace tool
}  // namespace sonorel
