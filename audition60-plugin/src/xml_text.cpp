/*
 * Escapes the five XML special characters in values written into an XMP packet and turns
 * references back into characters when values are read. Unescaping goes left to right, so each
 * reference is resolved once, and "&amp;lt;" yields "&lt;" rather than "<".
 */
#include "xml_text.h"

#include <cstring>

namespace sonorel::amio {

namespace {
constexpr std::size_t MAX_REFERENCE_TAIL = 6;  // characters after '&' up to and including ';'
constexpr char NUMERIC_REFERENCE_STAND_IN = '^';

struct Entity {
  const char* name;  // after the ampersand, with the semicolon
  char character;
};

constexpr Entity ENTITIES[] = {
    {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'},
};
}  // namespace

std::string XmlText::escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::string XmlText::unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    std::size_t semicolon = std::string::npos;
    // The semicolon must lie within six characters after '&', so "&apos;" (semicolon at the fifth)
    // is a reference, while in "&#x1F600;" the ampersand is kept as text.
    for (std::size_t k = 1; k <= MAX_REFERENCE_TAIL && i + k < text.size(); ++k) {
      if (text[i + k] == ';') {
        semicolon = i + k;
        break;
      }
    }
    if (semicolon == std::string::npos) {
      // No reference: the ampersand is plain text and nothing after it is lost.
      out += '&';
      ++i;
      continue;
    }
    char replacement = '&';
    if (text[i + 1] == '#') {
      replacement = NUMERIC_REFERENCE_STAND_IN;
    } else {
      // The name runs from after '&' through the semicolon to match the table, e.g. "a&lt;b" gives
      // "lt;". A name found in no entry still consumes its text and yields a lone '&'.
      std::string name = text.substr(i + 1, semicolon - i);
      for (const Entity& entity : ENTITIES) {
        if (name == entity.name) replacement = entity.character;
      }
    }
    out += replacement;
    i = semicolon + 1;
  }
  return out;
}

}  // namespace sonorel::amio
