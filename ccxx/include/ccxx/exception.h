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

#define CCXX_DECLARE_EXCEPTION(NAME, BASE)                     \
  class CCXX_API NAME : public BASE {                          \
   public:                                                     \
    explicit NAME(std::string message) : BASE(std::move(message)) {} \
    explicit NAME(const char* message) : BASE(message) {}      \
    explicit NAME(const String& message) : BASE(message) {}    \
  }

CCXX_DECLARE_EXCEPTION(IOException, Exception);
CCXX_DECLARE_EXCEPTION(EOFException, IOException);
CCXX_DECLARE_EXCEPTION(ParseException, Exception);
CCXX_DECLARE_EXCEPTION(OutOfBoundsException, Exception);
CCXX_DECLARE_EXCEPTION(InvalidArgumentException, Exception);

}  // namespace ccxx
