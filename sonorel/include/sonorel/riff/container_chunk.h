#pragma once

#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// A chunk whose body holds further chunks. Reading and writing the body consume only what the
// subclass puts before the sub-chunks; the file reader and writer walk the sub-chunks themselves.
class SONOREL_API ContainerChunk : public Chunk {
 public:
  explicit ContainerChunk(ccxx::uint32 length);
  ~ContainerChunk() override;

  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  bool isContainer() const override { return true; }

 protected:
  ContainerChunk(const ccxx::String& type, ccxx::uint32 length);
  ContainerChunk(const ContainerChunk&) = default;
  ContainerChunk& operator=(const ContainerChunk&) = default;
};

}  // namespace sonorel
