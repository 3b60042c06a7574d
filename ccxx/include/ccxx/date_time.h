#pragma once

#include <ostream>
#include <vector>

#include "ccxx/export.h"
#include "ccxx/string.h"
#include "ccxx/types.h"

namespace ccxx {

// A signed length of time in milliseconds.
class CCXX_API TimeSpan {
 public:
  static constexpr int64 MS_PER_SECOND = 1000;
  static constexpr int64 MS_PER_MINUTE = 60 * MS_PER_SECOND;
  static constexpr int64 MS_PER_HOUR = 60 * MS_PER_MINUTE;
  static constexpr int64 MS_PER_DAY = 24 * MS_PER_HOUR;

  TimeSpan() = default;
  explicit TimeSpan(int64 milliseconds) : ms_(milliseconds) {}
  TimeSpan(int64 days, int64 hours, int64 minutes, int64 seconds, int64 milliseconds = 0);

  int64 toMilliseconds() const { return ms_; }
  bool isNegative() const { return ms_ < 0; }

  // Components of the magnitude: whole days, then hours 0-23, minutes 0-59, seconds 0-59, ms 0-999.
  int64 getDays() const;
  int getHours() const;
  int getMinutes() const;
  int getSeconds() const;
  int getMilliseconds() const;

  // "[-][Nd ]HH:MM:SS.mmm", e.g. "00:01:30.250" or "2d 03:04:05.006".
  String toString() const;

  TimeSpan operator+(const TimeSpan& o) const { return TimeSpan(ms_ + o.ms_); }
  TimeSpan operator-(const TimeSpan& o) const { return TimeSpan(ms_ - o.ms_); }
  TimeSpan operator-() const { return TimeSpan(-ms_); }
  TimeSpan& operator+=(const TimeSpan& o) {
    ms_ += o.ms_;
    return *this;
  }
  TimeSpan& operator-=(const TimeSpan& o) {
    ms_ -= o.ms_;
    return *this;
  }
  bool operator==(const TimeSpan& o) const { return ms_ == o.ms_; }
  bool operator!=(const TimeSpan& o) const { return ms_ != o.ms_; }
  bool operator<(const TimeSpan& o) const { return ms_ < o.ms_; }
  bool operator<=(const TimeSpan& o) const { return ms_ <= o.ms_; }
  bool operator>(const TimeSpan& o) const { return ms_ > o.ms_; }
  bool operator>=(const TimeSpan& o) const { return ms_ >= o.ms_; }

 private:
  uint64 magnitude() const;

  int64 ms_ = 0;
};

// A calendar date (proleptic Gregorian). Setters store any value; isValid() tells whether the
// fields form a real date, so a reader can set fields from a file and test the result.
class CCXX_API Date {
 public:
  static constexpr int MIN_YEAR = 0;
  static constexpr int MAX_YEAR = 9999;

  Date() = default;  // 1970-01-01
  Date(int year, int month, int day) : year_(year), month_(month), day_(day) {}

  int getYear() const { return year_; }
  int getMonth() const { return month_; }
  int getDay() const { return day_; }
  void setYear(int year) { year_ = year; }
  void setMonth(int month) { month_ = month; }
  void setDay(int day) { day_ = day; }

  // Year within MIN_YEAR..MAX_YEAR, month 1-12, day within the month.
  bool isValid() const;
  static bool isLeapYear(int year);
  // Days in the month; 0 for a month outside 1-12.
  static int getDaysInMonth(int year, int month);

  int compareTo(const Date& o) const;
  bool operator==(const Date& o) const { return compareTo(o) == 0; }
  bool operator!=(const Date& o) const { return compareTo(o) != 0; }
  bool operator<(const Date& o) const { return compareTo(o) < 0; }
  bool operator<=(const Date& o) const { return compareTo(o) <= 0; }
  bool operator>(const Date& o) const { return compareTo(o) > 0; }
  bool operator>=(const Date& o) const { return compareTo(o) >= 0; }

 private:
  int year_ = 1970;
  int month_ = 1;
  int day_ = 1;
};

// A time of day with milliseconds. Like Date, setters store any value and isValid() checks.
class CCXX_API Time {
 public:
  Time() = default;  // 00:00:00.000
  Time(int hour, int minute, int second, int millisecond = 0)
      : hour_(hour), minute_(minute), second_(second), millisecond_(millisecond) {}

  int getHour() const { return hour_; }
  int getMinute() const { return minute_; }
  int getSecond() const { return second_; }
  int getMillisecond() const { return millisecond_; }
  void setHour(int hour) { hour_ = hour; }
  void setMinute(int minute) { minute_ = minute; }
  void setSecond(int second) { second_ = second; }
  void setMillisecond(int millisecond) { millisecond_ = millisecond; }

  bool isValid() const;
  // Milliseconds since midnight (fields taken as they are, so 25:00 counts past the day).
  int64 toMilliseconds() const;

  int compareTo(const Time& o) const;
  bool operator==(const Time& o) const { return compareTo(o) == 0; }
  bool operator!=(const Time& o) const { return compareTo(o) != 0; }
  bool operator<(const Time& o) const { return compareTo(o) < 0; }

 private:
  int hour_ = 0;
  int minute_ = 0;
  int second_ = 0;
  int millisecond_ = 0;
};

// A calendar date and time of day with milliseconds and no time zone. Its time value counts
// milliseconds from 1970-01-01 00:00:00.000, so the value 0 is that instant.
class CCXX_API DateTime {
 public:
  DateTime() = default;  // time value 0
  explicit DateTime(int64 time) { setTime(time); }
  DateTime(const Date& date, const Time& time) : date_(date), time_(time) {}
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int millisecond = 0)
      : date_(year, month, day), time_(hour, minute, second, millisecond) {}

