/*
 * Writes a WAV file from host audio. writeStart creates the file, collects the host's private
 * chunks and any XMP among them, and writes the RIFF, WAVE and `fmt ` header with a zero RIFF
 * size. The first writeSamples call, or writeFinish if no block arrived, writes the scot record at
 * SCOT_OFFSET, filled from the host's XMP or a sidecar file, followed by the data chunk header.
 * Each sample block is interleaved as 16-bit little-endian and placed by its start frame after
 * DATA_OFFSET. writeFinish patches the RIFF and data sizes from the real file length and closes
 * the file.
 */
#include "amio_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "amio_reader.h"
#include "log_channel.h"
#include "pack.h"
#include "platform.h"
#include "xmp_packet.h"

namespace sonorel::amio {

namespace {
// Size of the buffers for host text; the last byte is always forced to a terminator.
constexpr std::size_t MAX_TYPE_TEXT = 256;
constexpr uint16_t FORMAT_PCM = 1;
constexpr uint32_t FMT_BODY_SIZE = 16;
constexpr int64_t RIFF_SIZE_OFFSET = 4;
constexpr int64_t RIFF_PREAMBLE = 8;
// A single sample block must stay under 2 GiB.
constexpr int64_t MAX_BLOCK_BYTES = int64_t{1} << 31;
// Scales the float hint by 10 so it can be logged as an integer.
constexpr int32_t HINT_SCALE = 10;
constexpr int32_t EXPORT_BITS = 16;

// Appends low byte first: 16 with width 4 gives bytes 10 00 00 00.
void putLittle(std::string& out, uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Negative values become 0 and values over 32 bits become UINT32_MAX, so no size word wraps.
uint32_t clamp32(int64_t value) {
  return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, UINT32_MAX));
}

// An unknown type gives 0 bits, which the header records and writeSamples then refuses.
int32_t bitsOfSampleType(int32_t type) {
  switch (type) {
    case AMIO_SAMPLE_8:
      return 8;
    case AMIO_SAMPLE_16:
      return 16;
    case AMIO_SAMPLE_24:
      return 24;
    case AMIO_SAMPLE_32:
      return 32;
    default:
      return 0;
  }
}

// ASCII case-insensitive, and lengths must match exactly.
bool sameTypeText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::vector<AmioChar16> text16(const char* text) {
  std::vector<AmioChar16> units;
  for (const char* p = text; *p != '\0'; ++p) units.push_back(static_cast<unsigned char>(*p));
  units.push_back(0);
  return units;
}

// Builds a `_PMX` header whose size word counts only the body; any padding must already be in
// `body`.
std::string chunkHeaderFor(const std::string& body) {
  std::string chunk = "_PMX";
  putLittle(chunk, static_cast<uint32_t>(body.size()), 4);
  return chunk + body;
}
}  // namespace

int32_t AmioWriter::getExportSettingsInfo(const AmioExportSettings* s) {
  // Nothing to describe the format to, and nothing that failed.
  if (s == nullptr) return AMIO_OK;
  // A missing getter reads as 0.
  auto getInt = [&](int32_t(AMIO_CALL * fn)(void*)) { return fn != nullptr ? fn(s->host) : 0; };
  if (s->setDialogResult != nullptr) s->setDialogResult(s->host, 0);
  if (s->setSettingsChanged != nullptr) s->setSettingsChanged(s->host, 0);
  if (s->setFormatCode != nullptr) s->setFormatCode(s->host, FORMAT_CODE);
  if (s->setMimeType != nullptr) s->setMimeType(s->host, MIME_TYPE);
  if (s->setNextSetting != nullptr) s->setNextSetting(s->host, NEXT_SETTING);
  if (s->setSampleType != nullptr) s->setSampleType(s->host, AMIO_SAMPLE_16);
  // The host's values are read before the forced channel count and rate below, so the log shows
  // both states.
  LogChannel::log("Chans=%d Samp=%d Ty=%d", getInt(s->getChannels), getInt(s->getSampleRate),
                  getInt(s->getSampleType));
  char mime[MAX_TYPE_TEXT] = {0};
  if (s->getMimeType != nullptr) s->getMimeType(s->host, mime, static_cast<int32_t>(sizeof mime));
  mime[sizeof mime - 1] = '\0';
  LogChannel::log("Mime = %s", mime);
  if (s->setChannels != nullptr) s->setChannels(s->host, EXPORT_CHANNELS);
  if (s->setSampleRate != nullptr) s->setSampleRate(s->host, EXPORT_SAMPLE_RATE);
  LogChannel::log("AFTER Chans=%d Samp=%d", getInt(s->getChannels), getInt(s->getSampleRate));
  int64_t frames = s->getFrameCount != nullptr ? s->getFrameCount(s->host) : 0;
  // The frame count is clamped so frames times 4 bytes cannot overflow. Example: 44100 frames give
  // an estimate of 176400 bytes, with the header not counted.
  frames = std::clamp<int64_t>(frames, 0, INT64_MAX / (EXPORT_CHANNELS * EXPORT_BYTES_PER_SAMPLE));
  int64_t estimate = frames * EXPORT_CHANNELS * EXPORT_BYTES_PER_SAMPLE;
  if (s->setEstimatedSize != nullptr) s->setEstimatedSize(s->host, estimate);
  LogChannel::log("Estimated Size = %llu(samps) (%llu)", static_cast<unsigned long long>(frames),
                  static_cast<unsigned long long>(estimate));
  if (s->setDescription != nullptr) s->setDescription(s->host, text16(EXPORT_DESCRIPTION).data());
  // The settings kind is only logged and does not change what was set above.
  int32_t kind = getInt(s->getSettingsKind);
  if (kind == 0) LogChannel::log("Got FixAll");
  if (kind == 1) LogChannel::log("Got Favor Input");
  if (kind == 2) LogChannel::log("Got Private Settings");
  LogChannel::log("Raw Parameter Number = %d", kind);
  return AMIO_OK;
}

