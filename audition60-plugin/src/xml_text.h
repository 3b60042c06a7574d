#pragma once

#include <string>

namespace sonorel::amio {

// Escaping of values written into an XMP packet and unescaping of values
// read from one.
class XmlText {
 public:
  static std::string escape(const std::string& text);
  // The five named entities become their characters, a numeric reference
  // becomes '^'; an ampersand that starts no reference ending within six
  // characters is kept with the text after it.
  static std::string unescape(const std::string& text);
};

}  // namespace sonorel::amio
