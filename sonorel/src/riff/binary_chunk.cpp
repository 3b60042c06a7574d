/*
 * Passes a BinaryChunk's type and length to Chunk; destruction is default.
 */
#include "sonorel/riff/binary_chunk.h"

namespace sonorel {

BinaryChunk::BinaryChunk(const ccxx::String& type, ccxx::uint32 length) : Chunk(type, length) {}
BinaryChunk::~BinaryChunk() = default;

}  // namespace sonorel
