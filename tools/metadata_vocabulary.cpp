/*
 * Defines every metadata field the tool knows and converts between text and field values. fields()
 * builds the table once: each entry has a name, chunk kind, type, width or range, and get and set
 * closures over a chunk class's accessors that convert between the chunk's form and JSON. parse
 * turns a user's text into the JSON value a setter takes, refusing with a FieldError that names
 * the field and text; format turns a value back into text. findChunk locates a metadata chunk
 * among the RIFF chunk's direct children, read lists a file's values, and nest turns dotted names
 * into nested JSON.
 */
#include "metadata_vocabulary.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ccxx/blob.h"
#include "ccxx/date_time.h"
#include "json_text.h"
#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/riff_chunk.h"

namespace sonorel {
namespace tool {

namespace {

using ccxx::int64;
using ccxx::uint64;
using nlohmann::json;

// Field ranges: min is signed and max unsigned, so both ends of int32 and the whole of uint64 fit.
constexpr uint64 U8_MAX = 0xFF;
constexpr uint64 U16_MAX = 0xFFFF;
constexpr uint64 U32_MAX = 0xFFFFFFFFu;
constexpr int64 I32_MIN = std::numeric_limits<ccxx::int32>::min();
constexpr uint64 I32_MAX = std::numeric_limits<ccxx::int32>::max();
constexpr uint64 U64_MAX = std::numeric_limits<uint64>::max();
constexpr int64 MS_PER_SECOND = 1000;
// UMID length in bytes; bext.umid shows it as twice as many hexadecimal digits.
constexpr size_t UMID_BYTES = 64;
// LIST INFO ids are four characters, as isInfoId checks.
constexpr size_t INFO_ID_LENGTH = 4;
const char* const INFO_PREFIX = "info.";

// Widths of the fixed text fields, as the chunk layouts give them.
constexpr size_t CART_VERSION = 4;
// Widths count bytes of the text as given, and parse refuses longer texts; a width of 0, used
// below for unbounded texts, skips the check.
constexpr size_t CART_TEXT = 64;
constexpr size_t CART_URL = 1024;
constexpr size_t CART_TIMER_LABEL = 4;
constexpr size_t SCOT_TITLE = 43;
constexpr size_t SCOT_CART = 4;
constexpr size_t SCOT_TEXT = 34;
constexpr size_t SCOT_YEAR = 4;
constexpr size_t SCOT_ENDING_TYPE = 1;
constexpr size_t BEXT_DESCRIPTION = 256;
constexpr size_t BEXT_ORIGINATOR = 32;

// Chunk text may hold bytes that are not UTF-8, and nlohmann's dump throws on such strings by
// default, so each text passes through toValidUtf8 first.
json textValue(const ccxx::String& s) { return toValidUtf8(s.str()); }
ccxx::String textOf(const json& v) { return ccxx::String(v.get<std::string>()); }

// Every date-time value, read from a chunk or parsed, goes through this one format, so set can
// compare them as strings: "2026-01-31" and a chunk holding midnight that day both become
// "2026-01-31T00:00:00".
std::string isoText(const ccxx::DateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.getYear(), t.getMonth(),
                t.getDay(), t.getHour(), t.getMinute(), t.getSecond());
  return text;
}

// A date-time from the ISO text that parse() made (always complete, seconds included).
ccxx::DateTime dateTimeOf(const json& v) {
  int y, mo, d, h, mi, s;
  std::sscanf(v.get<std::string>().c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  return ccxx::DateTime(y, mo, d, h, mi, s);
}

// The reference dynamic_cast throws std::bad_cast on a chunk of another class; findChunk and
// copyOf hand each field a chunk of its kind's class.
template <class C>
const C& as(const Chunk& chunk) {
  return dynamic_cast<const C&>(chunk);
}
template <class C>
C& as(Chunk& chunk) {
  return dynamic_cast<C&>(chunk);
}

// Only name, chunk and type are set; the other members keep MetadataField's defaults.
MetadataField field(const std::string& name, MetadataChunk chunk, FieldType type) {
  MetadataField f;
  f.name = name;
  f.chunk = chunk;
  f.type = type;
  return f;
}

// The width is enforced by parse, not by the setter.
template <class C>
MetadataField text(const std::string& name, MetadataChunk chunk, size_t width,
                   ccxx::String (C::*get)() const, void (C::*set)(const ccxx::String&)) {
  MetadataField f = field(name, chunk, FieldType::TEXT);
  f.width = width;
  f.get = [get](const Chunk& c) { return textValue((as<C>(c).*get)()); };
  f.set = [set](Chunk& c, const json& v) { (as<C>(c).*set)(textOf(v)); };
  return f;
}

// v.get<T>() converts the JSON number to T without a range check, so min and max must lie within
// T: parse refuses anything outside them first.
template <class C, class T>
MetadataField number(const std::string& name, MetadataChunk chunk, FieldType type, int64 min,
                     uint64 max, T (C::*get)() const, void (C::*set)(T)) {
  MetadataField f = field(name, chunk, type);
  f.min = min;
  f.max = max;
  f.get = [get](const Chunk& c) { return json((as<C>(c).*get)()); };
  f.set = [set](Chunk& c, const json& v) { (as<C>(c).*set)(v.get<T>()); };
  return f;
}

template <class C>
MetadataField milliseconds(const std::string& name, MetadataChunk chunk,
                           ccxx::uint32 (C::*get)() const, void (C::*set)(ccxx::uint32)) {
  // Times are whole milliseconds stored as uint32.
  return number<C, ccxx::uint32>(name, chunk, FieldType::MILLISECONDS, 0, U32_MAX, get, set);
}

template <class C>
MetadataField dateTime(const std::string& name, MetadataChunk chunk,
                       ccxx::DateTime (C::*get)() const, void (C::*set)(const ccxx::DateTime&)) {
  MetadataField f = field(name, chunk, FieldType::DATE_TIME);
  f.get = [get](const Chunk& c) { return json(isoText((as<C>(c).*get)())); };
  f.set = [set](Chunk& c, const json& v) { (as<C>(c).*set)(dateTimeOf(v)); };
  return f;
}

template <class C>
MetadataField flag(const std::string& name, MetadataChunk chunk, bool (C::*get)() const,
                   void (C::*set)(bool)) {
  MetadataField f = field(name, chunk, FieldType::FLAG);
  f.get = [get](const Chunk& c) { return json((as<C>(c).*get)()); };
  f.set = [set](Chunk& c, const json& v) { (as<C>(c).*set)(v.get<bool>()); };
  return f;
}

// A hook time of the scot chunk: negative in the chunk when it has none.
MetadataField hook(const std::string& name, ccxx::int32 (ScottChunk::*get)() const,
                   void (ScottChunk::*set)(ccxx::int32)) {
  // The chunk stores a signed time in which a negative means no hook, so the largest is the int32
  // maximum; -1 reads as null and null is stored as -1. Empty text parses to null because the
  // field is nullable.
  MetadataField f = field(name, MetadataChunk::SCOT, FieldType::MILLISECONDS);
  f.max = I32_MAX;
  f.nullable = true;
  f.get = [get](const Chunk& c) {
    ccxx::int32 ms = (as<ScottChunk>(c).*get)();
    return ms < 0 ? json() : json(ms);
  };
  f.set = [set](Chunk& c, const json& v) {
    (as<ScottChunk>(c).*set)(v.is_null() ? -1 : v.get<ccxx::int32>());
  };
  return f;
}

void addCartFields(std::vector<MetadataField>& all) {
  using C = CartChunk;
  const MetadataChunk K = MetadataChunk::CART;
  all.push_back(text<C>("cart.version", K, CART_VERSION, &C::getVersion, &C::setVersion));
  all.push_back(text<C>("cart.title", K, CART_TEXT, &C::getTitle, &C::setTitle));
  all.push_back(text<C>("cart.artist", K, CART_TEXT, &C::getArtist, &C::setArtist));
  all.push_back(text<C>("cart.cut_id", K, CART_TEXT, &C::getCut, &C::setCut));
  all.push_back(text<C>("cart.client_id", K, CART_TEXT, &C::getClient, &C::setClient));
  all.push_back(text<C>("cart.category", K, CART_TEXT, &C::getCategory, &C::setCategory));
  all.push_back(
      text<C>("cart.classification", K, CART_TEXT, &C::getClassification, &C::setClassification));
  all.push_back(text<C>("cart.out_cue", K, CART_TEXT, &C::getOutCue, &C::setOutCue));
  all.push_back(dateTime<C>("cart.air_start", K, &C::getAirStartDate, &C::setAirStartDate));
  all.push_back(dateTime<C>("cart.air_end", K, &C::getAirEndDate, &C::setAirEndDate));
  all.push_back(
      text<C>("cart.producer_app_id", K, CART_TEXT, &C::getProducerApp, &C::setProducerApp));
  all.push_back(text<C>("cart.producer_app_version", K, CART_TEXT, &C::getProducerAppVersion,
                        &C::setProducerAppVersion));
  all.push_back(text<C>("cart.user_defined_text", K, CART_TEXT, &C::getUserDefinedText,
                        &C::setUserDefinedText));
  all.push_back(number<C, ccxx::int32>("cart.level_reference", K, FieldType::INTEGER, I32_MIN,
                                       I32_MAX, &C::getLevelReference, &C::setLevelReference));
  // Each timer slot gives two fields, label then time, so the label comes first in the
  // vocabulary's order; a timer exists only while its label does.
  for (unsigned i = 0; i < C::MAX_POST_TIMERS; ++i) {
    const std::string slot = "cart.timers[" + std::to_string(i) + "].";
    MetadataField label = field(slot + "label", K, FieldType::TEXT);
    label.width = CART_TIMER_LABEL;
    label.nullable = true;
    label.get = [i](const Chunk& c) {
      ccxx::String l = as<C>(c).getPostTimerLabel(i);
      return l.isNull() ? json() : textValue(l);
    };
    label.set = [i](Chunk& c, const json& v) {
      C& cart = as<C>(c);
      // An empty or null label clears the whole timer, its time included.
      if (v.is_null() || v.get<std::string>().empty()) {
        cart.clearPostTimer(i);
      } else {
        cart.setPostTimerLabel(i, textOf(v));
      }
    };
    all.push_back(label);
    MetadataField samples = field(slot + "samples", K, FieldType::SAMPLES);
    // The largest value is the one that marks an unused slot.
    samples.max = C::UNUSED_TIMER - 1;
    samples.nullable = true;
    samples.get = [i](const Chunk& c) {
      const C& cart = as<C>(c);
      ccxx::uint32 value = cart.getPostTimerValue(i);
      // A slot without a label, or holding the unused marker, reads as null.
      return cart.getPostTimerLabel(i).isNull() || value == C::UNUSED_TIMER ? json() : json(value);
    };
    samples.set = [i](Chunk& c, const json& v) {
      C& cart = as<C>(c);
      // A time needs a label already set in the same working copy.
      if (!v.is_null() && cart.getPostTimerLabel(i).isNull())
        throw FieldError("cart.timers[" + std::to_string(i) +
                         "] has no label: set its label first (a timer is a label and a time)");
      // Null stores the marker of an unused slot.
      cart.setPostTimerValue(i, v.is_null() ? C::UNUSED_TIMER : v.get<ccxx::uint32>());
    };
    all.push_back(samples);
  }
  MetadataField url = text<C>("cart.url", K, CART_URL, &C::getURL, &C::setURL);
  // Width 0: the tag text is not limited by parse.
  MetadataField tag = text<C>("cart.tag_text", K, 0, &C::getTagText, &C::setTagText);
  // Only a cart of version 0101 has room for them; in any other they would be dropped.
  for (MetadataField* f : {&url, &tag}) {
    // The original setter and name are captured by value; the wrapper checks the working copy's
    // version at the moment of setting, so cart.version must be set to 0101 before either field.
    auto set = f->set;
    std::string name = f->name;
    f->set = [set, name](Chunk& c, const json& v) {
      if (as<C>(c).getVersion() != "0101")
        throw FieldError(name + " is kept only by a cart of version 0101, not " +
                         toValidUtf8(as<C>(c).getVersion().str()));
      set(c, v);
    };
  }
  all.push_back(url);
  all.push_back(tag);
}

void addScotFields(std::vector<MetadataField>& all) {
  using S = ScottChunk;
  const MetadataChunk K = MetadataChunk::SCOT;
  all.push_back(text<S>("scot.title", K, SCOT_TITLE, &S::getTitle, &S::setTitle));
  all.push_back(text<S>("scot.cart", K, SCOT_CART, &S::getCart, &S::setCart));
  all.push_back(text<S>("scot.artist", K, SCOT_TEXT, &S::getArtist, &S::setArtist));
  all.push_back(text<S>("scot.trivia", K, SCOT_TEXT, &S::getTrivia, &S::setTrivia));
  all.push_back(text<S>("scot.year", K, SCOT_YEAR, &S::getYear, &S::setYear));
  all.push_back(
      milliseconds<S>("scot.audio_start_ms", K, &S::getAudioStartTime, &S::setAudioStartTime));
  all.push_back(milliseconds<S>("scot.audio_end_ms", K, &S::getAudioEndTime, &S::setAudioEndTime));
  all.push_back(milliseconds<S>("scot.intro_end_ms", K, &S::getIntroEndTime, &S::setIntroEndTime));
  all.push_back(milliseconds<S>("scot.eom_start_ms", K, &S::getEOMStartTime, &S::setEOMStartTime));
  all.push_back(dateTime<S>("scot.air_start", K, &S::getAirStartDate, &S::setAirStartDate));
  all.push_back(dateTime<S>("scot.air_end", K, &S::getAirEndDate, &S::setAirEndDate));
  all.push_back(dateTime<S>("scot.record_date", K, &S::getRecordDate, &S::setRecordDate));
  all.push_back(hook("scot.hook_start_ms", &S::getHookStartTime, &S::setHookStartTime));
  all.push_back(hook("scot.hook_eom_ms", &S::getHookEOMTime, &S::setHookEOMTime));
  all.push_back(hook("scot.hook_end_ms", &S::getHookEndTime, &S::setHookEndTime));
  all.push_back(number<S, ccxx::uint16>("scot.sample_rate_hz", K, FieldType::INTEGER, 0, U16_MAX,
                                        &S::getSampleRate, &S::setSampleRate));
  all.push_back(number<S, ccxx::uint16>("scot.mpeg_bit_rate_kbps", K, FieldType::INTEGER, 0,
                                        U16_MAX, &S::getMpegBitRate, &S::setMpegBitRate));
  all.push_back(number<S, ccxx::uint16>("scot.pitch_permille", K, FieldType::INTEGER, 0, U16_MAX,
                                        &S::getPitch, &S::setPitch));
  // No setter is given, so the editor treats the play level as shown but not settable.
  MetadataField level = field("scot.play_level_permille", K, FieldType::INTEGER);
  level.max = U16_MAX;
  level.nullable = true;
  level.get = [](const Chunk& c) {
    const S& scot = as<S>(c);
    return scot.isPlayLevelSet() ? json(scot.getPlayLevel()) : json();
  };
  all.push_back(level);
  all.push_back(number<S, ccxx::uint8>("scot.compression_type", K, FieldType::INTEGER, 0, U8_MAX,
                                       &S::getCompressionType, &S::setCompressionType));
  MetadataField ending = field("scot.ending_type", K, FieldType::TEXT);
  ending.width = SCOT_ENDING_TYPE;
  // Reads always give one character; an empty value stores a space.
  ending.get = [](const Chunk& c) { return json(std::string(1, as<S>(c).getEndingType())); };
  ending.set = [](Chunk& c, const json& v) {
    std::string s = v.get<std::string>();
    as<S>(c).setEndingType(s.empty() ? ' ' : s[0]);
  };
  all.push_back(ending);
  // Both fields are nullable so an unset value reads as null, yet the setter refuses null: empty
  // text for either throws once the field holds a value.
  for (bool is_chop : {true, false}) {
    MetadataField f =
        field(is_chop ? "scot.chop_size_ms" : "scot.squeeze_length_ms", K, FieldType::MILLISECONDS);
    f.max = U32_MAX;
    f.nullable = true;
    f.get = [is_chop](const Chunk& c) {
      const S& scot = as<S>(c);
      if (is_chop) return scot.isChopSizeSet() ? json(scot.getChopSize()) : json();
      return scot.isSqueezeLengthSet() ? json(scot.getSqueezeLength()) : json();
    };
    f.set = [is_chop](Chunk& c, const json& v) {
      if (v.is_null())
        throw FieldError(std::string(is_chop ? "scot.chop_size_ms" : "scot.squeeze_length_ms") +
                         " cannot be unset once set");
      if (is_chop) {
        as<S>(c).setChopSize(v.get<ccxx::uint32>());
      } else {
        as<S>(c).setSqueezeLength(v.get<ccxx::uint32>());
      }
    };
    all.push_back(f);
  }
  all.push_back(flag<S>("scot.voice_track", K, &S::isVoiceTrack, &S::setVoiceTrack));
  all.push_back(flag<S>("scot.stereo", K, &S::isStereo, &S::setStereo));
  all.push_back(flag<S>("scot.digital_audio", K, &S::isDigitalAudio, &S::setDigitalAudio));
  all.push_back(flag<S>("scot.internet_play_allowed", K, &S::isInternetPlayAllowed,
                        &S::setInternetPlayAllowed));
  all.push_back(flag<S>("scot.rotator", K, &S::isRotator, &S::setRotator));
  // Each trigger slot has an id and a time; the time is refused until the id is set, and an id of
  // 0 or null clears the trigger.
  for (unsigned i = 0; i < S::MAX_TRIGGERS; ++i) {
    const std::string slot = "scot.triggers[" + std::to_string(i) + "].";
    MetadataField id = field(slot + "id", K, FieldType::INTEGER);
    id.max = U8_MAX;
    id.nullable = true;
    id.get = [i](const Chunk& c) {
      const S& scot = as<S>(c);
      return scot.isTriggerSet(i) ? json(scot.getTriggerID(i)) : json();
    };
    id.set = [i](Chunk& c, const json& v) {
      if (v.is_null() || v.get<unsigned>() == 0) {
        as<S>(c).clearTrigger(i);
      } else {
        as<S>(c).setTriggerID(i, v.get<ccxx::uint8>());
      }
    };
    all.push_back(id);
    MetadataField ms = field(slot + "ms", K, FieldType::MILLISECONDS);
    ms.max = U32_MAX;
    ms.nullable = true;
    ms.get = [i](const Chunk& c) {
      const S& scot = as<S>(c);
      return scot.isTriggerSet(i) ? json(scot.getTriggerTime(i)) : json();
    };
    ms.set = [i](Chunk& c, const json& v) {
      S& scot = as<S>(c);
      if (!v.is_null() && !scot.isTriggerSet(i))
        throw FieldError("scot.triggers[" + std::to_string(i) +
                         "] has no id: set its id first (a trigger is an id and a time)");
      // Clearing a time stores 0 and leaves the trigger and its id in place.
      scot.setTriggerTime(i, v.is_null() ? 0 : v.get<ccxx::uint32>());
    };
    all.push_back(ms);
  }
}

// Lowercase, two digits a byte: bytes 0x0A 0x1B give "0a1b".
std::string hexOf(const ccxx::Blob& blob) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < blob.getLength(); ++i) {
    std::snprintf(two, sizeof two, "%02x", blob.getData()[i]);
    out += two;
  }
  return out;
}

// A loudness value of bext version 2: hundredths in the chunk, a decimal with its unit here; the
// value that marks "not measured" is null.
MetadataField loudness(const std::string& name, ccxx::int16 (BWFExtensionChunk::*get)() const,
                       void (BWFExtensionChunk::*set)(ccxx::int16)) {
  using B = BWFExtensionChunk;
  // The range runs from the int16 minimum to one below the not-measured marker. "-23.5" parses to
  // -2350 hundredths, is stored by lround(-23.5 * 100) = -2350 and reads back as -2350 / 100.0 =
  // -23.5. When hasLoudness is false every loudness field reads null.
  MetadataField f = field(name, MetadataChunk::BEXT, FieldType::DECIMAL);
  f.min = std::numeric_limits<ccxx::int16>::min();
  f.max = B::LOUDNESS_NOT_SET - 1;
  f.nullable = true;
  f.get = [get](const Chunk& c) {
    const B& bext = as<B>(c);
    ccxx::int16 hundredths = (bext.*get)();
    return !bext.hasLoudness() || hundredths == B::LOUDNESS_NOT_SET ? json()
                                                                    : json(hundredths / 100.0);
  };
  f.set = [set](Chunk& c, const json& v) {
    (as<B>(c).*set)(v.is_null() ? B::LOUDNESS_NOT_SET
                                : static_cast<ccxx::int16>(std::lround(v.get<double>() * 100)));
  };
  return f;
}

void addBextFields(std::vector<MetadataField>& all) {
  using B = BWFExtensionChunk;
  const MetadataChunk K = MetadataChunk::BEXT;
  all.push_back(
      text<B>("bext.description", K, BEXT_DESCRIPTION, &B::getDescription, &B::setDescription));
  all.push_back(
      text<B>("bext.originator", K, BEXT_ORIGINATOR, &B::getOriginator, &B::setOriginator));
  all.push_back(text<B>("bext.originator_reference", K, BEXT_ORIGINATOR, &B::getOriginatorRef,
                        &B::setOriginatorRef));
  all.push_back(dateTime<B>("bext.origination", K, &B::getOriginationDate, &B::setOriginationDate));
  MetadataField time_ref = field("bext.time_reference", K, FieldType::SAMPLES);
  // The full uint64 range; as a SAMPLES field it also takes times, "12s" at 44100 Hz giving
  // 529200.
  time_ref.max = U64_MAX;
  time_ref.get = [](const Chunk& c) { return json(as<B>(c).getTimeRef()); };
  time_ref.set = [](Chunk& c, const json& v) { as<B>(c).setTimeRef(v.get<uint64>()); };
  all.push_back(time_ref);
  all.push_back(number<B, ccxx::uint16>("bext.version", K, FieldType::INTEGER, 0, U16_MAX,
                                        &B::getVersion, &B::setVersion));
  MetadataField umid = field("bext.umid", K, FieldType::TEXT);
  umid.width = 2 * UMID_BYTES;
  // Hexadecimal digits, two a byte; the unused bytes of a UMID are zero.
  umid.get = [](const Chunk& c) {
    std::string hex = hexOf(as<B>(c).getUMID());
    // An all-zero UMID reads as empty text.
    return json(hex.find_first_not_of('0') == std::string::npos ? std::string() : hex);
  };
  umid.set = [](Chunk& c, const json& v) {
    std::string hex = v.get<std::string>();
    // Odd length or a non-hex character is refused. A shorter text fills the first bytes and the
    // rest are zero, so "0a1b" stores 0A 1B and 62 zero bytes, and empty text stores all zeros,
    // which reads back as empty.
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      throw FieldError("bext.umid takes hexadecimal digits, two for each byte");
    ccxx::Blob umid(UMID_BYTES);
    for (size_t i = 0; i < UMID_BYTES; ++i)
      umid.getData()[i] =
          i * 2 < hex.size()
              ? static_cast<ccxx::uint8>(std::stoul(hex.substr(i * 2, 2), nullptr, 16))
              : 0;
    as<B>(c).setUMID(umid);
  };
  all.push_back(umid);
  all.push_back(text<B>("bext.coding_history", K, 0, &B::getCodingHistory, &B::setCodingHistory));
  all.push_back(loudness("bext.loudness_value_lufs", &B::getLoudnessValue, &B::setLoudnessValue));
  all.push_back(loudness("bext.loudness_range_lu", &B::getLoudnessRange, &B::setLoudnessRange));
  all.push_back(
      loudness("bext.max_true_peak_level_dbtp", &B::getMaxTruePeakLevel, &B::setMaxTruePeakLevel));
  all.push_back(loudness("bext.max_momentary_loudness_lufs", &B::getMaxMomentaryLoudness,
                         &B::setMaxMomentaryLoudness));
  all.push_back(loudness("bext.max_short_term_loudness_lufs", &B::getMaxShortTermLoudness,
                         &B::setMaxShortTermLoudness));
}

void addAV10Fields(std::vector<MetadataField>& all) {
  using A = AV10Chunk;
  const MetadataChunk K = MetadataChunk::AV10;
  // The av10 texts have width 0, unlimited by parse.
  all.push_back(text<A>("av10.cart", K, 0, &A::getCart, &A::setCart));
  all.push_back(text<A>("av10.category", K, 0, &A::getCategory, &A::setCategory));
  all.push_back(text<A>("av10.artist", K, 0, &A::getArtist, &A::setArtist));
  all.push_back(text<A>("av10.description", K, 0, &A::getDescription, &A::setDescription));
  all.push_back(text<A>("av10.class", K, 0, &A::getClass, &A::setClass));
  all.push_back(text<A>("av10.codes", K, 0, &A::getCodes, &A::setCodes));
  all.push_back(text<A>("av10.out_cue", K, 0, &A::getOutCue, &A::setOutCue));
  all.push_back(text<A>("av10.g", K, 0, &A::getG, &A::setG));
  all.push_back(text<A>("av10.sr", K, 0, &A::getSR, &A::setSR));
  all.push_back(
      milliseconds<A>("av10.audio_start_ms", K, &A::getAudioStartTime, &A::setAudioStartTime));
  all.push_back(milliseconds<A>("av10.audio_end_ms", K, &A::getAudioEndTime, &A::setAudioEndTime));
  all.push_back(milliseconds<A>("av10.intro_end_ms", K, &A::getIntroEndTime, &A::setIntroEndTime));
  all.push_back(milliseconds<A>("av10.eom_start_ms", K, &A::getEOMStartTime, &A::setEOMStartTime));
  all.push_back(milliseconds<A>("av10.duration_ms", K, &A::getAudioDuration, &A::setAudioDuration));
  all.push_back(dateTime<A>("av10.air_start", K, &A::getAirStartDate, &A::setAirStartDate));
  all.push_back(dateTime<A>("av10.air_end", K, &A::getAirEndDate, &A::setAirEndDate));
}

// Exactly four ASCII letters or digits; the id's case is kept, so "info.INAM" and "info.inam" name
// different items.
bool isInfoId(const std::string& id) {
  if (id.size() != INFO_ID_LENGTH) return false;
  for (unsigned char c : id) {
    if (!std::isalnum(c)) return false;
  }
  return true;
}

// An item of LIST INFO: its text up to the first zero byte. It is read and written by the
// editor, which rebuilds the list; the field itself only names it.
MetadataField infoField(const std::string& id) {
  // No get or set: MetadataEditor reads and rebuilds LIST INFO itself from the field's name.
  MetadataField f = field(INFO_PREFIX + id, MetadataChunk::INFO, FieldType::TEXT);
  return f;
}

// Whether a chunk object is of the class the vocabulary reads for its kind.
bool isOfKind(const Chunk& c, MetadataChunk kind) {
  // Any kind not listed above is checked as a LIST chunk.
  switch (kind) {
    case MetadataChunk::CART:
      return dynamic_cast<const CartChunk*>(&c) != nullptr;
    case MetadataChunk::SCOT:
      return dynamic_cast<const ScottChunk*>(&c) != nullptr;
    case MetadataChunk::BEXT:
      return dynamic_cast<const BWFExtensionChunk*>(&c) != nullptr;
    case MetadataChunk::AV10:
      return dynamic_cast<const AV10Chunk*>(&c) != nullptr;
    case MetadataChunk::INFO:
    default:
      return dynamic_cast<const ListChunk*>(&c) != nullptr;
  }
}

[[noreturn]] void refuse(const MetadataField& field, const std::string& text,
                         const std::string& why) {
  // The text passes through terminalSafe since it comes from the user or a table; [[noreturn]]
  // lets parse's last branch end without a return.
  throw FieldError(field.name + ": '" + terminalSafe(text) + "' " + why);
}

// A decimal number with an optional fraction, as milliseconds or as a count of a unit.
bool parseDecimal(const std::string& s, long double& value) {
  // Digits with at most one point and no sign: "12", "12." and ".5" pass, while "-1", "1.2.3" and
  // "." do not. strtold must consume the whole text and leave errno clear.
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos ||
      s.find('.') != s.rfind('.') || s == ".")
    return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtold(s.c_str(), &end);
  return errno == 0 && end == s.c_str() + s.size();
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "H:MM:SS.fff" or "MM:SS.fff" as seconds.
bool parseClock(const std::string& s, long double& seconds) {
  // "1:02:03.5" splits into hours "1", minutes "02" and seconds "03.5", giving 3723.5; with one
  // colon the hours are 0, so "02:03.250" gives 123.25. Minutes take exactly two digits, seconds
  // two digits optionally followed by a fraction, and both stay below 60; hours may have any
  // number of digits but no fraction.
  size_t first = s.find(':');
  if (first == std::string::npos) return false;
  size_t second = s.find(':', first + 1);
  std::string h = second == std::string::npos ? "0" : s.substr(0, first);
  std::string m =
      second == std::string::npos ? s.substr(0, first) : s.substr(first + 1, second - first - 1);
  std::string sec = s.substr((second == std::string::npos ? first : second) + 1);
  if (h.empty() || m.size() != 2 || sec.size() < 2 ||
      !std::isdigit(static_cast<unsigned char>(sec[0])) ||
      !std::isdigit(static_cast<unsigned char>(sec[1])) || (sec.size() > 2 && sec[2] != '.'))
    return false;
  long double hv, mv, sv;
  if (!parseDecimal(h, hv) || !parseDecimal(m, mv) || !parseDecimal(sec, sv)) return false;
  if (h.find('.') != std::string::npos || mv >= 60 || sv >= 60) return false;
  seconds = hv * 3600 + mv * 60 + sv;
  return true;
}

// A time value in the field's unit: milliseconds, or samples at the sample rate.
long double parseTime(const MetadataField& field, const std::string& text,
                      ccxx::uint32 sample_rate) {
  // None of the forms below accepts a sign, so the result is never negative.
  const bool in_samples = field.type == FieldType::SAMPLES;
  long double seconds = 0;
  long double count = 0;
  bool timed = false;
  // "smp" is tested first, and "ms" before "s", since "12ms" also ends in "s".
  if (endsWith(text, "smp")) {
    if (!parseDecimal(text.substr(0, text.size() - 3), count) || std::floor(count) != count)
      refuse(field, text, "is not a whole number of samples");
    // In a samples field the count is kept as given; in a milliseconds field it is converted and
    // rounded, so 529200smp at 44100 Hz is 12000 ms and 1smp at 48000 Hz rounds to 0.
    if (in_samples) return count;
    if (sample_rate == 0) refuse(field, text, "needs the file's sample rate, which it has not");
    // Samples land on whole milliseconds only at some rates: the nearest one is taken.
    return std::floor(count * MS_PER_SECOND / sample_rate + 0.5L);
  }
  if (endsWith(text, "ms")) {
    if (!parseDecimal(text.substr(0, text.size() - 2), count))
      refuse(field, text, "is not a time (12.3s, 00:00:12.300, 12300ms, 529200smp)");
    // A fraction of a millisecond passes here but is refused below unless the total is whole:
    // "12.5ms" fails, "12.0ms" gives 12.
    seconds = count / MS_PER_SECOND;
    timed = true;
  } else if (endsWith(text, "s")) {
    if (!parseDecimal(text.substr(0, text.size() - 1), seconds))
      refuse(field, text, "is not a time (12.3s, 00:00:12.300, 12300ms, 529200smp)");
    timed = true;
  } else if (text.find(':') != std::string::npos) {
    if (!parseClock(text, seconds))
      refuse(field, text, "is not a time (12.3s, 00:00:12.300, 12300ms, 529200smp)");
    timed = true;
  } else if (!parseDecimal(text, count) || std::floor(count) != count) {
    refuse(field, text,
           std::string("is not a time (12.3s, 00:00:12.300, ") +
               (in_samples ? "529200, 529200smp)" : "12300, 529200smp)"));
  }
  if (!timed) return count;
  if (!in_samples) {
    // The tolerance absorbs long double rounding: "12.3s" gives 12300 although 12.3 has no exact
    // binary form, while "12.3456s" is refused.
    long double ms = seconds * MS_PER_SECOND;
    long double whole = std::floor(ms + 0.5L);
    if (std::fabs(ms - whole) > 1e-6L) refuse(field, text, "is not a whole number of milliseconds");
    return whole;
  }
  if (sample_rate == 0) refuse(field, text, "needs the file's sample rate, which it has not");
  // Seconds become samples rounded to the nearest, so "12.3s" at 44100 Hz gives 542430.
  return std::floor(seconds * sample_rate + 0.5L);
}

std::string hundredthsText(int64 hundredths) {
  // Two decimals with the sign in front: -2350 gives "-23.50", and the int16 minimum -32768 gives
  // "-327.68".
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", hundredths < 0 ? "-" : "",
                static_cast<long long>(std::llabs(hundredths) / 100),
                static_cast<long long>(std::llabs(hundredths) % 100));
  return text;
}

