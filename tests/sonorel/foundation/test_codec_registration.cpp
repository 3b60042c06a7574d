// How codecs come into the codec factory: the MPEG layer registers its codecs when the library is
// loaded, and a registration cannot replace one that is already there.

#include <gtest/gtest.h>

#include <memory>

#include "ccxx/exception.h"
#include "sonorel/foundation/codec_factory.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"
#include "sonorel/mpeg/mpeg1_layer2_audio_encoder.h"
#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"

namespace sonorel {
namespace {

std::unique_ptr<AudioDecoder> makeOtherDecoder() { return std::make_unique<MPEG1AudioDecoder>(); }
std::unique_ptr<AudioEncoder> makeOtherEncoder() {
  return std::make_unique<MPEG1Layer3AudioEncoder>();
}

TEST(CodecRegistration, ARegisteredEncodingCannotBeTakenOver) {
  EXPECT_FALSE(CodecFactory::registerDecoder(ENCODING_MPEG1_LAYER1, &makeOtherDecoder));
  // A Layer III encoder offered for Layer II: refused, and Layer II keeps its own encoder.
  EXPECT_FALSE(CodecFactory::registerEncoder(ENCODING_MPEG1_LAYER2, &makeOtherEncoder));
  auto encoder = CodecFactory::makeEncoder(ENCODING_MPEG1_LAYER2);
  EXPECT_NE(dynamic_cast<MPEG1Layer2AudioEncoder*>(encoder.get()), nullptr);
  EXPECT_EQ(dynamic_cast<MPEG1Layer3AudioEncoder*>(encoder.get()), nullptr);
}

TEST(CodecRegistration, ANullMakerIsRefused) {
  EXPECT_THROW(CodecFactory::registerDecoder(ENCODING_APTX, nullptr),
               ccxx::InvalidArgumentException);
  EXPECT_THROW(CodecFactory::registerEncoder(ENCODING_APTX, nullptr),
               ccxx::InvalidArgumentException);
  // Nothing was registered by the refused calls.
  EXPECT_THROW(CodecFactory::makeDecoder(ENCODING_APTX), ccxx::IOException);
  EXPECT_THROW(CodecFactory::makeEncoder(ENCODING_APTX), ccxx::IOException);
}

TEST(CodecRegistration, EachCallMakesACodecOfItsOwn) {
  auto first = CodecFactory::makeDecoder(ENCODING_MPEG1_LAYER2);
  auto second = CodecFactory::makeDecoder(ENCODING_MPEG1_LAYER2);
  EXPECT_NE(first.get(), second.get());
}

}  // namespace
}  // namespace sonorel
