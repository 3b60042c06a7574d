/*
 * Maps fields between the scot and cart broadcast chunks in both directions. Text is converted
 * between UTF-8 and the local charset, the category travels packed into a trigger time, and the
 * ending type and year share the cart's user-defined text. Cue points move between millisecond
 * times in the scot chunk and labelled post-timer sample counts in the cart chunk, using the
 * AudioFormat for the conversion. CopyCartToScot also builds the short file name used for
 * renaming.
 */
#include "field_mapping.h"

#include <cctype>

#include "ccxx/log.h"
#include "local_charset.h"

#define LOG_SOURCE "audition_plugin"

namespace sonorel::flt {

using ccxx::String;
using ccxx::uint32;

namespace {

// Post-timer usage codes and the scot positions they carry.
const char* const LABEL_AUDIO_START = "MRK1";
const char* const LABEL_AUDIO_END = "EOD ";
const char* const LABEL_INTRO_END = "INT ";
const char* const LABEL_EOM_START = "SEC ";
const char* const LABEL_HOOK_START = "MRK2";
const char* const LABEL_HOOK_END = "MRK3";
// The slots that CopyScotToCart writes each label into. CopyCartToScot looks timers up by label,
// so it does not depend on this slot order.
enum TimerSlot : unsigned {
  SLOT_AUDIO_START = 0,
  SLOT_AUDIO_END = 1,
  SLOT_INTRO_END = 2,
  SLOT_EOM_START = 3,
  SLOT_HOOK_START = 4,
  SLOT_HOOK_END = 5,
  FIRST_CLEARED_SLOT = 6,
};
constexpr char YEAR_SEPARATOR = '|';
constexpr size_t CATEGORY_CODE_BYTES = 3;
constexpr size_t CUT_NAME_BYTES = 4;
constexpr int BITS_PER_BYTE = 8;
// Settings every saved scot gets: playable in every hour, at full level, as linear PCM.
constexpr float FULL_PLAY_LEVEL = 1.0f;
constexpr ccxx::uint8 COMPRESSION_LINEAR = 10;

// False past the end of the text as well as for characters that are not ASCII letters or digits,
// so short text falls back to the callers' fillers.
bool isAsciiAlnum(const String& text, size_t index) {
  if (text.isNull() || index >= text.length()) return false;
  unsigned char c = static_cast<unsigned char>(text.str()[index]);
  return c < 0x80 && std::isalnum(c);
}

void setTimer(CartChunk& cart, unsigned slot, const char* label, uint32 samples) {
  cart.setPostTimerLabel(slot, String(label));
  cart.setPostTimerValue(slot, samples);
}

// The timer's value in ms, when the cart has a set timer of that label.
bool timerTime(const CartChunk& cart, const char* label, const AudioFormat& format, uint32& ms) {
  int slot = cart.findPostTimer(String(label));
  if (slot < 0 || !cart.isPostTimerSet(static_cast<unsigned>(slot))) return false;
  ms = format.samplesToTime(cart.getPostTimerValue(static_cast<unsigned>(slot)));
  return true;
}

}  // namespace

// Packs up to three bytes little-endian into a number. For example, "NEW" gives 0x4E | 0x45 << 8 |
// 0x57 << 16 = 0x57454E. A null or empty category gives 0.
uint32 CategoryCode(const String& category) {
  uint32 code = 0;
  const std::string bytes = category.isNull() ? std::string() : category.str();
  for (size_t i = 0; i < CATEGORY_CODE_BYTES && i < bytes.size(); ++i)
    code |= static_cast<uint32>(static_cast<unsigned char>(bytes[i])) << (BITS_PER_BYTE * i);
  return code;
}

// The inverse of CategoryCode applied to a trigger time: the time is divided by
// CATEGORY_CODE_SCALE, and bytes are taken from the lowest upward until the first zero byte.
String CategoryFromTriggerTime(uint32 time) {
  uint32 code = time / CATEGORY_CODE_SCALE;
  std::string text;
  for (size_t i = 0; i < sizeof code; ++i) {
    char c = static_cast<char>((code >> (BITS_PER_BYTE * i)) & 0xFF);
    if (c == '\0') break;
    text.push_back(c);
  }
  return String(text);
}

// Builds seven characters: two category characters, which must both be ASCII letters or digits or
// the result is a null String, a third one or a space, and four cut characters padded with 'x'.
// For example, category "NE" and cut "12" give "NE 12xx".
String ScotFileName(const String& category, const String& cut) {
  if (!isAsciiAlnum(category, 0) || !isAsciiAlnum(category, 1)) return String();
  std::string name = category.str().substr(0, 2);
  name.push_back(isAsciiAlnum(category, 2) ? category.str()[2] : ' ');
  for (size_t i = 0; i < CUT_NAME_BYTES; ++i)
    name.push_back(isAsciiAlnum(cut, i) ? cut.str()[i] : 'x');
  return String(name);
}

// Allows one leading sign and then needs at least one digit, so "" and "+" are rejected and "-12"
// is accepted.
bool IsIntegerText(const String& text) {
  if (text.isNull()) return false;
  const std::string& s = text.str();
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

void CopyScotToCart(const ccxx::SharedPtr<ScottChunk>& scot, const ccxx::SharedPtr<CartChunk>& cart,
                    const AudioFormat& format) {
  cart->setTitle(Utf8ToLocal(scot->getTitle()));
  cart->setArtist(Utf8ToLocal(scot->getArtist()));
  cart->setCategory(Utf8ToLocal(scot->getCategory()));
  // The category the automation system schedules by is the one its trigger carries.
  cart->setCategory(CategoryFromTriggerTime(scot->getTriggerTime(CATEGORY_TRIGGER)));
  cart->setCut(Utf8ToLocal(scot->getCart()));
  cart->setOutCue(Utf8ToLocal(scot->getTrivia()));

  // A zero ending type would end the text before the year.
  char ending = scot->getEndingType() == '\0' ? ' ' : scot->getEndingType();
  // The text is the ending character followed, for a numeric year, by the separator and the year;
  // ending 'C' with year "1999" gives "C|1999".
  std::string user_text(1, ending);
  if (IsIntegerText(scot->getYear())) user_text += YEAR_SEPARATOR + scot->getYear().str();
  cart->setUserDefinedText(Utf8ToLocal(String(user_text)));

  cart->setAirStartDate(scot->getAirStartDate());
  cart->setAirEndDate(scot->getAirEndDate());

  setTimer(*cart, SLOT_AUDIO_START, LABEL_AUDIO_START,
           format.timeToSamples(scot->getAudioStartTime()));
  setTimer(*cart, SLOT_AUDIO_END, LABEL_AUDIO_END, format.timeToSamples(scot->getAudioEndTime()));
  setTimer(*cart, SLOT_INTRO_END, LABEL_INTRO_END, format.timeToSamples(scot->getIntroEndTime()));
  setTimer(*cart, SLOT_EOM_START, LABEL_EOM_START, format.timeToSamples(scot->getEOMStartTime()));
  // A negative hook time means no hook, and that timer slot is left as it was.
  if (scot->getHookStartTime() >= 0)
    setTimer(*cart, SLOT_HOOK_START, LABEL_HOOK_START,
             format.timeToSamples(static_cast<uint32>(scot->getHookStartTime())));
  if (scot->getHookEndTime() >= 0)
    setTimer(*cart, SLOT_HOOK_END, LABEL_HOOK_END,
             format.timeToSamples(static_cast<uint32>(scot->getHookEndTime())));
  // Timers past the six mapped ones are cleared so that no stale cues survive in the cart.
  for (unsigned slot = FIRST_CLEARED_SLOT; slot < CartChunk::MAX_POST_TIMERS; ++slot)
    cart->clearPostTimer(slot);
}

String CopyCartToScot(const ccxx::SharedPtr<CartChunk>& cart,
                      const ccxx::SharedPtr<ScottChunk>& scot, const AudioFormat& format) {
  CCXX_LOG(ccxx::Log::TRACE, "CopyCartToScot");
  String category = LocalToUtf8(cart->getCategory());
  String cut = LocalToUtf8(cart->getCut());
  scot->setTitle(LocalToUtf8(cart->getTitle()));
  scot->setArtist(LocalToUtf8(cart->getArtist()));
  scot->setCategory(category);
  scot->setCart(cut);
  scot->setTrivia(LocalToUtf8(cart->getOutCue()));
  // Stores the category in the trigger time in the form CategoryFromTriggerTime reads back.
  scot->setTriggerTime(CATEGORY_TRIGGER, CategoryCode(category) * CATEGORY_CODE_SCALE);

  // Converted once: the year is part of the text converted here.
  String user_text = LocalToUtf8(cart->getUserDefinedText());
  // The first character becomes the ending type, and the text after the first separator becomes
  // the year, so "C|1999" gives ending 'C' and year "1999".
  if (!user_text.isNull() && !user_text.isEmpty()) {
    const std::string& text = user_text.str();
    scot->setEndingType(text[0]);
    size_t bar = text.find(YEAR_SEPARATOR);
    if (bar != std::string::npos) scot->setYear(String(text.substr(bar + 1)));
  }

  scot->setAirStartDate(cart->getAirStartDate());
  scot->setAirEndDate(cart->getAirEndDate());

  uint32 ms = 0;
  if (timerTime(*cart, LABEL_AUDIO_START, format, ms)) scot->setAudioStartTime(ms);
  // The audio end also sets the EOM start, and the EOM timer checked next overrides it when
  // present, so this order must stay.
  if (timerTime(*cart, LABEL_AUDIO_END, format, ms)) {
    scot->setAudioEndTime(ms);
    scot->setEOMStartTime(ms);
  }
  if (timerTime(*cart, LABEL_EOM_START, format, ms)) scot->setEOMStartTime(ms);
  if (timerTime(*cart, LABEL_INTRO_END, format, ms)) scot->setIntroEndTime(ms);
  // Hook times are clamped into the signed field, which the other direction reads as unset when
  // negative.
  if (timerTime(*cart, LABEL_HOOK_START, format, ms))
    scot->setHookStartTime(static_cast<ccxx::int32>(std::min<uint32>(ms, INT32_MAX)));
  if (timerTime(*cart, LABEL_HOOK_END, format, ms))
    scot->setHookEndTime(static_cast<ccxx::int32>(std::min<uint32>(ms, INT32_MAX)));

  scot->setAllValidAirHours();
  scot->setAirHoursValid(true);
  scot->setPlayLevelFactor(FULL_PLAY_LEVEL);
  scot->setCompressionType(COMPRESSION_LINEAR);
  // The result is a null String when the category is not usable; renameOutput then leaves the
  // file's name alone.
  return ScotFileName(category, cut);
}

}  // namespace sonorel::flt
