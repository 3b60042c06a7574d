/*
 * A string that can be null, built on std::basic_string: str_ holds the characters and null_ marks
 * the null state, which appending, clear() and the constructors from a standard string turn off.
 * Searching, trimming, case changes and parsing look at str_ alone, so a null string acts like ""
 * there, but equality and ordering keep null apart from empty. Parsing reads leading digits and
 * saturates instead of failing. Free helpers add concatenation, printf formatting, stream output
 * and hashing for unordered containers.
 */
#pragma once

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "ccxx/exception.h"
#include "ccxx/export.h"
#include "ccxx/types.h"

namespace ccxx {

// A string that can be null: a default-constructed string is null, which is a state distinct from
// the empty string. Null and empty both have length 0; only isNull() tells them apart.
template <typename T>
class CCXX_API BasicString {
 public:
  using Std = std::basic_string<T>;
  // This is substring's default end: any `to` past the length is clamped, so this value means "up
  // to the end".
  static constexpr size_t END = static_cast<size_t>(-1);

  BasicString() = default;
  // A null pointer gives the null string; any other pointer gives a non-null copy up to its
  // terminator.
  BasicString(const T* s) : null_(s == nullptr) {  // NOLINT(google-explicit-constructor)
    if (s) str_ = s;
  }
  // Copies exactly length characters, embedded NULs included; a null pointer ignores length and
  // gives the null string.
  BasicString(const T* s, size_t length) : null_(s == nullptr) {
    if (s) str_.assign(s, length);
  }
  BasicString(const Std& s) : str_(s), null_(false) {}        // NOLINT(google-explicit-constructor)
  BasicString(Std&& s) : str_(std::move(s)), null_(false) {}  // NOLINT(google-explicit-constructor)
  BasicString(size_t count, T c) : str_(count, c), null_(false) {}

  static const BasicString null;
  static const BasicString empty;

  bool isNull() const { return null_; }
  bool isEmpty() const { return str_.empty(); }
  // Same test as isEmpty(), since a null string keeps str_ empty.
  bool isNullOrEmpty() const { return str_.empty(); }
  size_t length() const { return str_.size(); }
  // Never returns a null pointer: a null string reads as "".
  const T* c_str() const { return str_.c_str(); }
  const T* data() const { return str_.data(); }
  const Std& str() const { return str_; }

  T charAt(size_t index) const {
    if (index >= str_.size()) throw OutOfBoundsException("string index out of bounds");
    return str_[index];
  }
  T operator[](size_t index) const { return charAt(index); }

  // Characters [from, to); both clamped to the length. A null string stays null.
  BasicString substring(size_t from, size_t to = END) const {
    // A null string gives null; an inverted or empty range gives the empty, non-null string, so
    // "abc".substring(2, 1) is "".
    if (null_) return BasicString();
    if (to > str_.size()) to = str_.size();
    if (from >= to) return BasicString(Std());
    return BasicString(str_.substr(from, to - from));
  }

  // Position of the first occurrence at or after from; -1 when absent.
  int indexOf(T c, size_t from = 0) const { return pos(str_.find(c, from)); }
  int indexOf(const BasicString& s, size_t from = 0) const { return pos(str_.find(s.str_, from)); }
  int lastIndexOf(T c) const { return pos(str_.rfind(c)); }
  bool contains(const BasicString& s) const { return str_.find(s.str_) != Std::npos; }
  bool startsWith(const BasicString& s) const {
    return str_.size() >= s.str_.size() && str_.compare(0, s.str_.size(), s.str_) == 0;
  }
  bool endsWith(const BasicString& s) const {
    return str_.size() >= s.str_.size() &&
           str_.compare(str_.size() - s.str_.size(), s.str_.size(), s.str_) == 0;
  }

  // Removes leading and trailing white space (space, tab, CR, LF, NUL) in place.
  BasicString& trim() { return trimBegin().trimEnd(); }
  BasicString& trimBegin() {
    size_t i = 0;
    while (i < str_.size() && isSpace(str_[i])) ++i;
    str_.erase(0, i);
    return *this;
  }
  BasicString& trimEnd() {
    size_t n = str_.size();
    while (n > 0 && isSpace(str_[n - 1])) --n;
    str_.resize(n);
    return *this;
  }
  BasicString trimmed() const {
    BasicString copy(*this);
    copy.trim();
    return copy;
  }

  BasicString& toLowerCase() {
    for (auto& c : str_)
      if (c >= 'A' && c <= 'Z') c = static_cast<T>(c - 'A' + 'a');
    return *this;
  }
  BasicString& toUpperCase() {
    for (auto& c : str_)
      if (c >= 'a' && c <= 'z') c = static_cast<T>(c - 'a' + 'A');
    return *this;
  }
  BasicString& replace(T from, T to) {
    for (auto& c : str_)
      if (c == from) c = to;
    return *this;
  }

  // Integer value of the leading digits, after optional white space and sign; 0 when there are
  // none. Values beyond the target type saturate.
  int64 toInt64(int base = 10) const { return parseLeading(base); }
  uint64 toUInt64(int base = 10) const {
    int64 v = parseLeading(base);
    // A negative parse gives 0, so "-5".toUInt64() is 0.
    return v < 0 ? 0 : static_cast<uint64>(v);
  }
  // Parses to int64 first and then saturates, so "3000000000".toInt() gives 2147483647 rather than
  // wrapping.
  int32 toInt(int base = 10) const { return clampTo<int32>(parseLeading(base)); }
  uint32 toUInt(int base = 10) const { return clampTo<uint32>(parseLeading(base)); }

