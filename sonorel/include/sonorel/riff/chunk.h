#pragma once

#include <ostream>

#include "ccxx/shared_ptr.h"
#include "ccxx/string.h"
#include "sonorel/export.h"
#include "sonorel/riff/data_block.h"

namespace sonorel {

// A RIFF chunk: a four-character type, the body length, and a body that reads, writes and dumps
// itself. The header is read by the file reader and written by writeHeader().
class SONOREL_API Chunk : public DataBlock {
 public:
  static constexpr ccxx::uint32 HEADER_LENGTH = 8;
  static constexpr ccxx::uint32 HEADER_TYPE_OFFSET = 0;
  static constexpr ccxx::uint32 HEADER_LENGTH_OFFSET = 4;
  static constexpr size_t TYPE_LENGTH = 4;
  static constexpr ccxx::uint32 LENGTH_FIELD_SIZE = 4;
  // Width of the label column in dumps.
  static constexpr int DUMP_LABEL_WIDTH = 20;

  ~Chunk() override;

  void read(ccxx::DataReader& reader) override = 0;
  void write(ccxx::DataWriter& writer) override = 0;
  virtual bool hasBinaryData() const { return false; }
  virtual bool isContainer() const { return false; }
  virtual void dump(std::ostream& os, unsigned indent) const = 0;

  const ccxx::String& getType() const { return type_; }
  ccxx::uint32 getLength() const { return length_; }

  // Writes the type and the current length little-endian; returns the offset (in the writer's
  // current context) at which the length field begins.
  ccxx::int64 writeHeader(ccxx::DataWriter& writer);
  // Header, body, then the real body length patched into the header; the chunk keeps that length.
  void writeFully(ccxx::DataWriter& writer);

  // Dump helpers: indentation of 2 spaces a level, and a label left-aligned in the label column.
  static std::ostream& indent(std::ostream& os, unsigned level);
  static std::ostream& label(std::ostream& os, unsigned level, const char* text);

  // A four-character code as exactly 4 bytes, zero-filled, whatever fixed length and padding the
  // context has selected; the context's settings are left as they were.
  static ccxx::String readTypeCode(ccxx::DataReader& reader);
  static void writeTypeCode(ccxx::DataWriter& writer, const ccxx::String& code);
  // Skips to an even offset of the context when there is a pad byte to skip, so that a file whose
  // last chunk lacks its pad byte still reads.
  static void alignReader(ccxx::DataReader& reader);

 protected:
  Chunk(const ccxx::String& type, ccxx::uint32 length);
  Chunk(const Chunk&) = default;
  Chunk& operator=(const Chunk&) = default;

  void setLength(ccxx::uint32 length) { length_ = length; }

 private:
  ccxx::String type_;
  ccxx::uint32 length_;
};

// Chunks are shared: the file reader hands them out and the writer takes them through this pointer.
using ChunkPtr = ccxx::SharedPtr<Chunk>;

}  // namespace sonorel
