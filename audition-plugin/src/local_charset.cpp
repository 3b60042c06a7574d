/*
 * Maps a Windows code page to a name the support layer's CharsetConverter knows, and converts
 * 8-bit text between that local set and UTF-8 in two steps through a wide string. Both directions
 * return a null text unchanged. When a conversion throws IOException, they return the input as it
 * was.
 */
#include "local_charset.h"

#include "ccxx/blob.h"
#include "ccxx/charset_converter.h"
#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "platform.h"

#define LOG_SOURCE "audition_plugin"

namespace sonorel::flt {

using ccxx::String;

namespace {

const char* const UTF8 = "UTF-8";
const char* const FALLBACK_CHARSET = "MS-ANSI";
// Pages 1250 to 1258 are named by formatting rather than from the table, so 1251 gives
// "WINDOWS-1251".
constexpr ccxx::uint32 FIRST_WINDOWS_PAGE = 1250;
constexpr ccxx::uint32 LAST_WINDOWS_PAGE = 1258;

struct CodePageName {
  ccxx::uint32 code_page;
  const char* name;
};

// CharsetNameForCodePage searches these entries in order for pages outside that range. Several
// pages share one name, and a page not listed, such as 9999, gives FALLBACK_CHARSET.
const CodePageName CODE_PAGES[] = {
    {0, "MS-ANSI"},      {1, "WINDOWS-1252"}, {437, "MS-ANSI"},    {737, "MS-GREEK"},
    {775, "WINBALTRIM"}, {850, "MS-ANSI"},    {852, "MS-EE"},      {857, "MS-TURK"},
    {862, "CP862"},      {864, "CP864"},      {866, "MS-CYRL"},    {874, "WINDOWS-874"},
    {932, "CP932"},      {936, "CP936"},      {949, "CP949"},      {950, "CP950"},
    {1200, "UTF-16LE"},  {1201, "UTF-16BE"},  {12000, "UTF-32LE"}, {12001, "UTF-32BE"},
    {65000, "UTF-7"},    {65001, "UTF-8"},
};

// Takes the blob's bytes by its length rather than up to a zero byte.
String blobText(const ccxx::Blob& blob) {
  return String(reinterpret_cast<const char*>(blob.getData()), blob.getLength());
}

}  // namespace

String CharsetNameForCodePage(ccxx::uint32 code_page) {
  if (code_page >= FIRST_WINDOWS_PAGE && code_page <= LAST_WINDOWS_PAGE)
    return ccxx::formatString("WINDOWS-%u", static_cast<unsigned>(code_page));
  for (const CodePageName& entry : CODE_PAGES)
    if (entry.code_page == code_page) return String(entry.name);
  return String(FALLBACK_CHARSET);
}

// The code page is asked for on every call and never kept.
String LocalCharsetName() { return CharsetNameForCodePage(Platform::getOemCodePage()); }

String LocalToUtf8(const String& text) {
  String charset = LocalCharsetName();
  // This logging runs before the null check, so a null text is logged too.
  CCXX_LOG(ccxx::Log::INFO, "converting string of length %d from encoding %s to WCHAR_T",
           static_cast<int>(text.length()), charset.c_str());
  if (text.isNull()) return text;
  try {
    ccxx::WString wide =
        ccxx::CharsetConverter(charset, ccxx::CharsetConverter::WIDE).convertToWString(text);
    CCXX_LOG(ccxx::Log::INFO, "wide string has length %d", static_cast<int>(wide.length()));
    ccxx::Blob blob = ccxx::CharsetConverter(ccxx::CharsetConverter::WIDE, UTF8).convert(wide);
    CCXX_LOG(ccxx::Log::INFO, "blob length is %d", static_cast<int>(blob.getLength()));
    String result = blobText(blob);
    CCXX_LOG(ccxx::Log::INFO, "resulting UTF-8 string has length %d",
             static_cast<int>(result.length()));
    return result;
  } catch (const ccxx::IOException& e) {
    CCXX_LOG(ccxx::Log::WARNING, "text kept unconverted: %s", e.getMessage().c_str());
    return text;
  }
}

// Mirrors LocalToUtf8 without its logging: UTF-8 is converted to wide text, then wide text to the
// local set.
String Utf8ToLocal(const String& text) {
  if (text.isNull()) return text;
  try {
    ccxx::WString wide =
        ccxx::CharsetConverter(UTF8, ccxx::CharsetConverter::WIDE).convertToWString(text);
    return blobText(
        ccxx::CharsetConverter(ccxx::CharsetConverter::WIDE, LocalCharsetName()).convert(wide));
  } catch (const ccxx::IOException& e) {
    CCXX_LOG(ccxx::Log::WARNING, "text kept unconverted: %s", e.getMessage().c_str());
    return text;
  }
}

}  // namespace sonorel::flt
