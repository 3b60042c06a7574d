/*
 * Treats the data chunk body as opaque: read and write do nothing, and dump reports only the
 * length.
 */
#include "sonorel/riff/data_chunk.h"

namespace sonorel {

DataChunk::DataChunk(ccxx::uint32 length) : BinaryChunk(ccxx::String(TYPE_ID), length) {}
DataChunk::~DataChunk() = default;

void DataChunk::read(ccxx::DataReader&) {}
void DataChunk::write(ccxx::DataWriter&) {}

void DataChunk::dump(std::ostream& os, unsigned indent) const {
  Chunk::indent(os, indent) << '(' << getLength() << " bytes of binary data)\n";
}

}  // namespace sonorel
