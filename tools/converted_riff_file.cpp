#include "converted_riff_file.h"

#include <algorithm>
#include <vector>

#include "ccxx/exception.h"
#include "sonorel/wave/copied_chunk.h"

namespace sonorel {
namespace tool {

namespace {
constexpr size_t COPY_PIECE = 64 * 1024;
}  // namespace

ConvertedRIFFFile::ConvertedRIFFFile(std::unique_ptr<ccxx::File> output, ccxx::File& input)
    : RIFFAudioFile(output.release()), input_(input) {}

void ConvertedRIFFFile::writeSegment(const Segment& segment) {
  if (segment.kind == Segment::CHUNK) {
    writeChunk(ChunkPtr(new CopiedChunk(ccxx::String(segment.type), input_,
                                        segment.offset + Chunk::HEADER_LENGTH,
                                        static_cast<ccxx::uint32>(segment.length))));
    return;
  }
  std::vector<ccxx::uint8> zeros(
      static_cast<size_t>(std::min<ccxx::int64>(segment.length, COPY_PIECE)));
  for (ccxx::int64 left = segment.length; left > 0;) {
    size_t n = static_cast<size_t>(std::min<ccxx::int64>(left, COPY_PIECE));
    writeRawBytes(zeros.data(), n);
    left -= static_cast<ccxx::int64>(n);
  }
}

void ConvertedRIFFFile::writeSegments(const std::vector<Segment>& segments) {
  for (const Segment& segment : segments) writeSegment(segment);
}

void ConvertedRIFFFile::copyRawBytes(ccxx::int64 offset, ccxx::int64 length) {
  std::vector<ccxx::uint8> piece(static_cast<size_t>(std::min<ccxx::int64>(length, COPY_PIECE)));
  input_.seek(offset);
  while (length > 0) {
    size_t got =
        input_.read(piece.data(), static_cast<size_t>(std::min<ccxx::int64>(length, COPY_PIECE)));
    if (got == 0) throw ccxx::IOException("the input file ended while it was being copied");
    writeRawBytes(piece.data(), got);
    length -= static_cast<ccxx::int64>(got);
  }
}

void ConvertedRIFFFile::writeChunksAfterAudioData() { writeSegments(after_); }

}  // namespace tool
}  // namespace sonorel
