#pragma once

#include <windows.h>

#include <string>

#include "ccxx/string.h"

namespace ccxx {
namespace win32 {

// Paths and messages cross the Win32 API as UTF-16; ccxx Strings hold them as UTF-8.
std::wstring toWide(const String& utf8);
String fromWide(const wchar_t* wide, size_t length);
// The system's text for an error code.
std::string errorText(DWORD error);

}  // namespace win32
}  // namespace ccxx
