/*
 * Reads a WAV file for the host. open makes a Pack for the path and hands it to the host.
 * getFormat walks the RIFF chunks to learn channels, rate, sample width and data size, and
 * declares the private chunks it meets. readSamplesRaw and readMeta then answer byte requests
 * against that Pack. When a scot chunk is present, getFormat also builds an XMP packet from it,
 * and readMeta serves that packet once in place of the chunk the host asks for, so the
 * substitution only happens after getFormat has run.
 */
#include "amio_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "log_channel.h"
#include "pack.h"
#include "platform.h"
#include "text_codec.h"
#include "xmp_packet.h"

namespace sonorel::amio {

namespace {
// Buffer size in 16-bit units for the host's path; one more unit is added so the text always ends
// in a terminator.
constexpr std::size_t MAX_PATH_UNITS = 32768;
// Byte offsets inside a standard PCM `fmt ` body: channels at 2, sample rate at 4, bits per sample
// at 14.
constexpr std::size_t FMT_CHANNELS_OFFSET = 2;
constexpr std::size_t FMT_SAMPLE_RATE_OFFSET = 4;
constexpr std::size_t FMT_BITS_OFFSET = 14;
// Hints passed with each declared chunk: 1 for the XMP chunk, 0 for `fmt `.
constexpr float XMP_HINT = 1.0f;
constexpr float FORMAT_HINT = 0.0f;
// Used only to turn scot times into milliseconds for the log.
constexpr int64_t MS_PER_SECOND = 1000;
constexpr int64_t MS_PER_HUNDREDTH = 10;

// Assembles `width` bytes low byte first, and skips any byte at or past the buffer's last index.
// Example: a 16-byte body plus terminator (size 17) read at offset 14, width 2, takes bytes 14 and
// 15. A shorter body gives zero for the missing bytes.
uint32_t readLittle(const std::vector<uint8_t>& body, std::size_t offset, std::size_t width) {
  // The buffer's last byte is the terminator, not body.
  uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    if (offset + i + 1 < body.size()) value |= uint32_t{body[offset + i]} << (8 * i);
  }
  return value;
}

}  // namespace

std::string AmioReader::pathFromHost(const AmioChar16* path, const AmioFileInfo* info) {
  // The host's own path callback is preferred over the `path` argument.
  if (info != nullptr && info->getPath != nullptr) {
    std::vector<AmioChar16> buffer(MAX_PATH_UNITS + 1, 0);
    info->getPath(info->host, buffer.data(), static_cast<int32_t>(MAX_PATH_UNITS));
    // Forces a terminator even if the host filled every unit.
    buffer[MAX_PATH_UNITS] = 0;
    return TextCodec::toUtf8(buffer.data(), MAX_PATH_UNITS);
  }
  return TextCodec::toUtf8(path, MAX_PATH_UNITS);
}

