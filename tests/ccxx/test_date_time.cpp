/*
 * Checks DateTime as a signed count of milliseconds from 1970-01-01 alongside its calendar fields,
 * together with Date, Time, TimeSpan and DateTimeFormat. A value can be built from a count or from
 * fields, and the tests confirm that both routes agree. DateTimeFormat takes a main pattern and,
 * optionally, the date and time patterns that %t and %T expand to. The same pattern drives both
 * format and parse. A bad pattern throws InvalidArgumentException, and text that does not fit
 * throws ParseException.
 */
#include <gtest/gtest.h>

#include "ccxx/date_time.h"
#include "ccxx/exception.h"

using namespace ccxx;

TEST(DateTime, TimeValueZeroIsTheEpoch) {
  DateTime zero;
  EXPECT_EQ(zero.getTime(), 0);
  EXPECT_EQ(zero.getYear(), 1970);
  EXPECT_EQ(zero.getMonth(), 1);
  EXPECT_EQ(zero.getDay(), 1);
  EXPECT_EQ(zero.getHour(), 0);
  // A count of 0 and the date 1970-01-01 with its time fields left out are the same value.
  EXPECT_EQ(DateTime(int64(0)), DateTime(1970, 1, 1));
}

TEST(DateTime, TimeValuesConvertBothWays) {
  // The leap-day count 951782400000 is 11016 days of 86400000 ms each. That is 10957 days to
  // 2000-01-01 (30 years, 7 of them leap) plus 31 for January and 28 for February. The -1 case
  // shows that a negative count falls into the previous day rather than rounding toward zero.
  struct Case {
    const char* name;
    int64 value;
    int y, mo, d, h, mi, s, ms;
  } cases[] = {
      {"epoch", 0, 1970, 1, 1, 0, 0, 0, 0},
      {"one ms before", -1, 1969, 12, 31, 23, 59, 59, 999},
      {"leap day 2000", 951782400000LL, 2000, 2, 29, 0, 0, 0, 0},
      {"with ms", 1242123072345LL, 2009, 5, 12, 10, 11, 12, 345},
      {"1900", -2208988800000LL, 1900, 1, 1, 0, 0, 0, 0},
      {"9999 end", 253402300799999LL, 9999, 12, 31, 23, 59, 59, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DateTime dt(c.value);
    EXPECT_EQ(dt, DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms));
    EXPECT_EQ(dt.getYear(), c.y);
    EXPECT_EQ(dt.getMonth(), c.mo);
    EXPECT_EQ(dt.getDay(), c.d);
    EXPECT_EQ(dt.getHour(), c.h);
    EXPECT_EQ(dt.getMinute(), c.mi);
    EXPECT_EQ(dt.getSecond(), c.s);
    EXPECT_EQ(dt.getMillisecond(), c.ms);
    EXPECT_EQ(DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms).getTime(), c.value);
    EXPECT_TRUE(dt.isValid());
  }
}

TEST(DateTime, SettersKeepFieldsAndValidityTellsRealDates) {
  DateTime dt;
  dt.setMonth(2);
  dt.setDay(29);
  dt.setYear(2001);
  EXPECT_EQ(dt.getDay(), 29);  // kept as set, not normalised
  // The setters store each field as given, and isValid reports whether the fields form a real
  // date; 2001 has no February 29, but 2004 does.
  EXPECT_FALSE(dt.isValid());
  dt.setYear(2004);
  EXPECT_TRUE(dt.isValid());
  // 1900 is divisible by 100 but not by 400, so it has no February 29, while 2000 is divisible by
  // 400 and has one.
  EXPECT_FALSE(Date(1900, 2, 29).isValid());
  EXPECT_TRUE(Date(2000, 2, 29).isValid());
  EXPECT_FALSE(Date(2009, 13, 1).isValid());
  EXPECT_FALSE(Date(2009, 4, 31).isValid());
  // Hours run from 0 to 23, so 24:00:00 is rejected while the last millisecond of the day is
  // accepted.
  EXPECT_FALSE(Time(24, 0, 0).isValid());
  EXPECT_TRUE(Time(23, 59, 59, 999).isValid());
  // An absurd year is an exception, not an overflow.
  EXPECT_THROW(DateTime(2000000000, 1, 1).getTime(), OutOfBoundsException);
}

