/*
 * The ID3v2.2 form of an ID3v2 tag, supplying the version-specific parts: three-character frame
 * IDs and three-byte big-endian frame lengths. Tags with the compression flag are refused while
 * their header fields are read. Both constructors, including the copy constructor, install the
 * standard frame handlers.
 */
#include "sonorel/mpeg/id3_v2_2_tag.h"

#include "ccxx/exception.h"

namespace sonorel {

namespace {
constexpr size_t ID_SIZE = 3;
constexpr unsigned BITS_PER_BYTE = 8;
}  // namespace

ID3v2_2Tag::ID3v2_2Tag() { installStandardHandlers(); }

ID3v2_2Tag::ID3v2_2Tag(const ID3v2_2Tag& other) : ID3v2Tag(other) { installStandardHandlers(); }

ID3v2_2Tag::~ID3v2_2Tag() = default;

void ID3v2_2Tag::readHeaderFields(ccxx::DataReader&) {
  // Throws as soon as the compression flag is set, before any frame is read.
  if (getFlags() & FLAG_COMPRESSION) throw ccxx::IOException("unsupported tag type");
}

ccxx::uint32 ID3v2_2Tag::readFrameLength(ccxx::DataReader& reader) {
  ccxx::uint32 length = 0;
  for (size_t i = 0; i < ID_SIZE; ++i) {
    ccxx::uint8 byte = 0;
    reader >> byte;
    // Builds the length most significant byte first, so the bytes 00 01 02 give 0x102 = 258.
    length = (length << BITS_PER_BYTE) | byte;
  }
  return length;
}

void ID3v2_2Tag::writeFrameLength(ccxx::DataWriter& writer, ccxx::uint32 length) {
  // The inverse of readFrameLength: it writes the low three bytes, high byte first, and the cast
  // drops any bits above 24.
  for (int i = static_cast<int>(ID_SIZE) - 1; i >= 0; --i)
    writer << static_cast<ccxx::uint8>(length >> (i * BITS_PER_BYTE));
}

ccxx::String ID3v2_2Tag::readFrameID(ccxx::DataReader& reader) {
  ccxx::Blob id;
  // The length is reset after the ID so that later reads are not held to three bytes.
  reader >> ccxx::SetLength(ID_SIZE) >> id >> ccxx::SetLength(0);
  return ccxx::String(reinterpret_cast<const char*>(id.getData()), id.getLength());
}

void ID3v2_2Tag::writeFrameID(ccxx::DataWriter& writer, const ccxx::String& id) {
  writer << ccxx::SetLength(ID_SIZE) << ccxx::Blob(id.data(), id.length()) << ccxx::SetLength(0);
}

}  // namespace sonorel
