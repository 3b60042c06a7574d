#pragma once

#include <memory>
#include <vector>

#include "ccxx/file.h"
#include "input_layout.h"
#include "sonorel/riff/riff_audio_file.h"

namespace sonorel {
namespace tool {

// The RIFF file a conversion writes: its own audio, and every other stretch of the input copied
// byte for byte, in its place (chunks before and after the audio, zero padding, bytes after the
// RIFF chunk).
class ConvertedRIFFFile : public RIFFAudioFile {
 public:
  // Takes the open output file; copies from the open input file, which must outlive this object.
  ConvertedRIFFFile(std::unique_ptr<ccxx::File> output, ccxx::File& input);

  void writeSegment(const Segment& segment);
  void writeSegments(const std::vector<Segment>& segments);
  // Stretches that writeAudioDataFinal() puts after the audio data, inside the RIFF chunk.
  void setSegmentsAfterAudioData(const std::vector<Segment>& segments) { after_ = segments; }
  // Bytes of the input copied as they are at the current place (after the RIFF chunk, say).
  void copyRawBytes(ccxx::int64 offset, ccxx::int64 length);

 protected:
  void writeChunksAfterAudioData() override;

 private:
  ccxx::File& input_;
  std::vector<Segment> after_;
};

}  // namespace tool
}  // namespace sonorel