// "-23", "-23.5", "+1.25": at most two decimals, within the field's range of hundredths.
json parseHundredths(const MetadataField& field, const std::string& text) {
  // The sign is stripped before parseDecimal, which accepts none. "+1.25" gives 125 hundredths and
  // the JSON value 1.25; "-23.456" is refused for its three decimals.
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = text.substr(!text.empty() && (text[0] == '-' || text[0] == '+'));
  const size_t point = digits.find('.');
  const size_t decimals = point == std::string::npos ? 0 : digits.size() - point - 1;
  long double magnitude = 0;
  if (!parseDecimal(digits, magnitude)) refuse(field, text, "is not a number (-23, -23.5, 1.25)");
  if (decimals > 2) refuse(field, text, "has more than two decimals");
  // Decimals are limited before this, so the rounding only absorbs binary error in the product.
  const long double hundredths = std::floor(magnitude * 100 + 0.5L) * (negative ? -1 : 1);
  if (hundredths < static_cast<long double>(field.min) ||
      hundredths > static_cast<long double>(field.max))
    refuse(field, text,
           "is outside the field's range, " + hundredthsText(field.min) + " to " +
               hundredthsText(static_cast<int64>(field.max)));
  return json(static_cast<double>(hundredths) / 100.0);
}

json parseInteger(const MetadataField& field, const std::string& text) {
  bool negative = !text.empty() && text[0] == '-';
  std::string digits = text.substr(!text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
    refuse(field, text, "is not a whole number");
  errno = 0;
  // strtoull sets ERANGE above the uint64 maximum; the digit check above leaves no sign for it to
  // read.
  uint64 magnitude = std::strtoull(digits.c_str(), nullptr, 10);
  if (errno == ERANGE) refuse(field, text, "is too large");
  std::string range = "is outside the field's range, " + std::to_string(field.min) + " to " +
                      std::to_string(field.max);
  if (negative) {
    // "-0" gives 0 whatever the field's minimum.
    if (magnitude == 0) return json(0);
    // The limit is computed as -(min + 1) + 1 so that negating the minimum never overflows: for
    // I32_MIN that is 2147483647 + 1 = 2147483648, the largest magnitude allowed. A field whose
    // minimum is 0 or above takes no negative.
    if (field.min >= 0 || magnitude > static_cast<uint64>(-(field.min + 1)) + 1)
      refuse(field, text, range);
    // Negating magnitude - 1 and subtracting one keeps a magnitude equal to the int64 minimum's in
    // range.
    return json(-static_cast<int64>(magnitude - 1) - 1);
  }
  if (magnitude > field.max) refuse(field, text, range);
  return json(magnitude);
}

json parseDateTime(const MetadataField& field, const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char sep = 'T';
  int used = 0;
  bool ok = false;
  // Accepts "2026-01-31", "2026-01-31T06:00" and "2026-01-31 06:00:00"; a missing time or missing
  // seconds stay zero. %n records how much sscanf consumed, and requiring that to equal the length
  // refuses trailing text.
  if (text.size() == 10) {
    ok = std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3;
  } else if (text.size() == 19 || text.size() == 16) {
    bool with_seconds = text.size() == 19;
    ok = with_seconds ? std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep,
                                    &h, &mi, &s, &used) == 7
                      : std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%n", &y, &mo, &d, &sep, &h,
                                    &mi, &used) == 6;
    ok = ok && (sep == 'T' || sep == ' ');
  }
  // ok is tested first, so a text of another length is never indexed; the dashes must sit at
  // positions 4 and 7.
  ok = ok && used == static_cast<int>(text.size()) && text[4] == '-' && text[7] == '-';
  ccxx::DateTime t(y, mo, d, h, mi, s);
  // The parts must also pass ccxx::DateTime::isValid.
  if (!ok || !t.isValid())
    refuse(field, text, "is not a date-time (2026-01-31T06:00:00, or 2026-01-31)");
  // The result is always the full form, "2026-01-31 06:00" becoming "2026-01-31T06:00:00".
  return json(isoText(t));
}

}  // namespace

