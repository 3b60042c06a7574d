#pragma once

#include "ccxx/enum_traits.h"
#include "ccxx/types.h"

namespace sonorel {

// Encoding of an audio stream. Values 2 to 6 are linear PCM (their sizes follow from the bits per
// sample); 7 to 9 are MPEG-1 layers, whose sizes follow from the frame arithmetic.
enum Encoding : ccxx::int32 {
  ENCODING_UNSUPPORTED = -1,
  ENCODING_UNKNOWN = 0,
  ENCODING_RESERVED1 = 1,
  ENCODING_PCM16 = 2,
  ENCODING_LINEAR3 = 3,
  ENCODING_LINEAR4 = 4,
  ENCODING_LINEAR5 = 5,
  ENCODING_LINEAR6 = 6,
  ENCODING_MPEG1_LAYER1 = 7,
  ENCODING_MPEG1_LAYER2 = 8,
  ENCODING_MPEG1_LAYER3 = 9,
  ENCODING_RESERVED10 = 10,
  ENCODING_RESERVED11 = 11,
  ENCODING_APTX = 12
};

// Where a stream's audio lives; declared for applications, interpreted nowhere in the library.
enum AudioLocation : ccxx::int32 {
  AUDIO_LOCATION_UNDEFINED = -1,
  AUDIO_LOCATION_DEFAULT = 0,
  AUDIO_LOCATION_LAST = 7
};

// Listening mode of a stream; declared for applications, interpreted nowhere in the library.
enum AuralMode : ccxx::int32 { AURAL_MODE_DEFAULT = 0, AURAL_MODE_LAST = 7 };

}  // namespace sonorel

CCXX_ENUM_TRAITS(sonorel::Encoding, -1, 12, 0);
CCXX_ENUM_TRAITS(sonorel::AudioLocation, -1, 7, 0);
CCXX_ENUM_TRAITS(sonorel::AuralMode, 0, 7, 0);
