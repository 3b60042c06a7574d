// The mapping from stream encoding to codec that AudioFile uses to create its decoders and
// encoders.

#include <gtest/gtest.h>

#include <string>

#include "ccxx/exception.h"
#include "sonorel/foundation/codec_factory.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"
#include "sonorel/mpeg/mpeg1_layer2_audio_encoder.h"
#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"

namespace sonorel {
namespace {

// The factory outcome expected for one encoding; NOTHING means the call must throw IOException
// rather than return a codec.
enum class Made { NOTHING, DECODER, LAYER2, LAYER3 };

// One encoding together with its expected decoder outcome and encoder outcome.
struct FactoryCase {
  const char* name;
  Encoding encoding;
  Made decoder;  // DECODER or NOTHING
  Made encoder;  // LAYER2, LAYER3 or NOTHING
};

// Only the three MPEG-1 layers expect a decoder, and only Layers II and III expect an encoder;
// every other listed encoding expects both calls to be refused.
const FactoryCase CASES[] = {
    {"Unsupported", ENCODING_UNSUPPORTED, Made::NOTHING, Made::NOTHING},
    {"Unknown", ENCODING_UNKNOWN, Made::NOTHING, Made::NOTHING},
    {"PCM16", ENCODING_PCM16, Made::NOTHING, Made::NOTHING},
    {"Layer1", ENCODING_MPEG1_LAYER1, Made::DECODER, Made::NOTHING},
    {"Layer2", ENCODING_MPEG1_LAYER2, Made::DECODER, Made::LAYER2},
    {"Layer3", ENCODING_MPEG1_LAYER3, Made::DECODER, Made::LAYER3},
    {"Unnamed10", ENCODING_RESERVED10, Made::NOTHING, Made::NOTHING},
    {"AptX", ENCODING_APTX, Made::NOTHING, Made::NOTHING},
};

// The exact refusal text, with the encoding's numeric value appended; ENCODING_PCM16 gives
// "unsupported encoding type: 2".
std::string unsupportedText(Encoding encoding) {
  return "unsupported encoding type: " + std::to_string(static_cast<int>(encoding));
}

// A made codec is identified by dynamic_cast to its concrete class. A refusal must throw with the
// exact text, and ADD_FAILURE marks the row if the call returned instead of throwing.
TEST(CodecFactory, MakesTheCodecOfEachEncodingOrRefusesWithItsValue) {
  for (const FactoryCase& c : CASES) {
    if (c.decoder == Made::DECODER) {
      auto decoder = CodecFactory::makeDecoder(c.encoding);
      EXPECT_NE(dynamic_cast<MPEG1AudioDecoder*>(decoder.get()), nullptr) << c.name;
    } else {
      try {
        CodecFactory::makeDecoder(c.encoding);
        ADD_FAILURE() << c.name << ": decoder made";
      } catch (const ccxx::IOException& e) {
        EXPECT_EQ(std::string(e.what()), unsupportedText(c.encoding)) << c.name;
      }
    }
    if (c.encoder == Made::NOTHING) {
      try {
        CodecFactory::makeEncoder(c.encoding);
        ADD_FAILURE() << c.name << ": encoder made";
      } catch (const ccxx::IOException& e) {
        EXPECT_EQ(std::string(e.what()), unsupportedText(c.encoding)) << c.name;
      }
    } else {
      auto encoder = CodecFactory::makeEncoder(c.encoding);
      if (c.encoder == Made::LAYER2) {
        EXPECT_NE(dynamic_cast<MPEG1Layer2AudioEncoder*>(encoder.get()), nullptr) << c.name;
      } else {
        EXPECT_NE(dynamic_cast<MPEG1Layer3AudioEncoder*>(encoder.get()), nullptr) << c.name;
      }
    }
  }
}

// data is zeroed and sized 4, so both calls get a valid area; count starts at 0, so the final
// check holds whether out writes 0 or leaves count untouched.
TEST(CodecFactory, CodecsComeUnopened) {
  // An unopened decoder refuses to decode; an unopened encoder has nothing buffered to report.
  auto decoder = CodecFactory::makeDecoder(ENCODING_MPEG1_LAYER3);
  ccxx::uint8 data[4] = {};
  ccxx::uint32 count = 0;
  EXPECT_THROW(decoder->in(data, sizeof(data), &count), ccxx::IOException);
  auto encoder = CodecFactory::makeEncoder(ENCODING_MPEG1_LAYER2);
  EXPECT_FALSE(encoder->out(data, sizeof(data), &count));
  EXPECT_EQ(count, 0u);
}

// Each inner catch checks the message and then rethrows; without the rethrow nothing would escape,
// and EXPECT_THROW would fail even for the correct exception.
TEST(CodecFactory, TheExactMessagesForPCMAndLayerOne) {
  EXPECT_THROW(
      {
        try {
          CodecFactory::makeDecoder(ENCODING_PCM16);
        } catch (const ccxx::IOException& e) {
          EXPECT_STREQ(e.what(), "unsupported encoding type: 2");
          throw;
        }
      },
      ccxx::IOException);
  EXPECT_THROW(
      {
        try {
          CodecFactory::makeEncoder(ENCODING_MPEG1_LAYER1);
        } catch (const ccxx::IOException& e) {
          EXPECT_STREQ(e.what(), "unsupported encoding type: 7");
          throw;
        }
      },
      ccxx::IOException);
}

}  // namespace
}  // namespace sonorel