const std::vector<MetadataField>& MetadataVocabulary::fields() {
  // Built once, on the first call, by a function-local static, whose initialisation C++ runs only
  // once even across threads. The order cart, scot, bext, av10 is the order read lists values in;
  // LIST INFO items are not in the table and find makes them on demand.
  static const std::vector<MetadataField> all = [] {
    std::vector<MetadataField> list;
    addCartFields(list);
    addScotFields(list);
    addBextFields(list);
    addAV10Fields(list);
    return list;
  }();
  return all;
}

MetadataField MetadataVocabulary::find(const std::string& name) {
  // A linear search that returns a copy, so callers cannot change the table.
  for (const MetadataField& f : fields()) {
    if (f.name == name) return f;
  }
  // Any "info." name with a valid id is accepted, even when no file holds that item.
  if (name.compare(0, std::string(INFO_PREFIX).size(), INFO_PREFIX) == 0 &&
      isInfoId(name.substr(std::string(INFO_PREFIX).size())))
    return infoField(name.substr(std::string(INFO_PREFIX).size()));
  throw FieldError("no field is named '" + terminalSafe(name) +
                   "' (see 'sonorel info --json' or the field list)");
}

const char* MetadataVocabulary::chunkName(MetadataChunk chunk) {
  // These names are also compared with chunk type ids in findChunk, so each must equal its chunk's
  // four-character id.
  switch (chunk) {
    case MetadataChunk::CART:
      return "cart";
    case MetadataChunk::SCOT:
      return "scot";
    case MetadataChunk::BEXT:
      return "bext";
    case MetadataChunk::AV10:
      return "av10";
    case MetadataChunk::INFO:
    default:
      return "info";
  }
}

