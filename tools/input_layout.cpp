#include "input_layout.h"

#include <algorithm>

#include "ccxx/exception.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "wav_report.h"

namespace sonorel {
namespace tool {

namespace {

constexpr ccxx::int64 HEADER = Chunk::HEADER_LENGTH;

ccxx::int64 padded(ccxx::int64 length) { return length + (length % 2); }

}  // namespace

InputLayout InputLayout::read(const std::string& path) {
  InputLayout layout;
  RIFFAudioFile file{ccxx::String(path)};
  file.open(ccxx::IO_READ);
  const ccxx::int64 size = file.getSize();

  if (file.readChunkHeader() != RIFFChunk::TYPE_ID) throw ccxx::IOException("not a RIFF file");
  const ccxx::int64 riff_end = std::min(HEADER + padded(file.getCurrentChunkLength()), size);
  ChunkPtr riff = file.readChunk();
  auto* container = dynamic_cast<RIFFChunk*>(riff.get());
  if (container == nullptr || container->getRIFFType() != RIFFChunk::DEFAULT_RIFF_TYPE)
    throw ccxx::IOException("not a WAVE file");

  bool have_format = false;
  bool have_data = false;
  ccxx::int64 data_end = 0;
  std::vector<Segment>* place = &layout.before_format;
  for (;;) {
    ccxx::String type = file.readChunkHeader();
    if (file.getZeroPaddingLength() > 0) {
      Segment padding;
      padding.kind = Segment::ZERO_PADDING;
      padding.offset = file.getZeroPaddingOffset();
      padding.length = file.getZeroPaddingLength();
      place->push_back(padding);
    }
    if (type.isEmpty()) break;
    const ccxx::int64 offset = file.getCurrentChunkOffset();
    const ccxx::uint32 declared = file.getCurrentChunkLength();
    const ccxx::int64 body = offset + HEADER;
    if (type == FormatChunk::TYPE_ID && !have_format) {
      if (have_data) throw ccxx::IOException("the fmt chunk comes after the data chunk");
      ChunkPtr chunk = file.readChunk();
      auto* format = dynamic_cast<FormatChunk*>(chunk.get());
      if (format == nullptr) throw ccxx::IOException("fmt chunk of an unexpected class");
      layout.format = *format;
      layout.format_chunk.type = type.str();
      layout.format_chunk.offset = offset;
      layout.format_chunk.length = std::max<ccxx::int64>(0, std::min<ccxx::int64>(declared, riff_end - body));
      have_format = true;
      place = &layout.before_data;
      continue;
    }
    if (type == FactChunk::TYPE_ID) continue;
    if (type == DataChunk::TYPE_ID && !have_data) {
      if (!have_format) throw ccxx::IOException("no fmt chunk before the data chunk");
      // Audio that runs on past a RIFF length that was never updated is still audio.
      layout.data_offset = body;
      layout.data_length = std::max<ccxx::int64>(0, std::min<ccxx::int64>(declared, size - body));
      if (layout.data_length < declared)
        layout.notes.push_back("the data chunk claims " + std::to_string(declared) +
                               " bytes but the file holds " + std::to_string(layout.data_length));
      data_end = std::min(body + padded(layout.data_length), size);
      have_data = true;
      place = &layout.after_data;
      continue;
    }
    Segment chunk;
    chunk.type = type.str();
    chunk.offset = offset;
    chunk.length = std::max<ccxx::int64>(0, std::min<ccxx::int64>(declared, riff_end - body));
    if (chunk.length < declared)
      layout.notes.push_back("chunk '" + WavReport::printableType(chunk.type) + "' at offset " +
                             std::to_string(offset) + " claims " + std::to_string(declared) +
                             " bytes but only " + std::to_string(chunk.length) +
                             " are inside the RIFF chunk; they are copied with that length");
    place->push_back(chunk);
  }
  if (!have_format) throw ccxx::IOException("no fmt chunk found");
  if (!have_data) throw ccxx::IOException("no audio data found");
  layout.trailing_offset = std::max(riff_end, data_end);
  layout.trailing_length = size - layout.trailing_offset;
  return layout;
}

}  // namespace tool
}  // namespace sonorel
