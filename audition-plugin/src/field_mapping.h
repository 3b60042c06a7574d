#pragma once

#include "ccxx/shared_ptr.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/foundation/audio_format.h"

namespace sonorel::flt {

// The scot trigger whose time carries the category's first three bytes.
constexpr unsigned CATEGORY_TRIGGER = 3;
// Trigger times are stored in tenths of a second, so the code is scaled by this.
constexpr ccxx::uint32 CATEGORY_CODE_SCALE = 100;

// Fills a cart from a scot when a file is opened: texts converted to the local character set,
// positions in ms become post timers in samples at the file's rate, the ending type and year
// travel in the user defined text and the category in trigger 4.
void CopyScotToCart(const ccxx::SharedPtr<ScottChunk>& scot, const ccxx::SharedPtr<CartChunk>& cart,
                    const AudioFormat& format);
// Fills the scot of a saved file from the cart the host returned. Returns the file's new name
// (without extension) built from the cart's category and cut, or a null text when they make none.
ccxx::String CopyCartToScot(const ccxx::SharedPtr<CartChunk>& cart,
                            const ccxx::SharedPtr<ScottChunk>& scot, const AudioFormat& format);

// The first three bytes of a category as a little-endian number (missing bytes count 0).
ccxx::uint32 CategoryCode(const ccxx::String& category);
// The category text that a trigger time carries: its bytes up to the first zero byte.
ccxx::String CategoryFromTriggerTime(ccxx::uint32 time);
// The seven-character name MUS1234 from category MUS and cut 1234: a null text unless the
// category starts with two ASCII letters or digits; a third byte that is none becomes a space,
// and cut bytes that are none (or missing) become 'x'.
ccxx::String ScotFileName(const ccxx::String& category, const ccxx::String& cut);
// An optional sign followed by at least one decimal digit, and nothing else.
bool IsIntegerText(const ccxx::String& text);

}  // namespace sonorel::flt
