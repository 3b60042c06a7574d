#pragma once

#include "ccxx/blob.h"
#include "ccxx/export.h"
#include "ccxx/string.h"

namespace ccxx {

// Hexadecimal text of bytes: two digits per byte, no separators.
class CCXX_API Hex {
 public:
  static String encode(const void* data, size_t length, bool upperCase = false);
  static String encode(const Blob& blob, bool upperCase = false) {
    return encode(blob.getData(), blob.getLength(), upperCase);
  }
  // The bytes of hexadecimal text (either case); throws ParseException for an odd length or a
  // character that is not a hexadecimal digit.
  static Blob decode(const String& text);
};

}  // namespace ccxx
