/*
 * Converts between calendar dates, times of day and a signed millisecond count from 1970-01-01
 * 00:00, and formats and parses them with %-patterns. TimeSpan holds a signed duration in
 * milliseconds and splits its magnitude into days, hours, minutes, seconds and milliseconds.
 * DateTime converts through day counts in the proleptic Gregorian calendar, using the helpers at
 * the top of the file. DateTimeFormat compiles its patterns into token lists once, in the
 * constructor; format, parse and their date-only and time-only forms then walk those lists.
 */
#include "ccxx/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "ccxx/exception.h"

namespace ccxx {

namespace {

constexpr int MONTHS_PER_YEAR = 12;
constexpr int HOURS_PER_DAY = 24;
constexpr int MINUTES_PER_HOUR = 60;
constexpr int SECONDS_PER_MINUTE = 60;
constexpr int MS_PER_SECOND = 1000;
constexpr int DAYS_PER_WEEK = 7;
// 1970-01-01 was a Thursday.
constexpr int EPOCH_DAY_OF_WEEK = 4;
// Beyond this many years from 1970 a millisecond count no longer fits in 64 bits.
constexpr int64 MAX_YEAR_DISTANCE = 290000;
// Two-digit years below this pivot are taken as 20xx, the others as 19xx.
constexpr int TWO_DIGIT_YEAR_PIVOT = 50;

// Rounds toward negative infinity where / truncates: floorDiv(-1, 12) is -1, not 0, which the
// month carry and day counts need for dates before 1970.
int64 floorDiv(int64 a, int64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Days from 1970-01-01 to the given proleptic Gregorian date (month and day may be off range; the
// excess carries over).
int64 daysFromCivil(int64 y, int64 m, int64 d) {
  // Bring the month into 1..12 first, carrying whole years.
  int64 m0 = m - 1;
  // Month 13 becomes January of the next year, and month 0 becomes December of the previous year.
  y += floorDiv(m0, MONTHS_PER_YEAR);
  m = m0 - floorDiv(m0, MONTHS_PER_YEAR) * MONTHS_PER_YEAR + 1;
  // Years are counted from March so that the leap day falls at the end of a year; January and
  // February belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // era counts 400-year cycles of 146097 days, yoe is the year within it and doe the day within
  // it. For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 +
  // 135080 - 719468 gives 0.
  const int64 era = floorDiv(y, 400);
  const int64 yoe = y - era * 400;
  const int64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
  const int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (d - 1);
}

void civilFromDays(int64 z, int& year, int& month, int& day) {
  // Inverse of daysFromCivil. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence
  // month 1, day 1 and year 369 + 1600 + 1 = 1970.
  z += 719468;
  const int64 era = floorDiv(z, 146097);
  const int64 doe = z - era * 146097;
  // The subtracted terms remove the leap days of the cycle, so that dividing by 365 gives the year
  // within the era.
  const int64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64 mp = (5 * doy + 2) / 153;
  const int64 d = doy - (153 * mp + 2) / 5 + 1;
  const int64 m = mp < 10 ? mp + 3 : mp - 9;
  // mp counts months from March, so months 1 and 2 move on to the next calendar year.
  year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

}  // namespace

// --- TimeSpan ---------------------------------------------------------------------------------

TimeSpan::TimeSpan(int64 days, int64 hours, int64 minutes, int64 seconds, int64 milliseconds)
    : ms_(days * MS_PER_DAY + hours * MS_PER_HOUR + minutes * MS_PER_MINUTE +
          seconds * TimeSpan::MS_PER_SECOND + milliseconds) {}

// The getters below split this absolute value and toString adds the '-' itself; for the most
// negative int64 the result is 2^63.
uint64 TimeSpan::magnitude() const {
  // Written so that the most negative value does not overflow.
  return ms_ < 0 ? static_cast<uint64>(-(ms_ + 1)) + 1 : static_cast<uint64>(ms_);
}

int64 TimeSpan::getDays() const { return static_cast<int64>(magnitude() / MS_PER_DAY); }
int TimeSpan::getHours() const {
  return static_cast<int>(magnitude() / MS_PER_HOUR % HOURS_PER_DAY);
}
int TimeSpan::getMinutes() const {
  return static_cast<int>(magnitude() / MS_PER_MINUTE % MINUTES_PER_HOUR);
}
int TimeSpan::getSeconds() const {
  return static_cast<int>(magnitude() / TimeSpan::MS_PER_SECOND % SECONDS_PER_MINUTE);
}
int TimeSpan::getMilliseconds() const {
  return static_cast<int>(magnitude() % TimeSpan::MS_PER_SECOND);
}

// Days appear only when there is at least one whole day: -90061001 ms prints "-1d 01:01:01.001",
// while 61000 ms prints "00:01:01.000".
String TimeSpan::toString() const {
  char buf[64];
  const char* sign = ms_ < 0 ? "-" : "";
  int64 days = getDays();
  if (days > 0) {
    std::snprintf(buf, sizeof(buf), "%s%lldd %02d:%02d:%02d.%03d", sign,
                  static_cast<long long>(days), getHours(), getMinutes(), getSeconds(),
                  getMilliseconds());
  } else {
    std::snprintf(buf, sizeof(buf), "%s%02d:%02d:%02d.%03d", sign, getHours(), getMinutes(),
                  getSeconds(), getMilliseconds());
  }
  return String(buf);
}

std::ostream& operator<<(std::ostream& os, const TimeSpan& span) {
  return os << span.toString().str();
}

// --- Date and Time ----------------------------------------------------------------------------

bool Date::isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Returns 0 for a month outside 1..12, so any day fails the day check in isValid.
int Date::getDaysInMonth(int year, int month) {
  static const int DAYS[MONTHS_PER_YEAR] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > MONTHS_PER_YEAR) return 0;
  return DAYS[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

bool Date::isValid() const {
  return year_ >= MIN_YEAR && year_ <= MAX_YEAR && month_ >= 1 && month_ <= MONTHS_PER_YEAR &&
         day_ >= 1 && day_ <= getDaysInMonth(year_, month_);
}

// Compares year, then month, then day, and returns -1, 0 or 1.
int Date::compareTo(const Date& o) const {
  if (year_ != o.year_) return year_ < o.year_ ? -1 : 1;
  if (month_ != o.month_) return month_ < o.month_ ? -1 : 1;
  if (day_ != o.day_) return day_ < o.day_ ? -1 : 1;
  return 0;
}

bool Time::isValid() const {
  return hour_ >= 0 && hour_ < HOURS_PER_DAY && minute_ >= 0 && minute_ < MINUTES_PER_HOUR &&
         second_ >= 0 && second_ < SECONDS_PER_MINUTE && millisecond_ >= 0 &&
         millisecond_ < MS_PER_SECOND;
}

int64 Time::toMilliseconds() const {
  return static_cast<int64>(hour_) * TimeSpan::MS_PER_HOUR +
         static_cast<int64>(minute_) * TimeSpan::MS_PER_MINUTE +
         static_cast<int64>(second_) * TimeSpan::MS_PER_SECOND + millisecond_;
}

int Time::compareTo(const Time& o) const {
  int64 a = toMilliseconds();
  int64 b = o.toMilliseconds();
  return a < b ? -1 : (a > b ? 1 : 0);
}

// --- DateTime ---------------------------------------------------------------------------------

DateTime DateTime::now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // The remainder comes from the full millisecond count. It is negative for clock values before
  // 1970, and 0 is used then.
  int ms =
      static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % MS_PER_SECOND);
  // localtime_s or localtime_r fills tm for the local time zone. tm_year counts from 1900 and
  // tm_mon from 0, hence the corrections below.
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return DateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  ms < 0 ? 0 : ms);
}

int64 DateTime::getTime() const {
  int64 year = date_.getYear();
  // Past this bound, the day count times MS_PER_DAY could leave 64 bits, so the date is refused
  // instead.
  if (year > 1970 + MAX_YEAR_DISTANCE || year < 1970 - MAX_YEAR_DISTANCE)
    throw OutOfBoundsException("date out of range");
  // Month and day are ints; their excess in days stays far inside 64 bits.
  int64 days = daysFromCivil(year, date_.getMonth(), date_.getDay());
  return days * TimeSpan::MS_PER_DAY + time_.toMilliseconds();
}

void DateTime::setTime(int64 time) {
  // floorDiv keeps rest within 0..MS_PER_DAY-1 for negative times: -1 gives day -1 and rest
  // 86399999, which is 1969-12-31 23:59:59.999.
  int64 days = floorDiv(time, TimeSpan::MS_PER_DAY);
  int64 rest = time - days * TimeSpan::MS_PER_DAY;
  int y, m, d;
  civilFromDays(days, y, m, d);
  date_ = Date(y, m, d);
  time_ = Time(static_cast<int>(rest / TimeSpan::MS_PER_HOUR),
               static_cast<int>(rest / TimeSpan::MS_PER_MINUTE % MINUTES_PER_HOUR),
               static_cast<int>(rest / TimeSpan::MS_PER_SECOND % SECONDS_PER_MINUTE),
               static_cast<int>(rest % TimeSpan::MS_PER_SECOND));
}

int DateTime::getDayOfWeek() const {
  int64 days = floorDiv(getTime(), TimeSpan::MS_PER_DAY);
  // Day 0 maps to 4, so 0 stands for Sunday. The % operator keeps the sign of negative days, which
  // the next line corrects: day -5 gives -1, then 6, a Saturday.
  int64 dow = (days + EPOCH_DAY_OF_WEEK) % DAYS_PER_WEEK;
  return static_cast<int>(dow < 0 ? dow + DAYS_PER_WEEK : dow);
}

// Uses a default-constructed DateTimeFormat, so the text follows that format's default patterns.
String DateTime::toString() const { return DateTimeFormat().format(*this); }

std::ostream& operator<<(std::ostream& os, const DateTime& dt) { return os << dt.toString().str(); }

// --- DateTimeFormat ---------------------------------------------------------------------------

DateTimeFormat::DateTimeFormat(const String& dateTimePattern, const String& datePattern,
                               const String& timePattern)
    : date_time_pattern_(dateTimePattern),
      date_pattern_(datePattern),
      time_pattern_(timePattern),
      date_tokens_(compile(datePattern, nullptr, nullptr)),
      time_tokens_(compile(timePattern, nullptr, nullptr)) {
  // Compiled in the body, after the initializer list has built the date and time token lists,
  // because %t and %T in the combined pattern copy those lists.
  date_time_tokens_ = compile(dateTimePattern, &date_tokens_, &time_tokens_);
}

// Each %X becomes one field token and all other text becomes literal tokens, with neighbouring
// literals merged into one. Example: "%0Y-%0m" yields YEAR zero-filled, literal "-", MONTH
// zero-filled.
DateTimeFormat::Tokens DateTimeFormat::compile(const String& pattern, const Tokens* date,
                                               const Tokens* time) {
  Tokens tokens;
  auto addLiteral = [&tokens](const std::string& text) {
    if (!tokens.empty() && tokens.back().field == LITERAL)
      tokens.back().literal += text;
    else
      tokens.push_back(Token{LITERAL, false, text});
  };
  auto addTokens = [&](const Tokens& sub) {
    for (const Token& t : sub) {
      if (t.field == LITERAL)
        addLiteral(t.literal);
      else
        tokens.push_back(t);
    }
  };
  const std::string& p = pattern.str();
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%') {
      addLiteral(std::string(1, p[i]));
      continue;
    }
    if (++i >= p.size()) throw InvalidArgumentException("date-time pattern ends with '%'");
    if (p[i] == '%') {
      addLiteral("%");
      continue;
    }
    // The flags must come in the order ':' then '0'. "%:0M" is a colon plus a zero-filled minute,
    // while "%0:M" reaches the switch with ':' and is rejected as unknown.
    bool colon = false;
    bool zero = false;
    if (p[i] == ':') {
      colon = true;
      if (++i >= p.size()) throw InvalidArgumentException("date-time pattern ends with '%:'");
    }
    if (p[i] == '0') {
      zero = true;
      if (++i >= p.size()) throw InvalidArgumentException("date-time pattern ends with '%0'");
    }
    Field field;
    switch (p[i]) {
      case 'Y':
        field = YEAR;
        break;
      case 'y':
        field = YEAR2;
        break;
      case 'm':
        field = MONTH;
        break;
      case 'd':
        field = DAY;
        break;
      case 'H':
        field = HOUR;
        break;
      case 'M':
        field = MINUTE;
        break;
      case 'S':
        field = SECOND;
        break;
      case 'i':
        field = MILLISECOND;
        break;
      case 't':
      case 'T':
        // The date and time patterns cannot refer to each other: there they stand for nothing.
        if (colon) addLiteral(":");
        if (date && time) addTokens(p[i] == 't' ? *date : *time);
        continue;
      default:
        throw InvalidArgumentException("unknown placeholder '%" + std::string(1, p[i]) +
                                       "' in date-time pattern \"" + p + "\"");
    }
    // The colon flag puts a literal ':' in front of the field.
    if (colon) addLiteral(":");
    tokens.push_back(Token{field, zero, std::string()});
  }
  return tokens;
}

