#include "scot_conversions.h"

#include <cctype>
#include <cstdio>

namespace sonorel::amio {

namespace {
constexpr int64_t HUNDREDTHS_PER_SECOND = 100;
constexpr int64_t LENGTH_ROUND_UP_ABOVE = 70;  // a remainder above this rounds the length up
constexpr int64_t INTRO_ROUND_UP_FROM = 70;    // a remainder from this on rounds the intro up
constexpr int64_t MINUTES_FORM_LIMIT = 600;    // seconds shown as " m:ss" below this
constexpr int64_t LONG_MINUTES_LIMIT = 3600;   // seconds shown as "mm:ss" below this
constexpr int64_t HOURS_FORM_LIMIT = 32400;    // seconds shown as "hmmss" below this
constexpr int64_t MAX_INTRO_SECONDS = 99;
constexpr int YEAR_PIVOT = 49;  // two-digit years above this are 19xx
constexpr const char* UNKNOWN_LENGTH = "  :  ";
constexpr const char* NO_DATE = "000000";
constexpr const char* FOREVER_DATE = "999999";
// The calendar dates that stand for the two sentinels in an XMP date, as the
// library's scot reader and writer pair them.
constexpr const char* NO_DATE_XMP = "1900-01-01";
constexpr const char* FOREVER_DATE_XMP = "9999-12-31";
constexpr std::size_t XMP_DATE_SIZE = 10;
constexpr int64_t RESCALE_LIMIT = int64_t{1} << 62;
constexpr int64_t HUNDREDTHS_UNIT = 100;  // rate × ms ÷ 10 ÷ 100 samples
constexpr int64_t MS_PER_HUNDREDTH = 10;
constexpr int TWO_DIGITS = 100;
constexpr int HOURS_PER_DAY = 24;
constexpr uint8_t HOUR_VALID = 0x80;
constexpr uint8_t HOUR_MASK = 0x7F;

int pairValue(const std::string& text, std::size_t at) {
  int value = 0;
  for (std::size_t i = at; i < at + 2 && i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool digitsAt(const std::string& text, std::size_t at, std::size_t count) {
  if (text.size() < at + count) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool isCalendarDate(int year, int month, int day) {
  static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  int last = DAYS[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  return day <= last;
}

// Two digits of a date part: the last two of its magnitude.
int twoDigits(long long value) {
  return static_cast<int>((value < 0 ? -value : value) % TWO_DIGITS);
}

// atoi-like: optional blanks and sign, then digits; saturates instead of overflowing.
long long partValue(const std::string& text, bool& present) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  present = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    present = true;
    if (value < 1000000) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}
}  // namespace

int64_t ScotConversions::rescale(int64_t value, int64_t from, int64_t to) {
  if (from <= 0) return 0;
  // Whole units and the rest are scaled apart, so the product never overflows.
  int64_t whole = value / from;
  int64_t rest = value % from;
  if (to != 0 && (whole > RESCALE_LIMIT / to || whole < -RESCALE_LIMIT / to)) {
    return whole > 0 ? RESCALE_LIMIT : -RESCALE_LIMIT;
  }
  return whole * to + rest * to / from;
}

int64_t ScotConversions::msToSamples(int64_t rate, int64_t ms) {
  return rescale(ms / MS_PER_HUNDREDTH, HUNDREDTHS_UNIT, rate);
}

int64_t ScotConversions::samplesToHundredths(int64_t samples, int64_t rate) {
  return rescale(samples, rate, HUNDREDTHS_UNIT);
}

std::string ScotConversions::sixDigitToXmpDate(const std::string& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2d/%.2d/%.2d", pairValue(date, 0), pairValue(date, 2),
                pairValue(date, 4));
  return text;
}

std::string ScotConversions::xmpDateToSixDigit(const std::string& value) {
  std::size_t firstSlash = value.find('/');
  if (firstSlash == std::string::npos) return NO_DATE;
  std::size_t secondSlash = value.find('/', firstSlash + 1);
  if (secondSlash == std::string::npos) return NO_DATE;
  bool hasMonth = false;
  bool hasDay = false;
  bool hasYear = false;
  long long month = partValue(value.substr(0, firstSlash), hasMonth);
  long long day = partValue(value.substr(firstSlash + 1, secondSlash - firstSlash - 1), hasDay);
  long long year = partValue(value.substr(secondSlash + 1), hasYear);
  // Only a missing month or day counts as no date: "99/99/99" is the packet's
  // form of the "forever" date, and other values are kept as far as six digits hold them.
  if (!hasMonth || !hasDay || month == 0 || day == 0) return NO_DATE;
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", twoDigits(month), twoDigits(day),
                twoDigits(year));
  return text;
}

std::string ScotConversions::xmpDateTimeToRecordDate(const std::string& value) {
  if (value.compare(0, XMP_DATE_SIZE, NO_DATE_XMP) == 0) return NO_DATE;
  if (value.compare(0, XMP_DATE_SIZE, FOREVER_DATE_XMP) == 0) return FOREVER_DATE;
  // YYYY-MM-DD: year digits 0-3, month 5-6, day 8-9.
  if (!digitsAt(value, 0, 4) || value[4] != '-' || !digitsAt(value, 5, 2) || value[7] != '-' ||
      !digitsAt(value, 8, 2)) {
    return NO_DATE;
  }
  return value.substr(5, 2) + value.substr(8, 2) + value.substr(2, 2);
}

int ScotConversions::xmpDateTimeHour(const std::string& value) {
  if (value.size() < 13 || value[10] != 'T' || !digitsAt(value, 11, 2)) return -1;
  int hour = pairValue(value, 11);
  return hour < HOURS_PER_DAY ? hour : -1;
}

std::string ScotConversions::recordDateToXmpDateTime(const std::string& date, uint8_t hourByte) {
  // A strict reader refuses impossible dates, so only real ones are written.
  std::string text = NO_DATE_XMP;
  if (date == FOREVER_DATE) {
    text = FOREVER_DATE_XMP;
  } else if (date.size() == 6 && digitsAt(date, 0, 6)) {
    int month = pairValue(date, 0);
    int day = pairValue(date, 2);
    int yy = pairValue(date, 4);
    int year = yy > YEAR_PIVOT ? 1900 + yy : 2000 + yy;
    if (isCalendarDate(year, month, day)) {
      char ymd[48];
      std::snprintf(ymd, sizeof ymd, "%.4d-%.2d-%.2d", year, month, day);
      text = ymd;
    }
  }
  // Without bit 7 the record has no hour; a date alone says so and brings the byte back as it was.
  int hour = hourByte & HOUR_MASK;
  if ((hourByte & HOUR_VALID) != 0 && hour < HOURS_PER_DAY) {
    char time[32];
    std::snprintf(time, sizeof time, "T%.2d:%.2d:%.2d-07:00", hour, 0, 0);
    text += time;
  }
  return text;
}

std::string ScotConversions::lengthText(int64_t hundredths) {
  if (hundredths < 0) return UNKNOWN_LENGTH;
  int64_t seconds = hundredths / HUNDREDTHS_PER_SECOND;
  if (hundredths % HUNDREDTHS_PER_SECOND > LENGTH_ROUND_UP_ABOVE) ++seconds;
  char text[16];
  if (seconds < MINUTES_FORM_LIMIT) {
    std::snprintf(text, sizeof text, " %1.1d:%2.2d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
  } else if (seconds < LONG_MINUTES_LIMIT) {
    std::snprintf(text, sizeof text, "%2.2d:%2.2d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
  } else if (seconds < HOURS_FORM_LIMIT) {
    std::snprintf(text, sizeof text, "%1.1d%2.2d%2.2d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
  } else {
    return UNKNOWN_LENGTH;
  }
  return text;
}

std::string ScotConversions::introDigits(int64_t hundredths) {
  int64_t seconds = 0;
  if (hundredths > 0) {
    seconds = hundredths / HUNDREDTHS_PER_SECOND;
    if (hundredths % HUNDREDTHS_PER_SECOND >= INTRO_ROUND_UP_FROM) ++seconds;
  }
  // Two digits hold at most 99 seconds.
  if (seconds > MAX_INTRO_SECONDS) seconds = MAX_INTRO_SECONDS;
  std::string digits(2, '0');
  digits[0] = static_cast<char>('0' + seconds / 10);
  digits[1] = static_cast<char>('0' + seconds % 10);
  return digits;
}

int64_t ScotConversions::leadingNumber(const std::string& text) {
  int64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    if (value > (INT64_MAX - 9) / 10) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace sonorel::amio
