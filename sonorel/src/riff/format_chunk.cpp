/*
 * Holds the fields of a wave format chunk, encodes them little-endian and maps the format tag to
 * and from Encoding values. The optional extension object follows the tag: setFormatTag and read
 * build it through buildExtension, and copies clone it. read decodes into locals, checks that a
 * declared extension fits in what the reader has left, and commits only at the end. getEncoding
 * looks through an extensible tag to its sub-format.
 */
#include "sonorel/riff/format_chunk.h"

#include <ios>
#include <string>
#include <utility>

#include "ccxx/log.h"
#include "sonorel/riff/extensible_format_extension.h"
#include "sonorel/riff/mpeg1_format_extension.h"
#include "sonorel/riff/mpeg1_layer3_format_extension.h"

#define LOG_SOURCE "format_chunk"

namespace sonorel {

using ccxx::int64;
using ccxx::uint16;
using ccxx::uint32;

namespace {

constexpr unsigned BITS_PER_BYTE_SHIFT = 3;
constexpr ccxx::uint16 PCM16_BITS = 16;

}  // namespace

FormatChunk::FormatChunk(uint32 length)
    : Chunk(ccxx::String(TYPE_ID), length),
      format_tag_(FORMAT_UNKNOWN),
      channels_(0),
      samples_per_sec_(0),
      avg_bytes_per_sec_(0),
      block_align_(0),
      bits_per_sample_(0) {}

// The copy gets its own extension through clone instead of sharing the original's.
FormatChunk::FormatChunk(const FormatChunk& other)
    : Chunk(other),
      format_tag_(other.format_tag_),
      channels_(other.channels_),
      samples_per_sec_(other.samples_per_sec_),
      avg_bytes_per_sec_(other.avg_bytes_per_sec_),
      block_align_(other.block_align_),
      bits_per_sample_(other.bits_per_sample_),
      extension_(other.extension_ ? other.extension_->clone() : nullptr) {}

FormatChunk& FormatChunk::operator=(const FormatChunk& other) {
  if (this == &other) return *this;
  // The duplicate is made first, so that a failure leaves this chunk as it was.
  std::unique_ptr<FormatExtension> extension =
      other.extension_ ? other.extension_->clone() : nullptr;
  Chunk::operator=(other);
  format_tag_ = other.format_tag_;
  channels_ = other.channels_;
  samples_per_sec_ = other.samples_per_sec_;
  avg_bytes_per_sec_ = other.avg_bytes_per_sec_;
  block_align_ = other.block_align_;
  bits_per_sample_ = other.bits_per_sample_;
  extension_ = std::move(extension);
  return *this;
}

FormatChunk::~FormatChunk() = default;

// An unchanged tag keeps the current extension and its values; a new tag drops the old extension
// and builds a default one, or none for tags without one.
void FormatChunk::setFormatTag(uint16 tag) {
  if (tag == format_tag_) return;
  extension_.reset();
  format_tag_ = tag;
  extension_ = buildExtension(tag);
}

// Only the MPEG, MPEG layer 3 and extensible tags have an extension class; any other tag gives
// null, and read then skips the extension bytes.
std::unique_ptr<FormatExtension> FormatChunk::buildExtension(uint16 tag) {
  switch (tag) {
    case FORMAT_MPEG:
      return std::make_unique<MPEG1FormatExtension>();
    case FORMAT_MPEG_LAYER3:
      return std::make_unique<MPEG1Layer3FormatExtension>();
    case FORMAT_EXTENSIBLE:
      return std::make_unique<ExtensibleFormatExtension>();
    default:
      return nullptr;
  }
}

// Not the exact inverse of encodingToTag: extensible and unlisted tags give ENCODING_UNSUPPORTED,
// while unlisted encodings map back to FORMAT_UNKNOWN.
Encoding FormatChunk::tagToEncoding(uint16 tag) {
  switch (tag) {
    case FORMAT_UNKNOWN:
      return ENCODING_UNKNOWN;
    case FORMAT_PCM:
      return ENCODING_PCM16;
    case FORMAT_APTX:
      return ENCODING_APTX;
    case FORMAT_MPEG:
      return ENCODING_MPEG1_LAYER2;
    case FORMAT_MPEG_LAYER3:
      return ENCODING_MPEG1_LAYER3;
    default:
      return ENCODING_UNSUPPORTED;
  }
}

uint16 FormatChunk::encodingToTag(Encoding encoding) {
  switch (encoding) {
    case ENCODING_PCM16:
      return FORMAT_PCM;
    case ENCODING_MPEG1_LAYER2:
      return FORMAT_MPEG;
    case ENCODING_MPEG1_LAYER3:
      return FORMAT_MPEG_LAYER3;
    case ENCODING_APTX:
      return FORMAT_APTX;
    default:
      return FORMAT_UNKNOWN;
  }
}

// For an extensible tag only a PCM sub-format is accepted, and it then passes the same width check
// as plain PCM.
Encoding FormatChunk::getEncoding() const {
  uint16 tag = format_tag_;
  if (tag == FORMAT_EXTENSIBLE) {
    auto* extensible = dynamic_cast<const ExtensibleFormatExtension*>(extension_.get());
    tag = extensible != nullptr ? extensible->getSubFormatTag() : FORMAT_UNKNOWN;
    if (tag != FORMAT_PCM) return ENCODING_UNSUPPORTED;
  }
  // A width of 0 states nothing and is taken as 16 bits, as it always was.
  if (tag == FORMAT_PCM && bits_per_sample_ != PCM16_BITS && bits_per_sample_ != 0)
    return ENCODING_UNSUPPORTED;
  return tagToEncoding(tag);
}

// Changes only the tag field and leaves the extension as it is, unlike setFormatTag.
void FormatChunk::setEncoding(Encoding encoding) { format_tag_ = encodingToTag(encoding); }

// Derives the byte rate from width, rate and channels; 16 bits, 44100 Hz and 2 channels give
// 1411200 >> 3 = 176400.
void FormatChunk::updateAvgBytesPerSec() {
  avg_bytes_per_sec_ =
      (static_cast<uint32>(bits_per_sample_) * samples_per_sec_ * static_cast<uint32>(channels_)) >>
      BITS_PER_BYTE_SHIFT;
}

void FormatChunk::write(ccxx::DataWriter& writer) {
  // The size field comes from the extension's declared length, not from what its write emits, and
  // is 0 when there is no extension.
  uint16 extension_size = extension_ ? extension_->getLength() : 0;
  writer << ccxx::SetEndianness(ccxx::ENDIAN_LITTLE);
  writer << format_tag_;                               // offset 0, 2 bytes
  writer << channels_;                                 // offset 2, 2 bytes
  writer << samples_per_sec_;                          // offset 4, 4 bytes
  writer << avg_bytes_per_sec_;                        // offset 8, 4 bytes
  writer << block_align_;                              // offset 12, 2 bytes
  writer << bits_per_sample_;                          // offset 14, 2 bytes
  writer << extension_size;                            // offset 16, 2 bytes
  if (extension_size != 0) extension_->write(writer);  // offset 18
  // Pads the body to a two-byte boundary with the writer's align.
  writer.align(2);
}

// Accepts a body that ends after the 16 fixed bytes, one whose extension size is 0, or one with a
// size followed by the extension.
void FormatChunk::read(ccxx::DataReader& reader) {
  // Everything is decoded into locals first, so that a body that fails to read leaves the chunk
  // as it was.
  uint16 format_tag = 0;
  uint16 channels = 0;
  uint32 samples_per_sec = 0;
  uint32 avg_bytes_per_sec = 0;
  uint16 block_align = 0;
  uint16 bits_per_sample = 0;
  uint16 extension_size = 0;
  std::unique_ptr<FormatExtension> extension;

  reader >> ccxx::SetEndianness(ccxx::ENDIAN_LITTLE);
  reader >> format_tag;         // offset 0, 2 bytes
  reader >> channels;           // offset 2, 2 bytes
  reader >> samples_per_sec;    // offset 4, 4 bytes
  reader >> avg_bytes_per_sec;  // offset 8, 4 bytes
  reader >> block_align;        // offset 12, 2 bytes
  reader >> bits_per_sample;    // offset 14, 2 bytes

  // What is left after the 16 fixed bytes; 0 means the body ended there and no extension size is
  // read.
  int64 after_fixed = reader.getRemaining();
  if (after_fixed > 0 && after_fixed < EXTENSION_SIZE_LENGTH) {
    // A single stray byte cannot hold an extension size.
    reader.skip(after_fixed);
  } else if (after_fixed > 0) {
    reader >> extension_size;  // offset 16, 2 bytes
    if (extension_size != 0) {
      // For a tag with an extension class, that class's fixed length must fit, whatever the size
      // field says; otherwise the size field is checked and skipped. A length of 22 with 10 bytes
      // left throws before any member changes.
      extension = buildExtension(format_tag);
      int64 remaining = reader.getRemaining();
      int64 needed = extension ? extension->getLength() : extension_size;
      if (needed > remaining) {
        throw ccxx::IOException(
            "fmt chunk extension of " + std::to_string(needed) + " bytes does not fit in the " +
            std::to_string(remaining < 0 ? 0 : remaining) + " bytes left in the chunk");
      }
      if (extension) {
        extension->read(reader);
      } else {
        reader.skip(extension_size);
      }
      alignReader(reader);
    } else {
      int64 remaining = reader.getRemaining();
      // With a size of 0, any bytes still after it are skipped, unless the reader is unbounded.
      if (remaining > 0 && remaining != ccxx::DataEncoder::UNBOUNDED) reader.skip(remaining);
    }
  }

  // For the compressed encodings the stored width is replaced by DECODED_BITS_PER_SAMPLE.
  Encoding encoding = tagToEncoding(format_tag);
  if (encoding == ENCODING_MPEG1_LAYER2 || encoding == ENCODING_MPEG1_LAYER3 ||
      encoding == ENCODING_APTX) {
    bits_per_sample = DECODED_BITS_PER_SAMPLE;
  }

  // Members change only here, after every read and check above has passed.
  format_tag_ = format_tag;
  channels_ = channels;
  samples_per_sec_ = samples_per_sec;
  avg_bytes_per_sec_ = avg_bytes_per_sec;
  block_align_ = block_align;
  bits_per_sample_ = bits_per_sample;
  extension_ = std::move(extension);

  CCXX_LOG(ccxx::Log::TRACE,
           "formatTag: %d, channels: %d, samplesPerSec: %d, avgBytesPerSec: %d, blockAlign: %d, "
           "bitsPerSample: %d, ext_size: %d",
           static_cast<int>(format_tag_), static_cast<int>(channels_),
           static_cast<int>(samples_per_sec_), static_cast<int>(avg_bytes_per_sec_),
           static_cast<int>(block_align_), static_cast<int>(bits_per_sample_),
           static_cast<int>(extension_size));
  alignReader(reader);
}

// Names only some tags for dump; MPEG layer 3 and any other unlisted tag print as Unknown.
const char* FormatChunk::getFormatTagName(uint16 tag) {
  switch (tag) {
    case FORMAT_PCM:
      return "PCM";
    case FORMAT_IEEE_FLOAT:
      return "IEEE Float";
    case FORMAT_ALAW:
      return "A-law";
    case FORMAT_ULAW:
      return "U-law";
    case FORMAT_APTX:
      return "APTX";
    case FORMAT_DOLBY_AC2:
      return "Dolby AC2";
    case FORMAT_MPEG:
      return "MPEG";
    case FORMAT_EXTENSIBLE:
      return "Extensible";
    default:
      return "Unknown";
  }
}

// Prints the tag in hex with its name, then each fixed field, then the extension's own lines at
// the same indent.
void FormatChunk::dump(std::ostream& os, unsigned indent) const {
  label(os, indent, "Format Tag:") << "0x" << std::hex << format_tag_ << std::dec << " ("
                                   << getFormatTagName(format_tag_) << ")\n";
  label(os, indent, "Channels:") << channels_ << '\n';
  label(os, indent, "Samples/sec:") << samples_per_sec_ << '\n';
  label(os, indent, "Avg bytes/sec:") << avg_bytes_per_sec_ << '\n';
  label(os, indent, "Block Align:") << block_align_ << '\n';
  label(os, indent, "Bits per Sample::") << bits_per_sample_ << '\n';
  if (extension_) extension_->dump(os, indent);
}

}  // namespace sonorel
