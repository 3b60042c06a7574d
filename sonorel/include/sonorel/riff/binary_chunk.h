#pragma once

#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// A chunk whose body (or the part of it after a small header) is bulk data that the file reader
// and writer stream themselves instead of parsing it into the object.
class SONOREL_API BinaryChunk : public Chunk {
 public:
  ~BinaryChunk() override;

  bool hasBinaryData() const override { return true; }

 protected:
  BinaryChunk(const ccxx::String& type, ccxx::uint32 length);
  BinaryChunk(const BinaryChunk&) = default;
  BinaryChunk& operator=(const BinaryChunk&) = default;
};

}  // namespace sonorel
