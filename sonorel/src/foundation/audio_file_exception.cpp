/*
 * An exception for audio file failures that passes its ccxx string message to the ccxx base
 * exception and prints itself as its CLASS_NAME, a colon and the message.
 */
#include "sonorel/foundation/audio_file_exception.h"

namespace sonorel {

AudioFileException::AudioFileException(const ccxx::String& message)
    : ccxx::Exception(message.str()) {}

AudioFileException::~AudioFileException() = default;

void AudioFileException::write(std::ostream& os) const { os << CLASS_NAME << ": " << what(); }

std::ostream& operator<<(std::ostream& os, const AudioFileException& e) {
  e.write(os);
  return os;
}

}  // namespace sonorel