// Gives the width of a zero-filled field when printed, and the most digits read for a field when
// parsing.
int DateTimeFormat::fullWidth(Field field) {
  switch (field) {
    case YEAR:
      return 4;
    case MILLISECOND:
      return 3;
    default:
      return 2;
  }
}

String DateTimeFormat::formatTokens(const Tokens& tokens, const Date& date, const Time& time) {
  std::string out;
  for (const Token& t : tokens) {
    int value = 0;
    switch (t.field) {
      case LITERAL:
        out += t.literal;
        continue;
      case YEAR:
        value = date.getYear();
        break;
      case YEAR2: {
        // The sign is dropped: year 2024 gives 24 and year -5 gives 05.
        int y = date.getYear() % 100;
        value = y < 0 ? -y : y;
        // A two-digit year always has two digits.
        char buf[8];
        std::snprintf(buf, sizeof(buf), "%02d", value);
        out += buf;
        continue;
      }
      case MONTH:
        value = date.getMonth();
        break;
      case DAY:
        value = date.getDay();
        break;
      case HOUR:
        value = time.getHour();
        break;
      case MINUTE:
        value = time.getMinute();
        break;
      case SECOND:
        value = time.getSecond();
        break;
      case MILLISECOND:
        value = time.getMillisecond();
        break;
    }
    char buf[32];
    // Width 1 means no padding: month 3 prints as "03" when zero-filled and as "3" otherwise.
    std::snprintf(buf, sizeof(buf), "%0*d", t.zero_fill ? fullWidth(t.field) : 1, value);
    out += buf;
  }
  return String(std::move(out));
}

