#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ccxx/file.h"
#include "ccxx/types.h"
#include "sonorel/foundation/audio_format.h"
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

// Why a conversion failed, with the file it concerns (the input or the output) and whether the
// request itself was wrong (a usage error) rather than a file.
class ConversionError : public std::runtime_error {
 public:
  ConversionError(std::string path, const std::string& reason, bool usage = false)
      : std::runtime_error(reason), path_(std::move(path)), usage_(usage) {}
  const std::string& getPath() const { return path_; }
  bool isUsageError() const { return usage_; }

 private:
  std::string path_;
  bool usage_;
};

// The bit rates in kbit/s that MPEG-1 allows for a layer and channel count (0: any count).
std::vector<unsigned> validBitrates(Encoding target, unsigned channels);
// "32, 48, 56, ..." for messages.
std::string bitrateList(const std::vector<unsigned>& rates);

// The prefix of the temporary file a conversion writes beside OUT: ".OUT.sonorel-", followed by
// six random characters.
std::string temporaryPrefix(const std::string& output);

class AudioSource;
struct InputLayout;
struct SampleFormat;

// The audio of a WAV file's data chunk as 16-bit PCM, whatever is stored.
std::unique_ptr<AudioSource> openSource(ccxx::File& file, const InputLayout& layout,
                                        const SampleFormat& format);
// The format a conversion writes: 16-bit PCM, or MPEG audio after checking what MPEG-1 can carry
// (throws ConversionError naming input).
AudioFormat targetFormat(const AudioSource& source, const ConversionOptions& options,
                         const std::string& input);

// Converts the audio of a RIFF/WAVE file to 16-bit PCM or MPEG audio and copies everything else
// byte for byte and in its place: every chunk but fmt, fact and data, zero padding between chunks,
// a second data chunk, and bytes after the RIFF chunk. Reads 8-bit unsigned, 16-, 24- and 32-bit
// integer and 32- and 64-bit float PCM, plain or extensible, and MPEG audio. The output is written
// to a new temporary file beside it and renamed into place only when complete. Returns what was
// skipped or changed on the way, for people; throws ConversionError, leaving no output behind.
std::vector<std::string> convertFile(const std::string& input, const std::string& output,
                                     const ConversionOptions& options);

}  // namespace tool
}  // namespace sonorel
