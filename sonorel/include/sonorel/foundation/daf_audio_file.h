#pragma once

#include "ccxx/file.h"
#include "ccxx/string.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_file.h"

namespace sonorel {

// A DAF audio file. A placeholder: it finds no audio and writes no header.
class SONOREL_API DAFAudioFile : public AudioFile {
 public:
  // Takes ownership of file.
  explicit DAFAudioFile(ccxx::File* file);
  explicit DAFAudioFile(const ccxx::String& path);
  ~DAFAudioFile() override;

 protected:
  void startReadAudioData(AudioFormat& format) override;
  void startWriteAudioData() override;
  void finishWriteAudioData() override;

 private:
  void readHeader();
};

}  // namespace sonorel
