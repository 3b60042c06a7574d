/*
 * Writes chunk headers and bodies little-endian and holds helpers shared by chunk classes:
 * four-byte type codes, even-offset alignment on read, and indented, label-aligned dump lines.
 * writeFully writes the header, then the subclass body, then overwrites the length field with the
 * size actually written.
 */
#include "sonorel/riff/chunk.h"

#include <iomanip>

namespace sonorel {

using ccxx::DataWriter;
using ccxx::int64;
using ccxx::uint32;

Chunk::Chunk(const ccxx::String& type, uint32 length) : type_(type), length_(length) {}
Chunk::~Chunk() = default;

int64 Chunk::writeHeader(DataWriter& writer) {
  writer << ccxx::SetEndianness(ccxx::ENDIAN_LITTLE);
  writeTypeCode(writer, type_);
  int64 length_offset = writer.getOffset();
  writer << length_;
  return length_offset;
}

void Chunk::writeFully(DataWriter& writer) {
  int64 length_offset = writeHeader(writer);
  write(writer);
  int64 end = writer.getOffset();
  // Counts only the bytes after the length field, so the type code and length field are left out.
  uint32 body = static_cast<uint32>(end - length_offset - LENGTH_FIELD_SIZE);
  writer.setOffset(length_offset);
  writer << ccxx::SetEndianness(ccxx::ENDIAN_LITTLE) << body;
  writer.setOffset(end);
  length_ = body;
}

// Saves and restores the reader's length and padding settings, so this four-byte unpadded read
// leaves later string reads as they were.
ccxx::String Chunk::readTypeCode(ccxx::DataReader& reader) {
  size_t saved_length = reader.getLength();
  bool saved_padding = reader.getStringPadding();
  ccxx::String code;
  reader >> ccxx::SetLength(TYPE_LENGTH) >> ccxx::SetStringPadding(false) >> code;
  reader.setLength(saved_length);
  reader.setStringPadding(saved_padding);
  return code;
}

void Chunk::writeTypeCode(DataWriter& writer, const ccxx::String& code) {
  size_t saved_length = writer.getLength();
  bool saved_padding = writer.getStringPadding();
  writer << ccxx::SetLength(TYPE_LENGTH) << ccxx::SetStringPadding(false) << code;
  writer.setLength(saved_length);
  writer.setStringPadding(saved_padding);
}

// Skips a pad byte after an odd offset only when data remains, so a last chunk written without its
// pad byte still reads.
void Chunk::alignReader(ccxx::DataReader& reader) {
  if (reader.getOffset() % 2 != 0 && reader.getRemaining() > 0) reader.skip(1);
}

std::ostream& Chunk::indent(std::ostream& os, unsigned level) {
  for (unsigned i = 0; i < level; ++i) os << "  ";
  return os;
}

std::ostream& Chunk::label(std::ostream& os, unsigned level, const char* text) {
  indent(os, level);
  return os << std::left << std::setw(DUMP_LABEL_WIDTH) << text << std::right;
}

}  // namespace sonorel
