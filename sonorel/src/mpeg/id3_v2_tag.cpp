// Reads and writes ID3v2 tags. read pulls the whole body, undoes tag-wide unsynchronisation, then
// walks the frames and hands each payload to the handler registered for its ID. write emits a
// header with a zero size, lets each frame's handler write the frame, then seeks back to patch in
// the size. Subclasses plug in through virtual steps such as readHeaderFields,
// readFrameHeaderFields, preparePayload and the matching writers, which are empty or pass-through
// here. Frame values live in frames_ as Variants: text as wide strings, numbers as integers,
// comments as maps and anything else as raw blobs; setters create frames on demand.
#define LOG_SOURCE "id3_v2_tag"

#include "sonorel/mpeg/id3_v2_tag.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ccxx/buffer.h"
#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "id3_text.h"
#include "sonorel/mpeg/delegating_id3_frame_handler.h"

namespace sonorel {

namespace {

constexpr ccxx::uint32 SEVEN_BITS = 0x7F;
constexpr unsigned GROUP_BITS = 7;
constexpr size_t LANGUAGE_SIZE = 3;
constexpr const char* DEFAULT_LANGUAGE = "eng";
// Tag bodies are read in pieces of this size, so that a size field never allocates more than the
// file holds.
constexpr size_t READ_PIECE = 64 * 1024;
constexpr ccxx::uint8 MAX_ENCODING = id3_text::UTF8;
const char* const KEY_LANGUAGE = "lang";
const char* const KEY_DESCRIPTION = "desc";
const char* const KEY_COMMENT = "comment";
const wchar_t* const VALUE_SEPARATOR = L" / ";

using Handler = DelegatingID3FrameHandler<ID3v2Tag>;

// Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
void resynchronise(std::vector<ccxx::uint8>& bytes) {
  // Works in place because out never passes in; example FF 00 E0 becomes FF E0.
  size_t out = 0;
  for (size_t in = 0; in < bytes.size(); ++in) {
    bytes[out++] = bytes[in];
    if (bytes[in] == 0xFF && in + 1 < bytes.size() && bytes[in + 1] == 0x00) ++in;
  }
  bytes.resize(out);
}

// The bytes with their encoding's terminators at the end dropped.
size_t withoutTrailingTerminators(ccxx::uint8 encoding, const ccxx::uint8* data, size_t length) {
  // For two-byte terminators an odd trailing byte is cut first, then whole zero units are removed:
  // the UTF-16 bytes 41 00 00 00 shrink to 41 00. With one-byte terminators both checks look at
  // the same byte.
  size_t step = id3_text::terminatorSize(encoding);
  if (step == 2) length -= length % 2;
  while (length >= step && data[length - 1] == 0 && data[length - step] == 0) length -= step;
  return length;
}

bool isFrameID(const ccxx::String& id) {
  for (char c : id.str())
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  // Any character outside A-Z and 0-9 rejects the ID, and so does an empty one.
  return !id.isEmpty();
}

ccxx::uint8 checkedEncoding(ccxx::uint8 encoding) {
  // Unlike decodeText, which falls back to UTF-16 with a byte-order mark, an unknown encoding byte
  // here fails the whole frame.
  if (encoding > MAX_ENCODING) throw ccxx::IOException("invalid encoding byte");
  return encoding;
}

}  // namespace

// Returned by reference from the const lookupFrame when a frame is absent, so it has to outlive
// every reference handed out.
const ccxx::Variant ID3v2Tag::null_value_;

ID3v2Tag::ID3v2Tag() = default;

ID3v2Tag::ID3v2Tag(const ID3v2Tag& other)
    : ID3Tag(other), frames_(other.frames_), flags_(other.flags_), tag_length_(other.tag_length_) {}

ID3v2Tag& ID3v2Tag::operator=(const ID3v2Tag& other) {
  if (this != &other) {
    frames_ = other.frames_;
    flags_ = other.flags_;
    tag_length_ = other.tag_length_;
  }
  return *this;
}

ID3v2Tag::~ID3v2Tag() = default;

ccxx::uint32 ID3v2Tag::encode28BitLength(ccxx::uint32 value) {
  ccxx::uint32 out = 0;
  // Spreads the value over four bytes of seven bits each, most significant group first; bits above
  // 28 are dropped. Example: 300 = 2*128 + 44 gives 0x0000022C.
  for (int group = 3; group >= 0; --group)
    out = (out << 8) | ((value >> (group * GROUP_BITS)) & SEVEN_BITS);
  return out;
}

ccxx::uint32 ID3v2Tag::decode28BitLength(ccxx::uint32 value) {
  ccxx::uint32 out = 0;
  // Keeps the low seven bits of each byte, most significant byte first, so 0x0000022C gives 2*128
  // + 44 = 300; a set high bit in any byte is ignored.
  for (int byte = 3; byte >= 0; --byte)
    out = (out << GROUP_BITS) | ((value >> (byte * 8)) & SEVEN_BITS);
  return out;
}

void ID3v2Tag::installStandardHandlers() {
  // Each handler is bound to this object and a pair of member functions; the "" entry is the
  // fallback lookupFrameHandler uses for IDs that have no handler of their own.
  auto make = [this](Handler::Reader r, Handler::Writer w) {
    return std::make_unique<Handler>(*this, r, w);
  };
  setFrameHandler("", make(&ID3v2Tag::readGenericPayload, &ID3v2Tag::writeGenericPayload));
  setFrameHandler(getCommentFrameID(),
                  make(&ID3v2Tag::readCommentPayload, &ID3v2Tag::writeCommentPayload));
  for (const char* id :
       {getAlbumFrameID(), getGenreFrameID(), getArtistFrameID(), getTitleFrameID()})
    setFrameHandler(id, make(&ID3v2Tag::readTextPayload, &ID3v2Tag::writeTextPayload));
  // Length, track number and year are kept as integers parsed from their text.
  for (const char* id : {getLengthFrameID(), getTrackNumberFrameID(), getYearFrameID()})
    setFrameHandler(id, make(&ID3v2Tag::readNumericPayload, &ID3v2Tag::writeNumericPayload));
}

void ID3v2Tag::read(ccxx::DataReader& reader) {
  CCXX_LOG(ccxx::Log::TRACE, "in ID3v2Tag::read; reader remaining: %lld",
           static_cast<long long>(reader.getRemaining()));
  ccxx::uint32 size_field = 0;
  // The header fields are big-endian, and the 28-bit size counts the body after the header.
  reader >> ccxx::SetEndianness(ccxx::ENDIAN_BIG) >> flags_ >> size_field;
  tag_length_ = decode28BitLength(size_field);
  CCXX_LOG(ccxx::Log::TRACE, "flags: %d, tag length: %u", flags_, tag_length_);

  // The body is read whole (in pieces, as far as the data goes), so that unsynchronisation can
  // be undone before the frames are walked.
  std::vector<ccxx::uint8> body;
  // A read that returns nothing ends the loop and leaves body shorter than tag_length_; the walk
  // then goes on over what was read.
  while (body.size() < tag_length_) {
    size_t before = body.size();
    body.resize(before + std::min<size_t>(READ_PIECE, tag_length_ - before));
    size_t got = reader.readAvailable(body.data() + before, body.size() - before);
    body.resize(before + got);
    if (got == 0) break;
  }
  if (body.size() < tag_length_)
    CCXX_LOG(ccxx::Log::WARNING, "the tag claims %u bytes, the file holds %llu", tag_length_,
             static_cast<unsigned long long>(body.size()));
  // Done before readHeaderFields, since an extended header also lies inside the unsynchronised
  // body.
  if ((flags_ & FLAG_UNSYNCHRONISATION) && isUnsynchronisedAsAWhole()) resynchronise(body);

  // The body gets its own reader, so offsets and getRemaining are measured within the tag and
  // frame reads never run into the bytes after it.
  ccxx::ByteBuffer buffer(body.size());
  if (!body.empty()) std::copy(body.begin(), body.end(), buffer.getBase());
  ccxx::ByteBufferDataReader body_reader(buffer);
  body_reader >> ccxx::SetEndianness(ccxx::ENDIAN_BIG);
  readHeaderFields(body_reader);
  readFrames(body_reader);
}

void ID3v2Tag::readFrames(ccxx::DataReader& reader) {
  for (;;) {
    ccxx::int64 remaining = reader.getRemaining();
    CCXX_LOG(ccxx::Log::TRACE, "offset is: %lld, remaining is %lld",
             static_cast<long long>(reader.getOffset()), static_cast<long long>(remaining));
    if (remaining <= 0) return;
    ccxx::uint8 first = 0;
    // The first byte is peeked and the offset restored, so the frame ID is afterwards read whole.
    const ccxx::int64 frame_start = reader.getOffset();
    reader >> first;
    reader.setOffset(frame_start);
    // Zero bytes where a frame would start are the padding after the last frame.
    if (first == 0) return;
    // A remainder shorter than a frame header ends the walk instead of failing on a partial read.
    if (remaining < static_cast<ccxx::int64>(getFrameHeaderSize())) {
      CCXX_LOG(ccxx::Log::WARNING, "%lld bytes after the last frame are no frame",
               static_cast<long long>(remaining));
      return;
    }
    ccxx::String id = readFrameID(reader);
    // Bytes that are no frame ID after the last frame are left-overs in the padding of some
    // taggers: the frames end there, as at zero padding.
    if (!isFrameID(id)) {
      CCXX_LOG(ccxx::Log::WARNING, "%lld bytes after the last frame are no frame",
               static_cast<long long>(remaining));
      return;
    }
    // The order follows the frame header: ID, then the length as this tag version stores it, then
    // any version-specific header fields.
    ccxx::uint32 length = readFrameLength(reader);
    ID3v2Frame frame(id, ccxx::Variant());
    readFrameHeaderFields(reader, frame);
    CCXX_LOG(ccxx::Log::TRACE, "decoded frame: '%s', length %u", id.c_str(), length);
    remaining = reader.getRemaining();
    // Remaining is taken after the header fields, so the check is against the payload bytes left;
    // an oversized length fails the whole read rather than dropping one frame.
    if (length > remaining) {
      CCXX_LOG(ccxx::Log::TRACE, "frame length is %u, but remaining bytes is %lld", length,
               static_cast<long long>(remaining));
      throw ccxx::IOException("invalid frame length");
    }
    ID3FrameHandler* handler = lookupFrameHandler(id);
    // Reached only when no "" fallback handler is installed either.
    if (handler == nullptr) throw ccxx::IOException("no suitable frame handler found");
    ccxx::Blob payload;
    // SetLength limits the blob read to the frame's bytes; 0 afterwards restores reading
    // everything remaining.
    if (length > 0) reader >> ccxx::SetLength(length) >> payload >> ccxx::SetLength(0);
    // The handler reads a copy of the prepared payload through its own reader, so it cannot
    // consume the next frame's bytes; when preparePayload declines, the raw bytes are kept as a
    // blob.
    if (preparePayload(frame, payload)) {
      ccxx::ByteBuffer payload_buffer(payload.getLength());
      if (!payload.isEmpty())
        std::copy_n(payload.getData(), payload.getLength(), payload_buffer.getBase());
      ccxx::ByteBufferDataReader payload_reader(payload_buffer);
      payload_reader >> ccxx::SetEndianness(ccxx::ENDIAN_BIG);
      frame.setValue(handler->read(payload_reader));
    } else {
      frame.setValue(payload);
    }
    // Frames with the same ID are kept side by side; getComment and setComment walk all of them.
    frames_.emplace(id, std::move(frame));
  }
}

void ID3v2Tag::write(ccxx::DataWriter& writer) {
  writer << ccxx::SetEndianness(ccxx::ENDIAN_BIG) << ccxx::SetLength(0);
  const ccxx::int64 start = writer.getOffset();
  // Flags and size are written as zeros, and the size is patched in once the frames' total is
  // known; size_offset relies on the four size bytes ending the HEADER_SIZE-byte header.
  writer << ccxx::Blob(MARKER, 3) << getMajorVersion() << static_cast<ccxx::uint8>(0)
         << static_cast<ccxx::uint8>(0) << static_cast<ccxx::uint32>(0);
  writeHeaderFields(writer);
  for (auto& entry : frames_) {
    ID3v2Frame& frame = entry.second;
    ID3FrameHandler* handler = lookupFrameHandler(frame.getID());
    if (handler == nullptr) throw ccxx::IOException("no suitable frame handler found");
    writeFrameID(writer, frame.getID());
    // writing_ lets beginFramePayload, called from inside the handler, write this frame's header
    // fields after its length; it and the writer's context are reset on every exit, including a
    // throw.
    writing_ = &frame;
    writer.pushContext();
    try {
      handler->write(frame.getValue(), writer);
    } catch (...) {
      writer.popContext();
      writing_ = nullptr;
      throw;
    }
    writer.popContext();
    writing_ = nullptr;
  }
  const ccxx::int64 end = writer.getOffset();
  // Example: if the frames end 300 bytes past the header, 300 is written synchsafe as 0x0000022C
  // into the header's last four bytes, and the writer returns to the end.
  const ccxx::int64 size_offset = start + static_cast<ccxx::int64>(HEADER_SIZE) - 4;
  writer.setOffset(size_offset);
  writer << encode28BitLength(static_cast<ccxx::uint32>(end - start - HEADER_SIZE));
  writer.setOffset(end);
}

void ID3v2Tag::readHeaderFields(ccxx::DataReader&) {}
void ID3v2Tag::writeHeaderFields(ccxx::DataWriter&) {}
void ID3v2Tag::readFrameHeaderFields(ccxx::DataReader&, ID3v2Frame&) {}
void ID3v2Tag::writeFrameHeaderFields(ccxx::DataWriter&, ID3v2Frame&) {}

bool ID3v2Tag::preparePayload(const ID3v2Frame&, ccxx::Blob&) { return true; }

// Handlers call this before their payload bytes, so length and header fields land between the
// frame ID and the payload; outside write, writing_ is null and only the length is written.
void ID3v2Tag::beginFramePayload(ccxx::DataWriter& writer, ccxx::uint32 length) {
  writeFrameLength(writer, length);
  if (writing_ != nullptr) writeFrameHeaderFields(writer, *writing_);
}

ID3FrameHandler* ID3v2Tag::lookupFrameHandler(const ccxx::String& id) const {
  auto found = handlers_.find(id);
  // IDs with no handler of their own use the "" entry; nullptr comes back only when that is absent
  // too.
  if (found == handlers_.end()) found = handlers_.find(ccxx::String(""));
  return found == handlers_.end() ? nullptr : found->second.get();
}

void ID3v2Tag::setFrameHandler(const ccxx::String& id, std::unique_ptr<ID3FrameHandler> handler) {
  // Replaces any handler already registered for the ID.
  handlers_[id] = std::move(handler);
}

void ID3v2Tag::removeFrameHandler(const ccxx::String& id) { handlers_.erase(id); }

const ccxx::Variant& ID3v2Tag::lookupFrame(const ccxx::String& id) const {
  auto found = frames_.find(id);
  // Creates no frame: a missing ID gives the shared null value, so getters on an empty tag leave
  // frames_ unchanged.
  return found == frames_.end() ? null_value_ : found->second.getValue();
}

ccxx::Variant& ID3v2Tag::lookupFrame(const ccxx::String& id) {
  auto found = frames_.find(id);
  // Unlike the const overload, a missing ID gets an empty frame so the caller can assign to its
  // value; calling this only to read still adds that frame.
  if (found == frames_.end()) found = frames_.emplace(id, ID3v2Frame(id, ccxx::Variant()));
  return found->second.getValue();
}

ccxx::WString ID3v2Tag::getTitle() const { return lookupFrame(getTitleFrameID()).toWString(); }
void ID3v2Tag::setTitle(const ccxx::WString& v) { lookupFrame(getTitleFrameID()) = v; }
ccxx::WString ID3v2Tag::getArtist() const { return lookupFrame(getArtistFrameID()).toWString(); }
void ID3v2Tag::setArtist(const ccxx::WString& v) { lookupFrame(getArtistFrameID()) = v; }
ccxx::WString ID3v2Tag::getAlbum() const { return lookupFrame(getAlbumFrameID()).toWString(); }
void ID3v2Tag::setAlbum(const ccxx::WString& v) { lookupFrame(getAlbumFrameID()) = v; }
ccxx::WString ID3v2Tag::getGenre() const { return lookupFrame(getGenreFrameID()).toWString(); }
void ID3v2Tag::setGenre(const ccxx::WString& v) { lookupFrame(getGenreFrameID()) = v; }

ccxx::uint32 ID3v2Tag::getYear() const {
  const ccxx::Variant& v = lookupFrame(getYearFrameID());
  return v.isMap() ? 0 : v.toUInt32();
}
void ID3v2Tag::setYear(ccxx::uint32 year) { lookupFrame(getYearFrameID()) = year; }

ccxx::uint8 ID3v2Tag::getTrackNumber() const {
  const ccxx::Variant& v = lookupFrame(getTrackNumberFrameID());
  // Values above 255 are cut by the cast to uint8.
  return static_cast<ccxx::uint8>(v.isMap() ? 0 : v.toUInt32());
}
void ID3v2Tag::setTrackNumber(ccxx::uint8 track) {
  lookupFrame(getTrackNumberFrameID()) = static_cast<ccxx::uint32>(track);
}

ccxx::WString ID3v2Tag::getComment() const {
  auto range = frames_.equal_range(ccxx::String(getCommentFrameID()));
  for (auto it = range.first; it != range.second; ++it) {
    const ccxx::Variant& value = it->second.getValue();
    // Only the first comment frame with an empty description counts; frames with descriptions are
    // passed over, and with no match the result is empty.
    if (value.isMap() && value.get(KEY_DESCRIPTION).toWString().isEmpty())
      return value.get(KEY_COMMENT).toWString();
  }
  return ccxx::WString(L"");
}

void ID3v2Tag::setComment(const ccxx::WString& comment) {
  auto range = frames_.equal_range(ccxx::String(getCommentFrameID()));
  for (auto it = range.first; it != range.second; ++it) {
    ccxx::Variant& value = it->second.getValue();
    if (value.isMap() && value.get(KEY_DESCRIPTION).toWString().isEmpty()) {
      // That frame is updated in place and keeps its language; otherwise a new frame with language
      // eng and an empty description is added.
      value[KEY_COMMENT] = comment;
      return;
    }
  }
  ccxx::Variant::Map entries;
  entries[KEY_LANGUAGE] = ccxx::String(DEFAULT_LANGUAGE);
  entries[KEY_DESCRIPTION] = ccxx::WString(L"");
  entries[KEY_COMMENT] = comment;
  addFrame(ID3v2Frame(getCommentFrameID(), ccxx::Variant(entries)));
}

ccxx::Blob ID3v2Tag::readRest(ccxx::DataReader& reader) {
  ccxx::Blob rest;
  // An exhausted reader gives an empty blob without attempting a read.
  if (reader.getRemaining() > 0) reader >> ccxx::SetLength(0) >> rest;
  return rest;
}

ccxx::WString ID3v2Tag::decodeText(ccxx::uint8 encoding, const ccxx::uint8* data, size_t length) {
  // Unknown encoding bytes are read as UTF-16 with a byte-order mark rather than rejected.
  if (encoding > MAX_ENCODING) encoding = id3_text::UTF16_BOM;
  length = withoutTrailingTerminators(encoding, data, length);
  // Several strings (ID3v2.4) are separated by terminators; each is decoded on its own, since
  // each UTF-16 string has its own byte-order mark.
  std::wstring text;
  size_t step = id3_text::terminatorSize(encoding);
  size_t at = 0;
  for (;;) {
    // Each piece ends at the next terminator or at length. Example in ISO-8859-1: Rock\0Pop\0
    // loses its trailing zero, then splits into Rock and Pop, giving Rock / Pop.
    size_t end = at + id3_text::findTerminator(encoding, data + at, length - at);
    if (at > 0) text += VALUE_SEPARATOR;
    text += id3_text::decode(encoding, data + at, end - at).str();
    if (end >= length) break;
    at = end + step;
  }
  return ccxx::WString(std::move(text));
}

ccxx::WString ID3v2Tag::decodeTextPayload(const ccxx::Blob& payload) {
  // The first byte selects the encoding; an empty payload gives an empty string.
  if (payload.isEmpty()) return ccxx::WString(L"");
  return decodeText(payload[0], payload.getData() + 1, payload.getLength() - 1);
}

ccxx::Variant ID3v2Tag::readTextPayload(ccxx::DataReader& reader) {
  return decodeTextPayload(readRest(reader));
}

ccxx::Variant ID3v2Tag::readNumericPayload(ccxx::DataReader& reader) {
  ccxx::WString text = decodeTextPayload(readRest(reader));
  // Surrounding whitespace is trimmed before the digits are parsed, and the result is kept as a
  // uint32.
  return static_cast<ccxx::uint32>(ccxx::String(id3_text::toLatin1(text)).trim().toUInt());
}

ccxx::Variant ID3v2Tag::readGenericPayload(ccxx::DataReader& reader) { return readRest(reader); }

ccxx::Variant ID3v2Tag::readCommentPayload(ccxx::DataReader& reader) {
  ccxx::Blob payload = readRest(reader);
  ccxx::Variant::Map entries;
  if (payload.isEmpty()) return ccxx::Variant(entries);
  ccxx::uint8 encoding = checkedEncoding(payload[0]);
  // The payload is the encoding byte, three language bytes, the description, a terminator and the
  // comment; a payload shorter than that gets a shortened language.
  size_t language = std::min(LANGUAGE_SIZE, payload.getLength() - 1);
  entries[KEY_LANGUAGE] =
      ccxx::String(reinterpret_cast<const char*>(payload.getData() + 1), language)
          .substring(0, LANGUAGE_SIZE);
  const ccxx::uint8* block = payload.getData() + 1 + language;
  size_t block_length = payload.getLength() - 1 - language;
  // The description ends at its terminator, which may be the block's first character when the
  // description is empty.
  size_t end = id3_text::findTerminator(encoding, block, block_length);
  // Without a terminator only the language is stored.
  if (end < block_length) {
    size_t after = end + id3_text::terminatorSize(encoding);
    entries[KEY_DESCRIPTION] = decodeText(encoding, block, end);
    entries[KEY_COMMENT] = decodeText(encoding, block + after, block_length - after);
    CCXX_LOG(ccxx::Log::TRACE, "description: %s, comment: %s",
             ccxx::Variant(entries[KEY_DESCRIPTION]).toString().c_str(),
             ccxx::Variant(entries[KEY_COMMENT]).toString().c_str());
  }
  return ccxx::Variant(entries);
}

namespace {

// Encoding byte and text: ISO-8859-1 when the text fits, else UTF-16 with a byte-order mark.
ccxx::uint8 chooseEncoding(std::initializer_list<const ccxx::WString*> texts) {
  // One encoding covers all the texts, so a single character outside ISO-8859-1 in any of them
  // switches every text to UTF-16.
  for (const ccxx::WString* text : texts)
    if (!id3_text::fitsLatin1(*text)) return id3_text::UTF16_BOM;
  return id3_text::LATIN1;
}

std::string encodeText(ccxx::uint8 encoding, const ccxx::WString& text) {
  return encoding == id3_text::LATIN1 ? id3_text::toLatin1(text) : id3_text::toUTF16WithBOM(text);
}

void writeBytes(ccxx::DataWriter& writer, const std::string& bytes) {
  if (!bytes.empty())
    writer.write(reinterpret_cast<const ccxx::uint8*>(bytes.data()), bytes.size());
}

}  // namespace

void ID3v2Tag::writeTextPayload(const ccxx::Variant& value, ccxx::DataWriter& writer) {
  // No terminator follows the text; the length counts the encoding byte.
  ccxx::WString text = value.toWString();
  ccxx::uint8 encoding = chooseEncoding({&text});
  std::string bytes = encodeText(encoding, text);
  beginFramePayload(writer, static_cast<ccxx::uint32>(bytes.size() + 1));
  writer << encoding;
  writeBytes(writer, bytes);
}

void ID3v2Tag::writeNumericPayload(const ccxx::Variant& value, ccxx::DataWriter& writer) {
  // Written as decimal digits in ISO-8859-1: the year 2009 gives the encoding byte and 2009, a
  // length of 5.
  std::string digits = std::to_string(value.toUInt64());
  beginFramePayload(writer, static_cast<ccxx::uint32>(digits.size() + 1));
  writer << static_cast<ccxx::uint8>(id3_text::LATIN1);
  writeBytes(writer, digits);
}

void ID3v2Tag::writeGenericPayload(const ccxx::Variant& value, ccxx::DataWriter& writer) {
  // Only blob values, as readGenericPayload produces, can be written back; other types fail the
  // whole write.
  if (!value.isBlob()) throw ccxx::IOException("invalid value type for generic encode");
  ccxx::Blob blob = value.toBlob();
  beginFramePayload(writer, static_cast<ccxx::uint32>(blob.getLength()));
  if (!blob.isEmpty()) writer.write(blob.getData(), blob.getLength());
}

void ID3v2Tag::writeCommentPayload(const ccxx::Variant& value, ccxx::DataWriter& writer) {
  std::string language = value.get(KEY_LANGUAGE).toString().str().substr(0, LANGUAGE_SIZE);
  // The language is cut or NUL-padded to exactly three bytes, so readCommentPayload finds the
  // description at the same offset.
  language.resize(LANGUAGE_SIZE, '\0');
  ccxx::WString description = value.get(KEY_DESCRIPTION).toWString();
  ccxx::WString comment = value.get(KEY_COMMENT).toWString();
  ccxx::uint8 encoding = chooseEncoding({&description, &comment});
  std::string description_bytes = encodeText(encoding, description);
  std::string comment_bytes = encodeText(encoding, comment);
  std::string terminator(id3_text::terminatorSize(encoding), '\0');
  // Example: language eng, an empty description and the comment Hi in ISO-8859-1 give 1 + 3 + 0 +
  // 1 + 2 = 7 bytes.
  beginFramePayload(writer, static_cast<ccxx::uint32>(1 + LANGUAGE_SIZE + description_bytes.size() +
                                                      terminator.size() + comment_bytes.size()));
  writer << encoding;
  writeBytes(writer, language);
  writeBytes(writer, description_bytes);
  writeBytes(writer, terminator);
  writeBytes(writer, comment_bytes);
}

}  // namespace sonorel