void DateTimeFormat::parseTokens(const Tokens& tokens, const String& text, Date& date, Time& time) {
  const std::string& s = text.str();
  size_t pos = 0;
  auto fail = [&s](const std::string& why) {
    throw ParseException("cannot parse date-time \"" + s + "\": " + why);
  };
  for (const Token& t : tokens) {
    if (t.field == LITERAL) {
      if (s.compare(pos, t.literal.size(), t.literal) != 0) fail("expected \"" + t.literal + "\"");
      pos += t.literal.size();
      continue;
    }
    // Zero-filled fields have exactly their width; others take up to that many digits.
    int width = fullWidth(t.field);
    // Digits are read greedily up to the field width. With "%m%d" the text "123" gives month 12
    // and day 3, while a lone "1" for a zero-filled month fails.
    int min_digits = (t.zero_fill || t.field == YEAR2) ? width : 1;
    int value = 0;
    int digits = 0;
    while (digits < width && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      value = value * 10 + (s[pos] - '0');
      ++pos;
      ++digits;
    }
    if (digits < min_digits) fail("expected " + std::to_string(min_digits) + " digit(s)");
    switch (t.field) {
      case YEAR:
        date.setYear(value);
        break;
      case YEAR2:
        // Two-digit years: 49 becomes 2049 and 50 becomes 1950.
        date.setYear(value + (value < TWO_DIGIT_YEAR_PIVOT ? 2000 : 1900));
        break;
      case MONTH:
        if (value < 1 || value > MONTHS_PER_YEAR) fail("month out of range");
        date.setMonth(value);
        break;
      case DAY:
        // Only the bound of 31 is checked here. Whether the day exists in that month is checked by
        // isValid once every field has been read.
        if (value < 1 || value > 31) fail("day out of range");
        date.setDay(value);
        break;
      case HOUR:
        // Parsed values are never negative, so only upper bounds are checked; a millisecond has at
        // most 3 digits and needs no check.
        if (value >= HOURS_PER_DAY) fail("hour out of range");
        time.setHour(value);
        break;
      case MINUTE:
        if (value >= MINUTES_PER_HOUR) fail("minute out of range");
        time.setMinute(value);
        break;
      case SECOND:
        if (value >= SECONDS_PER_MINUTE) fail("second out of range");
        time.setSecond(value);
        break;
      case MILLISECOND:
        time.setMillisecond(value);
        break;
      case LITERAL:
        break;
    }
  }
  if (pos != s.size()) fail("unexpected text after the date-time");
  if (!date.isValid()) fail("no such date");
}