TEST(DateTime, ArithmeticAndComparisons) {
  DateTime a(2009, 12, 31, 23, 59, 59);
  // TimeSpan(1000) is one second, which carries across the end of the year.
  DateTime b = a + TimeSpan(1000);
  EXPECT_EQ(b, DateTime(2010, 1, 1));
  EXPECT_EQ(b - a, TimeSpan(1000));
  EXPECT_LT(a, b);
  // The four-argument form here is 24 hours, so stepping back one day from 2010-01-01 gives
  // 2009-12-31.
  EXPECT_EQ(b - TimeSpan(0, 24, 0, 0), DateTime(2009, 12, 31));
  EXPECT_EQ(DateTime(2009, 5, 12).getDayOfWeek(), 2);  // a Tuesday
  // The current time is checked only for being a real date in a plausible year, since its value
  // changes from run to run.
  DateTime now = DateTime::now();
  EXPECT_TRUE(now.isValid());
  EXPECT_GE(now.getYear(), 2020);
}

TEST(TimeSpan, TextForm) {
  // Days appear only when there are any, as "2d ". In every case the clock part shows hours,
  // minutes, seconds and three-digit milliseconds, and a negative span gets a leading minus. For
  // example, 90250 ms is 1 minute, 30 seconds and 250 ms.
  struct Case {
    int64 ms;
    const char* text;
  } cases[] = {
      {0, "00:00:00.000"},
      {90250, "00:01:30.250"},
      {3 * TimeSpan::MS_PER_HOUR + 5, "03:00:00.005"},
      {2 * TimeSpan::MS_PER_DAY + 3 * TimeSpan::MS_PER_HOUR + 4 * 60000 + 5006, "2d 03:04:05.006"},
      {-1500, "-00:00:01.500"},
      {INT64_MIN, "-106751991167d 07:12:55.808"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeSpan(c.ms).toString(), c.text) << c.ms;
  // One day, 2 hours, 3 minutes, 4 seconds and 5 ms add up as 86400000 + 7200000 + 180000 + 4000 +
  // 5 = 93784005.
  EXPECT_EQ(TimeSpan(1, 2, 3, 4, 5).toMilliseconds(), 93784005);
}

TEST(DateTimeFormat, FormatsThePatternsInUse) {
  DateTime dt(2009, 5, 2, 7, 8, 9, 45);
  // The 0 flag pads a field to its full width (05, 045), while plain fields print unpadded (5, 7).
  // %: puts a colon before its field, %y gives the two-digit year, and %% gives a literal percent
  // sign.
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"%0Y/%0m/%0d", "2009/05/02"},
      {"%0H:%0M:%0S", "07:08:09"},
      {"%0m/%0d/%0Y %0H:%0M:%0S", "05/02/2009 07:08:09"},
      {"%t %T", "2009-05-02 07:08:09"},
      {"%0Y-%0m-%0dT%0H%:0M%:0S", "2009-05-02T07:08:09"},
      {"%Y.%m.%d %H:%M:%S.%0i", "2009.5.2 7:8:9.045"},
      {"%y|%%", "09|%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    DateTimeFormat f(c.pattern);
    EXPECT_EQ(f.format(dt), c.text);
  }
  // The second and third arguments replace what %t and %T expand to, and formatDate and formatTime
  // use them on their own.
  DateTimeFormat custom("%t %T", "%0d.%0m.%0Y", "%0H%0M");
  EXPECT_EQ(custom.format(dt), "02.05.2009 0708");
  EXPECT_EQ(custom.formatDate(dt.getDate()), "02.05.2009");
  EXPECT_EQ(custom.formatTime(dt.getTimeOfDay()), "0708");
  // The default pattern gives date and time separated by a space, with no milliseconds.
  EXPECT_EQ(DateTimeFormat().format(DateTime()), "1970-01-01 00:00:00");
  // An unknown letter and a trailing flag with no field both fail when the format is built, not
  // when it is used.
  EXPECT_THROW(DateTimeFormat("%Q"), InvalidArgumentException);
  EXPECT_THROW(DateTimeFormat("%0"), InvalidArgumentException);
}

