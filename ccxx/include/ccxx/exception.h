#pragma once

#include <exception>
#include <string>

#include "ccxx/export.h"

namespace ccxx {

template <typename T>
class BasicString;
using String = BasicString<char>;

// Root of every failure the support layer and its users throw.
class CCXX_API Exception : public std::exception {
 public:
  explicit Exception(std::string message);
  explicit Exception(const char* message);
  explicit Exception(const String& message);
  ~Exception() override;

  String getMessage() const;
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

#define CCXX_DECLARE_EXCEPTION(NAME, BASE)                           \
  class CCXX_API NAME : public BASE {                                \
   public:                                                           \
    explicit NAME(std::string message) : BASE(std::move(message)) {} \
    explicit NAME(const char* message) : BASE(message) {}            \
    explicit NAME(const String& message) : BASE(message) {}          \
  }

// A read, write or other use of a file, stream or coder that failed, with the reason.
CCXX_DECLARE_EXCEPTION(IOException, Exception);
// The data ended before the bytes asked for.
CCXX_DECLARE_EXCEPTION(EOFException, IOException);
// Text that does not have the form asked for (dates, times, hexadecimal).
CCXX_DECLARE_EXCEPTION(ParseException, Exception);
// An index, position or value outside the range it must lie in.
CCXX_DECLARE_EXCEPTION(OutOfBoundsException, Exception);
// An argument the operation cannot work with.
CCXX_DECLARE_EXCEPTION(InvalidArgumentException, Exception);

}  // namespace ccxx
