#pragma once

#include <string>
#include <vector>

#include "conversion.h"

namespace sonorel {
namespace tool {

// Whether OUT names a plain MPEG audio file (.mp3 or .mp2, in any case).
bool isMPEGOutputPath(const std::string& output);
// Whether a conversion involves a plain MPEG audio file: IN is one (by its content) or OUT names
// one.
bool isMPEGConversion(const std::string& input, const std::string& output);

// Converts a plain MPEG audio file or to one:
// - IN an MPEG audio file, OUT a WAV file: its audio as 16-bit PCM (or MPEG audio, as the target
//   says) in a WAV file whose LIST INFO chunk holds the tag's title, artist, album, year, genre
//   and comment;
// - OUT an .mp3 or .mp2 file: the audio of IN (a WAV or an MPEG audio file) encoded as plain
//   MPEG audio behind an ID3v2.3 tag filled from IN's cart chunk (title, artist, cut) or LIST
//   INFO chunk, or from IN's own tag.
// The output is written to a temporary file beside OUT and renamed when complete. Returns what
// was skipped on the way; throws ConversionError, leaving no output behind.
std::vector<std::string> convertMPEGFile(const std::string& input, const std::string& output,
                                         const ConversionOptions& options);

}  // namespace tool
}  // namespace sonorel
