/*
 * Converts ID3 text between raw bytes and wide strings for each ID3v2 text encoding, and finds
 * where an encoded string ends. A wide string holds UTF-16 units where wchar_t is two bytes, and
 * whole code points otherwise. For that reason appendCodePoint and toUTF16WithBOM split
 * supplementary characters into surrogate pairs only where needed. decode picks a reader from the
 * encoding byte, and callers can use findTerminator to cut a field before decoding it.
 */
#include "id3_text.h"

#include "ccxx/variant.h"

namespace sonorel {
namespace id3_text {

namespace {
constexpr ccxx::uint32 MAX_LATIN1 = 0xFF;
constexpr ccxx::uint32 REPLACEMENT = 0xFFFD;
constexpr ccxx::uint32 HIGH_SURROGATE_FIRST = 0xD800;
constexpr ccxx::uint32 LOW_SURROGATE_FIRST = 0xDC00;
constexpr ccxx::uint32 SURROGATE_END = 0xE000;
constexpr ccxx::uint32 FIRST_SUPPLEMENTARY = 0x10000;
constexpr bool WIDE_IS_UTF16 = sizeof(wchar_t) == 2;

void appendCodePoint(std::wstring& out, ccxx::uint32 cp) {
  // On a 16-bit wchar_t, U+1F600 minus 0x10000 is 0xF600, giving high 0xD800 + 0x3D = 0xD83D and
  // low 0xDC00 + 0x200 = 0xDE00.
  if (WIDE_IS_UTF16 && cp >= FIRST_SUPPLEMENTARY) {
    cp -= FIRST_SUPPLEMENTARY;
    out.push_back(static_cast<wchar_t>(HIGH_SURROGATE_FIRST + (cp >> 10)));
    out.push_back(static_cast<wchar_t>(LOW_SURROGATE_FIRST + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(cp));
  }
}
}  // namespace

ccxx::WString fromLatin1(const ccxx::uint8* data, size_t length) {
  std::wstring out(length, L'\0');
  // Latin-1 bytes are the first 256 code points, so each byte is widened directly.
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<wchar_t>(data[i]);
  return ccxx::WString(std::move(out));
}

std::string toLatin1(const ccxx::WString& text) {
  std::string out;
  out.reserve(text.length());
  for (wchar_t c : text.str())
    out.push_back(static_cast<ccxx::uint32>(c) <= MAX_LATIN1 ? static_cast<char>(c) : '?');
  return out;
}

bool fitsLatin1(const ccxx::WString& text) {
  for (wchar_t c : text.str())
    if (static_cast<ccxx::uint32>(c) > MAX_LATIN1) return false;
  return true;
}

ccxx::WString fromUTF16(const ccxx::uint8* data, size_t length, bool big_endian) {
  size_t i = 0;
  // A leading mark overrides the byte order the caller passed and is skipped: FE FF means
  // big-endian and FF FE means little-endian.
  if (length >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
    big_endian = true;
    i = 2;
  } else if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    big_endian = false;
    i = 2;
  }
  auto unit = [&](size_t at) -> ccxx::uint32 {
    return big_endian ? (data[at] << 8) | data[at + 1] : data[at] | (data[at + 1] << 8);
  };
  std::wstring out;
  out.reserve(length / 2);
  for (; i + 1 < length; i += 2) {
    ccxx::uint32 u = unit(i);
    // A high surrogate is combined only when a whole next unit exists and is a low surrogate. For
    // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, consuming four bytes.
    if (u >= HIGH_SURROGATE_FIRST && u < LOW_SURROGATE_FIRST && i + 3 < length) {
      ccxx::uint32 low = unit(i + 2);
      if (low >= LOW_SURROGATE_FIRST && low < SURROGATE_END) {
        appendCodePoint(out, FIRST_SUPPLEMENTARY + ((u - HIGH_SURROGATE_FIRST) << 10) +
                                 (low - LOW_SURROGATE_FIRST));
        i += 2;
        continue;
      }
    }
    // Any surrogate still here is unpaired (a lone low surrogate, or a high one without a low),
    // and it becomes U+FFFD.
    if (u >= HIGH_SURROGATE_FIRST && u < SURROGATE_END) u = REPLACEMENT;
    appendCodePoint(out, u);
  }
  return ccxx::WString(std::move(out));
}

std::string toUTF16WithBOM(const ccxx::WString& text) {
  // Always writes the FF FE mark first and then each unit low byte first, so empty text yields
  // only the two mark bytes.
  std::string out("\xFF\xFE", 2);
  auto put = [&out](ccxx::uint32 u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (wchar_t c : text.str()) {
    auto cp = static_cast<ccxx::uint32>(c);
    // Where wchar_t holds whole code points, supplementary characters are split into pairs here;
    // with a 16-bit wchar_t the text already holds pairs and each unit is written unchanged.
    if (!WIDE_IS_UTF16 && cp >= FIRST_SUPPLEMENTARY) {
      cp -= FIRST_SUPPLEMENTARY;
      put(HIGH_SURROGATE_FIRST + (cp >> 10));
      put(LOW_SURROGATE_FIRST + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

ccxx::WString fromUTF8(const ccxx::uint8* data, size_t length) {
  // Leaves UTF-8 decoding to the ccxx::Variant conversion of the bytes wrapped as a ccxx::String.
  return ccxx::Variant(ccxx::String(reinterpret_cast<const char*>(data), length)).toWString();
}

ccxx::WString decode(ccxx::uint8 encoding, const ccxx::uint8* data, size_t length) {
  switch (encoding) {
    // Little-endian is only the default; fromUTF16 switches to the order of any mark it finds.
    case UTF16_BOM:
      return fromUTF16(data, length, false);
    case UTF16_BE:
      return fromUTF16(data, length, true);
    case UTF8:
      return fromUTF8(data, length);
    default:
      return fromLatin1(data, length);
  }
}

size_t terminatorSize(ccxx::uint8 encoding) {
  return encoding == UTF16_BOM || encoding == UTF16_BE ? 2 : 1;
}

size_t findTerminator(ccxx::uint8 encoding, const ccxx::uint8* data, size_t length) {
  size_t step = terminatorSize(encoding);
  // Steps by whole characters, so a UTF-16 terminator must start at an even offset. For example,
  // in 41 00 00 42 00 00 the zeros at offsets 1–2 are passed over and 4 is returned; an odd last
  // byte is never inspected.
  for (size_t i = 0; i + step <= length; i += step) {
    if (data[i] == 0 && (step == 1 || data[i + 1] == 0)) return i;
  }
  return length;
}

}  // namespace id3_text
}  // namespace sonorel