int32_t AmioWriter::runExportDialog(const AmioExportSettings* settings) {
  if (settings == nullptr) return AMIO_BAD_REQUEST;
  // No dialog is shown; the result is set to 0 and the call succeeds.
  if (settings->setDialogResult != nullptr) settings->setDialogResult(settings->host, 0);
  return AMIO_OK;
}

Pack* AmioWriter::writeStart(const AmioChar16* path, const AmioFileInfo* info) {
  if (info == nullptr && path == nullptr) return nullptr;
  std::string narrow = AmioReader::pathFromHost(path, info);
  LogChannel::log("wFile: %s", narrow.c_str());
  auto* pack = new Pack();
  pack->setPath(narrow);
  // Any existing file at the path is truncated.
  pack->file_.create(narrow);

  const AmioOutputFormat* format = nullptr;
  const AmioPrivateChunks* chunks = nullptr;
  if (info != nullptr) {
    // The host gets the Pack as its file handle before the header is written.
    if (info->setFileHandle != nullptr) info->setFileHandle(info->host, pack);
    if (info->getOutputFormat != nullptr) format = info->getOutputFormat(info->host);
    if (info->getPrivateChunks != nullptr) chunks = info->getPrivateChunks(info->host);
  }
  if (format != nullptr) {
    if (format->getSampleRate != nullptr) pack->sample_rate_ = format->getSampleRate(format->host);
    if (format->getChannels != nullptr) pack->channels_ = format->getChannels(format->host);
    if (format->getFrameCount != nullptr)
      pack->frames_to_write_ = std::max<int64_t>(0, format->getFrameCount(format->host));
    if (format->getSampleType != nullptr) pack->sample_type_ = format->getSampleType(format->host);
    // The bit width follows the host's sample type, not the 16 bits that getExportSettingsInfo
    // announced.
    pack->bits_per_sample_ = bitsOfSampleType(pack->sample_type_);
  }
  if (chunks != nullptr && chunks->getChunkCount != nullptr)
    pack->host_chunk_count_ = std::max(0, chunks->getChunkCount(chunks->host));
  LogChannel::log("Num Chunks %d", pack->host_chunk_count_);

  for (int32_t i = 0; i < pack->host_chunk_count_; ++i) {
    char typeText[MAX_TYPE_TEXT] = {0};
    if (chunks->getChunkType != nullptr)
      chunks->getChunkType(chunks->host, i, typeText, static_cast<int32_t>(sizeof typeText));
    typeText[sizeof typeText - 1] = '\0';
    uint32_t size = chunks->getChunkSize != nullptr ? chunks->getChunkSize(chunks->host, i) : 0;
    float hint = chunks->getChunkHint != nullptr ? chunks->getChunkHint(chunks->host, i) : 0.0f;
    LogChannel::log("ID (%s) \r\nsize (%d) \r\nhint (%d)", typeText, static_cast<int>(size),
                    static_cast<int>(hint * HINT_SCALE));
    // Every host chunk is remembered, by type and size, for the log in writeFinish.
    pack->host_chunks_.emplace_back(typeText, size);
    // The whole type text must match, so an empty or partial type is no XMP.
    if (!sameTypeText(typeText, AmioReader::XMP_HOST_CHUNK_TYPE) || chunks->copyChunk == nullptr)
      continue;
    if (static_cast<int64_t>(size) > MAX_XMP_SIZE) {
      LogChannel::log("XMP chunk of %u bytes ignored", static_cast<unsigned>(size));
      continue;
    }
    std::string data(size, '\0');
    // The copy is trimmed to what the host reports copying, never past the requested size.
    uint32_t copied = chunks->copyChunk(chunks->host, i, data.data(), size);
    data.resize(std::min(copied, size));
    // An odd length gets a zero pad byte, since RIFF chunk bodies are padded to an even size.
    if (data.size() % 2 != 0) data += '\0';
    // If several chunks match the XMP type, the last one wins.
    pack->xmp_buffer_ = chunkHeaderFor(data);
  }

  std::string header = "RIFF";
  // Placeholder RIFF size, patched in writeFinish.
  putLittle(header, 0, 4);
  header += "WAVE";
  header += "fmt ";
  putLittle(header, FMT_BODY_SIZE, 4);
  // Channels are clamped to the 16-bit field and the rate floored at zero.
  int64_t channels = std::clamp<int64_t>(pack->channels_, 0, UINT16_MAX);
  int64_t rate = std::max<int64_t>(0, pack->sample_rate_);
  int64_t bits = pack->bits_per_sample_;
  putLittle(header, FORMAT_PCM, 2);
  putLittle(header, static_cast<uint32_t>(channels), 2);
  putLittle(header, clamp32(rate), 4);
  // Byte rate, for example 2 × 44100 × 16 / 8 = 176400. The block align below is 2 × 16 / 8 = 4.
  putLittle(header, clamp32(channels * rate * bits / 8), 4);
  putLittle(header, static_cast<uint32_t>(channels * bits / 8 & 0xFFFF), 2);
  putLittle(header, static_cast<uint32_t>(bits), 2);
  // The header is 36 bytes, so it ends exactly at SCOT_OFFSET.
  pack->file_.write(header.data(), static_cast<int64_t>(header.size()));

  // The record and data header are deferred to the first block or to writeFinish.
  pack->first_write_pending_ = true;
  if (info != nullptr) {
    if (info->setFileValue != nullptr) info->setFileValue(info->host, WRITE_FILE_VALUE);
    if (info->setFormatName != nullptr) info->setFormatName(info->host, AmioReader::FORMAT_NAME);
  }
  return pack;
}

