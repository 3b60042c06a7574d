/*
 * Converts bytes to hexadecimal text and back, two digits per byte, high nibble first.
 */
#include "ccxx/hex.h"

#include "ccxx/exception.h"

namespace ccxx {

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// For example, byte 0x3C encodes as "3c", or as "3C" with upperCase.
String Hex::encode(const void* data, size_t length, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  const uint8* bytes = static_cast<const uint8*>(data);
  std::string out;
  out.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0F];
  }
  return String(std::move(out));
}

Blob Hex::decode(const String& text) {
  const std::string& s = text.str();
  // Odd lengths are rejected before any byte is decoded. Digits of either case are accepted, and a
  // bad digit reports its own index, so "0g" fails at position 1.
  if (s.size() % 2 != 0) throw ParseException("hexadecimal text of odd length");
  Blob out(s.size() / 2);
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = digitValue(s[i]);
    int lo = digitValue(s[i + 1]);
    if (hi < 0 || lo < 0)
      throw ParseException("not a hexadecimal digit at position " +
                           std::to_string(hi < 0 ? i : i + 1));
    out.getData()[i / 2] = static_cast<uint8>(hi << 4 | lo);
  }
  return out;
}

}  // namespace ccxx
