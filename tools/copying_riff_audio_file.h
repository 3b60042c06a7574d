#pragma once

#include <vector>

#include "ccxx/string.h"
#include "sonorel/riff/riff_audio_file.h"

namespace sonorel {
namespace tool {

// A RIFF file read for conversion: every chunk but the ones that describe the audio (RIFF, fmt,
// fact, data) is read as opaque bytes, so that it is written back exactly as it was, whatever
// its type, and a LIST is copied whole with everything nested in it.
class CopyingRIFFAudioFile : public RIFFAudioFile {
 public:
  explicit CopyingRIFFAudioFile(const ccxx::String& path) : RIFFAudioFile(path) {}

  // Reads the chunks of the RIFF container that are to be copied, split by whether they come
  // before or after the audio data, and the data chunk's length. Leaves the file rewound.
  void collectChunks(std::vector<ChunkPtr>& before, std::vector<ChunkPtr>& after,
                     ccxx::uint32& data_length);

  // True for the chunks that describe the audio and are made anew by the writer.
  static bool isAudioDescription(const ccxx::String& type);

 protected:
  ChunkPtr makeChunk(const ccxx::String& type, ccxx::uint32 length) override;
};

}  // namespace tool
}  // namespace sonorel
