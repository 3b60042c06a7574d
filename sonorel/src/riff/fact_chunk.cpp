/*
 * The fact chunk body is only its sample count, read and written little-endian and dumped under
 * one label.
 */
#include "sonorel/riff/fact_chunk.h"

namespace sonorel {

FactChunk::FactChunk(ccxx::uint32 length)
    : Chunk(ccxx::String(TYPE_ID), length), sample_count_(0) {}
FactChunk::~FactChunk() = default;

void FactChunk::read(ccxx::DataReader& reader) {
  // Sets the byte order itself instead of relying on what the header left.
  reader >> ccxx::SetEndianness(ccxx::ENDIAN_LITTLE) >> sample_count_;
}

void FactChunk::write(ccxx::DataWriter& writer) {
  writer << ccxx::SetEndianness(ccxx::ENDIAN_LITTLE) << sample_count_;
}

void FactChunk::dump(std::ostream& os, unsigned indent) const {
  label(os, indent, "Sample Count:") << sample_count_ << '\n';
}

}  // namespace sonorel
