#pragma once

#include <map>
#include <memory>
#include <type_traits>

#include "ccxx/blob.h"
#include "ccxx/export.h"
#include "ccxx/string.h"
#include "ccxx/types.h"

namespace ccxx {

// A value of one of several kinds: null, bool, signed or unsigned 32- or 64-bit integer, String,
// wide string, Blob, or a map from String to Variant.
class CCXX_API Variant {
 public:
  enum Type {
    TYPE_NULL = 0,
    TYPE_BOOL,
    TYPE_INT32,
    TYPE_UINT32,
    TYPE_INT64,
    TYPE_UINT64,
    TYPE_STRING,
    TYPE_WSTRING,
    TYPE_BLOB,
    TYPE_MAP,
  };
  using Map = std::map<String, Variant>;

  static const Variant null;

  Variant() = default;
  Variant(bool v) : type_(TYPE_BOOL), bits_(v ? 1 : 0) {}  // NOLINT(google-explicit-constructor)
  // Any integer type; its width and signedness pick the integer kind.
  template <typename I, typename = std::enable_if_t<std::is_integral<I>::value &&
                                                    !std::is_same<I, bool>::value>>
  Variant(I v) {  // NOLINT(google-explicit-constructor)
    if (std::is_signed<I>::value) {
      type_ = sizeof(I) > 4 ? TYPE_INT64 : TYPE_INT32;
      bits_ = static_cast<uint64>(static_cast<int64>(v));
    } else {
      type_ = sizeof(I) > 4 ? TYPE_UINT64 : TYPE_UINT32;
      bits_ = static_cast<uint64>(v);
    }
  }
  Variant(const String& v) : type_(TYPE_STRING), string_(v) {}     // NOLINT
  Variant(const char* v) : type_(TYPE_STRING), string_(v) {}       // NOLINT
  Variant(const WString& v) : type_(TYPE_WSTRING), wstring_(v) {}  // NOLINT
  Variant(const wchar_t* v) : type_(TYPE_WSTRING), wstring_(v) {}  // NOLINT
  Variant(const Blob& v) : type_(TYPE_BLOB), blob_(v) {}           // NOLINT
  Variant(const Map& v) : type_(TYPE_MAP), map_(new Map(v)) {}     // NOLINT

  Variant(const Variant& o);
  Variant(Variant&& o) noexcept = default;
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept = default;
  ~Variant();

  Type getType() const { return type_; }
  bool isNull() const { return type_ == TYPE_NULL; }
  bool isInteger() const { return type_ >= TYPE_INT32 && type_ <= TYPE_UINT64; }
  bool isString() const { return type_ == TYPE_STRING; }
  bool isWString() const { return type_ == TYPE_WSTRING; }
  bool isBlob() const { return type_ == TYPE_BLOB; }
  bool isMap() const { return type_ == TYPE_MAP; }
  void setNull();

  // Conversions. Numbers convert among themselves (cut to the target's width); texts give the
  // value of their leading digits; null gives 0, false, a null string or an empty Blob. A
  // conversion that has no meaning (a map to a number, say) throws IOException.
  bool toBool() const;
  int32 toInt32() const { return static_cast<int32>(toInt64()); }
  uint32 toUInt32() const { return static_cast<uint32>(toUInt64()); }
  int64 toInt64() const;
  uint64 toUInt64() const;
  // Wide text becomes UTF-8; numbers become decimal text; bools "true" or "false".
  String toString() const;
  // 8-bit text is read as UTF-8 (bytes that are not UTF-8 count as ISO-8859-1).
  WString toWString() const;
  // A Blob, or the bytes of an 8-bit String.
  Blob toBlob() const;

  // The map's entries; a null variant becomes an empty map first. Throws IOException for any
  // other kind.
  Map& getMap();
  const Map& getMap() const;
  // The entry for key, created (null) when absent; a null variant becomes a map first.
  Variant& operator[](const String& key);
  // The entry for key; the null variant when absent or when this is not a map.
  const Variant& get(const String& key) const;
  bool containsKey(const String& key) const;

  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }

  static const char* getTypeName(Type type);

 private:
  [[noreturn]] void cannotConvert(const char* to) const;

  Type type_ = TYPE_NULL;
  uint64 bits_ = 0;
  String string_;
  WString wstring_;
  Blob blob_;
  std::unique_ptr<Map> map_;
};

}  // namespace ccxx
