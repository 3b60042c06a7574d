/*
 * Holds the fields of an extensible format extension: valid bits per sample, channel mask and a
 * 16-byte sub-format GUID, read and written in that order. A standard GUID carries a 16-bit format
 * tag in its first two bytes, so getSubFormatTag and setSubFormatTag convert between the tag and
 * the full GUID. dump prints the GUID in grouped text form.
 */
#include "sonorel/riff/extensible_format_extension.h"

#include <algorithm>
#include <cstdio>

#include "sonorel/riff/chunk.h"

namespace sonorel {

using ccxx::uint16;
using ccxx::uint32;

namespace {

// Bytes 2 to 15 shared by every standard sub-format GUID (xxxxxxxx-0000-0010-8000-00AA00389B71,
// stored little-endian); bytes 0 and 1 hold the format tag.
constexpr size_t TAG_BYTES = 2;
constexpr ExtensibleFormatExtension::Guid STANDARD_GUID = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr int BITS_PER_BYTE = 8;
constexpr unsigned BYTE_MASK = 0xFF;

}  // namespace

ExtensibleFormatExtension::ExtensibleFormatExtension()
    : FormatExtension(LENGTH),
      valid_bits_per_sample_(0),
      channel_mask_(0),
      sub_format_(STANDARD_GUID) {}

ExtensibleFormatExtension::~ExtensibleFormatExtension() = default;

void ExtensibleFormatExtension::read(ccxx::DataReader& reader) {
  uint16 valid_bits = 0;
  uint32 channel_mask = 0;
  Guid guid{};
  reader >> valid_bits;                   // offset 0, 2 bytes
  reader >> channel_mask;                 // offset 2, 4 bytes
  reader.read(guid.data(), guid.size());  // offset 6, 16 bytes
  valid_bits_per_sample_ = valid_bits;
  channel_mask_ = channel_mask;
  sub_format_ = guid;
}

void ExtensibleFormatExtension::write(ccxx::DataWriter& writer) {
  writer << valid_bits_per_sample_ << channel_mask_;
  writer.write(sub_format_.data(), sub_format_.size());
}

std::unique_ptr<FormatExtension> ExtensibleFormatExtension::clone() const {
  return std::make_unique<ExtensibleFormatExtension>(*this);
}

// Returns 0 unless bytes 2 to 15 match the standard GUID; otherwise bytes 0 and 1 form the tag,
// low byte first, so bytes 0x01 and 0x00 give tag 1.
uint16 ExtensibleFormatExtension::getSubFormatTag() const {
  if (!std::equal(sub_format_.begin() + TAG_BYTES, sub_format_.end(),
                  STANDARD_GUID.begin() + TAG_BYTES))
    return 0;
  return static_cast<uint16>(sub_format_[0] | sub_format_[1] << BITS_PER_BYTE);
}

// The whole GUID is reset first, so a non-standard GUID read earlier is replaced; tag 0x1234
// stores 0x34, then 0x12.
void ExtensibleFormatExtension::setSubFormatTag(uint16 tag) {
  sub_format_ = STANDARD_GUID;
  sub_format_[0] = static_cast<ccxx::uint8>(tag & BYTE_MASK);
  sub_format_[1] = static_cast<ccxx::uint8>(tag >> BITS_PER_BYTE);
}

void ExtensibleFormatExtension::dump(std::ostream& os, unsigned indent) const {
  Chunk::label(os, indent, "Valid Bits:") << valid_bits_per_sample_ << '\n';
  char mask[16];
  std::snprintf(mask, sizeof mask, "0x%X", static_cast<unsigned>(channel_mask_));
  Chunk::label(os, indent, "Channel Mask:") << mask << '\n';
  char guid[40];
  const Guid& g = sub_format_;
  // The first three groups are stored little-endian and print with their bytes reversed; the last
  // eight bytes print in stored order.
  std::snprintf(guid, sizeof guid,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", g[3], g[2],
                g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14],
                g[15]);
  Chunk::label(os, indent, "Sub-format:") << guid << '\n';
}

}  // namespace sonorel
