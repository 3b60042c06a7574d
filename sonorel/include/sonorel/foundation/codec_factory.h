#pragma once

#include <memory>

#include "sonorel/export.h"
#include "sonorel/foundation/audio_decoder.h"
#include "sonorel/foundation/audio_encoder.h"
#include "sonorel/foundation/encoding.h"

namespace sonorel {

// Maps a stream encoding to the codec that handles it; AudioFile creates its codecs through here.
// The codecs are returned unopened and belong to the caller. The layers that implement codecs
// register them when the library is loaded; all operations are safe from several threads at once.
class SONOREL_API CodecFactory {
 public:
  // Make a new, unopened codec that the caller owns.
  using DecoderMaker = std::unique_ptr<AudioDecoder> (*)();
  using EncoderMaker = std::unique_ptr<AudioEncoder> (*)();

  // MPEG-1 Layers I, II and III decode with MPEG1AudioDecoder. Any other encoding throws
  // IOException("unsupported encoding type: <value>").
  static std::unique_ptr<AudioDecoder> makeDecoder(Encoding encoding);
  // MPEG-1 Layer II encodes with MPEG1Layer2AudioEncoder, Layer III with MPEG1Layer3AudioEncoder.
  // Any other encoding throws IOException("unsupported encoding type: <value>").
  static std::unique_ptr<AudioEncoder> makeEncoder(Encoding encoding);

  // Register the codec of an encoding. The first registration of an encoding stays: a second one
  // returns false and changes nothing. A null maker throws ccxx::InvalidArgumentException.
  static bool registerDecoder(Encoding encoding, DecoderMaker maker);
  static bool registerEncoder(Encoding encoding, EncoderMaker maker);

  CodecFactory() = delete;
};

}  // namespace sonorel
