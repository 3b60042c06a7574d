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
#include "sonorel/riff/riff_audio_file.h"

namespace sonorel {
namespace tool {

namespace {

constexpr unsigned PATH_LEVEL = 0;
constexpr unsigned TOP_CHUNK_LEVEL = 1;
constexpr int MILLISECONDS_PER_SECOND = 1000;
constexpr char FIRST_PRINTABLE = 0x20;
constexpr char LAST_PRINTABLE = 0x7E;
// Entries listed at most: far more than the chunks of any real file (a LIST with a label for each
// of thousands of cue points), and a bound on the memory that a file made of nothing but empty
// chunks can take.
constexpr size_t MAX_ENTRIES = 100000;
// Bytes kept of a chunk that has no class of its own: enough for any text of a LIST INFO item
// that people read, and a bound on what a chunk claiming gigabytes can cost.
constexpr size_t MAX_KEPT_BYTES = 64 * 1024;

// A chunk of a type without a class of its own, read for showing only: it keeps its first bytes
// (the text of a LIST INFO item) and the number of body bytes the file holds, never the whole
// body, which can be as long as the file.
class ShownChunk : public Chunk {
 public:
  ShownChunk(const ccxx::String& type, ccxx::uint32 length) : Chunk(type, length) {}

  void read(ccxx::DataReader& reader) override {
    // The chunk's context ends at its body (its pad byte included) or at the end of the file.
    ccxx::int64 held =
        std::min<ccxx::int64>(getLength(), std::max<ccxx::int64>(reader.getRemaining(), 0));
    held_ = static_cast<ccxx::uint32>(held);
    head_.resize(std::min<size_t>(held_, MAX_KEPT_BYTES));
    head_.resize(reader.readAvailable(reinterpret_cast<ccxx::uint8*>(&head_[0]), head_.size()));
  }
  void write(ccxx::DataWriter&) override {
    throw ccxx::IOException("a chunk read for showing is not written");
  }
  void dump(std::ostream& os, unsigned indent) const override {
    Chunk::indent(os, indent) << '(' << held_ << " bytes of opaque data)\n";
  }

  // The body up to its first zero byte, or the bytes kept.
  std::string text() const { return head_.substr(0, head_.find('\0')); }

 private:
  std::string head_;
  ccxx::uint32 held_ = 0;
};

// The file as `info` reads it: chunks without a class of their own are ShownChunks, and the
// last fmt and data chunks made are kept track of, so that after readAudioDataInitial() they are
// the ones that describe and hold the audio.
class InspectedFile : public RIFFAudioFile {
 public:
  explicit InspectedFile(const ccxx::String& path) : RIFFAudioFile(path) {}

  // Bytes of the body of the data chunk made last that the file really holds (its header may
  // claim more); 0 before one.
  ccxx::uint32 getDataLength() const { return data_length_; }
  // The fmt chunk made last; null before one.
  const FormatChunk* getFormatChunk() const {
    return dynamic_cast<const FormatChunk*>(format_chunk_.get());
  }

 protected:
  ChunkPtr makeChunk(const ccxx::String& type, ccxx::uint32 length) override {
    ChunkPtr chunk = RIFFAudioFile::makeChunk(type, length);
    if (type == DataChunk::TYPE_ID) {
      ccxx::int64 held =
          getSize() - getCurrentChunkOffset() - static_cast<ccxx::int64>(Chunk::HEADER_LENGTH);
      data_length_ =
          static_cast<ccxx::uint32>(std::max<ccxx::int64>(0, std::min<ccxx::int64>(length, held)));
    }
    if (type == FormatChunk::TYPE_ID) format_chunk_ = chunk;
    if (ccxx::dynamicPointerCast<OpaqueChunk>(chunk).isNull()) return chunk;
    return ccxx::makeShared<ShownChunk>(type, length);
  }

