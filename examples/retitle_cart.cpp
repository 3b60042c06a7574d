// Reads the cart chunk of a broadcast WAV file, changes its title and writes the file back; every
// other chunk and the audio stay as they were, byte for byte.
//
//   sonorel_retitle_cart FILE "New title"
#include <iostream>

#include "ccxx/exception.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/wave/wave_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sonorel_retitle_cart FILE TITLE\n";
    return 2;
  }
  try {
    sonorel::WaveFile wave = sonorel::WaveFile::read(ccxx::String(argv[1]));
    ccxx::SharedPtr<sonorel::CartChunk> cart = wave.find<sonorel::CartChunk>();
    if (cart.isNull()) {
      std::cerr << argv[1] << ": no cart chunk\n";
      return 1;
    }
    std::cout << "old title: " << cart->getTitle().str() << "\n";
    cart->setTitle(ccxx::String(argv[2]));
    wave.save(ccxx::String(argv[1]));
    std::cout << "new title: " << argv[2] << "\n";
  } catch (const ccxx::Exception& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
