/*
 * Gathers what a WAVE file holds and prints it as indented text. inspect reads the file through
 * WaveFile with a cap on the bytes kept of unknown chunks, and copies the chunk tree, errors,
 * warnings and, when there is audio, the format. Any exception becomes an error entry, so a report
 * comes back even for an unreadable file. print then writes the path, the chunk tree through
 * printEntries, the warnings and the audio format, deriving a duration only for linear PCM.
 */
#include "wav_report.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>

#include "ccxx/exception.h"
#include "json_text.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/wave/wave_file.h"

namespace sonorel {
namespace tool {

namespace {

// Indent levels: the path at the margin, top-level chunks and the audio format section one level
// in.
constexpr unsigned PATH_LEVEL = 0;
constexpr unsigned TOP_CHUNK_LEVEL = 1;
constexpr int MILLISECONDS_PER_SECOND = 1000;
// Bytes kept of a chunk that has no class of its own: enough for any text of a LIST INFO item
// that people read, and a bound on what a chunk claiming gigabytes can cost.
constexpr size_t MAX_KEPT_BYTES = 64 * 1024;

// Prints the tree of entries with a stack of its own rather than by recursion.
void printEntries(std::ostream& os, const std::vector<ChunkEntry>& top, unsigned top_level) {
  // One frame per list being printed: the list, the index of its next entry, and the indent level
  // of its entries.
  struct Frame {
    const std::vector<ChunkEntry>* entries;
    size_t next;
    unsigned level;
  };
  std::vector<Frame> stack{{&top, 0, top_level}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.entries->size()) {
      stack.pop_back();
      continue;
    }
    const ChunkEntry& entry = (*frame.entries)[frame.next++];
    // Copied because the push_back below may reallocate stack and leave frame pointing at freed
    // memory.
    const unsigned level = frame.level;
    // Entries that are no chunks get only their kind, offset and length.
    if (entry.kind != ChunkEntry::Kind::CHUNK) {
      Chunk::indent(os, level) << entryKindName(entry.kind) << " at offset " << entry.offset
                               << ", length " << entry.length << "\n";
      continue;
    }
    Chunk::indent(os, level) << "'" << WavReport::printableType(entry.type) << "' at offset "
                             << entry.offset << ", length " << entry.length << "\n";
    if (entry.chunk) {
      for (const std::string& line : dumpLines(*entry.chunk)) {
        // Blank lines stay empty, as the dump writes them.
        if (!line.empty()) Chunk::indent(os, level + 1) << line;
        os << "\n";
      }
    } else if (entry.error.empty()) {
      Chunk::indent(os, level + 1) << unreadChunkLine(entry) << "\n";
    }
    if (!entry.text.empty())
      Chunk::label(os, level + 1, "Text:") << terminalSafe(entry.text) << "\n";
    if (!entry.error.empty())
      Chunk::label(os, level + 1, "Error:") << terminalSafe(entry.error) << "\n";
    // Pushed after this entry's lines, so its children print right beneath it, one level deeper,
    // before its next sibling.
    if (!entry.children.empty()) stack.push_back({&entry.children, 0, level + 1});
  }
}

}  // namespace

WavReport WavReport::inspect(const std::string& path) {
  WavReport report;
  report.path_ = path;
  try {
    WaveFile::Limits limits;
    // Bodies of chunks with no class of their own are kept only up to MAX_KEPT_BYTES.
    limits.max_opaque_bytes = MAX_KEPT_BYTES;
    WaveFile wave = WaveFile::read(ccxx::String(path), limits);
    report.chunks_ = wave.getChunks();
    report.errors_ = wave.getErrors();
    report.warnings_ = wave.getWarnings();
    if (wave.hasAudio()) {
      report.format_ = wave.getAudioFormat();
      report.has_format_ = true;
      // The audio is the data chunk that the reader found, whatever the walk could list.
      report.data_length_ = static_cast<ccxx::uint32>(wave.getDataLength());
      // With no format chunk the sample format keeps its defaults, kind OTHER and no channels, so
      // no duration is printed.
      if (!wave.getFormatChunk().isNull())
        report.sample_format_ = SampleFormat::fromChunk(*wave.getFormatChunk());
    }
  } catch (const ccxx::Exception& e) {
    // If WaveFile::read throws, the report holds only this error and no chunks.
    report.errors_.push_back(e.what());
  } catch (const std::exception& e) {
    report.errors_.push_back(e.what());
  }
  return report;
}

std::string unreadChunkLine(const ChunkEntry& entry) {
  return "(" + std::to_string(entry.held) + " bytes of opaque data)";
}

void WavReport::print(std::ostream& os) const {
  Chunk::indent(os, PATH_LEVEL) << terminalSafe(path_) << "\n";
  printEntries(os, chunks_, TOP_CHUNK_LEVEL);
  for (const std::string& warning : warnings_)
    Chunk::label(os, TOP_CHUNK_LEVEL, "Warning:") << terminalSafe(warning) << "\n";
  if (!has_format_) return;
  Chunk::indent(os, TOP_CHUNK_LEVEL) << "Audio format\n";
  unsigned level = TOP_CHUNK_LEVEL + 1;
  Chunk::label(os, level, "Encoding:") << encodingName(format_.getEncoding()) << "\n";
  Chunk::label(os, level, "Sample format:") << sample_format_.describe() << "\n";
  Chunk::label(os, level, "Channels:") << format_.getChannels() << "\n";
  Chunk::label(os, level, "Sample rate:") << format_.getSampleRate() << "\n";
  Chunk::label(os, level, "Bits per sample:") << format_.getBitsPerSample() << "\n";
  // Linear PCM of any width has a fixed frame size, so its duration follows from the length.
  if (sample_format_.isConvertiblePCM() && sample_format_.sample_rate != 0 &&
      sample_format_.frameBytes() != 0) {
    ccxx::uint64 frames = data_length_ / sample_format_.frameBytes();
    // Example: 441000 bytes of 16-bit stereo are 110250 frames; at 44100 Hz that is 2500 ms,
    // printed as 2.500 s. Milliseconds are truncated, not rounded.
    ccxx::uint64 ms = frames * MILLISECONDS_PER_SECOND / sample_format_.sample_rate;
    // The fill is set back to a space because it stays on the stream for later output.
    Chunk::label(os, level, "Duration:")
        << ms / MILLISECONDS_PER_SECOND << "." << std::setw(3) << std::setfill('0')
        << ms % MILLISECONDS_PER_SECOND << std::setfill(' ') << " s (" << frames << " samples)\n";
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
    // Encodings not listed above print as other.
    default:
      return "other";
  }
}

std::string WavReport::printableType(const std::string& type) { return printableChunkType(type); }

}  // namespace tool
}  // namespace sonorel
