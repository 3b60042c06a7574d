#pragma once

#include <cstdint>
#include <string>

namespace sonorel::amio {

// The conversions between scot record values and XMP values. Sample counts
// are in a frame rate given in Hz; for rates that are whole hundreds this is
// the same as going through the record's sample rate word (rate ÷ 100).
class ScotConversions {
 public:
  // The highest rate (Hz) the conversions take; no product can overflow below it.
  static constexpr int64_t MAX_RATE = INT32_MAX;

  // value × to ÷ from, truncated towards zero and kept within ±2^62; 0 when
  // `from` is not positive. `from` and `to` are at most MAX_RATE.
  static int64_t rescale(int64_t value, int64_t from, int64_t to);
  // Samples at `rate` Hz of whole hundredths of `ms` (ms ÷ 10 first).
  static int64_t msToSamples(int64_t rate, int64_t ms);
  // Hundredths of `samples` at `rate` Hz; 0 when the rate is not positive.
  static int64_t samplesToHundredths(int64_t samples, int64_t rate);
  // "MMDDYY" to "MM/DD/YY".
  static std::string sixDigitToXmpDate(const std::string& date);
  // "M/D/Y" to "MMDDYY": month and day two digits each, the year its last
  // two; "000000" when the month or day is missing or zero, or the second
  // slash is missing. So "99/99/99" gives the "forever" date "999999".
  static std::string xmpDateToSixDigit(const std::string& value);
  // "YYYY-MM-DD..." to "MMDDYY"; "000000" when the value is not laid out so.
  // The dates that stand for the sentinels give them back: 1900-01-01 gives
  // "000000" and 9999-12-31 gives "999999".
  static std::string xmpDateTimeToRecordDate(const std::string& value);
  // The hour of an XMP date-time ("YYYY-MM-DDTHH..."), or -1 when it has no time.
  static int xmpDateTimeHour(const std::string& value);
  // An XMP date from "MMDDYY" (years above 49 are 19xx) that is always a real
  // calendar date: "000000" and anything that is no date give 1900-01-01,
  // "999999" gives 9999-12-31. With a valid hour in the hour byte (bit 7 and
  // an hour below 24) the time "THH:00:00-07:00" follows; else the date stands alone.
  static std::string recordDateToXmpDateTime(const std::string& date, uint8_t hourByte);
  // The five-character length text of a duration in hundredths.
  static std::string lengthText(int64_t hundredths);
  // The two intro digits of a duration in hundredths (0 to 99 seconds).
  static std::string introDigits(int64_t hundredths);
  // Integer value of the leading digits of a text (0 when none).
  static int64_t leadingNumber(const std::string& text);
};

}  // namespace sonorel::amio