const char* MetadataVocabulary::typeName(FieldType type) {
  switch (type) {
    case FieldType::TEXT:
      return "text";
    case FieldType::INTEGER:
      return "integer";
    case FieldType::MILLISECONDS:
      return "milliseconds";
    case FieldType::SAMPLES:
      return "samples";
    case FieldType::DATE_TIME:
      return "date-time";
    case FieldType::DECIMAL:
      return "decimal";
    case FieldType::FLAG:
    default:
      return "flag";
  }
}

const ChunkNode* MetadataVocabulary::findChunk(const std::vector<ChunkNode>& top,
                                               MetadataChunk chunk) {
  // Only the direct children of the top-level RIFF chunk are searched, and the first match is
  // returned. A LIST counts as INFO only when it parsed as a ListChunk of the default list type.
  // For the other kinds a node with the id is returned when its class matches or when it did not
  // parse at all, so the editor can report why; a parsed chunk of another class is skipped.
  if (top.empty() || top.front().type != RIFFChunk::TYPE_ID) return nullptr;
  for (const ChunkNode& node : top.front().children) {
    if (node.kind != ChunkNode::Kind::CHUNK) continue;
    if (chunk == MetadataChunk::INFO) {
      if (node.type != ListChunk::TYPE_ID || !node.chunk) continue;
      auto list = ccxx::dynamicPointerCast<ListChunk>(node.chunk);
      if (!list.isNull() && list->getListType() == ListChunk::DEFAULT_LIST_TYPE) return &node;
    } else if (node.type == chunkName(chunk) && (!node.chunk || isOfKind(*node.chunk, chunk))) {
      return &node;
    }
  }
  return nullptr;
}

