/*
 * Container chunk whose body opens with a four-character RIFF type code, which defaults to
 * DEFAULT_RIFF_TYPE; read takes only that code and write emits only that code, and the sub-chunks
 * are handled by the caller.
 */
#include "sonorel/riff/riff_chunk.h"

#include "ccxx/log.h"

#define LOG_SOURCE "riff_chunk"

namespace sonorel {

RIFFChunk::RIFFChunk(ccxx::uint32 length)
    : ContainerChunk(ccxx::String(TYPE_ID), length), riff_type_(DEFAULT_RIFF_TYPE) {}
RIFFChunk::~RIFFChunk() = default;

void RIFFChunk::read(ccxx::DataReader& reader) {
  riff_type_ = readTypeCode(reader);
  CCXX_LOG(ccxx::Log::TRACE, "RIFF type: %s", riff_type_.c_str());
}

void RIFFChunk::write(ccxx::DataWriter& writer) { writeTypeCode(writer, riff_type_); }

void RIFFChunk::dump(std::ostream& os, unsigned indent) const {
  label(os, indent, "RIFF Type:") << riff_type_.c_str() << '\n';
}

}  // namespace sonorel
