#ifndef SONOREL_AMIO_SCOT_CONVERSIONS_H
#define SONOREL_AMIO_SCOT_CONVERSIONS_H

#include <cstdint>
#include <string>

namespace sonorel::amio {

// The conversions between scot record values and XMP values. Sample counts
// go through the record's sample rate word (rate ÷ 100).
class ScotConversions {
public:
  // rate word × (ms ÷ 10).
  static int64_t msToSamples(uint32_t rateWord, int64_t ms);
  // samples ÷ rate word; 0 when the rate word is 0.
  static int64_t samplesToHundredths(int64_t samples, uint32_t rateWord);
  // "MMDDYY" to "MM/DD/YY".
  static std::string sixDigitToXmpDate(const std::string& date);
  // "M/D/Y" to "MMDDYY"; "000000" when the month or day is missing, zero or
  // out of range, or the second slash is missing.
  static std::string xmpDateToSixDigit(const std::string& value);
  // "YYYY-MM-DD..." to "MMDDYY"; "000000" when the value is not laid out so.
  static std::string xmpDateTimeToRecordDate(const std::string& value);
  // The hour of an XMP date-time ("YYYY-MM-DDTHH..."), or -1.
  static int xmpDateTimeHour(const std::string& value);
  // "YYYY-MM-DDTHH:00:00-07:00" from "MMDDYY" and the record hour byte.
  static std::string recordDateToXmpDateTime(const std::string& date, uint8_t hourByte);
  // The five-character length text of a duration in hundredths.
  static std::string lengthText(int64_t hundredths);
  // The two intro digits of a duration in hundredths (0 to 99 seconds).
  static std::string introDigits(int64_t hundredths);
  // Integer value of the leading digits of a text (0 when none).
  static int64_t leadingNumber(const std::string& text);
};

}  // namespace sonorel::amio

#endif
