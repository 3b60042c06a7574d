#include "wav_report.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "ccxx/exception.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_audio_file.h"

namespace sonorel {
namespace tool {

namespace {

constexpr unsigned PATH_LEVEL = 0;
constexpr unsigned TOP_CHUNK_LEVEL = 1;
constexpr int MILLISECONDS_PER_SECOND = 1000;

// The items of a LIST INFO chunk are texts (title, artist, comment, ...).
bool isInfoList(const ChunkPtr& chunk) {
  auto list = ccxx::dynamicPointerCast<ListChunk>(chunk);
  return !list.isNull() && list->getListType() == "INFO";
}

std::string infoText(const ChunkPtr& chunk) {
  auto item = ccxx::dynamicPointerCast<OpaqueChunk>(chunk);
  if (item.isNull()) return std::string();
  const ccxx::Blob& data = item->getData();
  const char* bytes = reinterpret_cast<const char*>(data.getData());
  return std::string(bytes, std::find(bytes, bytes + data.getLength(), '\0'));
}

// Reads the chunks of the current level and, depth first, of the containers inside it.
void walkLevel(RIFFAudioFile& file, std::vector<ChunkEntry>& out, ccxx::uint32& data_length,
               std::vector<std::string>& errors, bool in_info_list = false) {
  for (;;) {
    ccxx::String type = file.readChunkHeader();
    if (type.isEmpty()) return;
    ChunkEntry entry;
    entry.type = type.str();
    entry.offset = file.getCurrentChunkOffset();
    entry.length = file.getCurrentChunkLength();
    if (entry.type == "data") {
      ccxx::int64 held = file.getSize() - entry.offset - static_cast<ccxx::int64>(Chunk::HEADER_LENGTH);
      data_length = static_cast<ccxx::uint32>(
          std::max<ccxx::int64>(0, std::min<ccxx::int64>(entry.length, held)));
    }
    try {
      entry.chunk = file.readChunk();
    } catch (const ccxx::Exception& e) {
      // The walk goes on: the next header read skips what is left of this chunk.
      entry.error = e.what();
      errors.push_back("chunk '" + WavReport::printableType(entry.type) + "' at offset " +
                       std::to_string(entry.offset) + ": " + e.what());
    }
    if (in_info_list) entry.text = infoText(entry.chunk);
    if (entry.chunk && entry.chunk->isContainer()) {
      ccxx::uint32 depth = file.getChunkDepth();
      walkLevel(file, entry.children, data_length, errors, isInfoList(entry.chunk));
      // A malformed level resets the depth; then there is no level left to close.
      if (file.getChunkDepth() == depth) file.readChunkFinal();
    }
    out.push_back(std::move(entry));
  }
}

void printEntries(std::ostream& os, const std::vector<ChunkEntry>& entries, unsigned level) {
  for (const ChunkEntry& entry : entries) {
    Chunk::indent(os, level) << "'" << WavReport::printableType(entry.type) << "' at offset "
                             << entry.offset << ", length " << entry.length << "\n";
    if (entry.chunk) entry.chunk->dump(os, level + 1);
    if (!entry.text.empty()) Chunk::label(os, level + 1, "Text:") << entry.text << "\n";
    if (!entry.error.empty()) Chunk::label(os, level + 1, "Error:") << entry.error << "\n";
    printEntries(os, entry.children, level + 1);
  }
}

}  // namespace

WavReport WavReport::inspect(const std::string& path) {
  WavReport report;
  report.path_ = path;
  try {
    RIFFAudioFile file{ccxx::String(path)};
    file.open(ccxx::IO_READ);
    try {
      walkLevel(file, report.chunks_, report.data_length_, report.errors_);
    } catch (const ccxx::Exception& e) {
      report.errors_.push_back(e.what());
    }
    try {
      report.format_ = file.readAudioDataInitial();
      report.has_format_ = true;
    } catch (const ccxx::Exception& e) {
      report.errors_.push_back(e.what());
    }
  } catch (const ccxx::Exception& e) {
    report.errors_.push_back(e.what());
  } catch (const std::exception& e) {
    report.errors_.push_back(e.what());
  }
  return report;
}

void WavReport::print(std::ostream& os) const {
  Chunk::indent(os, PATH_LEVEL) << path_ << "\n";
  printEntries(os, chunks_, TOP_CHUNK_LEVEL);
  if (!has_format_) return;
  Chunk::indent(os, TOP_CHUNK_LEVEL) << "Audio format\n";
  unsigned level = TOP_CHUNK_LEVEL + 1;
  Chunk::label(os, level, "Encoding:") << encodingName(format_.getEncoding()) << "\n";
  Chunk::label(os, level, "Channels:") << format_.getChannels() << "\n";
  Chunk::label(os, level, "Sample rate:") << format_.getSampleRate() << "\n";
  Chunk::label(os, level, "Bits per sample:") << format_.getBitsPerSample() << "\n";
  if (format_.getEncoding() == ENCODING_PCM16 && format_.getChannels() != 0 &&
      format_.getSampleRate() != 0) {
    ccxx::uint32 samples = format_.encodedBytesToSamples(data_length_);
    ccxx::uint32 ms = format_.samplesToTime(samples);
    Chunk::label(os, level, "Duration:")
        << ms / MILLISECONDS_PER_SECOND << "." << std::setw(3) << std::setfill('0')
        << ms % MILLISECONDS_PER_SECOND << std::setfill(' ') << " s (" << samples
        << " samples)\n";
  }
}

const char* WavReport::encodingName(Encoding encoding) {
  switch (encoding) {
    case ENCODING_UNSUPPORTED:
      return "unsupported";
    case ENCODING_UNKNOWN:
      return "unknown";
    case ENCODING_PCM16:
      return "PCM16";
    case ENCODING_MPEG1_LAYER1:
      return "MPEG-1 Layer I";
    case ENCODING_MPEG1_LAYER2:
      return "MPEG-1 Layer II";
    case ENCODING_MPEG1_LAYER3:
      return "MPEG-1 Layer III";
    case ENCODING_APTX:
      return "apt-X";
    default:
      return "other";
  }
}

std::string WavReport::printableType(const std::string& type) {
  std::string out;
  for (unsigned char c : type) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

}  // namespace tool
}  // namespace sonorel