TEST(DateTimeFormat, ParsesWhatItFormats) {
  const char* patterns[] = {"%0Y/%0m/%0d %0H:%0M:%0S", "%0m/%0d/%0Y %0H:%0M:%0S", "%t %T",
                            "%0Y-%0m-%0dT%0H%:0M%:0S.%0i"};
  DateTime samples[] = {DateTime(), DateTime(1900, 1, 1), DateTime(2000, 2, 29, 23, 59, 59, 999),
                        DateTime(9999, 12, 31, 12, 0, 1)};
  for (const char* p : patterns) {
    DateTimeFormat f(p);
    for (const DateTime& dt : samples) {
      SCOPED_TRACE(std::string(p) + " " + f.format(dt).str());
      DateTime back = f.parse(f.format(dt));
      // Patterns without %0i drop the milliseconds, so the round trip gives the value cut to the
      // second: 23:59:59.999 comes back as 23:59:59.000.
      if (std::string(p).find("%0i") == std::string::npos) {
        EXPECT_EQ(back, dt - TimeSpan(dt.getMillisecond()));
      } else {
        EXPECT_EQ(back, dt);
      }
    }
  }
}

TEST(DateTimeFormat, ParsesPartialTimestampsFromZero) {
  // The pieces a partial ISO timestamp is parsed with, one more per length step.
  struct Case {
    const char* pattern;
    const char* text;
    DateTime expected;
  } cases[] = {
      {"%0Y", "2009", DateTime(2009, 1, 1)},
      {"%0Y-%0m", "2009-05", DateTime(2009, 5, 1)},
      {"%0Y-%0m-%0d", "2009-05-12", DateTime(2009, 5, 12)},
      {"%0Y-%0m-%0dT%0H", "2009-05-12T10", DateTime(2009, 5, 12, 10)},
      {"%0Y-%0m-%0dT%0H%:0M", "2009-05-12T10:11", DateTime(2009, 5, 12, 10, 11)},
      {"%0Y-%0m-%0dT%0H%:0M%:0S", "2009-05-12T10:11:12", DateTime(2009, 5, 12, 10, 11, 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DateTimeFormat f(c.pattern, "%T", "%t");
    // Fields the pattern leaves out take their epoch values, so the month and day become 1 and the
    // time becomes 00:00:00.
    EXPECT_EQ(f.parse(c.text), c.expected);
  }
}

TEST(DateTimeFormat, RejectsBadTextWithParseExceptionAndKeepsTarget) {
  DateTimeFormat f("%0Y-%0m-%0d %0H:%0M:%0S");
  const char* bad[] = {"",
                       "2009-05",
                       "2009-5-12 10:11:12",
                       "2009-13-12 10:11:12",
                       "2009-02-30 10:11:12",
                       "2009-05-12 24:00:00",
                       "2009-05-12 10:60:00",
                       "2009-05-12 10:11:12 trailing",
                       "abcd-05-12 10:11:12"};
  DateTime target(2001, 2, 3);
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Both the one-argument parse and the form that fills a target must fail, and the target must
    // keep 2001-02-03. A one-digit month where %0m stands fails, as do month 13, February 30, hour
    // 24, minute 60 and trailing text.
    EXPECT_THROW(f.parse(text), ParseException);
    EXPECT_THROW(f.parse(text, target), ParseException);
    EXPECT_EQ(target, DateTime(2001, 2, 3));
  }
  // Fields the pattern does not name keep their values.
  DateTimeFormat year_only("%0Y");
  // Only the year is named, so parsing 1987 changes the year and leaves February 3 in place.
  year_only.parse("1987", target);
  EXPECT_EQ(target, DateTime(1987, 2, 3));
  // Unpadded fields accept one-digit values, as in 2009/5/2.
  EXPECT_EQ(DateTimeFormat("%t", "%Y/%m/%d").parseDate("2009/5/2"), Date(2009, 5, 2));
  EXPECT_EQ(DateTimeFormat().parseTime("07:08:09"), Time(7, 8, 9));
}
