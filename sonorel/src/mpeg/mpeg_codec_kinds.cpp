#include <memory>

#include "sonorel/foundation/codec_factory.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"
#include "sonorel/mpeg/mpeg1_layer2_audio_encoder.h"
#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"

namespace sonorel {
namespace {

std::unique_ptr<AudioDecoder> makeMPEG1Decoder() { return std::make_unique<MPEG1AudioDecoder>(); }

std::unique_ptr<AudioEncoder> makeLayer2Encoder() {
  return std::make_unique<MPEG1Layer2AudioEncoder>();
}

std::unique_ptr<AudioEncoder> makeLayer3Encoder() {
  return std::make_unique<MPEG1Layer3AudioEncoder>();
}

// Registers the MPEG codecs with the codec factory when libsonorel is loaded, so that foundation,
// the layer below, creates them without naming them.
class MPEGCodecKinds {
 public:
  MPEGCodecKinds() {
    CodecFactory::registerDecoder(ENCODING_MPEG1_LAYER1, &makeMPEG1Decoder);
    CodecFactory::registerDecoder(ENCODING_MPEG1_LAYER2, &makeMPEG1Decoder);
    CodecFactory::registerDecoder(ENCODING_MPEG1_LAYER3, &makeMPEG1Decoder);
    CodecFactory::registerEncoder(ENCODING_MPEG1_LAYER2, &makeLayer2Encoder);
    CodecFactory::registerEncoder(ENCODING_MPEG1_LAYER3, &makeLayer3Encoder);
  }
};

const MPEGCodecKinds mpeg_codec_kinds;

}  // namespace
}  // namespace sonorel
