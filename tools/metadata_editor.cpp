/*
 * Edits the metadata of one WAV file in memory and writes it back in one step. The constructor
 * reads the file and refuses a damaged or non-RIFF one. set parses a field's text through
 * MetadataVocabulary, compares it with the current value, and applies it to a private copy of the
 * chunk (made on first use by working()) or to a list of LIST INFO items (loaded once by
 * infoItems()), recording a Change. get and hasChunk look at these pending edits before the file's
 * own chunk tree. save runs check, which round-trips each changed chunk through memory, then hands
 * replaced and added chunks to WaveFile::save and rereads the file.
 */
#include "metadata_editor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "ccxx/blob.h"
#include "ccxx/buffer.h"
#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/byte_buffer_data_writer.h"
#include "ccxx/exception.h"
#include "json_text.h"
#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"

namespace sonorel {
namespace tool {

namespace {

using nlohmann::json;

// Room for a chunk written in memory to be read back; doubled while it does not fit.
constexpr size_t FIRST_BUFFER = 64 * 1024;
// readBack tries 64 KiB, 128 KiB and so on up to this 256 MiB, thirteen sizes in all, before
// giving up.
constexpr size_t LAST_BUFFER = 256 * 1024 * 1024;
// The byte count of the little-endian size that buildInfoList writes after each item's
// four-character id.
constexpr size_t LENGTH_FIELD = 4;

// A copy of the chunk, or a new one of the given body length when there is none.
ChunkPtr copyOf(MetadataChunk kind, const Chunk* chunk, unsigned length = 0) {
  // Any kind other than cart, scot and bext is built as av10. The reference dynamic_cast throws
  // std::bad_cast when the chunk is not of the kind's class; the chunks passed here come from
  // findChunk, which checks the class for these kinds.
  switch (kind) {
    case MetadataChunk::CART:
      // A copy, so the object held in wave_ stays as it was read: save pairs that object with the
      // copy to say which chunk is replaced.
      return chunk ? ccxx::makeShared<CartChunk>(dynamic_cast<const CartChunk&>(*chunk))
                   : ccxx::makeShared<CartChunk>(length);
    case MetadataChunk::SCOT:
      return chunk ? ccxx::makeShared<ScottChunk>(dynamic_cast<const ScottChunk&>(*chunk))
                   : ccxx::makeShared<ScottChunk>(length);
    case MetadataChunk::BEXT:
      return chunk ? ccxx::makeShared<BWFExtensionChunk>(
                         dynamic_cast<const BWFExtensionChunk&>(*chunk))
                   : ccxx::makeShared<BWFExtensionChunk>(length);
    case MetadataChunk::AV10:
    default:
      return chunk ? ccxx::makeShared<AV10Chunk>(dynamic_cast<const AV10Chunk&>(*chunk))
                   : ccxx::makeShared<AV10Chunk>(length);
  }
}

// The chunk as a reader of the file will see it: written to memory and read into a new object.
ChunkPtr readBack(MetadataChunk kind, Chunk& chunk) {
  // Each failed write throws OutOfBoundsException from the writer, and the next pass starts over
  // with a buffer twice as large.
  for (size_t size = FIRST_BUFFER;; size *= 2) {
    ccxx::ByteBuffer buffer(size);
    try {
      ccxx::ByteBufferDataWriter writer(buffer);
      chunk.write(writer);
    } catch (const ccxx::OutOfBoundsException&) {
      // After the 256 MiB attempt the chunk is refused rather than tried again.
      if (size >= LAST_BUFFER) throw FieldError("the chunk would be too large");
      continue;
    }
    // The writer's position is the byte count written; flip makes exactly those bytes readable.
    size_t length = buffer.getPosition();
    buffer.flip();
    ccxx::ByteBufferDataReader reader(buffer);
    // An empty chunk of that body length, filled by read below from the written bytes.
    ChunkPtr back = copyOf(kind, nullptr, static_cast<unsigned>(length));
    reader.pushContext();
    // The limit keeps read within the bytes written; with nothing written no limit is set.
    if (length > 0) reader.setLimit(static_cast<ccxx::int64>(length));
    back->read(reader);
    return back;
  }
}

// A path that stat cannot read is not reported as read-only here.
bool isReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // The owner's write bit as well: a superuser may write to any file, yet one marked read-only
  // is not to be changed.
  return (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

// WaveFile::read throws when the file cannot be read; a file that reads with errors is refused
// with its first error. Without audio, sample_rate_ stays 0 and parse refuses any time that needs
// converting between samples and milliseconds.
MetadataEditor::MetadataEditor(const std::string& path)
    : path_(path), wave_(WaveFile::read(ccxx::String(path))) {
  if (!wave_.isOk())
    throw FieldError("the file has errors and is not changed: " + wave_.getErrors().front());
  if (wave_.getChunks().empty() || wave_.getChunks().front().type != "RIFF")
    throw FieldError("not a RIFF file");
  if (wave_.hasAudio()) sample_rate_ = wave_.getAudioFormat().getSampleRate();
}

// Once info items are loaded, LIST INFO counts as present even if every item was removed. For the
// other kinds a working copy counts, including a cart or bext created by working(); a chunk that
// failed to parse (a node without an object) counts as absent.
bool MetadataEditor::hasChunk(MetadataChunk chunk) const {
  if (chunk == MetadataChunk::INFO)
    return info_changed_ || MetadataVocabulary::findChunk(wave_.getChunks(), chunk) != nullptr;
  if (working_.count(chunk)) return true;
  const ChunkNode* node = MetadataVocabulary::findChunk(wave_.getChunks(), chunk);
  return node != nullptr && node->chunk;
}

// An INFO field takes its id after the first dot, "info.INAM" giving "INAM"; an existing list
// without that item gives an empty string rather than null. Other fields read the working copy
// when there is one, so pending changes show.
json MetadataEditor::get(const MetadataField& field) const {
  if (field.chunk == MetadataChunk::INFO) {
    if (!hasChunk(MetadataChunk::INFO)) return json();
    return toValidUtf8(infoText(field.name.substr(field.name.find('.') + 1)));
  }
  auto found = working_.find(field.chunk);
  if (found != working_.end()) return field.get(*found->second);
  const ChunkNode* node = MetadataVocabulary::findChunk(wave_.getChunks(), field.chunk);
  if (node == nullptr || !node->chunk) return json();
  return field.get(*node->chunk);
}

// Returns the map slot itself, making it on the first call for a kind: a copy of the file's chunk,
// or a new empty one for cart and bext. A chunk that exists but did not parse is refused rather
// than replaced, and a missing scot or av10 is refused, so setting a scot field on a file without
// scot throws here.
ChunkPtr& MetadataEditor::working(MetadataChunk kind) {
  auto found = working_.find(kind);
  if (found != working_.end()) return found->second;
  const char* name = MetadataVocabulary::chunkName(kind);
  const ChunkNode* node = MetadataVocabulary::findChunk(wave_.getChunks(), kind);
  if (node != nullptr && !node->chunk)
    throw FieldError(std::string("the ") + name + " chunk could not be read (" + node->error +
                     ") and is left as it is");
  if (node == nullptr && kind != MetadataChunk::CART && kind != MetadataChunk::BEXT)
    throw FieldError(std::string("the file has no ") + name +
                     " chunk (only cart, bext and LIST INFO are created)");
  return working_[kind] = copyOf(kind, node ? node->chunk.get() : nullptr);
}

// On the first call each item's stored body, its terminating zero byte included, is copied from
// the file; later calls return the same vector with its edits. Setting info_changed_ even when the
// file has no list makes hasChunk report LIST INFO from then on.
std::vector<MetadataEditor::InfoItem>& MetadataEditor::infoItems() {
  if (info_changed_) return info_items_;
  if (const ChunkNode* list =
          MetadataVocabulary::findChunk(wave_.getChunks(), MetadataChunk::INFO)) {
    for (const ChunkNode& item : list->children) {
      auto opaque = ccxx::dynamicPointerCast<OpaqueChunk>(item.chunk);
      // Anything but a plain data chunk here would be lost when the list is rebuilt from bytes, so
      // the edit is refused.
      if (item.kind != ChunkNode::Kind::CHUNK || opaque.isNull())
        throw FieldError("the LIST INFO chunk holds something other than text items (" +
                         printableChunkType(item.type) + ") and is left as it is");
      const ccxx::Blob& data = opaque->getData();
      info_items_.push_back({item.type, std::string(reinterpret_cast<const char*>(data.getData()),
                                                    data.getLength())});
    }
  }
  info_changed_ = true;
  return info_items_;
}

// Edited items are cut at their first zero byte, "Song\0" giving "Song"; unedited ones use the
// text the reader produced. In both cases the first item with the id wins.
std::string MetadataEditor::infoText(const std::string& id) const {
  if (info_changed_) {
    for (const InfoItem& item : info_items_) {
      if (item.id == id) return item.body.substr(0, item.body.find('\0'));
    }
    return std::string();
  }
  const ChunkNode* list = MetadataVocabulary::findChunk(wave_.getChunks(), MetadataChunk::INFO);
  if (list == nullptr) return std::string();
  for (const ChunkNode& item : list->children) {
    if (item.type == id) return item.text;
  }
  return std::string();
}

bool MetadataEditor::set(const std::string& name, const std::string& text) {
  // find throws FieldError for an unknown name before anything changes.
  MetadataField field = MetadataVocabulary::find(name);
  // A read-only field that keeps its value (a column of an exported table) asks for nothing.
  const bool settable = field.chunk == MetadataChunk::INFO || field.set;
  // A read-only field with empty text is not parsed and stands as null, which equals the value of
  // a field whose chunk is absent.
  json value =
      settable || !text.empty() ? MetadataVocabulary::parse(field, text, sample_rate_) : json();
  json before = get(field);
  // Nothing is recorded when the value is already held, or when empty text is given for a field
  // whose chunk is absent: setting cart.title to "" on a file without cart creates no cart. A
  // read-only column whose value is unchanged returns here, before the refusal below.
  if (before == value || (before.is_null() && !hasChunk(field.chunk) && text.empty())) return false;
  if (!settable) throw FieldError(name + " is shown but cannot be set");
  if (field.chunk == MetadataChunk::INFO) {
    // The stored body gets its own zero byte and infoText stops at the first one, so an embedded
    // zero would cut the text short.
    if (text.find('\0') != std::string::npos)
      throw FieldError(name + ": a LIST INFO text ends at its first zero byte");
    const std::string id = name.substr(name.find('.') + 1);
    std::vector<InfoItem>& items = infoItems();
    auto item =
        std::find_if(items.begin(), items.end(), [&id](const InfoItem& i) { return i.id == id; });
    // Texts are stored with their terminating zero byte, as readers of LIST INFO expect.
    if (text.empty()) {
      // Empty text removes the item rather than storing an empty one.
      if (item != items.end()) items.erase(item);
    } else if (item != items.end()) {
      item->body = text + '\0';
    } else {
      items.push_back({id, text + '\0'});
    }
  } else {
    // The field's setter may still refuse, as a cart timer's time does without a label; working()
    // may refuse a chunk it will not create.
    field.set(*working(field.chunk), value);
  }
  // A field set twice keeps one Change: its first before value, and the latest after value, read
  // back through get.
  auto change = std::find_if(changes_.begin(), changes_.end(),
                             [&name](const Change& c) { return c.name == name; });
  if (change == changes_.end()) {
    changes_.push_back({name, before, get(field)});
  } else {
    change->after = get(field);
  }
  return true;
}

// INFO edits are not in working_ and are not checked here. A field passes when the value read back
// from the written bytes equals the value in the working copy; the first that differs is named
// along with the text it would hold.
void MetadataEditor::check() const {
  for (const auto& entry : working_) {
    ChunkPtr back;
    try {
      back = readBack(entry.first, *entry.second);
    } catch (const ccxx::Exception& e) {
      throw FieldError(std::string("the ") + MetadataVocabulary::chunkName(entry.first) +
                       " chunk cannot be written with these values: " + e.what());
    }
    for (const Change& change : changes_) {
      MetadataField field = MetadataVocabulary::find(change.name);
      if (field.chunk != entry.first) continue;
      json stored = field.get(*back);
      if (stored != field.get(*entry.second))
        throw FieldError(change.name + ": '" +
                         terminalSafe(MetadataVocabulary::format(change.after)) +
                         "' does not fit the field, which would hold '" +
                         terminalSafe(MetadataVocabulary::format(stored)) + "'");
    }
  }
}

// Lays out the list by hand and wraps it as opaque data so the bytes are written as built. Each
// item is its id, a four-byte little-endian size and its body, padded to even length: "INAM" with
// body "Song\0" (5 bytes) becomes "INAM", 05 00 00 00, "Song\0" and one pad byte, 14 bytes.
ChunkPtr MetadataEditor::buildInfoList() const {
  std::string body = ListChunk::DEFAULT_LIST_TYPE;
  for (const InfoItem& item : info_items_) {
    body += item.id;
    ccxx::uint32 length = static_cast<ccxx::uint32>(item.body.size());
    for (size_t i = 0; i < LENGTH_FIELD; ++i) body += static_cast<char>((length >> (8 * i)) & 0xFF);
    body += item.body;
    if (item.body.size() % 2 != 0) body += '\0';
  }
  auto list = ccxx::makeShared<OpaqueChunk>(ccxx::String(ListChunk::TYPE_ID), 0);
  list->setData(ccxx::Blob(body.data(), body.size()));
  return list;
}

void MetadataEditor::save() {
  // check runs first so that a value which would not survive is refused before the file is
  // touched.
  check();
  if (changes_.empty()) return;
  if (isReadOnly(path_)) throw FieldError("the file is read-only and is not changed");
  WaveFile::Edits edits;
  // A kind the file already has is replaced in place; a created cart or bext is added.
  for (const auto& entry : working_) {
    const ChunkNode* node = MetadataVocabulary::findChunk(wave_.getChunks(), entry.first);
    if (node != nullptr) {
      edits.replaced.push_back({node->chunk, entry.second});
    } else {
      edits.added.push_back(entry.second);
    }
  }
  if (info_changed_) {
    const ChunkNode* list = MetadataVocabulary::findChunk(wave_.getChunks(), MetadataChunk::INFO);
    if (list != nullptr) {
      edits.replaced.push_back({list->chunk, buildInfoList()});
    } else if (!info_items_.empty()) {
      edits.added.push_back(buildInfoList());
    }
  }
  // Through a symbolic link the file it names is rewritten, and the link stays a link.
  std::error_code error;
  std::string target = std::filesystem::canonical(path_, error).string();
  if (error) target = path_;
  struct stat st {};
  // The mode is read before save so the old file's permissions are still known afterwards.
  bool have_mode = ::stat(target.c_str(), &st) == 0;
  wave_.save(ccxx::String(target), edits);
  // The new file is made with default permissions; it takes over the old one's.
  if (have_mode) ::chmod(target.c_str(), st.st_mode & 07777);
  // Rereading resets the editor to the saved state: later get and set calls work from the file as
  // written, and the pending edits are dropped.
  wave_ = WaveFile::read(ccxx::String(path_));
  working_.clear();
  info_changed_ = false;
  info_items_.clear();
  changes_.clear();
}

}  // namespace tool
}  // namespace sonorel
