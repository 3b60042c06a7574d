#include "sonorel/riff/opaque_chunk.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "ccxx/log.h"

#define LOG_SOURCE "opaque_chunk"

namespace sonorel {

using ccxx::int64;
using ccxx::uint32;

namespace {

// The body is read in pieces of this size, so that memory grows only with the bytes that really
// arrive, whatever the length field claims and whether or not the source knows its own end.
constexpr size_t READ_PIECE_SIZE = 64 * 1024;

}  // namespace

OpaqueChunk::OpaqueChunk(const ccxx::String& type, uint32 length) : Chunk(type, length) {}
OpaqueChunk::~OpaqueChunk() = default;

void OpaqueChunk::read(ccxx::DataReader& reader) {
  ccxx::Blob data;
  uint32 wanted = getLength();
  std::vector<ccxx::uint8> piece(std::min<size_t>(READ_PIECE_SIZE, wanted));
  while (data.getLength() < wanted) {
    size_t n = std::min<size_t>(piece.size(), wanted - data.getLength());
    size_t got = reader.readAvailable(piece.data(), n);
    if (got == 0) break;
    data.append(piece.data(), got);
  }
  if (data.getLength() < wanted) {
    CCXX_LOG(
        ccxx::Log::WARNING, "chunk '%s' claims %u bytes but only %u were there; kept what was read",
        getType().c_str(), static_cast<unsigned>(wanted), static_cast<unsigned>(data.getLength()));
    setLength(static_cast<uint32>(data.getLength()));
  }
  data_ = std::move(data);
  alignReader(reader);
  CCXX_LOG(ccxx::Log::TRACE, "OpaqueChunk::read(); blob read - %d bytes",
           static_cast<int>(data_.getLength()));
}

void OpaqueChunk::write(ccxx::DataWriter& writer) {
  size_t length = getLength();
  size_t from_data = std::min(length, data_.getLength());
  if (from_data) writer.write(data_.getData(), from_data);
  if (length > from_data) writer.skip(static_cast<int64>(length - from_data));
  // No pad byte here: it belongs after the chunk, outside its length, and the file writer puts
  // it there.
}

void OpaqueChunk::dump(std::ostream& os, unsigned indent) const {
  Chunk::indent(os, indent) << '(' << data_.getLength() << " bytes of opaque data)\n";
}

void OpaqueChunk::setData(const ccxx::Blob& data) {
  if (data.getLength() > std::numeric_limits<uint32>::max()) {
    throw ccxx::IOException("chunk data longer than 4 GB");
  }
  data_ = data;
  setLength(static_cast<uint32>(data_.getLength()));
}

}  // namespace sonorel
