#pragma once

#include <cstddef>

#include "ccxx/types.h"
#include "cool_filter_interface.h"
#include "sonorel/riff/chunk.h"

namespace sonorel::flt {

// Offsets and width of the date fields of a cart body, and the body length that holds both.
constexpr size_t CART_START_DATE_OFFSET = 452;
constexpr size_t CART_END_DATE_OFFSET = 470;
constexpr size_t CART_DATE_LENGTH = 10;
constexpr size_t CART_BODY_WITH_DATES = 480;
// An end date lies at most this many years after the start date.
constexpr int MAX_AIR_YEARS = 19;

// Fills one special-data record with a chunk's body. Throws IOException, leaving the record and
// the host's buffer as they were, when the body does not fit in dwSizeIn bytes.
void SerializeChunk(const ChunkPtr& chunk, SpecialDataRecord* record);
// Rewrites the year of a cart body's end date in place when it lies more than 19 years after
// the start year; true when it did. A body without both date fields is left alone.
bool FixEndDate(ccxx::uint8* body, size_t size);
// Decodes a chunk body that the host handed back: a cart or scot chunk, or null for any other
// type. Throws IOException when the body is shorter than its layout.
ChunkPtr DecodeSpecialData(const char* type, const ccxx::uint8* data, size_t size);

}  // namespace sonorel::flt
