/*
 * Holds a dynamically typed value: bools and numbers share bits_, strings, wide strings and blobs
 * have their own members, and a map is held by pointer. Conversions switch on type_ and throw
 * IOException where no conversion exists. Wide strings convert through UTF-8 helpers that never
 * fail: they turn impossible code points into U+FFFD and read bad UTF-8 bytes as ISO-8859-1.
 */
#include "ccxx/variant.h"

#include "ccxx/exception.h"

namespace ccxx {

// The shared null that get() returns for absent keys and non-maps.
const Variant Variant::null;

namespace {

// wchar_t is UTF-32 on Linux and UTF-16 on Windows.
constexpr bool WIDE_IS_UTF16 = sizeof(wchar_t) == 2;

// Encodes to UTF-8 and joins UTF-16 surrogate pairs: D83D DE00 gives 0x1F600, written as F0 9F 98
// 80. A surrogate that is not part of a valid pair becomes U+FFFD.
std::string toUtf8(const std::wstring& w) {
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    uint32 cp = static_cast<uint32>(w[i]) & (WIDE_IS_UTF16 ? 0xFFFF : 0xFFFFFFFF);
    if (WIDE_IS_UTF16 && cp >= 0xD800 && cp < 0xDC00 && i + 1 < w.size()) {
      uint32 low = static_cast<uint32>(w[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // Values no character can have become U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Writes a surrogate pair when wchar_t is UTF-16 and the code point is above 0xFFFF, and a single
// unit otherwise.
void appendWide(std::wstring& out, uint32 cp) {
  if (WIDE_IS_UTF16 && cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (cp >> 10));
    out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<wchar_t>(cp);
  }
}

std::wstring fromUtf8(const std::string& s) {
  std::wstring out;
  const auto* p = reinterpret_cast<const uint8*>(s.data());
  size_t n = s.size();
  for (size_t i = 0; i < n;) {
    uint8 c = p[i];
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4; a continuation byte or F8 and above gives 0.
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 0;
    bool ok = len > 0 && i + len <= n;
    uint32 cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so C0 becomes U+00C0 and 80
    // is then read alone as U+0080.
    static const uint32 MIN_FOR_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < MIN_FOR_LENGTH[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out += static_cast<wchar_t>(c);  // taken as ISO-8859-1
      ++i;
      continue;
    }
    appendWide(out, cp);
    i += len;
  }
  return out;
}

}  // namespace

// The map is copied deeply, so a copy and its source never share one.
Variant::Variant(const Variant& o)
    : type_(o.type_),
      bits_(o.bits_),
      string_(o.string_),
      wstring_(o.wstring_),
      blob_(o.blob_),
      map_(o.map_ ? new Map(*o.map_) : nullptr) {}

Variant& Variant::operator=(const Variant& o) {
  if (this != &o) {
    // Copies first and then moves, so if copying throws, *this is left as it was.
    Variant copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Variant::~Variant() = default;

void Variant::setNull() { *this = Variant(); }

const char* Variant::getTypeName(Type type) {
  switch (type) {
    case TYPE_NULL:
      return "null";
    case TYPE_BOOL:
      return "bool";
    case TYPE_INT32:
      return "int32";
    case TYPE_UINT32:
      return "uint32";
    case TYPE_INT64:
      return "int64";
    case TYPE_UINT64:
      return "uint64";
    case TYPE_STRING:
      return "string";
    case TYPE_WSTRING:
      return "wide string";
    case TYPE_BLOB:
      return "blob";
    case TYPE_MAP:
      return "map";
  }
  return "?";
}

void Variant::cannotConvert(const char* to) const {
  throw IOException(std::string("cannot convert a ") + getTypeName(type_) + " variant to " + to);
}

bool Variant::toBool() const {
  switch (type_) {
    case TYPE_NULL:
      return false;
    case TYPE_STRING:
      return string_ == "true" || string_.toInt64() != 0;
    case TYPE_WSTRING:
      // A wide string is converted to UTF-8 first and then tested like a string.
      return toString() == "true" || toString().toInt64() != 0;
    case TYPE_BLOB:
    case TYPE_MAP:
      cannotConvert("bool");
    default:
      // Bools and all four integer types give true when any bit is set.
      return bits_ != 0;
  }
}

int64 Variant::toInt64() const {
  switch (type_) {
    case TYPE_NULL:
      return 0;
    case TYPE_STRING:
      return string_.toInt64();
    case TYPE_WSTRING:
      return toString().toInt64();
    case TYPE_BLOB:
    case TYPE_MAP:
      cannotConvert("a number");
    default:
      // A uint64 above INT64_MAX comes out negative.
      return static_cast<int64>(bits_);
  }
}

uint64 Variant::toUInt64() const {
  switch (type_) {
    case TYPE_NULL:
      return 0;
    case TYPE_STRING:
      return string_.toUInt64();
    case TYPE_WSTRING:
      return toString().toUInt64();
    case TYPE_BLOB:
    case TYPE_MAP:
      cannotConvert("a number");
    default:
      return bits_;
  }
}

String Variant::toString() const {
  switch (type_) {
    case TYPE_NULL:
      return String();
    case TYPE_BOOL:
      return String(bits_ ? "true" : "false");
    case TYPE_INT32:
    case TYPE_INT64:
      return String(std::to_string(static_cast<int64>(bits_)));
    case TYPE_UINT32:
    case TYPE_UINT64:
      return String(std::to_string(bits_));
    case TYPE_STRING:
      return string_;
    case TYPE_WSTRING:
      return wstring_.isNull() ? String() : String(toUtf8(wstring_.str()));
    case TYPE_BLOB:
    case TYPE_MAP:
      break;
  }
  cannotConvert("a string");
}

WString Variant::toWString() const {
  switch (type_) {
    case TYPE_NULL:
      return WString();
    case TYPE_WSTRING:
      return wstring_;
    case TYPE_STRING:
      return string_.isNull() ? WString() : WString(fromUtf8(string_.str()));
    case TYPE_BLOB:
    case TYPE_MAP:
      cannotConvert("a wide string");
    default:
      // Bools and numbers are formatted through toString(), which gives ASCII.
      return WString(fromUtf8(toString().str()));
  }
}

Blob Variant::toBlob() const {
  switch (type_) {
    case TYPE_NULL:
      return Blob();
    case TYPE_BLOB:
      return blob_;
    case TYPE_STRING:
      // Returns the string's raw bytes; wide strings, bools and numbers throw.
      return Blob(string_.data(), string_.length());
    default:
      cannotConvert("a blob");
  }
}

// A null Variant turns into an empty map here, so v["a"]["b"] = x builds nested maps.
Variant::Map& Variant::getMap() {
  if (type_ == TYPE_NULL) {
    type_ = TYPE_MAP;
    map_.reset(new Map());
  }
  if (type_ != TYPE_MAP) cannotConvert("a map");
  return *map_;
}

const Variant::Map& Variant::getMap() const {
  // Const access leaves a null Variant as null and returns one shared empty map.
  static const Map EMPTY;
  if (type_ == TYPE_NULL) return EMPTY;
  if (type_ != TYPE_MAP) cannotConvert("a map");
  return *map_;
}

Variant& Variant::operator[](const String& key) { return getMap()[key]; }

// A non-map, including null, or a missing key gives Variant::null instead of throwing.
const Variant& Variant::get(const String& key) const {
  if (type_ != TYPE_MAP) return null;
  auto it = map_->find(key);
  return it == map_->end() ? null : it->second;
}

bool Variant::containsKey(const String& key) const {
  return type_ == TYPE_MAP && map_->count(key) > 0;
}

bool Variant::operator==(const Variant& o) const {
  // The types must match: int32 5 and int64 5 are not equal.
  if (type_ != o.type_) return false;
  switch (type_) {
    case TYPE_NULL:
      return true;
    case TYPE_STRING:
      return string_ == o.string_;
    case TYPE_WSTRING:
      return wstring_ == o.wstring_;
    case TYPE_BLOB:
      return blob_ == o.blob_;
    case TYPE_MAP:
      // Maps are compared entry by entry, recursing into nested Variants.
      return *map_ == *o.map_;
    default:
      return bits_ == o.bits_;
  }
}

}  // namespace ccxx
