/*
 * Converts a byte string between two named character sets by decoding it into UTF-16 wchar_t text
 * and then encoding that text into the target set. lookup maps a case-insensitive name either onto
 * a Unicode form converted here byte by byte, or onto a Windows code page converted by
 * MultiByteToWideChar and WideCharToMultiByte. Impl resolves both names once at construction and
 * throws if either is unknown. convert then runs decode and encode in turn, and any bad or
 * unrepresentable character raises an IOException naming both sets and a byte position.
 */
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../charset_converter_impl.h"
#include "ccxx/exception.h"

namespace ccxx {

namespace {

// Character sets Windows has no code page for, converted here; all others go through a code page.
enum Unicode { NOT_UNICODE, UTF16LE, UTF16BE, UTF32LE, UTF32BE, UCS2 };

constexpr UINT CP_LATIN1 = 28591;
constexpr uint32 MAX_CODE_POINT = 0x10FFFF;
constexpr uint32 SURROGATE_FIRST = 0xD800;
constexpr uint32 LOW_SURROGATE_FIRST = 0xDC00;
constexpr uint32 SURROGATE_LAST = 0xDFFF;

// When unicode is anything but NOT_UNICODE the bytes are handled here and code_page is not read.
struct Charset {
  Unicode unicode = NOT_UNICODE;
  UINT code_page = 0;
};

// Accepts the prefix followed by one to five decimal digits only, so "CP12" yields 12 while "CP",
// "CP-1" or a six-digit number are refused.
bool numberAfter(const std::string& name, const char* prefix, UINT& number) {
  size_t n = std::strlen(prefix);
  if (name.compare(0, n, prefix) != 0 || name.size() == n || name.size() > n + 5) return false;
  for (size_t i = n; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  number = static_cast<UINT>(std::atoi(name.c_str() + n));
  return true;
}

// The name is upper-cased before matching. A numeric name sets only code_page and leaves
// cs.unicode as the caller had it, which is NOT_UNICODE for a fresh Charset.
bool lookup(const String& name, Charset& cs) {
  std::string n = String(name.str()).toUpperCase().str();
  struct Entry {
    const char* name;
    Unicode unicode;
    UINT code_page;
  };
  static const Entry TABLE[] = {
      {"UTF-16LE", UTF16LE, 0},
      {"UTF-16BE", UTF16BE, 0},
      {"UTF-32LE", UTF32LE, 0},
      {"UTF-32BE", UTF32BE, 0},
      {"UCS-2", UCS2, 0},
      {"WCHAR_T", UTF16LE, 0},
      {"UTF-8", NOT_UNICODE, CP_UTF8},
      {"UTF-7", NOT_UNICODE, CP_UTF7},
      {"ISO-8859-1", NOT_UNICODE, CP_LATIN1},
      {"LATIN1", NOT_UNICODE, CP_LATIN1},
      {"MS-ANSI", NOT_UNICODE, 1252},
      {"MS-EE", NOT_UNICODE, 1250},
      {"MS-CYRL", NOT_UNICODE, 1251},
      {"MS-GREEK", NOT_UNICODE, 1253},
      {"MS-TURK", NOT_UNICODE, 1254},
      {"MS-HEBR", NOT_UNICODE, 1255},
      {"MS-ARAB", NOT_UNICODE, 1256},
      {"WINBALTRIM", NOT_UNICODE, 1257},
  };
  for (const Entry& e : TABLE) {
    if (n == e.name) {
      cs.unicode = e.unicode;
      cs.code_page = e.code_page;
      return true;
    }
  }
  UINT number = 0;
  if (numberAfter(n, "WINDOWS-", number) || numberAfter(n, "CP", number)) {
    if (!IsValidCodePage(number)) return false;
    cs.code_page = number;
    return true;
  }
  return false;
}

// Holds references, not copies, so both names must outlive it; convert passes the converter's own
// stored names.
class Failure {
 public:
  Failure(const String& from, const String& to) : from_(from), to_(to) {}
  [[noreturn]] void raise(const char* what, size_t at) const {
    throw IOException(std::string(what) + " converting from \"" + from_.str() + "\" to \"" +
                      to_.str() + "\" at byte " + std::to_string(at));
  }

 private:
  const String& from_;
  const String& to_;
};

// For example, bytes 12 34 read as a two-byte unit give 0x1234 big-endian and 0x3412
// little-endian.
uint32 unit(const uint8* p, size_t size, bool big) {
  uint32 v = 0;
  for (size_t i = 0; i < size; ++i) v |= static_cast<uint32>(p[big ? size - 1 - i : i]) << (8 * i);
  return v;
}

void putUnit(std::vector<uint8>& out, uint32 v, size_t size, bool big) {
  for (size_t i = 0; i < size; ++i) {
    size_t shift = 8 * (big ? size - 1 - i : i);
    out.push_back(static_cast<uint8>(v >> shift));
  }
}

// For example, 0x1F600 minus 0x10000 is 0xF600, which gives the high unit 0xD800 + 0x3D = 0xD83D
// and the low unit 0xDC00 + 0x200 = 0xDE00.
void appendCodePoint(std::wstring& out, uint32 cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<wchar_t>(SURROGATE_FIRST + (cp >> 10));
    out += static_cast<wchar_t>(LOW_SURROGATE_FIRST + (cp & 0x3FF));
  } else {
    out += static_cast<wchar_t>(cp);
  }
}

std::wstring decode(const Charset& cs, const uint8* data, size_t length, const Failure& failure) {
  std::wstring out;
  if (cs.unicode == NOT_UNICODE) {
    // These code pages reject the strict flag.
    DWORD flags = cs.code_page == CP_UTF7 ? 0 : MB_ERR_INVALID_CHARS;
    const char* in = reinterpret_cast<const char*>(data);
    // Asks for the needed length first, then converts into exactly that much room. The system
    // reports no offset for a bad byte, so the failure names byte 0.
    int n = MultiByteToWideChar(cs.code_page, flags, in, static_cast<int>(length), nullptr, 0);
    if (n <= 0) failure.raise("invalid character", 0);
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(cs.code_page, flags, in, static_cast<int>(length), &out[0], n);
    return out;
  }
  size_t size = (cs.unicode == UTF32LE || cs.unicode == UTF32BE) ? 4 : 2;
  bool big = cs.unicode == UTF16BE || cs.unicode == UTF32BE;
  size_t i = 0;
  // Only UCS-2 looks for a byte-order mark: FE FF switches to big-endian, FF FE keeps
  // little-endian, and either mark is skipped. Without a mark the input is read little-endian.
  if (cs.unicode == UCS2 && length >= 2) {
    if (data[0] == 0xFE && data[1] == 0xFF) {
      big = true;
      i = 2;
    } else if (data[0] == 0xFF && data[1] == 0xFE) {
      i = 2;
    }
  }
  for (; i < length; i += size) {
    // A trailing fragment fails here; for example, five bytes of UTF-16 fail at byte 4.
    if (length - i < size) failure.raise("incomplete character", i);
    uint32 v = unit(data + i, size, big);
    if (size == 4) {
      if (v > MAX_CODE_POINT || (v >= SURROGATE_FIRST && v <= SURROGATE_LAST))
        failure.raise("invalid character", i);
      appendCodePoint(out, v);
      continue;
    }
    if (v >= SURROGATE_FIRST && v <= SURROGATE_LAST) {
      // UCS-2 has no surrogates; UTF-16 needs them paired, high first.
      if (cs.unicode == UCS2 || v >= LOW_SURROGATE_FIRST || length - i < 4)
        failure.raise("invalid character", i);
      uint32 low = unit(data + i + 2, 2, big);
      if (low < LOW_SURROGATE_FIRST || low > SURROGATE_LAST) failure.raise("invalid character", i);
      out += static_cast<wchar_t>(v);
      out += static_cast<wchar_t>(low);
      i += 2;
      continue;
    }
    out += static_cast<wchar_t>(v);
  }
  return out;
}

// Code-page targets get a mode each. UTF-8 takes WC_ERR_INVALID_CHARS so that unpaired surrogates
// fail, and UTF-7 takes no used-default pointer. Every other code page uses WC_NO_BEST_FIT_CHARS,
// and a character replaced by the default sets used_default, which fails the conversion.
std::vector<uint8> encode(const Charset& cs, const std::wstring& text, const Failure& failure) {
  std::vector<uint8> out;
  if (cs.unicode == NOT_UNICODE) {
    DWORD flags = 0;
    BOOL used_default = FALSE;
    BOOL* used = &used_default;
    if (cs.code_page == CP_UTF8) {
      flags = WC_ERR_INVALID_CHARS;
      used = nullptr;
    } else if (cs.code_page == CP_UTF7) {
      used = nullptr;
    } else {
      flags = WC_NO_BEST_FIT_CHARS;
    }
    int n = WideCharToMultiByte(cs.code_page, flags, text.data(), static_cast<int>(text.size()),
                                nullptr, 0, nullptr, used);
    if (n <= 0 || used_default) failure.raise("unrepresentable character", 0);
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(cs.code_page, flags, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<char*>(out.data()), n, nullptr, nullptr);
    return out;
  }
  bool big = cs.unicode == UTF16BE || cs.unicode == UTF32BE;
  bool wide32 = cs.unicode == UTF32LE || cs.unicode == UTF32BE;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32 v = static_cast<uint16>(text[i]);
    if (v >= SURROGATE_FIRST && v <= SURROGATE_LAST) {
      // Positions here count two bytes per unit of the intermediate UTF-16 text, not bytes of the
      // input.
      if (cs.unicode == UCS2) failure.raise("unrepresentable character", i * 2);
      if (wide32) {
        uint32 low = i + 1 < text.size() ? static_cast<uint16>(text[i + 1]) : 0;
        if (v >= LOW_SURROGATE_FIRST || low < LOW_SURROGATE_FIRST || low > SURROGATE_LAST)
          failure.raise("invalid character", i * 2);
        // For example, the pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        v = 0x10000 + ((v - SURROGATE_FIRST) << 10) + (low - LOW_SURROGATE_FIRST);
        ++i;
      }
    }
    putUnit(out, v, wide32 ? 4 : 2, big);
  }
  return out;
}

}  // namespace

struct CharsetConverter::Impl::State {
  String from;
  String to;
  Charset source;
  Charset target;
};

CharsetConverter::Impl::Impl(const String& from, const String& to) : state_(new State()) {
  state_->from = from;
  state_->to = to;
  if (!lookup(from, state_->source) || !lookup(to, state_->target))
    throw IOException("unknown character set conversion from \"" + from.str() + "\" to \"" +
                      to.str() + "\"");
}

CharsetConverter::Impl::~Impl() = default;

// No state carries from one call to the next, so each input must hold whole characters.
Blob CharsetConverter::Impl::convert(const uint8* data, size_t length) {
  Failure failure(state_->from, state_->to);
  std::wstring text = decode(state_->source, data, length, failure);
  std::vector<uint8> out = encode(state_->target, text, failure);
  return Blob(out.data(), out.size());
}

}  // namespace ccxx
