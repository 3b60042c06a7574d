#include "sonorel/foundation/codec_factory.h"

#include <string>

#include "ccxx/exception.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"
#include "sonorel/mpeg/mpeg1_layer2_audio_encoder.h"
#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"

namespace sonorel {

namespace {
[[noreturn]] void throwUnsupported(Encoding encoding) {
  throw ccxx::IOException("unsupported encoding type: " +
                          std::to_string(static_cast<int>(encoding)));
}
}  // namespace

std::unique_ptr<AudioDecoder> CodecFactory::makeDecoder(Encoding encoding) {
  switch (encoding) {
    case ENCODING_MPEG1_LAYER1:
    case ENCODING_MPEG1_LAYER2:
    case ENCODING_MPEG1_LAYER3:
      return std::make_unique<MPEG1AudioDecoder>();
    default:
      throwUnsupported(encoding);
  }
}

std::unique_ptr<AudioEncoder> CodecFactory::makeEncoder(Encoding encoding) {
  switch (encoding) {
    case ENCODING_MPEG1_LAYER2:
      return std::make_unique<MPEG1Layer2AudioEncoder>();
    case ENCODING_MPEG1_LAYER3:
      return std::make_unique<MPEG1Layer3AudioEncoder>();
    default:
      throwUnsupported(encoding);
  }
}

}  // namespace sonorel
