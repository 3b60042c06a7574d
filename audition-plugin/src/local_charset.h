#pragma once

#include "ccxx/string.h"
#include "ccxx/types.h"

namespace sonorel::flt {

// The character set of a Windows code page as the support layer's CharsetConverter names it;
// code pages the table does not know give "MS-ANSI".
ccxx::String CharsetNameForCodePage(ccxx::uint32 code_page);
// The character set of the user's default OEM code page: the editor's 8-bit texts are in it.
ccxx::String LocalCharsetName();
// 8-bit text between the local character set and UTF-8. A text that does not convert (bytes
// that are not valid in the source set, a character the target set cannot hold) is kept as it
// is, with a warning, so that no field is lost.
ccxx::String LocalToUtf8(const ccxx::String& text);
ccxx::String Utf8ToLocal(const ccxx::String& text);

}  // namespace sonorel::flt
