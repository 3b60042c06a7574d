#define LOG_SOURCE "wave_file"

#include "sonorel/wave/wave_file.h"

#include <algorithm>
#include <cstdio>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/broadcast/waveform_chunk.h"
#include "sonorel/riff/binary_chunk.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "sonorel/wave/copied_chunk.h"

namespace sonorel {

namespace {

using ccxx::int64;
constexpr char FIRST_PRINTABLE = 0x20;
constexpr char LAST_PRINTABLE = 0x7E;
constexpr int64 HEADER = Chunk::HEADER_LENGTH;

// A chunk of a type without a class of its own that is too long to keep: listed, not read.
class UnreadChunk : public Chunk {
 public:
  UnreadChunk(const ccxx::String& type, ccxx::uint32 length) : Chunk(type, length) {}
  void read(ccxx::DataReader&) override {}
  void write(ccxx::DataWriter&) override {
    throw ccxx::IOException("a chunk that was not read cannot be written");
  }
  void dump(std::ostream&, unsigned) const override {}
};

// The file as the walk reads it: long chunks without a class are not read, and the fmt and data
// chunks made last are kept track of, so that after readAudioDataInitial() they are the ones that
// describe and hold the audio.
class WalkedFile : public RIFFAudioFile {
 public:
  WalkedFile(const ccxx::String& path, size_t max_opaque)
      : RIFFAudioFile(path), max_opaque_(max_opaque) {}

  int64 getDataOffset() const { return data_offset_; }
  int64 getDataLength() const { return data_length_; }
  ccxx::SharedPtr<FormatChunk> getFormatChunk() const {
    return ccxx::dynamicPointerCast<FormatChunk>(format_chunk_);
  }

 protected:
  ChunkPtr makeChunk(const ccxx::String& type, ccxx::uint32 length) override {
    ChunkPtr chunk = RIFFAudioFile::makeChunk(type, length);
    if (type == DataChunk::TYPE_ID) {
      data_offset_ = getCurrentChunkOffset() + HEADER;
      data_length_ = std::max<int64>(0, std::min<int64>(length, getSize() - data_offset_));
    }
    if (type == FormatChunk::TYPE_ID) format_chunk_ = chunk;
    if (length > max_opaque_ && !ccxx::dynamicPointerCast<OpaqueChunk>(chunk).isNull())
      return ccxx::makeShared<UnreadChunk>(type, length);
    return chunk;
  }

 private:
  size_t max_opaque_;
  int64 data_offset_ = -1;
  int64 data_length_ = 0;
  ChunkPtr format_chunk_;
};

bool isInfoList(const ChunkPtr& chunk) {
  auto list = ccxx::dynamicPointerCast<ListChunk>(chunk);
  return !list.isNull() && list->getListType() == ListChunk::DEFAULT_LIST_TYPE;
}

std::string infoText(const ChunkPtr& chunk) {
  auto item = ccxx::dynamicPointerCast<OpaqueChunk>(chunk);
  if (item.isNull()) return std::string();
  const ccxx::Blob& data = item->getData();
  const char* bytes = reinterpret_cast<const char*>(data.getData());
  return std::string(bytes, std::find(bytes, bytes + data.getLength(), '\0'));
}

// Past the end of the RIFF chunk, only what looks like a chunk is taken for one: a type of
// printable ASCII and a length that fits in the file.
bool isPlausibleHeader(const std::string& type, int64 offset, int64 length, int64 file_size) {
  bool printable_type = std::all_of(
      type.begin(), type.end(), [](char c) { return c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE; });
  return printable_type && length <= file_size - offset - HEADER;
}

std::string plural(int64 n, const char* one, const char* more) {
  return std::to_string(n) + " " + (n == 1 ? one : more);
}

ChunkNode makeSpan(ChunkNode::Kind kind, int64 offset, int64 length) {
  ChunkNode node;
  node.kind = kind;
  node.offset = offset;
  node.length = length;
  return node;
}

// Reads every level of a file into nodes, with a stack of its own rather than by recursion, so
// that the depth of the file's nesting never becomes depth of the call stack; the reader's depth
// limit ends a branch that goes too deep. At the top level, the first chunk is the file's
// container; what follows it is listed as chunks while it reads as plausible headers, and the
// rest as one node of trailing bytes.
class ChunkWalk {
 public:
  ChunkWalk(RIFFAudioFile& file, size_t max_nodes)
      : file_(file), file_size_(file.getSize()), max_nodes_(max_nodes) {}

