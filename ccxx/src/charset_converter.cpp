/*
 * Converts bytes between two named character sets. Non-empty input goes to a platform Impl, and
 * the resulting Blob is wrapped as a String or WString as needed. Both names are checked at
 * construction, where a null or empty name throws IOException. WString input is allowed only when
 * the source set equals WIDE ignoring case, and WString output only when the target set does; wide
 * text travels as raw wchar_t bytes in host order.
 */
#include "ccxx/charset_converter.h"

#include <cstring>

#include "ccxx/exception.h"
#include "charset_converter_impl.h"

namespace ccxx {

namespace {

// iconv reads an empty name as the locale's set; here a set must be named.
const String& named(const String& name, const String& from, const String& to) {
  if (name.isNullOrEmpty())
    throw IOException("unknown character set conversion from \"" + from.str() + "\" to \"" +
                      to.str() + "\"");
  return name;
}

}  // namespace

CharsetConverter::CharsetConverter(const String& from, const String& to)
    : from_(named(from, from, to)), to_(named(to, from, to)), impl_(new Impl(from, to)) {}

CharsetConverter::~CharsetConverter() = default;

Blob CharsetConverter::convert(const void* data, size_t length) const {
  // Empty input returns an empty Blob without calling Impl, whose convert accepts only non-empty
  // input.
  if (length == 0) return Blob();
  return impl_->convert(static_cast<const uint8*>(data), length);
}

void CharsetConverter::requireWideSource() const {
  if (!from_.equalsIgnoreCase(WIDE))
    throw IOException("wide input needs the source character set " + std::string(WIDE) +
                      ", not \"" + from_.str() + "\"");
}

void CharsetConverter::requireWideTarget() const {
  if (!to_.equalsIgnoreCase(WIDE))
    throw IOException("wide output needs the target character set " + std::string(WIDE) +
                      ", not \"" + to_.str() + "\"");
}

Blob CharsetConverter::convert(const WString& input) const {
  requireWideSource();
  // The length is in bytes: 3 characters give 12 where wchar_t is 4 bytes.
  return convert(input.data(), input.length() * sizeof(wchar_t));
}

String CharsetConverter::convertToString(const void* data, size_t length) const {
  Blob out = convert(data, length);
  return String(reinterpret_cast<const char*>(out.getData()), out.getLength());
}

String CharsetConverter::convertToString(const Blob& input) const {
  return convertToString(input.getData(), input.getLength());
}

String CharsetConverter::convertToString(const String& input) const {
  // A null String stays null instead of becoming an empty result.
  if (input.isNull()) return String();
  return convertToString(input.data(), input.length());
}

String CharsetConverter::convertToString(const WString& input) const {
  requireWideSource();
  if (input.isNull()) return String();
  return convertToString(input.data(), input.length() * sizeof(wchar_t));
}

WString CharsetConverter::convertToWString(const void* data, size_t length) const {
  requireWideTarget();
  Blob out = convert(data, length);
  // The bytes are whole wchar_t values in host order; copied to keep their alignment right.
  std::wstring wide(out.getLength() / sizeof(wchar_t), L'\0');
  if (!wide.empty()) std::memcpy(&wide[0], out.getData(), wide.size() * sizeof(wchar_t));
  return WString(std::move(wide));
}

WString CharsetConverter::convertToWString(const Blob& input) const {
  return convertToWString(input.getData(), input.getLength());
}

WString CharsetConverter::convertToWString(const String& input) const {
  // Null input still checks the wide target, so a wrongly configured converter throws even when
  // there is no data.
  if (input.isNull()) {
    requireWideTarget();
    return WString();
  }
  return convertToWString(input.data(), input.length());
}

}  // namespace ccxx
