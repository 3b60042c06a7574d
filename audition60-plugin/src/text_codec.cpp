/*
 * Converts text between UTF-8, UTF-16 and the record's single-byte form. decodeUtf8 accepts only
 * valid shortest-form sequences, and both isValidUtf8 and toRecordText rely on it. toUtf16 decodes
 * on its own, turning each bad lead byte into U+FFFD and moving on by one byte. Record text that
 * is read back stays as it is when it is valid UTF-8 and is otherwise taken as Latin-1. Text
 * written to a record becomes Latin-1 when every character fits and the result cannot be mistaken
 * for UTF-8; otherwise it stays UTF-8, cut at a character boundary.
 */
#include "text_codec.h"

#include <algorithm>

namespace sonorel::amio {

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr char32_t LATIN1_LAST = 0xFF;

// The code point of the valid, shortest-form UTF-8 sequence at `i` and its
// length, or a length of 0 when there is none.
std::size_t decodeUtf8(const std::string& text, std::size_t i, char32_t& c) {
  // The lead byte sets the sequence length and the smallest code point that length may carry. A
  // continuation byte or F8 to FF in the lead position gives 0.
  auto b = static_cast<unsigned char>(text[i]);
  std::size_t extra = 0;
  char32_t least = 0;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    c = b & 0x1F;
    extra = 1;
    least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    c = b & 0x0F;
    extra = 2;
    least = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    c = b & 0x07;
    extra = 3;
    least = 0x10000;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    // A sequence cut off by the end of the text fails here instead of reading past it.
    if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  // This rejects overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF and
  // surrogate halves.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  return extra + 1;
}

void appendUtf8(std::string& out, char32_t c) {
  // For example, U+00E9 becomes 0xC0|0x03 = C3 followed by 0x80|0x29 = A9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // For example, U+1F600 minus 0x10000 is 0xF600, giving D800+3D = D83D and DC00+200 = DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}
}  // namespace

bool TextCodec::isValidUtf8(const std::string& bytes) {
  char32_t c = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = decodeUtf8(bytes, i, c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string TextCodec::fromRecordText(const std::string& bytes) {
  // Otherwise each byte is taken as a Latin-1 code point, so a lone byte E9 becomes C3 A9.
  if (isValidUtf8(bytes)) return bytes;
  std::string out;
  for (char b : bytes) appendUtf8(out, static_cast<unsigned char>(b));
  return out;
}

std::string TextCodec::toRecordText(const std::string& utf8, std::size_t width) {
  if (!isValidUtf8(utf8)) return utf8.substr(0, width);
  std::string latin1;
  bool fits = true;
  char32_t c = 0;
  for (std::size_t i = 0; i < utf8.size() && fits;) {
    // The input is valid here, so i always advances. The loop stops after the first character
    // above U+00FF; that character's masked byte is appended, but fits is then false.
    i += decodeUtf8(utf8, i, c);
    fits = c <= LATIN1_LAST;
    latin1 += static_cast<char>(c & LATIN1_LAST);
  }
  // Latin-1 uses one byte per character, so this keeps at most width characters.
  latin1.resize(std::min(width, latin1.size()));
  // Latin-1 bytes that happen to form UTF-8 would read back as other text.
  bool ascii = std::all_of(latin1.begin(), latin1.end(), [](char b) { return (b & 0x80) == 0; });
  // For example, "Café" becomes 43 61 66 E9, which is not UTF-8 and is returned. "Ã©" would become
  // C3 A9, which reads back as "é", so its UTF-8 form is kept instead.
  if (fits && (ascii || !isValidUtf8(latin1))) return latin1;
  std::size_t cut = std::min(width, utf8.size());
  // Steps back over continuation bytes so the cut never splits a character. When cut equals the
  // size, the whole text fits.
  while (cut > 0 && cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
    --cut;
  return utf8.substr(0, cut);
}

std::string TextCodec::toUtf8(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one combines into one code point, and any unpaired half
    // becomes U+FFFD.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = REPLACEMENT;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string TextCodec::toUtf8(const uint16_t* text, std::size_t maxUnits) {
  std::u16string units;
  if (text != nullptr) {
    // Reading stops at a zero unit or after maxUnits units, and a null pointer gives empty text.
    for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i)
      units += static_cast<char16_t>(text[i]);
  }
  return toUtf8(units);
}

std::u16string TextCodec::toUtf16(const std::string& text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    char32_t c = REPLACEMENT;
    std::size_t extra = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    }
    // A continuation byte or F8 to FF as the lead leaves extra at 0, so the sequence is invalid.
    bool valid = b < 0x80 || extra > 0;
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
    }
    // On failure only one byte is consumed. In E2 82 41, both E2 and 82 give U+FFFD and 41 decodes
    // as 'A'.
    if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      appendUtf16(out, REPLACEMENT);
      ++i;
      continue;
    }
    appendUtf16(out, c);
    i += extra + 1;
  }
  return out;
}

}  // namespace sonorel::amio
