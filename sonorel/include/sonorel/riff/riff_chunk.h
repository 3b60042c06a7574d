#pragma once

#include "sonorel/export.h"
#include "sonorel/riff/container_chunk.h"

namespace sonorel {

// The outermost container of a RIFF file; its body starts with the form type ("WAVE").
class SONOREL_API RIFFChunk : public ContainerChunk {
 public:
  static constexpr const char* TYPE_ID = "RIFF";
  static constexpr const char* DEFAULT_RIFF_TYPE = "WAVE";

  explicit RIFFChunk(ccxx::uint32 length = 0);
  RIFFChunk(const RIFFChunk&) = default;
  RIFFChunk& operator=(const RIFFChunk&) = default;
  ~RIFFChunk() override;

  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  const ccxx::String& getRIFFType() const { return riff_type_; }
  void setRIFFType(const ccxx::String& type) { riff_type_ = type; }

 private:
  ccxx::String riff_type_;
};

}  // namespace sonorel
