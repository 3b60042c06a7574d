/*
 * Copies bytes from a source file into an output in pieces of at most 64 KiB, so memory stays
 * bounded whatever the length. CopiedChunk records a source file and a body offset and copies the
 * body only when it is written; reading one throws. copyBytes sends bytes to a DataWriter, while
 * copyRawBytes and writeZeros go through RIFFAudioFile::writeRawBytes, which first closes any open
 * binary body.
 */
#include "sonorel/wave/copied_chunk.h"

#include <algorithm>
#include <vector>

#include "ccxx/exception.h"

namespace sonorel {

namespace {

constexpr size_t COPY_PIECE = 64 * 1024;

// Reads length bytes of the source from offset in bounded pieces and hands each to sink.
template <class Sink>
void forEachPiece(ccxx::File& source, ccxx::int64 offset, ccxx::int64 length, Sink sink) {
  // The buffer is the smaller of length and one piece; a zero or negative length gives an empty
  // buffer, and the loop never runs.
  std::vector<ccxx::uint8> piece(static_cast<size_t>(std::min<ccxx::int64>(length, COPY_PIECE)));
  source.seek(offset);
  while (length > 0) {
    size_t want = static_cast<size_t>(std::min<ccxx::int64>(length, COPY_PIECE));
    size_t got = source.read(piece.data(), want);
    // A source that ends early throws, and the pieces already handed to sink stay written.
    if (got == 0) throw ccxx::IOException("the input file ended while it was being copied");
    sink(piece.data(), got);
    length -= static_cast<ccxx::int64>(got);
  }
}

}  // namespace

CopiedChunk::CopiedChunk(const ccxx::String& type, ccxx::File& source, ccxx::int64 body_offset,
                         ccxx::uint32 length)
    : Chunk(type, length), source_(source), body_offset_(body_offset) {}

void CopiedChunk::read(ccxx::DataReader&) { throw ccxx::IOException("a copied chunk is not read"); }

// The source is seeked and read, so afterwards its position lies at the end of the copied body.
void CopiedChunk::write(ccxx::DataWriter& writer) {
  copyBytes(source_, body_offset_, getLength(), writer);
}

void CopiedChunk::dump(std::ostream& os, unsigned indent) const {
  Chunk::indent(os, indent) << '(' << getLength() << " bytes copied)\n";
}

void CopiedChunk::copyBytes(ccxx::File& source, ccxx::int64 offset, ccxx::int64 length,
                            ccxx::DataWriter& writer) {
  forEachPiece(source, offset, length,
               [&writer](const ccxx::uint8* bytes, size_t n) { writer.write(bytes, n); });
}

void CopiedChunk::copyRawBytes(ccxx::File& source, ccxx::int64 offset, ccxx::int64 length,
                               RIFFAudioFile& to) {
  forEachPiece(source, offset, length,
               [&to](const ccxx::uint8* bytes, size_t n) { to.writeRawBytes(bytes, n); });
}

void CopiedChunk::writeZeros(RIFFAudioFile& to, ccxx::int64 length) {
  // One value-initialised buffer supplies the zeros for every piece.
  std::vector<ccxx::uint8> zeros(static_cast<size_t>(std::min<ccxx::int64>(length, COPY_PIECE)));
  for (ccxx::int64 left = length; left > 0;) {
    size_t n = static_cast<size_t>(std::min<ccxx::int64>(left, COPY_PIECE));
    to.writeRawBytes(zeros.data(), n);
    left -= static_cast<ccxx::int64>(n);
  }
}

}  // namespace sonorel
