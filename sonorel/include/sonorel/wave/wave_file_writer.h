#pragma once

#include <memory>
#include <vector>

#include "ccxx/string.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/riff/chunk.h"
#include "sonorel/riff/riff_audio_file.h"

namespace sonorel {

// Writes a WAV file in one object: the chunks before the audio, the audio, the chunks after it.
// close(), and the destructor (which logs instead of throwing), complete every length, so that
// the file is valid however early it is closed.
class SONOREL_API WaveFileWriter {
 public:
  // Creates the file at path, or empties an existing one, and writes the RIFF header. Throws
  // ccxx::IOException.
  explicit WaveFileWriter(const ccxx::String& path);
  ~WaveFileWriter();
  WaveFileWriter(const WaveFileWriter&) = delete;
  WaveFileWriter& operator=(const WaveFileWriter&) = delete;

  // Writes a chunk in place before the audio; once the audio has started, the chunk is placed
  // after it when the file is completed. A "fmt " chunk written before the audio stands in for
  // the one startAudio would write. Throws ccxx::IOException, leaving nothing of the chunk in the
  // file.
  void writeChunk(const ChunkPtr& chunk);
  // Writes the format chunk (unless one was written), a fact chunk for compressed audio, and the
  // header of the audio data. Throws ccxx::IOException for a format that cannot be written.
  void startAudio(const AudioFormat& format);
  // Takes up to count 16-bit values (channels interleaved), encoding them when the format is
  // compressed; returns how many were taken. Throws ccxx::IOException before startAudio() and
  // when the encoder fails.
  size_t writeAudio(const ccxx::int16* values, size_t count);
  // Completes the audio data, every chunk and container, and closes the file. Harmless when
  // closed already. Throws ccxx::IOException.
  void close();

  // The file underneath, for the cursor operations (owned by this writer).
  RIFFAudioFile& getFile() { return *file_; }

 private:
  ccxx::String path_;
  std::unique_ptr<RIFFAudioFile> file_;
  bool open_ = false;
  bool audio_started_ = false;
  std::vector<ChunkPtr> after_;
};

}  // namespace sonorel
