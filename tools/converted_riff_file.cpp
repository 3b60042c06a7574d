/*
 * Writes a converted RIFF file in which RIFFAudioFile produces the new audio and every other
 * stretch comes from the still-open input. A chunk segment becomes a CopiedChunk that reads its
 * body from the input, and a padding segment becomes a run of zeros. Segments stored with
 * setSegmentsAfterAudioData are written when the base class reaches writeChunksAfterAudioData.
 */
#include "converted_riff_file.h"

#include <algorithm>
#include <vector>

#include "ccxx/exception.h"
#include "sonorel/wave/copied_chunk.h"

namespace sonorel {
namespace tool {

ConvertedRIFFFile::ConvertedRIFFFile(std::unique_ptr<ccxx::File> output, ccxx::File& input)
    : RIFFAudioFile(output.release()), input_(input) {}

void ConvertedRIFFFile::writeSegment(const Segment& segment) {
  if (segment.kind == Segment::CHUNK) {
    // The body is read from one chunk header past the segment's recorded header offset.
    writeChunk(ChunkPtr(new CopiedChunk(ccxx::String(segment.type), input_,
                                        segment.offset + Chunk::HEADER_LENGTH,
                                        static_cast<ccxx::uint32>(segment.length))));
    return;
  }
  CopiedChunk::writeZeros(*this, segment.length);
}

void ConvertedRIFFFile::writeSegments(const std::vector<Segment>& segments) {
  for (const Segment& segment : segments) writeSegment(segment);
}

void ConvertedRIFFFile::copyRawBytes(ccxx::int64 offset, ccxx::int64 length) {
  CopiedChunk::copyRawBytes(input_, offset, length, *this);
}

void ConvertedRIFFFile::writeChunksAfterAudioData() { writeSegments(after_); }

}  // namespace tool
}  // namespace sonorel
