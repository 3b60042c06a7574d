#define LOG_SOURCE "riff_audio_file"

#include "sonorel/riff/riff_audio_file.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "riff/chunk_body_scope.h"
#include "sonorel/riff/chunk_factory.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/mpeg1_format_extension.h"
#include "sonorel/riff/mpeg1_layer3_format_extension.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_chunk.h"

namespace sonorel {

using ccxx::int64;
using ccxx::IOException;
using ccxx::String;
using ccxx::uint32;
using ccxx::uint8;

namespace {
constexpr int64 PAD_BOUNDARY = 2;
#if defined(SONOREL_FILTER_PLUGIN)
// The filter plug-in's build reads on when the reader stands past its level's end, so that the
// reader's own failure ends the caller's walk.
constexpr bool STOP_WHEN_PAST_THE_END = false;
#else
constexpr bool STOP_WHEN_PAST_THE_END = true;
#endif
// Offset of the length field from the start of a chunk header.
constexpr int64 LENGTH_FIELD_OFFSET = Chunk::HEADER_LENGTH_OFFSET;
// Block align written for compressed encodings without a frame rule.
constexpr ccxx::uint16 COMPRESSED_BLOCK_ALIGN = 4;
constexpr ccxx::uint16 BITS_PER_BYTE = 8;
// Layer III streams are read byte by byte: their frames vary with the padding slot.
constexpr ccxx::uint16 LAYER3_BLOCK_ALIGN = 1;
constexpr ccxx::uint16 LAYER3_FRAMES_PER_BLOCK = 1;
// The decoder delay that Layer III format chunks conventionally state.
constexpr ccxx::uint16 LAYER3_CODEC_DELAY = 1393;
// Layer I frames are made of 4-byte slots.
constexpr ccxx::uint32 LAYER1_SLOT_BYTES = 4;
constexpr ccxx::uint32 LAYER1_SLOTS_FACTOR = 12;
// Zero runs are scanned in pieces that start small, so that a short run costs a few bytes of the
// reader's buffer, and grow to a bound, so that a run of gigabytes takes no more memory.
constexpr size_t ZERO_SCAN_FIRST_PIECE = 64;
constexpr size_t ZERO_SCAN_MAX_PIECE = 64 * 1024;

// PCM readers take the block align as the size of one sample frame, so it must match the format.
ccxx::uint16 blockAlignFor(const AudioFormat& format) {
  if (format.getEncoding() != ENCODING_PCM16) return COMPRESSED_BLOCK_ALIGN;
  return static_cast<ccxx::uint16>(format.getChannels() * format.getBitsPerSample() /
                                   BITS_PER_BYTE);
}

// The largest frame of an MPEG-1 Layer I or II stream in bytes (a padding slot counted), which
// is what peers expect as the block align.
ccxx::uint16 mpegFrameBytes(const AudioFormat& format) {
  ccxx::uint64 bitrate = format.getEncodedBitrate();
  ccxx::uint64 rate = format.getSampleRate();
  if (bitrate == 0 || rate == 0) return COMPRESSED_BLOCK_ALIGN;
  ccxx::uint64 bytes;
  if (format.getEncoding() == ENCODING_MPEG1_LAYER1) {
    bytes = (LAYER1_SLOTS_FACTOR * bitrate / rate + 1) * LAYER1_SLOT_BYTES;
  } else {
    bytes = AudioFormat::MPEG_FRAME_SIZE_FACTOR * bitrate / rate + 1;
  }
  return static_cast<ccxx::uint16>(std::min<ccxx::uint64>(bytes, UINT16_MAX));
}
}  // namespace

RIFFAudioFile::RIFFAudioFile(ccxx::File* file) : AudioFile(file) { init(); }

RIFFAudioFile::RIFFAudioFile(const String& path) : AudioFile(path) { init(); }

RIFFAudioFile::~RIFFAudioFile() {
  try {
    completeWriting();
  } catch (const std::exception& e) {
    CCXX_LOG(ccxx::Log::ERROR, "file left incomplete: %s", e.what());
  } catch (...) {
    CCXX_LOG(ccxx::Log::ERROR, "file left incomplete");
  }
}

void RIFFAudioFile::completeWriting() {
  if (!getFile().isOpen() || !getFile().isWritable()) return;
  if (isAudioIOInitiated()) {
    writeAudioDataFinal();
    return;
  }
  if (in_chunk_data_) writeChunkDataFinal();
  while (chunk_depth_ != 0) writeChunkFinal();
}

void RIFFAudioFile::close() {
  completeWriting();
  AudioFile::close();
}

void RIFFAudioFile::init() {
  current_chunk_type_ = String("");
  current_chunk_length_ = 0;
  chunk_depth_ = 0;
  chunk_open_ = false;
  in_chunk_data_ = false;
  in_container_chunk_ = false;
  empty_context_ = false;
  current_chunk_offset_ = -1;
  zero_padding_offset_ = -1;
  zero_padding_length_ = 0;
  level_ends_.clear();
}

void RIFFAudioFile::rewind() {
  AudioFile::rewind();
  chunk_open_ = false;
  in_chunk_data_ = false;
  in_container_chunk_ = false;
  empty_context_ = false;
  zero_padding_offset_ = -1;
  zero_padding_length_ = 0;
  level_ends_.clear();
  current_chunk_type_ = String("");
  current_chunk_length_ = 0;
  current_chunk_offset_ = -1;
  chunk_depth_ = 0;
  binary_end_ = -1;
  format_written_ = false;
  fact_count_offset_ = -1;
}

ChunkPtr RIFFAudioFile::makeChunk(const String& type, uint32 length) {
  // The kinds are registered with the chunk factory by the layers that own them (riff's own, the
  // broadcast chunks), so that this layer names none of the layers above it.
  ChunkPtr chunk = ChunkFactory::global().make(type, length);
  if (chunk) return chunk;
  return ccxx::makeShared<OpaqueChunk>(type, length);
}

int64 RIFFAudioFile::getRemainingData() const {
  if (empty_context_) return 0;
  int64 remaining = AudioFile::getRemainingData();
  if (in_chunk_data_ && binary_end_ >= 0 && remaining > 0)
    remaining = std::min(remaining, std::max<int64>(binary_end_ - getReadPosition(), 0));
  return remaining;
}

void RIFFAudioFile::closeOpenChunk() {
  ccxx::StreamDataReader& reader = getReader();
  // The whole rest of the context, a binary chunk's pad byte included.
  int64 remaining = empty_context_ ? 0 : AudioFile::getRemainingData();
  if (remaining > 0) reader.skip(remaining);
  reader.popContext();
  chunk_open_ = false;
  in_chunk_data_ = false;
  empty_context_ = false;
  binary_end_ = -1;
}

String RIFFAudioFile::readChunkHeader() {
  ccxx::StreamDataReader& reader = getReader();
  CCXX_LOG(ccxx::Log::TRACE, "readChunkHeader()");
  CCXX_LOG(ccxx::Log::TRACE, "remaining: %lld", static_cast<long long>(getRemainingData()));
  if (chunk_open_) {
    CCXX_LOG(ccxx::Log::TRACE, "readChunkHeader() is skipping");
    closeOpenChunk();
  }
  current_chunk_type_ = String("");
  current_chunk_length_ = 0;
  zero_padding_offset_ = -1;
  zero_padding_length_ = 0;

  int64 remaining = getRemainingData();
  if (remaining == 0) return current_chunk_type_;
  if (remaining < 0 && STOP_WHEN_PAST_THE_END) {
    CCXX_LOG(ccxx::Log::WARNING, "Malformed header, reading probably will be stopped");
    chunk_depth_ = 0;
    level_ends_.clear();
    return current_chunk_type_;
  }
  if (remaining > 0) {
    skipZeroPadding();
    remaining = getRemainingData();
    if (remaining == 0) return current_chunk_type_;
    // A few stray bytes cannot hold a header: the level ends here rather than failing the walk.
    if (remaining < static_cast<int64>(Chunk::HEADER_LENGTH)) {
      CCXX_LOG(ccxx::Log::WARNING, "%lld trailing bytes too short for a chunk header",
               static_cast<long long>(remaining));
      return current_chunk_type_;
    }
  }

  current_chunk_offset_ = reader.getCumulativeOffset();
  uint8 type[Chunk::TYPE_LENGTH];
  reader.read(type, sizeof type);
  uint32 length = 0;
  reader >> ccxx::SetEndianness(ccxx::ENDIAN_LITTLE) >> length;
  int64 padded = static_cast<int64>(length) + (length % 2);

  reader.pushContext();
  reader >> ccxx::SetStringPadding(false) >> ccxx::SetLength(0);
  if (padded == 0) {
    // A context limit of 0 means "unbounded", so an empty body is tracked here instead.
    empty_context_ = true;
  } else {
    int64 limit = ChunkBodyScope::boundedLimit(reader, length);
    if (limit < padded)
      CCXX_LOG(ccxx::Log::ERROR,
               "chunk body of %lld bytes runs past its container. Might be legacy file missing pad "
               "byte.",
               static_cast<long long>(padded));
    if (limit > 0) reader.setLimit(limit);
  }
  chunk_open_ = true;
  current_chunk_type_ = String(reinterpret_cast<const char*>(type), sizeof type);
  current_chunk_length_ = length;
  return current_chunk_type_;
}

void RIFFAudioFile::skipZeroPadding() {
  ccxx::StreamDataReader& reader = getReader();
  int64 start = reader.getCumulativeOffset();
  int64 start_in_level = reader.getOffset();
  // A header's worth of zero bytes, or every byte left when fewer remain, starts a run; four
  // zero bytes followed by a length are a chunk of type "\0\0\0\0" and read as one.
  uint8 head[Chunk::HEADER_LENGTH];
  size_t head_length = static_cast<size_t>(
      std::min<int64>(getRemainingData(), static_cast<int64>(Chunk::HEADER_LENGTH)));
  reader.read(head, head_length);
  if (std::any_of(head, head + head_length, [](uint8 b) { return b != 0; })) {
    reader.setOffset(start_in_level);
    return;
  }
  int64 run = static_cast<int64>(head_length);
  size_t piece = ZERO_SCAN_FIRST_PIECE;
  for (int64 remaining; (remaining = getRemainingData()) > 0;) {
    if (!scan_buffer_) scan_buffer_.reset(new uint8[ZERO_SCAN_MAX_PIECE]);
    size_t want = static_cast<size_t>(std::min<int64>(remaining, static_cast<int64>(piece)));
    size_t got = reader.readAvailable(scan_buffer_.get(), want);
    if (got == 0) break;
    const uint8* begin = scan_buffer_.get();
    const uint8* end = begin + got;
    const uint8* non_zero = std::find_if(begin, end, [](uint8 b) { return b != 0; });
    run += non_zero - begin;
    if (non_zero != end) {
      reader.setOffset(reader.getOffset() - (end - non_zero));
      break;
    }
    piece = std::min(piece * 2, ZERO_SCAN_MAX_PIECE);
  }
  // An odd container's pad byte belongs to the container, not to the level inside it.
  if (!level_ends_.empty()) run = std::min(run, std::max<int64>(level_ends_.back() - start, 0));
  if (run == 0) return;
  zero_padding_offset_ = start;
  zero_padding_length_ = run;
  CCXX_LOG(ccxx::Log::TRACE, "skipped %lld zero bytes at offset %lld", static_cast<long long>(run),
           static_cast<long long>(start));
}

ChunkPtr RIFFAudioFile::readChunk() {
  if (current_chunk_type_.isEmpty() || !chunk_open_) return ChunkPtr();
  ccxx::StreamDataReader& reader = getReader();
  String type = current_chunk_type_;
  uint32 length = current_chunk_length_;
  // Cleared first: a body that fails to read must not be read again; the next header skips it.
  current_chunk_type_ = String("");
  current_chunk_length_ = 0;

  ChunkPtr chunk = makeChunk(type, length);
  if (chunk->isContainer() && chunk_depth_ >= MAX_CHUNK_DEPTH) {
    // The chunk's context stays open, so that the next header read skips the whole container.
    throw IOException("chunks nested deeper than " + std::to_string(MAX_CHUNK_DEPTH) + " levels");
  }
  if (!empty_context_) chunk->read(reader);
  CCXX_LOG(ccxx::Log::TRACE, "chunk has binary data? %d, is container? %d",
           chunk->hasBinaryData() ? 1 : 0, chunk->isContainer() ? 1 : 0);

  if (chunk->hasBinaryData()) {
    in_chunk_data_ = true;
    binary_end_ = current_chunk_offset_ + static_cast<int64>(Chunk::HEADER_LENGTH) + length;
  } else if (!chunk->isContainer()) {
    int64 residual = getRemainingData();
    if (residual > 0) {
      CCXX_LOG(ccxx::Log::TRACE, "skipping %d bytes of residual data", static_cast<int>(residual));
      reader.skip(residual);
    }
    reader.popContext();
    chunk_open_ = false;
    empty_context_ = false;
  }
  CCXX_LOG(ccxx::Log::TRACE, "remaining is now: %lld", static_cast<long long>(getRemainingData()));

  if (chunk->isContainer()) {
    // The container's own context, limited to its body, becomes the level of its sub-chunks.
    chunk_open_ = false;
    ++chunk_depth_;
    level_ends_.push_back(current_chunk_offset_ + static_cast<int64>(Chunk::HEADER_LENGTH) +
                          length);
  }
  return chunk;
}

size_t RIFFAudioFile::readChunkData(uint8* dest, size_t size) {
  if (!in_chunk_data_ || empty_context_) return 0;
  return readRawData(dest, size);
}

void RIFFAudioFile::readChunkFinal() {
  if (chunk_depth_ == 0) return;
  if (chunk_open_) closeOpenChunk();
  ccxx::StreamDataReader& reader = getReader();
  int64 remaining = getRemainingData();
  if (remaining > 0) reader.skip(remaining);
  reader.popContext();
  empty_context_ = false;
  --chunk_depth_;
  if (!level_ends_.empty()) level_ends_.pop_back();
}

bool RIFFAudioFile::hasMoreData() const { return getRemainingData() > 0; }

void RIFFAudioFile::startReadAudioData(AudioFormat& format) {
  rewind();
  bool found_data = false;
  for (;;) {
    String type = readChunkHeader();
    if (type.isEmpty()) break;
    CCXX_LOG(ccxx::Log::TRACE, "read header: %s", type.c_str());
    if (type == RIFFChunk::TYPE_ID) {
      readChunk();
    } else if (type == FormatChunk::TYPE_ID) {
      ChunkPtr chunk = readChunk();
      auto* fmt = dynamic_cast<FormatChunk*>(chunk.get());
      if (fmt == nullptr) throw IOException("fmt chunk of an unexpected class");
      format.setEncoding(fmt->getEncoding());
      format.setChannels(fmt->getChannels());
      format.setBitsPerSample(fmt->getBitsPerSample());
      format.setSampleRate(fmt->getSamplesPerSec());
      CCXX_LOG(ccxx::Log::TRACE, "fmt chunk has encoding: %d",
               static_cast<int>(format.getEncoding()));
    } else if (type == DataChunk::TYPE_ID) {
      readChunk();
      found_data = true;
      break;
    }
  }
  if (!found_data) throw IOException("no audio data found");
}

void RIFFAudioFile::requireWritable() {
  if (!getFile().isOpen() || !getFile().isWritable())
    throw IOException("file is not open for writing");
}

void RIFFAudioFile::padToEven() {
  ccxx::StreamDataWriter& writer = getWriter();
  if (writer.getCumulativeOffset() % PAD_BOUNDARY != 0) writer << ccxx::Skip(1);
}

void RIFFAudioFile::writeChunk(const ChunkPtr& chunk) {
  if (!chunk) throw IOException("null chunk");
  requireWritable();
  // A chunk written while a binary body is open would land inside that body.
  if (in_chunk_data_) writeChunkDataFinal();
  ccxx::StreamDataWriter& writer = getWriter();
  size_t depth = writer.getContextDepth();
  int64 start = writer.getOffset();
  int64 start_in_file = writer.getCumulativeOffset();
  writer.pushContext();
  CCXX_LOG(ccxx::Log::TRACE, "writeChunk %s, context depth now %d", chunk->getType().c_str(),
           static_cast<int>(writer.getContextDepth()));
  try {
    chunk->writeHeader(writer);
    chunk->write(writer);
  } catch (...) {
    // Nothing of the chunk may stay: the levels opened for it are closed and its bytes cut off,
    // so that a caller who goes on writes a valid file.
    while (writer.getContextDepth() > depth) writer.popContext();
    writer.flush();
    if (getFile().getSize() > start_in_file) getFile().setSize(start_in_file);
    writer.setOffset(start);
    throw;
  }
  const String& type = chunk->getType();
  if (type == FormatChunk::TYPE_ID) format_written_ = true;
  if (type == FactChunk::TYPE_ID) fact_count_offset_ = start_in_file + Chunk::HEADER_LENGTH;
  if (chunk->hasBinaryData()) in_chunk_data_ = true;
  in_container_chunk_ = chunk->isContainer();
  if (!in_chunk_data_ && !chunk->isContainer()) {
    updateChunkLength();
    writer.popContext();
    // The pad byte lies outside the chunk, whose length stays exact.
    padToEven();
  }
  if (chunk->isContainer()) ++chunk_depth_;
}

void RIFFAudioFile::writeRawBytes(const uint8* src, size_t size) {
  requireWritable();
  if (in_chunk_data_) writeChunkDataFinal();
  if (size != 0) getWriter().write(src, size);
}

void RIFFAudioFile::updateChunkLength() {
  ccxx::StreamDataWriter& writer = getWriter();
  CCXX_LOG(ccxx::Log::TRACE, "updateChunkLength; context depth is %d",
           static_cast<int>(writer.getContextDepth()));
  int64 end = writer.getOffset();
  int64 length = end - static_cast<int64>(Chunk::HEADER_LENGTH);
  CCXX_LOG(ccxx::Log::TRACE, "end_offset: %lld, length: %d", static_cast<long long>(end),
           static_cast<int>(length));
  CCXX_LOG(ccxx::Log::TRACE, "limit: %lld", static_cast<long long>(writer.getLimit()));
  if (length < 0 || length > static_cast<int64>(UINT32_MAX))
    throw IOException("chunk too long for a RIFF length field");
  writer.setOffset(LENGTH_FIELD_OFFSET);
  writer << ccxx::SetEndianness(ccxx::ENDIAN_LITTLE) << static_cast<uint32>(length);
  writer.setOffset(end);
}

size_t RIFFAudioFile::writeChunkData(const uint8* src, size_t size) {
  requireWritable();
  if (!in_chunk_data_) return 0;
  return writeRawData(src, size);
}

void RIFFAudioFile::writeChunkDataFinal() {
  requireWritable();
  CCXX_LOG(ccxx::Log::TRACE, "writeDataFinal()");
  if (in_chunk_data_) {
    ccxx::StreamDataWriter& writer = getWriter();
    updateChunkLength();
    writer.popContext();
    CCXX_LOG(ccxx::Log::TRACE, "writeDataFinal() popped context; depth is now %d",
             static_cast<int>(writer.getContextDepth()));
    // The pad byte lies outside the chunk (its length stays exact) but keeps the next chunk on
    // an even offset.
    padToEven();
  }
  in_chunk_data_ = false;
}

void RIFFAudioFile::writeChunkFinal() {
  requireWritable();
  ccxx::StreamDataWriter& writer = getWriter();
  CCXX_LOG(ccxx::Log::TRACE, "writeChunkFinal; depth is %d", static_cast<int>(chunk_depth_));
  CCXX_LOG(ccxx::Log::TRACE, "current offset is: %lld", static_cast<long long>(writer.getOffset()));
  if (in_chunk_data_) writeChunkDataFinal();
  if (writer.getOffset() % PAD_BOUNDARY != 0) writer << ccxx::Skip(1);
  if (chunk_depth_ != 0) {
    updateChunkLength();
    writer.popContext();
    --chunk_depth_;
  }
}

ChunkPtr RIFFAudioFile::makeFormatChunk(const AudioFormat& format) {
  auto fmt = ccxx::makeShared<FormatChunk>(0);
  Encoding encoding = format.getEncoding();
  switch (encoding) {
    case ENCODING_PCM16:
      fmt->setFormatTag(FormatChunk::FORMAT_PCM);
      break;
    case ENCODING_MPEG1_LAYER1:
    case ENCODING_MPEG1_LAYER2:
      fmt->setFormatTag(FormatChunk::FORMAT_MPEG);
      break;
    case ENCODING_MPEG1_LAYER3:
      fmt->setFormatTag(FormatChunk::FORMAT_MPEG_LAYER3);
      break;
    case ENCODING_APTX:
      fmt->setFormatTag(FormatChunk::FORMAT_APTX);
      break;
    default:
      throw IOException("unsupported format");
  }
  fmt->setChannels(format.getChannels());
  fmt->setSamplesPerSec(format.getSampleRate());
  fmt->setBlockAlign(blockAlignFor(format));
  fmt->setBitsPerSample(format.getBitsPerSample());
  fmt->updateAvgBytesPerSec();
  bool mpeg = encoding == ENCODING_MPEG1_LAYER1 || encoding == ENCODING_MPEG1_LAYER2 ||
              encoding == ENCODING_MPEG1_LAYER3;
  // Peers take the duration of compressed audio from the average byte rate, so it must be the
  // stream's, not that of the decoded PCM.
  if (mpeg && format.getEncodedBitrate() != 0)
    fmt->setAvgBytesPerSec(format.getEncodedBitrate() / BITS_PER_BYTE);
  if (encoding == ENCODING_MPEG1_LAYER3) {
    auto* ext = static_cast<MPEG1Layer3FormatExtension*>(fmt->getExtension());
    ext->setPaddingType(MPEG1Layer3FormatExtension::PADDING_AS_NEEDED);
    ext->setBlockSize(static_cast<ccxx::uint16>(std::min<ccxx::uint64>(
        format.getSampleRate() == 0
            ? 0
            : static_cast<ccxx::uint64>(AudioFormat::MPEG_FRAME_SIZE_FACTOR) *
                  format.getEncodedBitrate() / format.getSampleRate(),
        UINT16_MAX)));
    ext->setFramesPerBlock(LAYER3_FRAMES_PER_BLOCK);
    ext->setCodecDelay(LAYER3_CODEC_DELAY);
    fmt->setBlockAlign(LAYER3_BLOCK_ALIGN);
  } else if (mpeg) {
    auto* ext = static_cast<MPEG1FormatExtension*>(fmt->getExtension());
    ext->setLayer(encoding == ENCODING_MPEG1_LAYER1 ? MPEG1FormatExtension::LAYER_1
                                                    : MPEG1FormatExtension::LAYER_2);
    ext->setBitRate(format.getEncodedBitrate());
    ext->setMode(format.getChannels() == 1 ? MPEG1FormatExtension::MODE_SINGLE_CHANNEL
                                           : MPEG1FormatExtension::MODE_STEREO);
    ext->setModeExtension(0);
    ext->setEmphasis(MPEG1FormatExtension::EMPHASIS_NONE);
    ext->setFlags(MPEG1FormatExtension::FLAG_ID_BIT);
    fmt->setBlockAlign(mpegFrameBytes(format));
  }
  return fmt;
}

void RIFFAudioFile::startWriteAudioData() {
  // Audio written without an enclosing container would not be a WAVE file.
  if (chunk_depth_ == 0) writeChunk(ChunkPtr(new RIFFChunk()));
  const AudioFormat& format = getAudioFormat();
  // Checked first, so that an unsupported format leaves nothing behind.
  ChunkPtr fmt = makeFormatChunk(format);
  if (!format_written_) writeChunk(fmt);
  // Compressed audio states its length in sample frames, which peers need for its duration.
  if (format.getEncoding() != ENCODING_PCM16 && fact_count_offset_ < 0)
    writeChunk(ChunkPtr(new FactChunk()));
  writeChunk(ChunkPtr(new DataChunk(0)));
}

void RIFFAudioFile::completeFactChunk() {
  if (fact_count_offset_ < 0) return;
  ccxx::StreamDataWriter& writer = getWriter();
  ccxx::uint64 frames = getSampleFramesWritten();
  uint32 count = static_cast<uint32>(std::min<ccxx::uint64>(frames, UINT32_MAX));
  int64 end = writer.getOffset();
  int64 context_start = writer.getCumulativeOffset() - end;
  writer.setOffset(fact_count_offset_ - context_start);
  writer << ccxx::SetEndianness(ccxx::ENDIAN_LITTLE) << count;
  writer.setOffset(end);
}

void RIFFAudioFile::writeChunksAfterAudioData() {
  for (const ChunkPtr& chunk : chunks_after_audio_) writeChunk(chunk);
}

void RIFFAudioFile::finishWriteAudioData() {
  if (in_chunk_data_) writeChunkDataFinal();
  completeFactChunk();
  writeChunksAfterAudioData();
  // Every container still open is completed, so the file's lengths are all final.
  do {
    writeChunkFinal();
  } while (chunk_depth_ != 0);
}

}  // namespace sonorel