std::vector<std::pair<std::string, json>> MetadataVocabulary::read(
    const std::vector<ChunkNode>& top) {
  std::vector<std::pair<std::string, json>> values;
  // Values come in vocabulary order for each parsed chunk, then every LIST INFO item in file
  // order, duplicate ids included; a chunk that did not parse contributes nothing.
  for (const MetadataField& f : fields()) {
    const ChunkNode* node = findChunk(top, f.chunk);
    if (node == nullptr || !node->chunk) continue;
    values.emplace_back(f.name, f.get(*node->chunk));
  }
  if (const ChunkNode* list = findChunk(top, MetadataChunk::INFO)) {
    for (const ChunkNode& item : list->children) {
      if (item.kind != ChunkNode::Kind::CHUNK) continue;
      values.emplace_back(INFO_PREFIX + printableChunkType(item.type), toValidUtf8(item.text));
    }
  }
  return values;
}

json MetadataVocabulary::nest(const std::vector<std::pair<std::string, json>>& values) {
  json root = json::object();
  for (const auto& value : values) {
    // "cart.timers[2].label": object "cart", array "timers" at 2, member "label".
    json* at = &root;
    const std::string& name = value.first;
    // The part before the first dot names the top-level object: "bext" for "bext.version".
    size_t dot = name.find('.');
    at = &(*at)[name.substr(0, dot)];
    std::string rest = name.substr(dot + 1);
    size_t bracket = rest.find('[');
    // Slots are named by the vocabulary; an id of LIST INFO is whatever the file holds.
    if (bracket != std::string::npos && rest.find("].") != std::string::npos &&
        value.first.compare(0, std::string(INFO_PREFIX).size(), INFO_PREFIX) != 0) {
      size_t close = rest.find("].");
      // The index is the number between the brackets; the array is padded with empty objects up to
      // it, so timers[2] on an empty array adds three objects.
      size_t index = std::stoul(rest.substr(bracket + 1, close - bracket - 1));
      json& array = (*at)[rest.substr(0, bracket)];
      if (!array.is_array()) array = json::array();
      while (array.size() <= index) array.push_back(json::object());
      array[index][rest.substr(close + 2)] = value.second;
    } else if (!at->contains(rest)) {
      // The first of items with the same id, as get gives it.
      (*at)[rest] = value.second;
    }
  }
  return root;
}