  int compareTo(const BasicString& o) const {
    // Null sorts before every non-null string, the empty one included; otherwise this is the
    // std::basic_string order reduced to -1, 0 or 1.
    if (null_ != o.null_) return null_ ? -1 : 1;
    int c = str_.compare(o.str_);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Folds only ASCII A-Z and ignores nullness, so here null equals "" although operator== says
  // they differ.
  bool equalsIgnoreCase(const BasicString& o) const {
    if (str_.size() != o.str_.size()) return false;
    for (size_t i = 0; i < str_.size(); ++i)
      if (lower(str_[i]) != lower(o.str_[i])) return false;
    return true;
  }

  // Null and empty are unequal; comparing with a null pointer matches only the null string.
  bool operator==(const BasicString& o) const { return null_ == o.null_ && str_ == o.str_; }
  bool operator!=(const BasicString& o) const { return !(*this == o); }
  bool operator<(const BasicString& o) const { return compareTo(o) < 0; }
  bool operator==(const T* s) const { return *this == BasicString(s); }
  bool operator!=(const T* s) const { return !(*this == BasicString(s)); }

  BasicString& operator+=(const BasicString& o) {
    str_ += o.str_;
    // Appending makes the string non-null even when o is null, so null += null gives the empty
    // string.
    null_ = false;
    return *this;
  }
  BasicString& operator+=(const T* s) { return *this += BasicString(s); }
  BasicString& operator+=(T c) {
    str_ += c;
    null_ = false;
    return *this;
  }
  BasicString& append(const T* s, size_t n) {
    str_.append(s, n);
    null_ = false;
    return *this;
  }
  friend BasicString operator+(BasicString a, const BasicString& b) { return a += b; }
  friend BasicString operator+(BasicString a, const T* b) { return a += b; }
  friend BasicString operator+(const T* a, const BasicString& b) { return BasicString(a) += b; }
  friend BasicString operator+(BasicString a, T c) { return a += c; }

  void clear() {
    str_.clear();
    // Leaves the empty, non-null string; setNull() is the way back to null.
    null_ = false;
  }
  void setNull() {
    str_.clear();
    null_ = true;
  }

 private:
  static int pos(size_t p) { return p == Std::npos ? -1 : static_cast<int>(p); }
  // NUL counts as white space, so trim() also strips leading and trailing '\0' characters.
  static bool isSpace(T c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0; }
  static T lower(T c) { return (c >= 'A' && c <= 'Z') ? static_cast<T>(c - 'A' + 'a') : c; }
  template <typename I>
  static I clampTo(int64 v) {
    if (v < static_cast<int64>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (v > static_cast<int64>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
  }
  int64 parseLeading(int base) const {
    size_t i = 0;
    while (i < str_.size() && isSpace(str_[i])) ++i;
    bool negative = false;
    if (i < str_.size() && (str_[i] == '-' || str_[i] == '+')) negative = (str_[i++] == '-');
    uint64 value = 0;
    // cap is the largest magnitude the sign allows: 2^63 - 1 for positive values and 2^63 for
    // negative ones, so INT64_MIN can be read.
    const uint64 cap = static_cast<uint64>(std::numeric_limits<int64>::max()) + (negative ? 1 : 0);
    for (; i < str_.size(); ++i) {
      int d = digit(str_[i]);
      // digit() maps letters to 10..35, so the base decides where parsing stops: in base 16, 'g'
      // (16) ends the number.
      if (d < 0 || d >= base) break;
      // Checked before multiplying so that value * base + d never passes cap; an overflowing
      // number stops at cap and its remaining digits are ignored.
      if (value > (cap - static_cast<uint64>(d)) / static_cast<uint64>(base)) {
        value = cap;
        break;
      }
      value = value * static_cast<uint64>(base) + static_cast<uint64>(d);
    }
    // Negates through value - 1 so that 2^63 does not overflow: value 2^63 gives -(2^63 - 1) - 1 =
    // INT64_MIN, and value 5 gives -4 - 1 = -5.
    if (negative) return value == 0 ? 0 : static_cast<int64>(-(value - 1)) - 1;
    return static_cast<int64>(value);
  }
  static int digit(T c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
  }

  Std str_;
  bool null_ = true;
};

// null is the default-constructed null string; empty is the non-null "" built from an empty
// std::basic_string.
template <typename T>
const BasicString<T> BasicString<T>::null;
template <typename T>
const BasicString<T> BasicString<T>::empty = BasicString<T>(std::basic_string<T>());

using String = BasicString<char>;
using WString = BasicString<wchar_t>;

// printf-style formatting into a String.
CCXX_API String formatString(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
CCXX_API String formatStringV(const char* format, va_list args);

// Writes str(), so a null string prints nothing, like the empty one.
inline std::ostream& operator<<(std::ostream& os, const String& s) { return os << s.str(); }

}  // namespace ccxx

namespace std {
template <typename T>
struct hash<ccxx::BasicString<T>> {
  // Hashes only the characters, so null and empty share a hash; this agrees with operator==, which
  // only needs equal strings to hash alike.
  size_t operator()(const ccxx::BasicString<T>& s) const {
    return hash<basic_string<T>>()(s.str());
  }
};
}  // namespace std
