#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonorel::amio {

// Conversions between the host's 16-bit texts and the plug-in's 8-bit
// (UTF-8) texts, and between the scot record's 8-bit texts and the UTF-8 of
// an XMP packet. Unpaired surrogates become U+FFFD rather than being dropped.
class TextCodec {
 public:
  // A record text as UTF-8: kept when it is valid UTF-8, else read as Latin-1.
  static std::string fromRecordText(const std::string& bytes);
  // A UTF-8 text for a record field of `width` bytes: Latin-1 when every
  // character has a Latin-1 byte (and those bytes would not read back as
  // UTF-8), else UTF-8 cut after the last whole character that fits. Bytes
  // that are not valid UTF-8 are already 8-bit and are only cut.
  static std::string toRecordText(const std::string& utf8, std::size_t width);
  static bool isValidUtf8(const std::string& bytes);

  static std::string toUtf8(const std::u16string& text);
  // A zero-terminated 16-bit text, read up to `maxUnits` code units.
  static std::string toUtf8(const uint16_t* text, std::size_t maxUnits);
  static std::u16string toUtf16(const std::string& text);
};

}  // namespace sonorel::amio
