#pragma once

#include "ccxx/blob.h"
#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// Any chunk of a type the library does not interpret: its body is kept as bytes so that it can be
// written back unchanged.
class SONOREL_API OpaqueChunk : public Chunk {
 public:
  OpaqueChunk(const ccxx::String& type, ccxx::uint32 length);
  OpaqueChunk(const OpaqueChunk&) = default;
  OpaqueChunk& operator=(const OpaqueChunk&) = default;
  ~OpaqueChunk() override;

  // Reads the body; a body cut short by the end of its context (a truncated file) is kept as far
  // as it goes and the chunk's length becomes what was read.
  void read(ccxx::DataReader& reader) override;
  // Writes length bytes (zero bytes where the data is shorter) and a pad byte to an even offset.
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  const ccxx::Blob& getData() const { return data_; }
  // Replaces the body; the chunk's length becomes the data's length. Throws IOException for data
  // longer than a 32-bit length can describe.
  void setData(const ccxx::Blob& data);

 private:
  ccxx::Blob data_;
};

}  // namespace sonorel