namespace {

// Widens each byte to one 16-bit unit, which gives the same text for plain ASCII.
std::u16string note16(const char* text) {
  std::string narrow(text);
  return std::u16string(narrow.begin(), narrow.end());
}

// Lowest byte first, so the code 0x61746164 gives "data".
std::string fourCharacterText(uint32_t code) {
  std::string text(4, ' ');
  for (std::size_t i = 0; i < 4; ++i) text[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
  return text;
}

// Any width other than 8, 16, 24 or 32 gives the NONE type, which getFormat turns into zero bits
// and so zero frames.
int32_t sampleTypeOf(int32_t bits) {
  switch (bits) {
    case 8:
      return AMIO_SAMPLE_8;
    case 16:
      return AMIO_SAMPLE_16;
    case 24:
      return AMIO_SAMPLE_24;
    case 32:
      return AMIO_SAMPLE_32;
    default:
      return AMIO_SAMPLE_NONE;
  }
}
}  // namespace

// The Pack is allocated here and returned to the caller, and nothing in this file frees it. It is
// returned even when the file does not exist or cannot be opened: that case is only logged, and
// later reads find the file closed.
Pack* AmioReader::open(const AmioChar16* path, const AmioFileInfo* info) {
  if (info == nullptr && path == nullptr) return nullptr;
  std::string narrow = pathFromHost(path, info);
  auto* pack = new Pack();
  pack->setPath(narrow);
  if (!Platform::fileExists(narrow)) LogChannel::log("No Such File");
  pack->file_.openRead(narrow);
  LogChannel::log("File: %s", pack->getSidecarPath().c_str());
  if (info != nullptr) {
    if (info->setFormatName != nullptr) info->setFormatName(info->host, FORMAT_NAME);
    // The host is given the Pack pointer itself as its file handle.
    if (info->setFileHandle != nullptr) info->setFileHandle(info->host, pack);
    if (info->setFileValue != nullptr) info->setFileValue(info->host, OPEN_FILE_VALUE);
  }
  return pack;
}

int32_t AmioReader::getFormat(Pack& pack, const AmioFormatDescription* description) {
  const AmioPrivateChunks* chunks = nullptr;
  if (description != nullptr) {
    int32_t rate = 0;
    int32_t type = 0;
    int32_t count = 0;
    // The current format is fetched only to be logged.
    if (description->getCurrentFormat != nullptr)
      description->getCurrentFormat(description->host, &rate, &type, &count);
    LogChannel::log("SampleRate: %d type: %d  count: %d", rate, type, count);
    if (description->getPrivateChunks != nullptr)
      chunks = description->getPrivateChunks(description->host);
  }
  // Does nothing when the host gave no private-chunk interface, so the walk runs the same either
  // way.
  auto declare = [&](const char* name, uint32_t size, const char* hostType, float hint) {
    if (chunks != nullptr && chunks->declareChunk != nullptr)
      chunks->declareChunk(chunks->host, name, size, hostType, hint);
  };

  // The walk must start from the first chunk, whatever an earlier call left behind.
  pack.resetWalk();
  std::string type;
  int64_t size = 0;
  bool hasScot = false;
  while (pack.stepWalk(type, size)) {
    LogChannel::log("Walk Riff: %s(%d)", type.c_str(), static_cast<int>(size));
    if (type == "_PMX") {
      declare("_PMX", static_cast<uint32_t>(size), XMP_HOST_CHUNK_TYPE, XMP_HINT);
    } else if (type == "fmt ") {
      declare("fmt ", static_cast<uint32_t>(size), FORMAT_HOST_CHUNK_TYPE, FORMAT_HINT);
      const std::vector<uint8_t>& body = pack.readChunkBody();
      // The fields are taken from the `fmt ` body, not from the host's current format.
      pack.channels_ = static_cast<int32_t>(readLittle(body, FMT_CHANNELS_OFFSET, 2));
      pack.sample_rate_ = static_cast<int32_t>(
          std::min<uint32_t>(readLittle(body, FMT_SAMPLE_RATE_OFFSET, 4), INT32_MAX));
      int32_t bits = static_cast<int32_t>(readLittle(body, FMT_BITS_OFFSET, 2));
      pack.sample_type_ = sampleTypeOf(bits);
      pack.bits_per_sample_ = pack.sample_type_ == AMIO_SAMPLE_NONE ? 0 : bits;
    } else if (type == "data") {
      // Frames the file does not hold are not announced.
      int64_t available = std::max<int64_t>(0, pack.file_.length() - pack.file_.tell());
      pack.data_size_ = std::min(size, available);
    } else if (type == "scot") {
      // Only the chunk's own bytes are taken; a shorter chunk keeps the
      // record's initial trailer.
      int64_t start = pack.file_.tell();
      int64_t available = std::max<int64_t>(0, pack.file_.length() - start);
      // At most the record's body size is read, and never past the chunk or the file end.
      int64_t count =
          std::min<int64_t>({size, available, static_cast<int64_t>(ScotRecord::BODY_SIZE)});
      std::vector<uint8_t> body(ScotRecord::BODY_SIZE, 0);
      int64_t got = pack.file_.read(body.data(), count);
      // Only the bytes actually read are copied into the record.
      std::memcpy(pack.scot_.getBody(), body.data(),
                  static_cast<std::size_t>(std::max<int64_t>(0, got)));
      // Restores the position the walk left, so reading the body does not move the file for the
      // next step.
      pack.file_.seekTo(start);
      hasScot = true;
      LogChannel::log(" Scot Title %s", pack.scot_.getText(ScotField::TITLE).c_str());
      LogChannel::log(" Scot Artist %s", pack.scot_.getText(ScotField::ARTIST).c_str());
      LogChannel::log(" Scot Jumpin %d", static_cast<int>(pack.scot_.getAudioStartMs()));
      LogChannel::log(
          " Scot EomLength %d",
          static_cast<int>(pack.scot_.getNumber(ScotField::EOM_LENGTH) * MS_PER_HUNDREDTH));
      LogChannel::log(
          " Scot Eom %d",
          static_cast<int>(pack.scot_.getNumber(ScotField::LENGTH_SECONDS) * MS_PER_SECOND +
                           pack.scot_.getNumber(ScotField::LENGTH_HUNDREDTHS) * MS_PER_HUNDREDTH));
    }
  }

  // Built once the walk is over, so the marker times are in the `fmt `
  // chunk's rate wherever that chunk stands.
  if (hasScot) {
    // A disagreeing rate word is only logged; the `fmt ` rate is what the packet is built with.
    uint32_t rateWord = pack.scot_.getNumber(ScotField::SAMPLE_RATE);
    if (pack.sample_rate_ > 0 && rateWord != 0 &&
        rateWord != static_cast<uint32_t>(pack.sample_rate_) / XmpPacket::RATE_WORD_UNIT) {
      LogChannel::log("Scot rate word %u disagrees with fmt rate %d: fmt used",
                      static_cast<unsigned>(rateWord), static_cast<int>(pack.sample_rate_));
    }
    pack.built_xmp_ = XmpPacket::build(pack.scot_, pack.sample_rate_);
    // The declared size leaves out the packet's own chunk header, which readMeta strips as well.
    declare("_PMX", static_cast<uint32_t>(pack.built_xmp_.size() - XmpPacket::CHUNK_HEADER_SIZE),
            XMP_HOST_CHUNK_TYPE, XMP_HINT);
  }

  // Bytes per frame. Example: 16-bit stereo gives 4, so a 600,000-byte data size makes 150,000
  // frames. Zero bits or zero channels give zero frames instead of a division by zero.
  int64_t frameBytes = int64_t{pack.bits_per_sample_ / 8} * pack.channels_;
  pack.frames_ = frameBytes > 0 ? pack.data_size_ / frameBytes : 0;
  if (description != nullptr) {
    if (description->setChannels != nullptr)
      description->setChannels(description->host, pack.channels_);
    if (description->setSampleRate != nullptr)
      description->setSampleRate(description->host, pack.sample_rate_);
    if (description->setSampleType != nullptr)
      description->setSampleType(description->host, pack.sample_type_);
    if (description->setFrameCount != nullptr)
      description->setFrameCount(description->host, pack.frames_);
    if (description->setNote != nullptr) {
      // The host receives a terminated string of 16-bit units.
      std::u16string note = note16(FORMAT_NOTE);
      std::vector<AmioChar16> units(note.begin(), note.end());
      units.push_back(0);
      description->setNote(description->host, units.data());
    }
  }
  return AMIO_OK;
}

// The host's offset counts from the Pack's data offset, not from the file start.
int32_t AmioReader::readSamplesRaw(Pack& pack, const AmioSampleBuffers* request) {
  if (request == nullptr || request->getOffset == nullptr || request->getByteCount == nullptr ||
      request->getDestination == nullptr) {
    return AMIO_BAD_REQUEST;
  }
  int64_t offset = request->getOffset(request->host);
  int32_t count = request->getByteCount(request->host);
  auto* destination = static_cast<uint8_t*>(request->getDestination(request->host));
  LogChannel::log("Raw Fm: %lld  Num %d", static_cast<long long>(offset), count);
  // A zero count with a null destination passes, and writes nothing below.
  if (offset < 0 || count < 0 || (count > 0 && destination == nullptr)) return AMIO_BAD_REQUEST;
  int64_t got = 0;
  // The overflow check keeps data offset plus request offset inside int64 before the seek.
  if (pack.file_.isOpen() && offset <= INT64_MAX - pack.data_offset_ &&
      pack.file_.seekTo(pack.data_offset_ + offset) >= 0) {
    got = pack.file_.read(destination, count);
  }
  // What the file does not hold reads as silence rather than stale memory.
  if (got < count) std::memset(destination + got, 0, static_cast<std::size_t>(count - got));
  return AMIO_OK;
}

int32_t AmioReader::readMeta(Pack& pack, const AmioSampleBuffers* request) {
  if (request == nullptr || request->getChunkType == nullptr || request->getOffset == nullptr ||
      request->getByteCount == nullptr || request->getDestination == nullptr) {
    return AMIO_BAD_REQUEST;
  }
  // The host's 32-bit chunk code becomes four characters to compare with the walk's type text.
  std::string wanted = fourCharacterText(request->getChunkType(request->host));
  int64_t offset = request->getOffset(request->host);
  int32_t count = request->getByteCount(request->host);
  auto* destination = static_cast<uint8_t*>(request->getDestination(request->host));
  LogChannel::log("Host wants %s (%d bytes)", wanted.c_str(), count);
  if (offset < 0 || count < 0 || (count > 0 && destination == nullptr)) return AMIO_BAD_REQUEST;

  pack.resetWalk();
  std::string type;
  int64_t size = 0;
  while (pack.stepWalk(type, size)) {
    LogChannel::log("Walk %s %d", type.c_str(), static_cast<int>(size));
    // While a built packet exists, the scot chunk answers to `_PMX`, so a host asking for XMP gets
    // the packet built from the scot record.
    if (!pack.built_xmp_.empty() && type == "scot") {
      type = "_PMX";
      LogChannel::log("scot request --> _PMX");
    }
    if (type != wanted) continue;
    pack.readChunkBody();
    // The first chunk answering `_PMX` takes the built packet, whether it is a real `_PMX` chunk
    // or the renamed scot chunk. The packet is then cleared, so this happens once, and later
    // requests see the file's own chunks.
    if (!pack.built_xmp_.empty() && type == "_PMX") {
      const std::string& built = pack.built_xmp_;
      pack.chunk_buffer_.assign(
          built.begin() + static_cast<std::ptrdiff_t>(XmpPacket::CHUNK_HEADER_SIZE), built.end());
      // The trailing zero keeps the buffer's shape: body plus one terminator byte.
      pack.chunk_buffer_.push_back(0);
      pack.built_xmp_.clear();
      LogChannel::log("_PMX chunk replaces scot chunk");
    }
    // The request is cut to the chunk; the rest of the destination is left alone.
    auto bodySize = static_cast<int64_t>(pack.chunk_buffer_.size() - 1);
    // Example: a 100-byte body read at offset 90 for 50 bytes copies 10. An offset at or past the
    // end copies nothing but still returns OK.
    int64_t copy = offset >= bodySize ? 0 : std::min<int64_t>(count, bodySize - offset);
    if (copy > 0)
      std::memcpy(destination, pack.chunk_buffer_.data() + offset, static_cast<std::size_t>(copy));
    return AMIO_OK;
  }
  // Reached when no chunk in the walk matches the requested type.
  return AMIO_CHUNK_NOT_FOUND;
}

}  // namespace sonorel::amio