 private:
  ccxx::uint32 data_length_ = 0;
  ChunkPtr format_chunk_;
};

// The items of a LIST INFO chunk are texts (title, artist, comment, ...).
bool isInfoList(const ChunkPtr& chunk) {
  auto list = ccxx::dynamicPointerCast<ListChunk>(chunk);
  return !list.isNull() && list->getListType() == "INFO";
}

std::string infoText(const ChunkPtr& chunk) {
  auto item = ccxx::dynamicPointerCast<ShownChunk>(chunk);
  return item.isNull() ? std::string() : item->text();
}

// Past the end of the RIFF chunk, only what looks like a chunk is shown as one: a type of
// printable ASCII and a length that fits in the file.
bool isPlausibleHeader(const std::string& type, ccxx::int64 offset, ccxx::int64 length,
                       ccxx::int64 file_size) {
  bool printable = std::all_of(type.begin(), type.end(),
                               [](char c) { return c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE; });
  return printable && length <= file_size - offset - static_cast<ccxx::int64>(Chunk::HEADER_LENGTH);
}

std::string plural(ccxx::int64 n, const char* one, const char* more) {
  return std::to_string(n) + " " + (n == 1 ? one : more);
}

ChunkEntry makeSpan(ChunkEntry::Kind kind, ccxx::int64 offset, ccxx::int64 length) {
  ChunkEntry entry;
  entry.kind = kind;
  entry.offset = offset;
  entry.length = length;
  return entry;
}

// Reads every level of a file into entries, with a stack of its own rather than by recursion, so
// that the depth of the file's nesting never becomes depth of the call stack; the reader's depth
// limit ends a branch that goes too deep. At the top level, the first chunk is the file's
// container; what follows it is shown as chunks while it reads as plausible headers, and the
// rest as one entry of trailing bytes.
class ChunkWalk {
 public:
  explicit ChunkWalk(RIFFAudioFile& file) : file_(file), file_size_(file.getSize()) {}

  void run(std::vector<ChunkEntry>& top);

  std::vector<std::string>& getErrors() { return errors_; }
  std::vector<std::string>& getWarnings() { return warnings_; }

 private:
  struct Level {
    std::vector<ChunkEntry>* entries;
    bool info_list;
    // The reader's depth inside this level.
    ccxx::uint32 depth;
  };

  // Past the container, at what the last header read found: when it is no chunk, adds the rest
  // of the file as one entry of trailing bytes and returns true.
  bool endsWithTrailingBytes(const ccxx::String& type, std::vector<ChunkEntry>& top);
  // When no entry may be added any more, says so and returns true.
  bool isFull(const ccxx::String& type);
  // The entry of the chunk whose header was read last, its body read.
  ChunkEntry readEntry(const ccxx::String& type, const Level& level);

