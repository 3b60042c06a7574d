#pragma once

#include <ostream>
#include <string>

#include "ccxx/exception.h"
#include "ccxx/string.h"
#include "sonorel/export.h"

namespace sonorel {

// The exception class offered to applications for failures around audio files. The library's own
// operations throw ccxx::IOException; applications may wrap or rethrow as this type.
class SONOREL_API AudioFileException : public ccxx::Exception {
 public:
  static constexpr const char* CLASS_NAME = "AudioFileException";

  explicit AudioFileException(const ccxx::String& message = ccxx::String());
  AudioFileException(const AudioFileException&) = default;
  AudioFileException& operator=(const AudioFileException&) = default;
  ~AudioFileException() override;

  // Writes "AudioFileException: <message>".
  virtual void write(std::ostream& os) const;
};

SONOREL_API std::ostream& operator<<(std::ostream& os, const AudioFileException& e);

}  // namespace sonorel