bool AmioWriter::loadXmp(Pack& pack, std::string& xmp) {
  // Host XMP collected in writeStart takes precedence; its header is stripped, but a pad byte may
  // remain.
  if (!pack.xmp_buffer_.empty()) {
    xmp = pack.xmp_buffer_.substr(XmpPacket::CHUNK_HEADER_SIZE);
    return true;
  }
  if (pack.getSidecarPath().empty() || !Platform::fileExists(pack.getSidecarPath())) return false;
  // A FIFO would block the export for good and a folder reads as nothing:
  // only a regular file is opened at all.
  if (!Platform::isRegularFile(pack.getSidecarPath())) {
    LogChannel::log("Sidecar %s ignored: not a regular file", pack.getSidecarPath().c_str());
    return false;
  }
  FileHandle sidecar;
  if (!sidecar.openRead(pack.getSidecarPath())) return false;
  int64_t length = sidecar.length();
  if (length < 0 || length > MAX_XMP_SIZE) return false;
  std::string data(static_cast<std::size_t>(length), '\0');
  // The buffer is trimmed to the bytes actually read.
  data.resize(static_cast<std::size_t>(sidecar.read(data.data(), length)));
  // The sidecar's packet is kept with a chunk header, so the next call takes the branch above.
  pack.xmp_buffer_ = chunkHeaderFor(data);
  xmp = data;
  return true;
}

void AmioWriter::writeRecordAndDataHeader(Pack& pack) {
  // Cleared first so the record is written only once, whichever caller reaches it.
  pack.first_write_pending_ = false;
  std::string xmp;
  if (loadXmp(pack, xmp)) {
    XmpPacket::FileFacts facts;
    facts.sample_rate = pack.sample_rate_;
    facts.frames_to_write = pack.frames_to_write_;
    facts.channels = pack.channels_;
    facts.file_cart = pack.getFileCart();
    // Without XMP, the record is written as the Pack already holds it.
    XmpPacket::fill(pack.scot_, xmp, facts);
  }
  std::string chunks(reinterpret_cast<const char*>(pack.scot_.getRecord()),
                     ScotRecord::RECORD_SIZE);
  chunks += "data";
  int64_t frameBytes = int64_t{pack.bits_per_sample_ / 8} * std::max(0, pack.channels_);
  // This size is provisional. Example: 44100 frames of 16-bit stereo give 176400. A zero frame
  // size or an overflowing product writes 0, and writeFinish rewrites it from the real length.
  int64_t dataSize = frameBytes > 0 && pack.frames_to_write_ <= INT64_MAX / frameBytes
                         ? pack.frames_to_write_ * frameBytes
                         : 0;
  putLittle(chunks, clamp32(dataSize), 4);
  pack.file_.seekTo(SCOT_OFFSET);
  // The data header lands on DATA_OFFSET − 8 only when the record ends at DATA_HEADER_OFFSET,
  // which writeFinish's patch at DATA_OFFSET − 4 relies on.
  pack.file_.write(chunks.data(), static_cast<int64_t>(chunks.size()));
  pack.write_data_offset_ = DATA_OFFSET;
}

