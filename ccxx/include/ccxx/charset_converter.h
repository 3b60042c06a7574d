#pragma once

#include <memory>

#include "ccxx/blob.h"
#include "ccxx/export.h"
#include "ccxx/string.h"

namespace ccxx {

// Converts text between character sets named as iconv names them (case does not matter):
// "ISO-8859-1", "UTF-8", "UTF-7", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE", "UCS-2",
// "WCHAR_T" (the platform's wchar_t: UTF-32 on Linux, UTF-16LE on Windows), "WINDOWS-874",
// "WINDOWS-1250" to "WINDOWS-1258", "CP862", "CP864", "CP932", "CP936", "CP949", "CP950",
// "MS-ANSI", "MS-EE", "MS-CYRL", "MS-GREEK", "MS-TURK", "WINBALTRIM".
// "UCS-2" reads a leading byte-order mark (either order, dropped) and is little-endian otherwise;
// it writes little-endian without a mark.
// An unknown name, input that is not valid in the source set, or a character the target set
// cannot hold throws IOException. A converter may be used from several threads.
class CCXX_API CharsetConverter {
 public:
  static constexpr const char* WIDE = "WCHAR_T";

  CharsetConverter(const String& from, const String& to);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  const String& getFrom() const { return from_; }
  const String& getTo() const { return to_; }

  // The converted bytes.
  Blob convert(const void* data, size_t length) const;
  Blob convert(const Blob& input) const { return convert(input.getData(), input.getLength()); }
  Blob convert(const String& input) const { return convert(input.data(), input.length()); }
  // Input as wide characters: the source set must be "WCHAR_T".
  Blob convert(const WString& input) const;

  // The converted bytes as an 8-bit String. A null input gives a null String.
  String convertToString(const void* data, size_t length) const;
  String convertToString(const Blob& input) const;
  String convertToString(const String& input) const;
  String convertToString(const WString& input) const;

  // The converted text as wide characters: the target set must be "WCHAR_T". A null input gives
  // a null WString.
  WString convertToWString(const void* data, size_t length) const;
  WString convertToWString(const Blob& input) const;
  WString convertToWString(const String& input) const;

  class Impl;

 private:
  void requireWideSource() const;
  void requireWideTarget() const;

  String from_;
  String to_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ccxx