  void run(std::vector<ChunkNode>& top);

  std::vector<std::string>& getErrors() { return errors_; }
  std::vector<std::string>& getWarnings() { return warnings_; }

 private:
  struct Level {
    std::vector<ChunkNode>* nodes;
    bool info_list;
    // The reader's depth inside this level.
    ccxx::uint32 depth;
  };

  bool endsWithTrailingBytes(const ccxx::String& type, std::vector<ChunkNode>& top);
  bool isFull(const ccxx::String& type);
  ChunkNode readNode(const ccxx::String& type, const Level& level);

  RIFFAudioFile& file_;
  const int64 file_size_;
  const size_t max_nodes_;
  std::vector<Level> levels_;
  size_t nodes_ = 0;
  int64 top_chunks_ = 0;
  int64 next_top_offset_ = -1;
  int64 chunks_after_ = 0;
  int64 first_after_ = -1;
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

void ChunkWalk::run(std::vector<ChunkNode>& top) {
  levels_.assign(1, Level{&top, false, file_.getChunkDepth()});
  while (!levels_.empty()) {
    const Level level = levels_.back();
    const bool after_container = levels_.size() == 1 && top_chunks_ > 0;
    ccxx::String type = file_.readChunkHeader();
    if (after_container && endsWithTrailingBytes(type, top)) break;
    if (isFull(type)) break;
    if (file_.getZeroPaddingLength() > 0) {
      level.nodes->push_back(makeSpan(ChunkNode::Kind::ZERO_PADDING, file_.getZeroPaddingOffset(),
                                      file_.getZeroPaddingLength()));
      ++nodes_;
    }
    if (type.isEmpty()) {
      levels_.pop_back();
      // A malformed level resets the depth; then there is no level left to close.
      if (!levels_.empty() && file_.getChunkDepth() == level.depth) file_.readChunkFinal();
      continue;
    }
    if (after_container && chunks_after_++ == 0) first_after_ = file_.getCurrentChunkOffset();
    ChunkNode node = readNode(type, level);
    bool enter = node.chunk && node.chunk->isContainer();
    bool info_list = enter && isInfoList(node.chunk);
    level.nodes->push_back(std::move(node));
    ++nodes_;
    // Only the innermost level's list grows, so the lists of the levels around it stay put.
    if (enter) levels_.push_back({&level.nodes->back().children, info_list, file_.getChunkDepth()});
  }
  if (chunks_after_ > 0) {
    warnings_.insert(warnings_.begin(), plural(chunks_after_, "chunk", "chunks") +
                                            " after the end of the RIFF chunk, from offset " +
                                            std::to_string(first_after_));
  }
}

bool ChunkWalk::endsWithTrailingBytes(const ccxx::String& type, std::vector<ChunkNode>& top) {
  int64 from = -1;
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
  top.push_back(makeSpan(ChunkNode::Kind::TRAILING_BYTES, from, file_size_ - from));
  warnings_.push_back(plural(file_size_ - from, "byte", "bytes") +
                      " after the end of the RIFF chunk, from offset " + std::to_string(from) +
                      ", are not chunks");
  return true;
}

bool ChunkWalk::isFull(const ccxx::String& type) {
  bool padding = file_.getZeroPaddingLength() > 0;
  if (nodes_ < max_nodes_ || (!padding && type.isEmpty())) return false;
  int64 from = padding ? file_.getZeroPaddingOffset() : file_.getCurrentChunkOffset();
  warnings_.push_back("more than " + std::to_string(max_nodes_) + " chunks: those from offset " +
                      std::to_string(from) + " on are not shown");
  return true;
}

ChunkNode ChunkWalk::readNode(const ccxx::String& type, const Level& level) {
  ChunkNode node;
  node.type = type.str();
  node.offset = file_.getCurrentChunkOffset();
  node.length = file_.getCurrentChunkLength();
  node.held = std::max<int64>(0, std::min<int64>(node.length, file_size_ - node.offset - HEADER));
  if (levels_.size() == 1) {
    ++top_chunks_;
    next_top_offset_ = std::min(node.offset + HEADER + node.length + node.length % 2, file_size_);
  }
  try {
    node.chunk = file_.readChunk();
  } catch (const ccxx::Exception& e) {
    // The walk goes on: the next header read skips what is left of this chunk.
    node.error = e.what();
    errors_.push_back("chunk '" + printableChunkType(node.type) + "' at offset " +
                      std::to_string(node.offset) + ": " + e.what());
  }
  if (!ccxx::dynamicPointerCast<UnreadChunk>(node.chunk).isNull()) node.chunk = ChunkPtr();
  if (level.info_list) node.text = infoText(node.chunk);
  return node;
}

// A chunk is saved from its object when it has a class of its own that describes the whole body;
// containers, binary bodies and unknown types are copied as they are.
bool savedFromObject(const ChunkNode& node) {
  if (!node.chunk || !node.error.empty()) return false;
  return ccxx::dynamicPointerCast<OpaqueChunk>(node.chunk).isNull() && !node.chunk->isContainer() &&
         !node.chunk->hasBinaryData();
}

// Index of the first chunk of the type among nodes, or nodes.size().
size_t firstChunkOf(const std::vector<ChunkNode>& nodes, const std::string& type) {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].kind == ChunkNode::Kind::CHUNK && nodes[i].type == type) return i;
  return nodes.size();
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return "";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void WaveFile::save(const ccxx::String& path) const {
  saveWith(path,
           [](const ChunkNode& node) { return savedFromObject(node) ? node.chunk : ChunkPtr(); },
           {}, {});
}

void WaveFile::saveWithChunk(const ccxx::String& path, const ChunkPtr& chunk) const {
  if (!chunk) throw ccxx::IOException("no chunk to save");
  if (chunks_.empty() || chunks_.front().type != RIFFChunk::TYPE_ID || !chunks_.front().chunk)
    throw ccxx::IOException("no RIFF chunk to save");
  const std::vector<ChunkNode>& children = chunks_.front().children;
  const size_t position = firstChunkOf(children, chunk->getType().str());
  const ChunkNode* replaced = position < children.size() ? &children[position] : nullptr;
  saveWith(path, [&](const ChunkNode& node) { return &node == replaced ? chunk : ChunkPtr(); },
           replaced ? std::vector<ChunkPtr>() : std::vector<ChunkPtr>{chunk}, {});
}

void WaveFile::save(const ccxx::String& path, const Edits& edits) const {
  saveWith(
      path,
      [&edits](const ChunkNode& node) {
        for (const auto& pair : edits.replaced) {
          if (node.chunk && pair.first.get() == node.chunk.get()) return pair.second;
        }
        return ChunkPtr();
      },
      edits.before_data, edits.added);
}

void WaveFile::saveWith(const ccxx::String& path,
                        const std::function<ChunkPtr(const ChunkNode&)>& chunk_for,
                        const std::vector<ChunkPtr>& before_data,
                        const std::vector<ChunkPtr>& added) const {
  if (chunks_.empty() || chunks_.front().type != RIFFChunk::TYPE_ID || !chunks_.front().chunk)
    throw ccxx::IOException("no RIFF chunk to save");
  const ChunkNode& riff = chunks_.front();
  ccxx::File source(path_);
  source.open(ccxx::IO_READ);
  const int64 size = source.getSize();
  std::unique_ptr<ccxx::File> temporary = ccxx::File::createTemporary(
      ccxx::String(folderOf(path.str())), ccxx::String("." + baseNameOf(path.str()) + ".sonorel-"),
      ccxx::Permissions::ALL_READ_WRITE);
  const ccxx::String temporary_path = temporary->getPath();
  try {
    RIFFAudioFile out(temporary.release());
    out.writeChunk(riff.chunk);
    const std::vector<ChunkNode>& children = riff.children;
    const size_t data_position = firstChunkOf(children, DataChunk::TYPE_ID);
    for (size_t i = 0; i < children.size(); ++i) {
      const ChunkNode& node = children[i];
      if (i == data_position) {
        for (const ChunkPtr& chunk : before_data) out.writeChunk(chunk);
      }
      if (node.kind == ChunkNode::Kind::ZERO_PADDING) {
        CopiedChunk::writeZeros(out, node.length);
        continue;
      }
      ChunkPtr object = chunk_for(node);
      if (object) {
        out.writeChunk(object);
      } else {
        out.writeChunk(
            ChunkPtr(new CopiedChunk(ccxx::String(node.type), source, node.offset + HEADER,
                                     static_cast<ccxx::uint32>(node.held))));
      }
    }
    if (data_position == children.size()) {
      for (const ChunkPtr& chunk : before_data) out.writeChunk(chunk);
    }
    for (const ChunkPtr& chunk : added) out.writeChunk(chunk);
    out.writeChunkFinal();
    // Whatever follows the RIFF chunk goes along as it is.
    int64 riff_end = std::min(riff.offset + HEADER + riff.length + riff.length % 2, size);
    if (riff_end < size) CopiedChunk::copyRawBytes(source, riff_end, size - riff_end, out);
    out.close();
    // Windows refuses to replace a file that is still open, and the source may be that file.
    source.close();
    ccxx::File::rename(temporary_path, path);
  } catch (...) {
    try {
      ccxx::File::remove(temporary_path);
    } catch (...) {
    }
    throw;
  }
}

std::string printableChunkType(const std::string& type) {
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

WaveFile WaveFile::read(const ccxx::String& path, const Limits& limits) {
  WaveFile wave;
  wave.path_ = path;
  WalkedFile file(path, limits.max_opaque_bytes);
  file.open(ccxx::IO_READ);
  ChunkWalk walk(file, limits.max_nodes);
  try {
    walk.run(wave.chunks_);
  } catch (const ccxx::Exception& e) {
    walk.getErrors().push_back(e.what());
  }
  wave.errors_ = std::move(walk.getErrors());
  wave.warnings_ = std::move(walk.getWarnings());
  try {
    wave.audio_format_ = file.readAudioDataInitial();
    wave.has_audio_ = true;
    // The audio is the data chunk that the reader found, whatever the walk could list.
    wave.data_offset_ = file.getDataOffset();
    wave.data_length_ = file.getDataLength();
    wave.format_chunk_ = file.getFormatChunk();
  } catch (const ccxx::Exception& e) {
    wave.errors_.push_back(e.what());
  }
  return wave;
}

bool WaveFile::hasType(const char* type, const char* list_type) const {
  bool found = false;
  visit([&](const ChunkNode& node) {
    found = node.kind == ChunkNode::Kind::CHUNK && node.type == type && node.chunk &&
            (list_type == nullptr || isInfoList(node.chunk));
    return !found;
  });
  return found;
}

bool WaveFile::hasCart() const { return hasType(CartChunk::TYPE_ID); }
bool WaveFile::hasScot() const { return hasType(ScottChunk::TYPE_ID); }
bool WaveFile::hasBWFExtension() const { return hasType(BWFExtensionChunk::TYPE_ID); }
bool WaveFile::hasAV10() const { return hasType(AV10Chunk::TYPE_ID); }
bool WaveFile::hasWaveform() const { return hasType(WaveformChunk::TYPE_ID); }
bool WaveFile::hasInfoList() const {
  return hasType(ListChunk::TYPE_ID, ListChunk::DEFAULT_LIST_TYPE);
}

std::string WaveFile::getInfoText(const std::string& id) const {
  std::string text;
  visit([&](const ChunkNode& node) {
    if (node.type != id || node.text.empty()) return true;
    text = node.text;
    return false;
  });
  return text;
}

}  // namespace sonorel
