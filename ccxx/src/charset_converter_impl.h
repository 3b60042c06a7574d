#pragma once

#include <memory>

#include "ccxx/blob.h"
#include "ccxx/charset_converter.h"

namespace ccxx {

// The platform's converter (iconv on POSIX, code pages on Windows).
class CharsetConverter::Impl {
 public:
  Impl(const String& from, const String& to);
  ~Impl();
  // Converts a non-empty input; throws IOException for invalid or unrepresentable text.
  Blob convert(const uint8* data, size_t length);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ccxx
