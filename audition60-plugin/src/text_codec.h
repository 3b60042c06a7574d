#ifndef SONOREL_AMIO_TEXT_CODEC_H
#define SONOREL_AMIO_TEXT_CODEC_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonorel::amio {

// Conversions between the host's 16-bit texts and the plug-in's 8-bit
// (UTF-8) texts. Unpaired surrogates become U+FFFD rather than being dropped.
class TextCodec {
public:
  static std::string toUtf8(const std::u16string& text);
  // A zero-terminated 16-bit text, read up to `maxUnits` code units.
  static std::string toUtf8(const uint16_t* text, std::size_t maxUnits);
  static std::u16string toUtf16(const std::string& text);
};

}  // namespace sonorel::amio

#endif