String DateTimeFormat::format(const DateTime& dt) const {
  return formatTokens(date_time_tokens_, dt.getDate(), dt.getTimeOfDay());
}

// The pattern's time fields, if any, print the values of a default-constructed Time.
String DateTimeFormat::formatDate(const Date& date) const {
  return formatTokens(date_tokens_, date, Time());
}

String DateTimeFormat::formatTime(const Time& time) const {
  return formatTokens(time_tokens_, Date(), time);
}

DateTime DateTimeFormat::parse(const String& text) const {
  DateTime dt;
  parse(text, dt);
  return dt;
}

void DateTimeFormat::parse(const String& text, DateTime& dt) const {
  // Parsing starts from dt's current date and time, so fields the pattern does not contain keep
  // their old values.
  Date date = dt.getDate();
  Time time = dt.getTimeOfDay();
  parseTokens(date_time_tokens_, text, date, time);
  dt = DateTime(date, time);
}

Date DateTimeFormat::parseDate(const String& text) const {
  Date date;
  Time time;
  parseTokens(date_tokens_, text, date, time);
  return date;
}

Time DateTimeFormat::parseTime(const String& text) const {
  Date date;
  Time time;
  parseTokens(time_tokens_, text, date, time);
  return time;
}

}  // namespace ccxx