json MetadataVocabulary::parse(const MetadataField& field, const std::string& text,
                               ccxx::uint32 sample_rate) {
  // Empty text for a nullable field means no value, before any type check; for other fields empty
  // text goes to the type's parser, and for TEXT it is a valid empty string.
  if (text.empty() && field.nullable) return json();
  switch (field.type) {
    case FieldType::TEXT:
      // The width is checked in bytes: a 64-byte field holds 64 ASCII characters but fewer
      // characters that take several bytes in UTF-8.
      if (field.width != 0 && text.size() > field.width)
        refuse(field, text,
               "is " + std::to_string(text.size()) + " bytes long; the field holds at most " +
                   std::to_string(field.width));
      return json(text);
    case FieldType::INTEGER:
      return parseInteger(field, text);
    case FieldType::MILLISECONDS:
    case FieldType::SAMPLES: {
      long double value = parseTime(field, text, sample_rate);
      // parseTime returns no negative value, so only the upper bound is checked and the cast to
      // uint64 cannot wrap.
      if (value > static_cast<long double>(field.max))
        refuse(field, text, "is beyond the field's largest value, " + std::to_string(field.max));
      return json(static_cast<uint64>(value));
    }
    case FieldType::DATE_TIME:
      return parseDateTime(field, text);
    case FieldType::DECIMAL:
      return parseHundredths(field, text);
    case FieldType::FLAG:
    default: {
      std::string lower;
      // Case is ignored: "Yes", "ON" and "1" are all true.
      for (unsigned char c : text) lower += static_cast<char>(std::tolower(c));
      if (lower == "true" || lower == "yes" || lower == "on" || lower == "1") return json(true);
      if (lower == "false" || lower == "no" || lower == "off" || lower == "0") return json(false);
      refuse(field, text, "is not a flag (true or false)");
    }
  }
}

std::string MetadataVocabulary::format(const json& value) {
  // The reverse of parse for display and tables: null is empty, strings appear without JSON
  // quotes, flags as true or false, and numbers as JSON writes them, -23.5 as "-23.5", which parse
  // reads back as the same value.
  if (value.is_null()) return std::string();
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return value.dump();
}

}  // namespace tool
}  // namespace sonorel
