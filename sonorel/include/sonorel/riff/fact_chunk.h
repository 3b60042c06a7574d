/*
 * Declares the chunk that ChunkFactory::global() makes for "fact" headers through
 * FactChunk(length). It holds one 32-bit sample count, which RIFFAudioFile's writeAudioDataFinal
 * fills in when such a chunk was written through writeChunk.
 */
#pragma once

#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// The "fact" chunk: the number of sample frames of a compressed stream.
class SONOREL_API FactChunk : public Chunk {
 public:
  static constexpr const char* TYPE_ID = "fact";

  explicit FactChunk(ccxx::uint32 length = 0);
  FactChunk(const FactChunk&) = default;
  FactChunk& operator=(const FactChunk&) = default;
  ~FactChunk() override;

  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  ccxx::uint32 getSampleCount() const { return sample_count_; }
  void setSampleCount(ccxx::uint32 count) { sample_count_ = count; }

 private:
  ccxx::uint32 sample_count_;
};

}  // namespace sonorel
