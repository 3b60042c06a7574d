/*
 * Reads a RIFF file for copying. makeChunk hands only the RIFF, fmt, fact and data types to the
 * base class's typed chunks and reads any other type as an OpaqueChunk. collectChunks walks the
 * top level once and sorts those opaque chunks by whether they come before or after the data
 * chunk.
 */
#include "copying_riff_audio_file.h"

#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_chunk.h"

namespace sonorel {
namespace tool {

bool CopyingRIFFAudioFile::isAudioDescription(const ccxx::String& type) {
  return type == RIFFChunk::TYPE_ID || type == FormatChunk::TYPE_ID ||
         type == FactChunk::TYPE_ID || type == DataChunk::TYPE_ID;
}

ChunkPtr CopyingRIFFAudioFile::makeChunk(const ccxx::String& type, ccxx::uint32 length) {
  if (isAudioDescription(type)) return RIFFAudioFile::makeChunk(type, length);
  return ChunkPtr(new OpaqueChunk(type, length));
}

void CopyingRIFFAudioFile::collectChunks(std::vector<ChunkPtr>& before,
                                         std::vector<ChunkPtr>& after,
                                         ccxx::uint32& data_length) {
  // The walk must start at the RIFF header whatever was read before, and the final rewind hands
  // the file back at its start.
  rewind();
  bool seen_data = false;
  data_length = 0;
  ccxx::String type = readChunkHeader();
  if (type != RIFFChunk::TYPE_ID) throw ccxx::IOException("not a RIFF file");
  readChunk();
  for (type = readChunkHeader(); !type.isEmpty(); type = readChunkHeader()) {
    if (type == DataChunk::TYPE_ID) {
      seen_data = true;
      // Only the length is kept, and a second data chunk overwrites it; chunks after either data
      // chunk go to after.
      data_length = getCurrentChunkLength();
      continue;
    }
    if (isAudioDescription(type)) continue;
    ChunkPtr chunk = readChunk();
    (seen_data ? after : before).push_back(chunk);
  }
  rewind();
}

}  // namespace tool
}  // namespace sonorel
