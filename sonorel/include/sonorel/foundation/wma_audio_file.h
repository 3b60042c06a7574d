#pragma once

#include "ccxx/file.h"
#include "ccxx/string.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_file.h"

namespace sonorel {

// A WMA audio file. A placeholder: it finds no audio and writes no header.
class SONOREL_API WMAAudioFile : public AudioFile {
 public:
  // Takes ownership of file.
  explicit WMAAudioFile(ccxx::File* file);
  explicit WMAAudioFile(const ccxx::String& path);
  ~WMAAudioFile() override;

 protected:
  void startReadAudioData(AudioFormat& format) override;
  void startWriteAudioData() override;
  void finishWriteAudioData() override;
};

}  // namespace sonorel
