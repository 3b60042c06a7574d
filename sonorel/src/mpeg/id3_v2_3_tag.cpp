/*
 * The ID3v2.3 form of an ID3v2 tag: four-character frame IDs, 32-bit frame lengths, and a 16-bit
 * flags field in each frame header. When the extended header is flagged, it is skipped using its
 * size field. preparePayload refuses frames marked compressed or encrypted, and only the status
 * byte of the flags is written back.
 */
#include "sonorel/mpeg/id3_v2_3_tag.h"

namespace sonorel {

namespace {
constexpr size_t ID_SIZE = 4;
// The status flags (upper byte); the format flags below them describe how a payload was stored.
constexpr ccxx::uint16 STATUS_FLAGS = 0xFF00;
}  // namespace

ID3v2_3Tag::ID3v2_3Tag() { installStandardHandlers(); }

ID3v2_3Tag::ID3v2_3Tag(const ID3v2_3Tag& other) : ID3v2Tag(other) { installStandardHandlers(); }

ID3v2_3Tag::~ID3v2_3Tag() = default;

void ID3v2_3Tag::readHeaderFields(ccxx::DataReader& reader) {
  if (!(getFlags() & FLAG_EXTENDED_HEADER)) return;
  ccxx::uint32 size = 0;
  // The size read first counts the bytes skipped after it, so a size of 6 skips six bytes.
  reader >> size;
  reader.skip(size);
}

ccxx::uint32 ID3v2_3Tag::readFrameLength(ccxx::DataReader& reader) {
  ccxx::uint32 length = 0;
  // Frame lengths are plain 32-bit integers, read in whatever byte order the reader is set to.
  reader >> length;
  return length;
}

void ID3v2_3Tag::writeFrameLength(ccxx::DataWriter& writer, ccxx::uint32 length) {
  writer << length;
}

ccxx::String ID3v2_3Tag::readFrameID(ccxx::DataReader& reader) {
  ccxx::Blob id;
  reader >> ccxx::SetLength(ID_SIZE) >> id >> ccxx::SetLength(0);
  return ccxx::String(reinterpret_cast<const char*>(id.getData()), id.getLength());
}

void ID3v2_3Tag::writeFrameID(ccxx::DataWriter& writer, const ccxx::String& id) {
  writer << ccxx::SetLength(ID_SIZE) << ccxx::Blob(id.data(), id.length()) << ccxx::SetLength(0);
}

void ID3v2_3Tag::readFrameHeaderFields(ccxx::DataReader& reader, ID3v2Frame& frame) {
  ccxx::uint16 flags = 0;
  reader >> flags;
  frame.setFlags(flags);
}

void ID3v2_3Tag::writeFrameHeaderFields(ccxx::DataWriter& writer, ID3v2Frame& frame) {
  // Only the status byte is kept on write, so flags 0x4080 are written as 0x4000.
  writer << static_cast<ccxx::uint16>(frame.getFlags() & STATUS_FLAGS);
}

bool ID3v2_3Tag::preparePayload(const ID3v2Frame& frame, ccxx::Blob&) {
  // Returns false for a compressed or encrypted frame; the blob is not touched, and a frame with
  // neither flag passes as it is.
  return (frame.getFlags() & (FRAME_COMPRESSED | FRAME_ENCRYPTED)) == 0;
}

}  // namespace sonorel
