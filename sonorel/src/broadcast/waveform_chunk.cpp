/*
 * Reads and writes the 16-byte little-endian body of a waveform chunk: version, channel count, one
 * reserved byte, samples per value, left and right maxima, and a header-size field. read and write
 * walk the same offsets in the same order, so a chunk written by write reads back field for field,
 * and dump prints the stored values with labels.
 */
#include "sonorel/broadcast/waveform_chunk.h"

namespace sonorel {

using ccxx::int16;
using ccxx::uint16;
using ccxx::uint32;
using ccxx::uint8;

namespace {

constexpr ccxx::int64 RESERVED_LENGTH = 1;
constexpr ccxx::int64 HEADER_SIZE_FIELD_LENGTH = 4;

}  // namespace

// The type id and size go to BinaryChunk; the body starts with the default version and zero counts
// and maxima until read fills it.
WaveformChunk::WaveformChunk(unsigned size)
    : BinaryChunk(ccxx::String(TYPE_ID), size),
      version_(DEFAULT_VERSION),
      channels_(0),
      samples_per_value_(0),
      left_max_(0),
      right_max_(0) {}

WaveformChunk::~WaveformChunk() = default;

void WaveformChunk::read(ccxx::DataReader& reader) {
  uint16 version = 0;
  uint8 channels = 0;
  uint32 samples_per_value = 0;
  int16 left_max = 0;
  int16 right_max = 0;
  reader >> ccxx::SetEndianness(ccxx::ENDIAN_LITTLE);
  reader >> version;                               // offset 0, 2 bytes
  reader >> channels;                              // offset 2, 1 byte
  reader >> ccxx::Skip(RESERVED_LENGTH);           // offset 3, 1 byte
  reader >> samples_per_value;                     // offset 4, 4 bytes
  reader >> left_max;                              // offset 8, 2 bytes
  reader >> right_max;                             // offset 10, 2 bytes
  reader >> ccxx::Skip(HEADER_SIZE_FIELD_LENGTH);  // offset 12, 4 bytes: header size, not trusted
  // Members are assigned only after the last field is read, so if any read above throws, the
  // previous values stay in place.
  version_ = version;
  channels_ = channels;
  samples_per_value_ = samples_per_value;
  left_max_ = left_max;
  right_max_ = right_max;
}

void WaveformChunk::write(ccxx::DataWriter& writer) {
  writer << ccxx::SetEndianness(ccxx::ENDIAN_LITTLE);
  writer << version_;                     // offset 0, 2 bytes
  writer << channels_;                    // offset 2, 1 byte
  // The reserved byte keeps its position so the fields that follow land at the same offsets read
  // expects.
  writer << ccxx::Skip(RESERVED_LENGTH);  // offset 3, 1 byte
  writer << samples_per_value_;           // offset 4, 4 bytes
  writer << left_max_;                    // offset 8, 2 bytes
  writer << right_max_;                   // offset 10, 2 bytes
  // The header size is always written as the constant HEADER_SIZE, whatever value was skipped on
  // read, so a round trip replaces it.
  writer << HEADER_SIZE;                  // offset 12, 4 bytes
}

void WaveformChunk::dump(std::ostream& os, unsigned indent) const {
  label(os, indent, "Version:") << version_ << '\n';
  // The cast makes the uint8 channel count print as a number rather than as a character.
  label(os, indent, "Channels:") << static_cast<unsigned>(channels_) << '\n';
  label(os, indent, "Samples per Value:") << samples_per_value_ << '\n';
  label(os, indent, "Left Max:") << left_max_ << '\n';
  label(os, indent, "Right Max:") << right_max_ << std::endl;
}

}  // namespace sonorel
