#pragma once

#include "sonorel/export.h"
#include "sonorel/riff/binary_chunk.h"

namespace sonorel {

// The audio data; its bytes are streamed by the file reader and writer, never held here.
class SONOREL_API DataChunk : public BinaryChunk {
 public:
  static constexpr const char* TYPE_ID = "data";

  explicit DataChunk(ccxx::uint32 length = 0);
  DataChunk(const DataChunk&) = default;
  DataChunk& operator=(const DataChunk&) = default;
  ~DataChunk() override;

  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;
};

}  // namespace sonorel
