/*
 * Builds an InputLayout from the WaveFile walk. It first checks the container, then files each
 * child of the RIFF chunk, in file order, into the list for its place relative to the first fmt
 * and first data chunks, and records those two separately. It ends by measuring what lies after
 * the RIFF chunk. Chunk lengths are clipped to the RIFF chunk, with a note for each one clipped.
 */
#include "input_layout.h"

#include <algorithm>

#include "ccxx/exception.h"
#include "ccxx/file.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/riff_chunk.h"
#include "sonorel/wave/wave_file.h"
#include "wav_report.h"

namespace sonorel {
namespace tool {

namespace {

constexpr ccxx::int64 HEADER = Chunk::HEADER_LENGTH;

// Chunk bodies are padded to an even length: 7 becomes 8, and 8 stays 8.
ccxx::int64 padded(ccxx::int64 length) { return length + (length % 2); }

}  // namespace

InputLayout InputLayout::read(const std::string& path) {
  InputLayout layout;
  // Bodies are copied from the file, so no chunk without a class of its own needs reading.
  WaveFile::Limits limits;
  limits.max_opaque_bytes = 0;
  WaveFile wave = WaveFile::read(ccxx::String(path), limits);
  const std::vector<ChunkNode>& top = wave.getChunks();
  if (top.empty() || top.front().type != RIFFChunk::TYPE_ID)
    throw ccxx::IOException("not a RIFF file");
  const ChunkNode& riff = top.front();
  auto container = ccxx::dynamicPointerCast<RIFFChunk>(riff.chunk);
  if (container.isNull() || container->getRIFFType() != RIFFChunk::DEFAULT_RIFF_TYPE)
    throw ccxx::IOException("not a WAVE file");
  // Every stretch is copied, so a walk that had to stop early cannot be the base of a copy.
  for (const std::string& warning : wave.getWarnings())
    if (warning.rfind("more than ", 0) == 0) throw ccxx::IOException(warning);

  ccxx::File file{ccxx::String(path)};
  const ccxx::int64 size = file.getSize();
  // The RIFF end is capped at the file size: for a length field of 1001, riff_end is min(offset +
  // HEADER + 1002, size).
  const ccxx::int64 riff_end = std::min(riff.offset + HEADER + padded(riff.length), size);
  bool have_format = false;
  bool have_data = false;
  ccxx::int64 data_end = 0;
  // place is the list that receives the next segment; it moves on after the first fmt chunk and
  // again after the first data chunk.
  std::vector<Segment>* place = &layout.before_format;
  for (const ChunkNode& node : riff.children) {
    if (node.kind == ChunkNode::Kind::ZERO_PADDING) {
      Segment padding;
      padding.kind = Segment::ZERO_PADDING;
      padding.offset = node.offset;
      padding.length = node.length;
      place->push_back(padding);
      continue;
    }
    const ccxx::int64 body = node.offset + HEADER;
    // Only the first fmt chunk is taken; a later one falls through and is copied like any other
    // chunk.
    if (node.type == FormatChunk::TYPE_ID && !have_format) {
      if (have_data) throw ccxx::IOException("the fmt chunk comes after the data chunk");
      auto format = ccxx::dynamicPointerCast<FormatChunk>(node.chunk);
      if (format.isNull())
        throw ccxx::IOException(node.error.empty() ? "fmt chunk of an unexpected class"
                                                   : node.error);
      layout.format = *format;
      layout.format_chunk.type = node.type;
      layout.format_chunk.offset = node.offset;
      layout.format_chunk.length =
          std::max<ccxx::int64>(0, std::min<ccxx::int64>(node.length, riff_end - body));
      have_format = true;
      place = &layout.before_data;
      continue;
    }
    if (node.type == FactChunk::TYPE_ID) continue;
    if (node.type == DataChunk::TYPE_ID && !have_data) {
      if (!have_format) throw ccxx::IOException("no fmt chunk before the data chunk");
      // Audio that runs on past a RIFF length that was never updated is still audio.
      layout.data_offset = body;
      // The data length is bounded by the bytes the file holds, not by riff_end, so a note appears
      // only when the file itself is short.
      layout.data_length = node.held;
      if (layout.data_length < node.length)
        layout.notes.push_back("the data chunk claims " + std::to_string(node.length) +
                               " bytes but the file holds " + std::to_string(layout.data_length));
      // data_end follows the padded held length, so the trailing bytes start after audio that
      // overruns the RIFF chunk.
      data_end = std::min(body + padded(layout.data_length), size);
      have_data = true;
      place = &layout.after_data;
      continue;
    }
    Segment chunk;
    chunk.type = node.type;
    chunk.offset = node.offset;
    // A chunk whose body starts at 1000 and claims 500 bytes, with riff_end at 1200, is copied
    // with length 200.
    chunk.length = std::max<ccxx::int64>(0, std::min<ccxx::int64>(node.length, riff_end - body));
    if (chunk.length < node.length)
      layout.notes.push_back("chunk '" + WavReport::printableType(chunk.type) + "' at offset " +
                             std::to_string(node.offset) + " claims " +
                             std::to_string(node.length) + " bytes but only " +
                             std::to_string(chunk.length) +
                             " are inside the RIFF chunk; they are copied with that length");
    place->push_back(chunk);
  }
  if (!have_format) throw ccxx::IOException("no fmt chunk found");
  if (!have_data) throw ccxx::IOException("no audio data found");
  // The trailing bytes start at whichever end is later; both are capped at the file size, so
  // trailing_length is never negative.
  layout.trailing_offset = std::max(riff_end, data_end);
  layout.trailing_length = size - layout.trailing_offset;
  return layout;
}

}  // namespace tool
}  // namespace sonorel
