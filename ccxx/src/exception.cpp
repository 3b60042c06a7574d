/*
 * Keeps an exception's message as a std::string; a null C string gives an empty message, and
 * getMessage returns it as a String.
 */
#include "ccxx/exception.h"

#include "ccxx/string.h"

namespace ccxx {

Exception::Exception(std::string message) : message_(std::move(message)) {}
Exception::Exception(const char* message) : message_(message ? message : "") {}
Exception::Exception(const String& message) : message_(message.str()) {}
Exception::~Exception() = default;

String Exception::getMessage() const { return String(message_); }

}  // namespace ccxx