  RIFFAudioFile& file_;
  const ccxx::int64 file_size_;
  std::vector<Level> levels_;
  size_t entries_ = 0;
  // The top-level chunks met, and where the next one starts (-1 before the first).
  ccxx::int64 top_chunks_ = 0;
  ccxx::int64 next_top_offset_ = -1;
  // Chunks after the container.
  ccxx::int64 chunks_after_ = 0;
  ccxx::int64 first_after_ = -1;
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

void ChunkWalk::run(std::vector<ChunkEntry>& top) {
  levels_.assign(1, Level{&top, false, file_.getChunkDepth()});
  while (!levels_.empty()) {
    const Level level = levels_.back();
    const bool after_container = levels_.size() == 1 && top_chunks_ > 0;
    ccxx::String type = file_.readChunkHeader();
    if (after_container && endsWithTrailingBytes(type, top)) break;
    if (isFull(type)) break;
    if (file_.getZeroPaddingLength() > 0) {
      level.entries->push_back(makeSpan(ChunkEntry::Kind::ZERO_PADDING,
                                        file_.getZeroPaddingOffset(),
                                        file_.getZeroPaddingLength()));
      ++entries_;
    }
    if (type.isEmpty()) {
      levels_.pop_back();
      // A malformed level resets the depth; then there is no level left to close.
      if (!levels_.empty() && file_.getChunkDepth() == level.depth) file_.readChunkFinal();
      continue;
    }
    if (after_container && chunks_after_++ == 0) first_after_ = file_.getCurrentChunkOffset();
    ChunkEntry entry = readEntry(type, level);
    bool enter = entry.chunk && entry.chunk->isContainer();
    bool info_list = enter && isInfoList(entry.chunk);
    level.entries->push_back(std::move(entry));
    ++entries_;
    // Only the innermost level's list grows, so the lists of the levels around it stay put.
    if (enter)
      levels_.push_back({&level.entries->back().children, info_list, file_.getChunkDepth()});
  }
  if (chunks_after_ > 0) {
    warnings_.insert(warnings_.begin(), plural(chunks_after_, "chunk", "chunks") +
                                            " after the end of the RIFF chunk, from offset " +
                                            std::to_string(first_after_));
  }
}

bool ChunkWalk::endsWithTrailingBytes(const ccxx::String& type, std::vector<ChunkEntry>& top) {
  ccxx::int64 from = -1;
  if (file_.getZeroPaddingLength() > 0) {
    from = file_.getZeroPaddingOffset();
  } else if (!type.isEmpty()) {
    if (!isPlausibleHeader(type.str(), file_.getCurrentChunkOffset(), file_.getCurrentChunkLength(),
                           file_size_))
      from = file_.getCurrentChunkOffset();
  } else if (next_top_offset_ < file_size_) {
    // Stray bytes, too few for a header.
    from = next_top_offset_;
  }
  if (from < 0) return false;
  top.push_back(makeSpan(ChunkEntry::Kind::TRAILING_BYTES, from, file_size_ - from));
  warnings_.push_back(plural(file_size_ - from, "byte", "bytes") +
                      " after the end of the RIFF chunk, from offset " + std::to_string(from) +
                      ", are not chunks");
  return true;
}

bool ChunkWalk::isFull(const ccxx::String& type) {
  bool padding = file_.getZeroPaddingLength() > 0;
  if (entries_ < MAX_ENTRIES || (!padding && type.isEmpty())) return false;
  ccxx::int64 from = padding ? file_.getZeroPaddingOffset() : file_.getCurrentChunkOffset();
  warnings_.push_back("more than " + std::to_string(MAX_ENTRIES) + " chunks: those from offset " +
                      std::to_string(from) + " on are not shown");
  return true;
}

ChunkEntry ChunkWalk::readEntry(const ccxx::String& type, const Level& level) {
  ChunkEntry entry;
  entry.type = type.str();
  entry.offset = file_.getCurrentChunkOffset();
  entry.length = file_.getCurrentChunkLength();
  if (levels_.size() == 1) {
    ++top_chunks_;
    next_top_offset_ = std::min(entry.offset + static_cast<ccxx::int64>(Chunk::HEADER_LENGTH) +
                                    entry.length + entry.length % 2,
                                file_size_);
  }
  try {
    entry.chunk = file_.readChunk();
  } catch (const ccxx::Exception& e) {
    // The walk goes on: the next header read skips what is left of this chunk.
    entry.error = e.what();
    errors_.push_back("chunk '" + WavReport::printableType(entry.type) + "' at offset " +
                      std::to_string(entry.offset) + ": " + e.what());
  }
  if (level.info_list) entry.text = infoText(entry.chunk);
  return entry;
}

// Prints the tree of entries with a stack of its own rather than by recursion.
void printEntries(std::ostream& os, const std::vector<ChunkEntry>& top, unsigned top_level) {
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
    const unsigned level = frame.level;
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
    }
    if (!entry.text.empty())
      Chunk::label(os, level + 1, "Text:") << terminalSafe(entry.text) << "\n";
    if (!entry.error.empty())
      Chunk::label(os, level + 1, "Error:") << terminalSafe(entry.error) << "\n";
    if (!entry.children.empty()) stack.push_back({&entry.children, 0, level + 1});
  }
}

}  // namespace

WavReport WavReport::inspect(const std::string& path) {
  WavReport report;
  report.path_ = path;
  try {
    InspectedFile file{ccxx::String(path)};
    file.open(ccxx::IO_READ);
    ChunkWalk walk(file);
    try {
      walk.run(report.chunks_);
    } catch (const ccxx::Exception& e) {
      walk.getErrors().push_back(e.what());
    }
    report.errors_ = std::move(walk.getErrors());
    report.warnings_ = std::move(walk.getWarnings());
    try {
      report.format_ = file.readAudioDataInitial();
      report.has_format_ = true;
      // The audio is the data chunk that the reader found, whatever the walk could list.
      report.data_length_ = file.getDataLength();
      if (const FormatChunk* fmt = file.getFormatChunk())
        report.sample_format_ = SampleFormat::fromChunk(*fmt);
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
    ccxx::uint64 ms = frames * MILLISECONDS_PER_SECOND / sample_format_.sample_rate;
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
    default:
      return "other";
  }
}

std::string WavReport::printableType(const std::string& type) {
  std::string out;
  for (unsigned char c : type) {
    if (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE && c != '\\') {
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
