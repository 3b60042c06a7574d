#define LOG_SOURCE "riff_sonorel_handler"

#include "sonorel/wave/riff_sonorel_handler.h"

#include <algorithm>
#include <cstdint>

#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/byte_buffer_data_writer.h"
#include "ccxx/date_time.h"
#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/mpeg1_format_extension.h"
#include "sonorel/riff/riff_audio_file.h"

namespace sonorel {

using ccxx::int64;
using ccxx::uint32;

namespace {
constexpr int64 CHUNK_HEADER = Chunk::HEADER_LENGTH;
constexpr int64 LENGTH_FIELD = Chunk::LENGTH_FIELD_SIZE;
// Where the "RIFF" length lies in a file written from offset 0.
constexpr int64 RIFF_LENGTH_OFFSET = 4;
// The air window written into the "scot" and "cart" chunks of a new file: always on air.
const ccxx::DateTime AIR_START(1900, 1, 1, 0, 0, 0);
const ccxx::DateTime AIR_END(2030, 12, 31, 0, 0, 0);

// A length field cannot hold more than 32 bits; a longer file gets the largest value.
uint32 lengthField(int64 value) {
  return static_cast<uint32>(std::clamp<int64>(value, 0, UINT32_MAX));
}
}  // namespace

RIFFSonorelHandler::RIFFSonorelHandler() : SonorelHandler(FILE_TYPE_RIFF) {}

RIFFSonorelHandler::~RIFFSonorelHandler() = default;

int64 RIFFSonorelHandler::decodeFileInitial(ccxx::ByteBuffer* buffer, AudioFormat* format,
                                            int64* audioStart, int64* dataLength,
                                            uint32* beginMark) {
  if (!initial_pending_) return 0;
  CCXX_LOG(ccxx::Log::TRACE, "in RIFFSonorelHandler::decodeFileInitial; %d bytes to analyze",
           static_cast<int>(buffer->getRemaining()));
  int64 result = walkChunks(*buffer, format, audioStart, dataLength, beginMark);
  // A positive result asks for the bytes from that offset on: the walk is not over yet.
  if (result <= 0) initial_pending_ = false;
  return result;
}

int64 RIFFSonorelHandler::walkChunks(ccxx::ByteBuffer& buffer, AudioFormat* format,
                                     int64* audioStart, int64* dataLength, uint32* beginMark) {
  // A buffer filled to its capacity may have more of the file after it; a shorter one holds the
  // file up to its end.
  const bool more_may_follow = buffer.getLimit() == buffer.getCapacity();
  ccxx::ByteBufferDataReader reader(buffer);
  reader.setEndianness(ccxx::ENDIAN_LITTLE);
  // Asks for the file from the given offset of this buffer on; only when that lies beyond the
  // buffer's first byte, so that each call makes progress.
  auto resumeAt = [&](int64 offset) -> int64 {
    return more_may_follow && offset > 0 ? buffer_file_offset_ + offset : 0;
  };
  try {
    if (riff_header_pending_) {
      reader.skip(RIFF_HEADER_LENGTH);
      riff_header_pending_ = false;
    }
    for (;;) {
      const int64 at = reader.getCumulativeOffset();
      if (static_cast<int64>(buffer.getRemaining()) < CHUNK_HEADER) {
        if (int64 next = resumeAt(at)) return buffer_file_offset_ = next;
      }
      ccxx::String type = Chunk::readTypeCode(reader);
      uint32 length = 0;
      reader >> length;
      CCXX_LOG(ccxx::Log::TRACE, "found chunk: %s (%d bytes)", type.c_str(),
               static_cast<int>(length));
      if (type == "data") {
        *audioStart = buffer_file_offset_ + reader.getCumulativeOffset();
        *dataLength = length == DATA_LENGTH_OPEN_ENDED ? 0 : static_cast<int64>(length);
        return 0;
      }
      // The next chunk begins after the body and the pad byte of an odd length, as the chunk
      // walker of RIFFAudioFile steps.
      const int64 next = at + CHUNK_HEADER + length + (length & 1);
      const bool decoded = type == "fmt " || type == ScottChunk::TYPE_ID;
      const int64 needed = next - reader.getCumulativeOffset();
      if (needed > static_cast<int64>(buffer.getRemaining())) {
        // A chunk to decode is read again from its header; one to skip is passed over.
        if (int64 resume = resumeAt(decoded ? at : next)) return buffer_file_offset_ = resume;
      }
      if (type == "fmt ") {
        FormatChunk fmt(length);
        reader.pushContext();
        reader.setLimit(length);
        fmt.read(reader);
        reader.popContext();
        format->setEncoding(fmt.getEncoding());
        format->setChannels(fmt.getChannels());
        format->setBitsPerSample(fmt.getBitsPerSample());
        format->setSampleRate(fmt.getSamplesPerSec());
        if (const auto* ext = dynamic_cast<const MPEG1FormatExtension*>(fmt.getExtension()))
          format->setEncodedBitrate(ext->getBitRate());
      } else if (type == ScottChunk::TYPE_ID) {
        ScottChunk scot(length);
        reader.pushContext();
        reader.setLimit(length);
        scot.read(reader);
        reader.popContext();
        *beginMark = scot.getAudioStartTime();
      }
      reader.setOffset(std::max(next, reader.getCumulativeOffset()));
    }
  } catch (const ccxx::IOException& e) {
    CCXX_LOG(ccxx::Log::TRACE, "exception: %s", e.what());
    return -1;
  }
}

int64 RIFFSonorelHandler::decodeFileFinal(ccxx::ByteBuffer*) { return 0; }

bool RIFFSonorelHandler::encodeFileInitial(ccxx::ByteBuffer* buffer, const AudioFormat* format,
                                           int64* offset) {
  CCXX_LOG(ccxx::Log::TRACE, "encodeFileInitial() offset= %I64d", static_cast<long long>(*offset));
  if (!initial_pending_) return true;
  const size_t start = buffer->getPosition();
  try {
    ChunkPtr fmt = RIFFAudioFile::makeFormatChunk(*format);
    CCXX_LOG(ccxx::Log::TRACE, "encoding the file! buffer remaining is %d",
             static_cast<int>(buffer->getRemaining()));
    ccxx::ByteBufferDataWriter writer(*buffer);
    writer.setEndianness(ccxx::ENDIAN_LITTLE);
    const int64 base = *offset;

    Chunk::writeTypeCode(writer, "RIFF");
    writer << uint32(0);
    riff_body_offset_ = base + writer.getCumulativeOffset();
    Chunk::writeTypeCode(writer, "WAVE");
    CCXX_LOG(ccxx::Log::TRACE, "wrote riff header");

    fmt->writeFully(writer);
    CCXX_LOG(ccxx::Log::TRACE, "wrote fmt chunk");

    fact_offset_ = base + writer.getCumulativeOffset();
    FactChunk fact;
    fact.writeFully(writer);
    CCXX_LOG(ccxx::Log::TRACE, "wrote fact chunk");

    ScottChunk scot;
    scot.setAirStartDate(AIR_START);
    scot.setAirEndDate(AIR_END);
    scot.setStereo(format->getChannels() > 1);
    scot.writeFully(writer);
    CCXX_LOG(ccxx::Log::TRACE, "wrote scott chunk");

    CartChunk cart;
    cart.setAirStartDate(AIR_START);
    cart.setAirEndDate(AIR_END);
    cart.writeFully(writer);
    CCXX_LOG(ccxx::Log::TRACE, "wrote cart chunk");

    data_header_offset_ = base + writer.getCumulativeOffset();
    Chunk::writeTypeCode(writer, "data");
    writer << uint32(0);
    CCXX_LOG(ccxx::Log::TRACE, "wrote data chunk header; data chunk offset is %I64d",
             static_cast<long long>(data_header_offset_));
  } catch (const ccxx::IOException& e) {
    CCXX_LOG(ccxx::Log::TRACE, "exception: %s", e.what());
    // Half a header must never reach a file: the buffer is handed back as it came.
    buffer->setPosition(start);
    throw ccxx::IOException(std::string("cannot write the RIFF header: ") + e.what());
  }
  initial_pending_ = false;
  format_ = *format;
  return false;
}

bool RIFFSonorelHandler::encodeFileFinal(ccxx::ByteBuffer* buffer, int64* offset) {
  CCXX_LOG(ccxx::Log::TRACE, "encodeFileFinal() offset= %I64d", static_cast<long long>(*offset));
  ccxx::ByteBufferDataWriter writer(*buffer);
  writer.setEndianness(ccxx::ENDIAN_LITTLE);
  if (!data_length_updated_) {
    CCXX_LOG(ccxx::Log::TRACE, "handling data chunk update");
    data_length_ = lengthField(*offset - data_header_offset_ - CHUNK_HEADER);
    *offset = data_header_offset_ + LENGTH_FIELD;
    writer << data_length_;
    CCXX_LOG(ccxx::Log::TRACE, "data chunk length calculated to: %d",
             static_cast<int>(data_length_));
    data_length_updated_ = true;
    return false;
  }
  if (!fact_updated_) {
    CCXX_LOG(ccxx::Log::TRACE, "handling fact chunk update");
    CCXX_LOG(ccxx::Log::TRACE, "data chunk length: %d", static_cast<int>(data_length_));
    uint32 samples = format_.encodedBytesToSamples(data_length_);
    CCXX_LOG(ccxx::Log::TRACE, "sample count is: %d", static_cast<int>(samples));
    *offset = fact_offset_ + CHUNK_HEADER;
    writer << samples;
    fact_updated_ = true;
    return false;
  }
  if (!riff_length_updated_) {
    CCXX_LOG(ccxx::Log::TRACE, "handling riff chunk update");
    riff_length_ = lengthField(data_header_offset_ + static_cast<int64>(data_length_) -
                               riff_body_offset_ + CHUNK_HEADER);
    *offset = RIFF_LENGTH_OFFSET;
    CCXX_LOG(ccxx::Log::TRACE, "riff chunk length: %d", static_cast<int>(riff_length_));
    writer << riff_length_;
    riff_length_updated_ = true;
    return false;
  }
  CCXX_LOG(ccxx::Log::TRACE, "all chunk updates done");
  return true;
}

}  // namespace sonorel
