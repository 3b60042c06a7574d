#pragma once

#include <string>

#include "ccxx/types.h"
#include "sonorel/foundation/encoding.h"

namespace sonorel {
namespace tool {

struct ConversionOptions {
  // ENCODING_PCM16 decodes; an MPEG layer encodes.
  Encoding target = ENCODING_PCM16;
  // Encoded bit rate in kbit/s (MPEG targets only).
  ccxx::uint32 bitrate_kbps = 0;
  bool show_progress = false;
};

// Converts the audio of a RIFF/WAVE file and copies every other chunk unchanged and in its place.
// The output is written to a temporary file beside it and renamed into place only when complete.
// Throws ccxx::Exception (with a message for people) on failure, leaving no output behind.
void convertFile(const std::string& input, const std::string& output,
                 const ConversionOptions& options);

}  // namespace tool
}  // namespace sonorel
