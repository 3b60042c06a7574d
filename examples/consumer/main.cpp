// Prints the audio format of each WAV file named on the command line, using only the installed
// library and its headers.

#include <iostream>

#include "ccxx/exception.h"
#include "sonorel/riff/riff_audio_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: sonorel_consumer FILE.wav...\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    try {
      sonorel::RIFFAudioFile file{ccxx::String(argv[i])};
      file.open(ccxx::IO_READ);
      const sonorel::AudioFormat& format = file.readAudioDataInitial();
      std::cout << argv[i] << ": encoding " << static_cast<int>(format.getEncoding()) << ", "
                << format.getChannels() << " channels, " << format.getSampleRate() << " Hz, "
                << format.getBitsPerSample() << " bits\n";
      file.close();
    } catch (const ccxx::Exception& e) {
      std::cerr << argv[i] << ": " << e.what() << "\n";
      status = 1;
    }
  }
  return status;
}
