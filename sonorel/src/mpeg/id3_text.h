#pragma once

// Text codings of the ID3 tags, done by hand: they are simple, they must never fail on the odd
// bytes of a tagger, and tags are read by the thousand.

#include <string>

#include "ccxx/blob.h"
#include "ccxx/string.h"
#include "ccxx/types.h"

namespace sonorel {
namespace id3_text {

// The ID3v2 text encodings (the byte before a text).
constexpr ccxx::uint8 LATIN1 = 0;
constexpr ccxx::uint8 UTF16_BOM = 1;
constexpr ccxx::uint8 UTF16_BE = 2;
constexpr ccxx::uint8 UTF8 = 3;

// Each byte is one character.
ccxx::WString fromLatin1(const ccxx::uint8* data, size_t length);
// Characters beyond 0xFF become '?'.
std::string toLatin1(const ccxx::WString& text);
bool fitsLatin1(const ccxx::WString& text);
// UTF-16 in the order of a leading byte-order mark (dropped), else in the order given; an odd
// last byte is dropped and unpaired surrogates become U+FFFD.
ccxx::WString fromUTF16(const ccxx::uint8* data, size_t length, bool big_endian);
// Little-endian UTF-16 behind the mark FF FE.
std::string toUTF16WithBOM(const ccxx::WString& text);
// UTF-8; bytes that are not UTF-8 count as ISO-8859-1.
ccxx::WString fromUTF8(const ccxx::uint8* data, size_t length);
// Text in one of the four encodings above; any other encoding byte reads as ISO-8859-1.
ccxx::WString decode(ccxx::uint8 encoding, const ccxx::uint8* data, size_t length);
// Bytes of the terminator of an encoding: 2 for UTF-16, else 1.
size_t terminatorSize(ccxx::uint8 encoding);
// Offset of the first terminator of an encoding in [0, length), on a character boundary; length
// when there is none.
size_t findTerminator(ccxx::uint8 encoding, const ccxx::uint8* data, size_t length);

}  // namespace id3_text
}  // namespace sonorel
