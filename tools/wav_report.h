#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "chunk_entry.h"
#include "sample_format.h"
#include "sonorel/foundation/audio_format.h"

namespace sonorel {
namespace tool {

// What `sonorel info` shows of one file: every chunk in file order, the audio format, and the
// problems met on the way. It takes memory in proportion to the file's metadata, never to its
// size: a run of zero bytes is one entry, bytes after the RIFF chunk that are no chunks are one
// entry, the bodies of unknown chunks are not kept, and nesting ends at the reader's limit.
class WavReport {
 public:
  // Walks the file; never throws: every failure becomes an entry of getErrors().
  static WavReport inspect(const std::string& path);

  const std::string& getPath() const { return path_; }
  const std::vector<ChunkEntry>& getChunks() const { return chunks_; }
  bool hasFormat() const { return has_format_; }
  const AudioFormat& getFormat() const { return format_; }
  // How the samples are stored, as the fmt chunk that describes the audio says; valid when
  // hasFormat().
  const SampleFormat& getSampleFormat() const { return sample_format_; }
  // Bytes of the data chunk's body that the file really holds (its header may claim more); 0
  // when there is none.
  ccxx::uint32 getDataLength() const { return data_length_; }
  const std::vector<std::string>& getErrors() const { return errors_; }
  // What is odd about the file without keeping it from being read: chunks or other bytes after
  // the end of the RIFF chunk.
  const std::vector<std::string>& getWarnings() const { return warnings_; }
  bool isOk() const { return errors_.empty(); }

  // The text form: the path, each chunk with its offset, length and dump (nested chunks one level
  // deeper), the warnings, then the audio format with the sample format and, for linear PCM, the
  // duration. Text that comes from the file is converted to
  // UTF-8 and its control characters are escaped (see terminalSafe).
  void print(std::ostream& os) const;

  // Name of an encoding for people ("PCM16", "MPEG-1 Layer II", ...).
  static const char* encodingName(Encoding encoding);
  // A chunk type with bytes outside printable ASCII written as \xNN.
  static std::string printableType(const std::string& type);

 private:
  std::string path_;
  std::vector<ChunkEntry> chunks_;
  bool has_format_ = false;
  AudioFormat format_;
  SampleFormat sample_format_;
  ccxx::uint32 data_length_ = 0;
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

}  // namespace tool
}  // namespace sonorel