int32_t AmioWriter::writeSamples(Pack& pack, const AmioSampleBuffers* buffers) {
  if (buffers == nullptr || buffers->getFrameCount == nullptr ||
      buffers->getStartFrame == nullptr || buffers->getChannelBuffer == nullptr) {
    return AMIO_BAD_REQUEST;
  }
  int64_t frames = buffers->getFrameCount(buffers->host);
  int64_t start = buffers->getStartFrame(buffers->host);
  int32_t channels = pack.channels_;
  // Only what the buffers hold is interleaved: 16-bit samples, one or two channels.
  if (channels < 1 || channels > 2 || pack.bits_per_sample_ != EXPORT_BITS || frames < 0 ||
      start < 0) {
    return AMIO_BAD_REQUEST;
  }
  int64_t frameBytes = int64_t{EXPORT_BYTES_PER_SAMPLE} * channels;
  int64_t bytes = frames * frameBytes;
  // The start bound keeps DATA_OFFSET plus start times frame bytes inside int64.
  if (bytes >= MAX_BLOCK_BYTES || start > (INT64_MAX - DATA_OFFSET) / frameBytes)
    return AMIO_BAD_REQUEST;
  const int16_t* channel[2] = {nullptr, nullptr};
  for (int32_t c = 0; c < channels; ++c) {
    channel[c] = buffers->getChannelBuffer(buffers->host, c);
    // A null channel buffer is allowed only for an empty block.
    if (channel[c] == nullptr && frames > 0) return AMIO_BAD_REQUEST;
  }

  if (pack.first_write_pending_) writeRecordAndDataHeader(pack);
  pack.sample_buffer_.assign(static_cast<std::size_t>(bytes), 0);
  for (int64_t i = 0; i < frames; ++i) {
    for (int32_t c = 0; c < channels; ++c) {
      auto sample = static_cast<uint16_t>(channel[c][i]);
      // Example: in stereo, frame 3 channel 1 goes at 3 × 4 + 2 = 14.
      std::size_t at = static_cast<std::size_t>(i * frameBytes + c * EXPORT_BYTES_PER_SAMPLE);
      pack.sample_buffer_[at] = static_cast<uint8_t>(sample & 0xFF);
      pack.sample_buffer_[at + 1] = static_cast<uint8_t>(sample >> 8);
    }
  }
  // Blocks are placed by their start frame, so they may arrive in any order. Example: start 1000
  // in stereo writes at 484 + 4000 = 4484.
  if (pack.file_.seekTo(pack.write_data_offset_ + start * frameBytes) >= 0) {
    pack.file_.write(pack.sample_buffer_.data(), bytes);
  }
  return AMIO_OK;
}

int32_t AmioWriter::writeFinish(Pack& pack) {
  // A file whose every block was refused still gets its record and data header.
  if (pack.first_write_pending_) writeRecordAndDataHeader(pack);
  int64_t length = pack.file_.length();
  if (length >= 0) {
    std::string size;
    // Example: a file of 484 + 176400 = 176884 bytes gets a RIFF size of 176876. A file of 8 bytes
    // or fewer stores its length as it is.
    putLittle(size, clamp32(length > RIFF_PREAMBLE ? length - RIFF_PREAMBLE : length), 4);
    pack.file_.seekTo(RIFF_SIZE_OFFSET);
    pack.file_.write(size.data(), 4);
    // The data chunk holds what was written, whatever the host announced.
    if (length >= DATA_OFFSET) {
      std::string dataSize;
      // The data chunk size is the real length minus DATA_OFFSET, 176400 in the example above.
      putLittle(dataSize, clamp32(length - DATA_OFFSET), 4);
      pack.file_.seekTo(DATA_OFFSET - 4);
      pack.file_.write(dataSize.data(), 4);
    }
  }
  pack.file_.close();
  // A message box is shown on every finish, before the chunk list is logged.
  Platform::showMessageBox(SAVED_TEXT, SAVED_CAPTION);
  for (const auto& chunk : pack.host_chunks_) {
    LogChannel::log("Chunks: %s %d ", chunk.first.c_str(), static_cast<int>(chunk.second));
  }
  return AMIO_OK;
}

}  // namespace sonorel::amio
