/*
 * Holds the extension of an MPEG-1 Layer III format chunk: a flags word giving the padding type,
 * block size, frames per block and codec delay. read skips a leading 16-bit id and keeps the rest,
 * while write always emits ID_MPEG in that slot, so a round trip replaces whatever id the source
 * held. getPaddingType and setPaddingType convert between PaddingType and the FLAGS_* value kept
 * in flags_, and dump prints through the getter.
 */
#include "sonorel/riff/mpeg1_layer3_format_extension.h"

#include "sonorel/riff/chunk.h"

namespace sonorel {

using ccxx::uint16;
using ccxx::uint32;

MPEG1Layer3FormatExtension::MPEG1Layer3FormatExtension()
    : FormatExtension(LENGTH), flags_(0), block_size_(0), frames_per_block_(0), codec_delay_(0) {}

MPEG1Layer3FormatExtension::~MPEG1Layer3FormatExtension() = default;

void MPEG1Layer3FormatExtension::read(ccxx::DataReader& reader) {
  uint16 id = 0;
  uint32 flags = 0;
  uint16 block_size = 0;
  uint16 frames_per_block = 0;
  uint16 codec_delay = 0;
  reader >> id;                // offset 0, 2 bytes: not interpreted
  reader >> flags;             // offset 2, 4 bytes
  reader >> block_size;        // offset 6, 2 bytes
  reader >> frames_per_block;  // offset 8, 2 bytes
  reader >> codec_delay;       // offset 10, 2 bytes
  flags_ = flags;
  block_size_ = block_size;
  frames_per_block_ = frames_per_block;
  codec_delay_ = codec_delay;
}

void MPEG1Layer3FormatExtension::write(ccxx::DataWriter& writer) {
  writer << ID_MPEG << flags_ << block_size_ << frames_per_block_ << codec_delay_;
}

std::unique_ptr<FormatExtension> MPEG1Layer3FormatExtension::clone() const {
  return std::make_unique<MPEG1Layer3FormatExtension>(*this);
}

// flags_ is matched as a whole word, so the as-needed value with any other bit set reads back as
// PADDING_NEVER.
MPEG1Layer3FormatExtension::PaddingType MPEG1Layer3FormatExtension::getPaddingType() const {
  switch (flags_) {
    case FLAGS_PADDING_AS_NEEDED:
      return PADDING_AS_NEEDED;
    case FLAGS_PADDING_ALWAYS:
      return PADDING_ALWAYS;
    default:
      return PADDING_NEVER;
  }
}

// A PaddingType outside the three cases stores 0 instead of keeping the previous flags.
void MPEG1Layer3FormatExtension::setPaddingType(PaddingType type) {
  switch (type) {
    case PADDING_NEVER:
      flags_ = FLAGS_PADDING_NEVER;
      break;
    case PADDING_AS_NEEDED:
      flags_ = FLAGS_PADDING_AS_NEEDED;
      break;
    case PADDING_ALWAYS:
      flags_ = FLAGS_PADDING_ALWAYS;
      break;
    default:
      flags_ = 0;
      break;
  }
}

void MPEG1Layer3FormatExtension::dump(std::ostream& os, unsigned indent) const {
  Chunk::label(os, indent, "Padding:");
  switch (getPaddingType()) {
    case PADDING_AS_NEEDED:
      os << "As Needed";
      break;
    case PADDING_ALWAYS:
      os << "Always";
      break;
    default:
      os << "Never";
      break;
  }
  os << '\n';
  Chunk::label(os, indent, "Block Size:") << block_size_ << '\n';
  Chunk::label(os, indent, "Frames/Block:") << frames_per_block_ << '\n';
  Chunk::label(os, indent, "Codec Delay:") << codec_delay_ << '\n';
}

}  // namespace sonorel
