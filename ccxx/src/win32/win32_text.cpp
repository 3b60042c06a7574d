/*
 * Converts between UTF-8 Strings and UTF-16 wide text through the system's UTF-8 code page, and
 * turns Win32 error codes into the system's message text. Each conversion measures first and then
 * fills a buffer of that size; empty input or a failed conversion yields empty text rather than an
 * exception.
 */
#include "win32_text.h"

#include <vector>

namespace ccxx {
namespace win32 {

std::wstring toWide(const String& utf8) {
  if (utf8.isEmpty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.length()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.length()), &out[0], n);
  return out;
}

String fromWide(const wchar_t* wide, size_t length) {
  if (length == 0) return String("");
  int n =
      WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return String("");
  std::vector<char> out(static_cast<size_t>(n));
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return String(out.data(), out.size());
}

std::string errorText(DWORD error) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (n > 0 && text) {
    out = fromWide(text, n).str();
    // Drops the trailing line break and final period so the text fits inside a longer message.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.'))
      out.pop_back();
  }
  if (text) LocalFree(text);
  // A code with no system text still yields "error " followed by its number.
  if (out.empty()) out = "error " + std::to_string(error);
  return out;
}

}  // namespace win32
}  // namespace ccxx
