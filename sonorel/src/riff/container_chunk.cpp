/*
 * Container chunks get an empty or given type code, and a body that reads and writes nothing.
 */
#include "sonorel/riff/container_chunk.h"

namespace sonorel {

ContainerChunk::ContainerChunk(ccxx::uint32 length) : Chunk(ccxx::String(""), length) {}
ContainerChunk::ContainerChunk(const ccxx::String& type, ccxx::uint32 length)
    : Chunk(type, length) {}
ContainerChunk::~ContainerChunk() = default;

void ContainerChunk::read(ccxx::DataReader&) {}
void ContainerChunk::write(ccxx::DataWriter&) {}

}  // namespace sonorel
