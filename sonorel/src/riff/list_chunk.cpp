/*
 * The LIST chunk body handled here is only its four-byte list type, which starts as
 * DEFAULT_LIST_TYPE and is logged on read and printed by dump.
 */
#include "sonorel/riff/list_chunk.h"

#include "ccxx/log.h"

#define LOG_SOURCE "list_chunk"

namespace sonorel {

ListChunk::ListChunk(ccxx::uint32 length)
    : ContainerChunk(ccxx::String(TYPE_ID), length), list_type_(DEFAULT_LIST_TYPE) {}
ListChunk::~ListChunk() = default;

void ListChunk::read(ccxx::DataReader& reader) {
  // Uses readTypeCode, so the reader's length and padding settings come back unchanged.
  list_type_ = readTypeCode(reader);
  CCXX_LOG(ccxx::Log::TRACE, "LIST type: %s", list_type_.c_str());
}

void ListChunk::write(ccxx::DataWriter& writer) { writeTypeCode(writer, list_type_); }

void ListChunk::dump(std::ostream& os, unsigned indent) const {
  label(os, indent, "LIST Type:") << list_type_.c_str() << '\n';
}

}  // namespace sonorel
