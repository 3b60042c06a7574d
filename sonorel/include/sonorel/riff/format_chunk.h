#pragma once

#include <memory>

#include "sonorel/export.h"
#include "sonorel/foundation/encoding.h"
#include "sonorel/riff/chunk.h"
#include "sonorel/riff/format_extension.h"

namespace sonorel {

// The "fmt " chunk: how the audio of the "data" chunk is encoded. It maps RIFF format tags to
// encodings and owns the typed extension of the MPEG tags.
class SONOREL_API FormatChunk : public Chunk {
 public:
  static constexpr const char* TYPE_ID = "fmt ";

  static constexpr ccxx::uint16 FORMAT_UNKNOWN = 0;
  static constexpr ccxx::uint16 FORMAT_PCM = 1;
  static constexpr ccxx::uint16 FORMAT_IEEE_FLOAT = 3;
  static constexpr ccxx::uint16 FORMAT_ALAW = 6;
  static constexpr ccxx::uint16 FORMAT_ULAW = 7;
  static constexpr ccxx::uint16 FORMAT_APTX = 37;
  static constexpr ccxx::uint16 FORMAT_DOLBY_AC2 = 48;
  static constexpr ccxx::uint16 FORMAT_MPEG = 80;
  static constexpr ccxx::uint16 FORMAT_MPEG_LAYER3 = 85;
  static constexpr ccxx::uint16 FORMAT_EXTENSIBLE = 0xFFFE;

  // Length of the fixed fields before the extension size, and of the extension size field.
  static constexpr ccxx::uint32 FIXED_FIELDS_LENGTH = 16;
  static constexpr ccxx::uint32 EXTENSION_SIZE_LENGTH = 2;
  // Bits per sample reported for the compressed encodings: the width of the decoded samples.
  static constexpr ccxx::uint16 DECODED_BITS_PER_SAMPLE = 16;

  explicit FormatChunk(ccxx::uint32 length = 0);
  // Copies own a duplicate of the extension.
  FormatChunk(const FormatChunk& other);
  FormatChunk& operator=(const FormatChunk& other);
  ~FormatChunk() override;

  // Throws IOException when the extension that the tag calls for does not fit in the chunk.
  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  ccxx::uint16 getFormatTag() const { return format_tag_; }
  // A new tag replaces the extension by the one the tag calls for (none for most tags).
  void setFormatTag(ccxx::uint16 tag);
  ccxx::uint16 getChannels() const { return channels_; }
  void setChannels(ccxx::uint16 channels) { channels_ = channels; }
  ccxx::uint32 getSamplesPerSec() const { return samples_per_sec_; }
  void setSamplesPerSec(ccxx::uint32 rate) { samples_per_sec_ = rate; }
  ccxx::uint32 getAvgBytesPerSec() const { return avg_bytes_per_sec_; }
  void setAvgBytesPerSec(ccxx::uint32 rate) { avg_bytes_per_sec_ = rate; }
  ccxx::uint16 getBlockAlign() const { return block_align_; }
  void setBlockAlign(ccxx::uint16 align) { block_align_ = align; }
  ccxx::uint16 getBitsPerSample() const { return bits_per_sample_; }
  void setBitsPerSample(ccxx::uint16 bits) { bits_per_sample_ = bits; }
  // The owned extension, or null; the chunk keeps ownership.
  FormatExtension* getExtension() { return extension_.get(); }
  const FormatExtension* getExtension() const { return extension_.get(); }

  // The encoding of the samples: the tag's, except that linear PCM (plain or extensible) is
  // ENCODING_PCM16 only with 16 bits per sample (or 0, which states nothing), and
  // ENCODING_UNSUPPORTED with any other width, so that no reader takes 8-, 24- or 32-bit samples
  // for 16-bit ones.
  Encoding getEncoding() const;
  // Stores the tag of the encoding and leaves the extension as it is.
  void setEncoding(Encoding encoding);
  // Average bytes per second from bits per sample, samples per second and channels.
  void updateAvgBytesPerSec();

  static Encoding tagToEncoding(ccxx::uint16 tag);
  static ccxx::uint16 encodingToTag(Encoding encoding);
  // The tag's name as the dump shows it.
  static const char* getFormatTagName(ccxx::uint16 tag);

 private:
  static std::unique_ptr<FormatExtension> buildExtension(ccxx::uint16 tag);

  ccxx::uint16 format_tag_;
  ccxx::uint16 channels_;
  ccxx::uint32 samples_per_sec_;
  ccxx::uint32 avg_bytes_per_sec_;
  ccxx::uint16 block_align_;
  ccxx::uint16 bits_per_sample_;
  std::unique_ptr<FormatExtension> extension_;
};

}  // namespace sonorel