  // The current local wall-clock time.
  static DateTime now();

  // The time value. Fields out of their ranges carry over (February 30 counts as March 1 or 2);
  // throws OutOfBoundsException for years too far off for 64-bit milliseconds.
  int64 getTime() const;
  void setTime(int64 time);
  // Replaces the time of day, keeping the date.
  void setTime(const Time& time) { time_ = time; }

  const Date& getDate() const { return date_; }
  void setDate(const Date& date) { date_ = date; }
  const Time& getTimeOfDay() const { return time_; }

  int getYear() const { return date_.getYear(); }
  int getMonth() const { return date_.getMonth(); }
  int getDay() const { return date_.getDay(); }
  int getHour() const { return time_.getHour(); }
  int getMinute() const { return time_.getMinute(); }
  int getSecond() const { return time_.getSecond(); }
  int getMillisecond() const { return time_.getMillisecond(); }
  void setYear(int v) { date_.setYear(v); }
  void setMonth(int v) { date_.setMonth(v); }
  void setDay(int v) { date_.setDay(v); }
  void setHour(int v) { time_.setHour(v); }
  void setMinute(int v) { time_.setMinute(v); }
  void setSecond(int v) { time_.setSecond(v); }
  void setMillisecond(int v) { time_.setMillisecond(v); }

  bool isValid() const { return date_.isValid() && time_.isValid(); }

  // Day of the week, 0 (Sunday) to 6 (Saturday).
  int getDayOfWeek() const;

  // Default form "YYYY-MM-DD HH:MM:SS".
  String toString() const;

  DateTime operator+(const TimeSpan& span) const {
    return DateTime(getTime() + span.toMilliseconds());
  }
  DateTime operator-(const TimeSpan& span) const {
    return DateTime(getTime() - span.toMilliseconds());
  }
  TimeSpan operator-(const DateTime& o) const { return TimeSpan(getTime() - o.getTime()); }
  DateTime& operator+=(const TimeSpan& span) { return *this = *this + span; }
  DateTime& operator-=(const TimeSpan& span) { return *this = *this - span; }

  bool operator==(const DateTime& o) const { return getTime() == o.getTime(); }
  bool operator!=(const DateTime& o) const { return getTime() != o.getTime(); }
  bool operator<(const DateTime& o) const { return getTime() < o.getTime(); }
  bool operator<=(const DateTime& o) const { return getTime() <= o.getTime(); }
  bool operator>(const DateTime& o) const { return getTime() > o.getTime(); }
  bool operator>=(const DateTime& o) const { return getTime() >= o.getTime(); }

 private:
  Date date_;
  Time time_;
};

CCXX_API std::ostream& operator<<(std::ostream& os, const TimeSpan& span);
CCXX_API std::ostream& operator<<(std::ostream& os, const DateTime& dt);

// Formats and parses date-times by pattern. A pattern is literal text with placeholders:
//   %Y year, %m month, %d day, %H hour (0-23), %M minute, %S second, %i millisecond,
//   %y two-digit year; with the flag 0 (%0Y, %0m, ...) zero-filled to the full width (4 for the
//   year, 3 for milliseconds, 2 otherwise) and read with exactly that many digits;
//   the flag ':' writes and expects a colon before the field ("%:0M" is ":" then "%0M");
//   %t and %T stand for the date and time patterns (in the date-time pattern only); %% is '%'.
class CCXX_API DateTimeFormat {
 public:
  static constexpr const char* DEFAULT_DATE_TIME_PATTERN = "%t %T";
  static constexpr const char* DEFAULT_DATE_PATTERN = "%0Y-%0m-%0d";
  static constexpr const char* DEFAULT_TIME_PATTERN = "%0H:%0M:%0S";

  // Throws InvalidArgumentException for a placeholder it does not know.
  explicit DateTimeFormat(const String& dateTimePattern = DEFAULT_DATE_TIME_PATTERN,
                          const String& datePattern = DEFAULT_DATE_PATTERN,
                          const String& timePattern = DEFAULT_TIME_PATTERN);

  const String& getDateTimePattern() const { return date_time_pattern_; }
  const String& getDatePattern() const { return date_pattern_; }
  const String& getTimePattern() const { return time_pattern_; }

  // With the date-time pattern.
  String format(const DateTime& dt) const;
  // With the date or the time pattern alone.
  String formatDate(const Date& date) const;
  String formatTime(const Time& time) const;

  // Parses the whole text with the date-time pattern into a date-time that starts as time value 0.
  // Throws ParseException for text that does not match or that gives an invalid date or time.
  DateTime parse(const String& text) const;
  // As parse, but fields the pattern does not mention keep their values in dt; dt is changed only
  // when the whole text parses.
  void parse(const String& text, DateTime& dt) const;
  Date parseDate(const String& text) const;
  Time parseTime(const String& text) const;

 private:
  enum Field { LITERAL, YEAR, YEAR2, MONTH, DAY, HOUR, MINUTE, SECOND, MILLISECOND };
  struct Token {
    Field field;
    bool zero_fill;
    std::string literal;
  };
  using Tokens = std::vector<Token>;

  static int fullWidth(Field field);
  static Tokens compile(const String& pattern, const Tokens* date, const Tokens* time);
  static String formatTokens(const Tokens& tokens, const Date& date, const Time& time);
  static void parseTokens(const Tokens& tokens, const String& text, Date& date, Time& time);

  String date_time_pattern_;
  String date_pattern_;
  String time_pattern_;
  Tokens date_time_tokens_;
  Tokens date_tokens_;
  Tokens time_tokens_;
};

}  // namespace ccxx
