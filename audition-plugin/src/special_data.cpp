/*
 * Moves chunk bodies between chunk objects and the host's special-data records. SerializeChunk
 * writes a chunk into a bounded in-memory buffer and copies it to the host only once it is known
 * to fit. DecodeSpecialData copies a returned body into its own buffer and reads it as a cart or
 * scot chunk. FixEndDate adjusts a raw cart body in place.
 */
#include "special_data.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "ccxx/buffer.h"
#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/byte_buffer_data_writer.h"
#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"

#define LOG_SOURCE "audition_plugin"

namespace sonorel::flt {

namespace {

const char* const LIST_TYPE = "WAVE";
// A chunk body is built in memory before it is copied; none of ours comes near this size.
constexpr size_t MAX_BODY_BYTES = 64u * 1024u * 1024u;
// leadingYear stops growing its number once it reaches this cap, so a run of ten digits cannot
// overflow.
constexpr long long YEAR_CAP = 100000;
constexpr int YEAR_DIGITS = 4;

// The decimal number at the start of a date field; 0 when it starts with no digit.
long long leadingYear(const ccxx::uint8* field) {
  // "2024/05/01" gives 2024, while " 2024" gives 0 because its first byte is not a digit.
  long long year = 0;
  for (size_t i = 0; i < CART_DATE_LENGTH && std::isdigit(field[i]); ++i)
    if (year < YEAR_CAP) year = year * 10 + (field[i] - '0');
  return year;
}

// The whole field is zeroed first. A shorter type is therefore padded with zeros, and a longer one
// is cut to Chunk::TYPE_LENGTH bytes.
void fillType(char* field, const std::string& text) {
  std::memset(field, 0, FLT_SPECIAL_TYPE_BYTES);
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), Chunk::TYPE_LENGTH));
}

}  // namespace

void SerializeChunk(const ChunkPtr& chunk, SpecialDataRecord* record) {
  CCXX_LOG(ccxx::Log::TRACE, "SerializeChunk(): type=%s", chunk->getType().c_str());
  size_t capacity = std::min<size_t>(record->dwSizeIn, MAX_BODY_BYTES);
  ccxx::ByteBuffer buffer(capacity);
  ccxx::ByteBufferDataWriter writer(buffer);
  if (capacity > 0) writer.setLimit(static_cast<ccxx::int64>(capacity));
  // The writer fails at the buffer's capacity, so nothing past dwSizeIn is ever written.
  chunk->write(writer);
  size_t written = static_cast<size_t>(writer.getOffset());
  // Both checks throw before anything is copied, so a failure leaves the host's buffer and dwSize
  // untouched.
  if (written > record->dwSizeIn) throw ccxx::IOException("chunk body larger than the buffer");
  if (written > 0 && record->data == nullptr) throw ccxx::IOException("no buffer for the chunk");
  if (written > 0) std::memcpy(record->data, buffer.getBase(), written);
  record->dwSize = static_cast<ccxx::uint32>(written);
  // The type fields are filled only after the body and its size are in place.
  fillType(record->listType, LIST_TYPE);
  fillType(record->type, chunk->getType().str());
}

bool FixEndDate(ccxx::uint8* body, size_t size) {
  if (body == nullptr || size < CART_BODY_WITH_DATES) return false;
  long long start_year = leadingYear(body + CART_START_DATE_OFFSET);
  long long end_year = leadingYear(body + CART_END_DATE_OFFSET);
  // Example: a start of 2020 and an end of 2045 exceed 2020 + 19 = 2039, so the end date's first
  // four bytes become "2039". An end of 2039 is left alone.
  if (end_year <= start_year + MAX_AIR_YEARS) return false;
  // The modulo keeps four digits: a start of 9990 gives 10009, which is written as "0009".
  long long year = (start_year + MAX_AIR_YEARS) % 10000;
  for (int i = YEAR_DIGITS - 1; i >= 0; --i) {
    body[CART_END_DATE_OFFSET + static_cast<size_t>(i)] = static_cast<ccxx::uint8>('0' + year % 10);
    year /= 10;
  }
  return true;
}

ChunkPtr DecodeSpecialData(const char* type, const ccxx::uint8* data, size_t size) {
  const bool is_cart = std::strcmp(type, CartChunk::TYPE_ID) == 0;
  const bool is_scot = std::strcmp(type, ScottChunk::TYPE_ID) == 0;
  if (!is_cart && !is_scot) return ChunkPtr();
  // A body shorter than the fixed part of its layout is refused before anything reads it.
  size_t minimum = is_cart ? CartChunk::URL_OFFSET : ScottChunk::BODY_LENGTH;
  // A cart needs every byte before its URL field, and a scot needs its whole fixed body. A null
  // pointer is refused the same way.
  if (size < minimum || data == nullptr)
    throw ccxx::IOException(std::string(type) + " body of " + std::to_string(size) +
                            " bytes is shorter than its layout (" + std::to_string(minimum) + ")");
  // The body is copied into a buffer owned here, and the reader is limited to size bytes.
  ccxx::ByteBuffer buffer(size);
  std::memcpy(buffer.getBase(), data, size);
  ccxx::ByteBufferDataReader reader(buffer);
  reader.setLimit(static_cast<ccxx::int64>(size));
  if (is_cart) {
    CCXX_LOG(ccxx::Log::TRACE, "decoding cart chunk");
    auto cart = ccxx::makeShared<CartChunk>(0);
    cart->setVersion(ccxx::String("0101"));
    cart->read(reader);
    return cart;
  }
  CCXX_LOG(ccxx::Log::TRACE, "decoding scot chunk");
  auto scot = ccxx::makeShared<ScottChunk>(0);
  scot->read(reader);
  return scot;
}

}  // namespace sonorel::flt
