/*
 * Tests the Date and DateTime value types. Day numbers start at 0, and the empty date also has day
 * 0 and prints as empty text. The tests cover month arithmetic that clamps to month ends,
 * leap-year rules, strict parsing of US and ISO text, and format masks. Ymd throws Error on an
 * impossible day, while FromYmd and Parse report failure with an empty optional. DateTime keeps a
 * date part and a time, and prints both in ISO and US form.
 */
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/errors.h"

namespace mb {
namespace {

TEST(Date, EmptyIsZeroAndPrintsNothing) {
  Date d;
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(d.DayNumber(), 0);
  EXPECT_EQ(d.ToUs(), "");
  EXPECT_EQ(d.ToIso(), "");
  // 1900-01-01 being day 2 puts day 1 on the day before it, so numbering counts whole days from
  // the epoch.
  EXPECT_EQ(Date::Ymd(1899, 12, 30).DayNumber(), 0);
  EXPECT_EQ(Date::Ymd(1900, 1, 1).DayNumber(), 2);
  EXPECT_EQ(Date::Ymd(2026, 12, 14).DayNumber(), 46370);
}

TEST(Date, AddsCalendarMonthsAtMonthEnds) {
  struct Case {
    Date from;
    int months;
    Date to;
  } cases[] = {
      {Date::Ymd(2024, 1, 31), 1, Date::Ymd(2024, 2, 29)},   // leap year
      {Date::Ymd(2023, 1, 31), 1, Date::Ymd(2023, 2, 28)},
      {Date::Ymd(2024, 3, 31), -1, Date::Ymd(2024, 2, 29)},
      {Date::Ymd(2024, 2, 29), 12, Date::Ymd(2025, 2, 28)},
      {Date::Ymd(2025, 12, 15), 1, Date::Ymd(2026, 1, 15)},
      {Date::Ymd(2026, 1, 15), -13, Date::Ymd(2024, 12, 15)},
      {Date::Ymd(2024, 10, 31), 4, Date::Ymd(2025, 2, 28)},
  };
  // When the target month is shorter, the day clamps to its last day: the 31st plus one month
  // gives Feb 29 in a leap year and Feb 28 otherwise, and -13 months moves back one year and one
  // month.
  for (const auto& c : cases) EXPECT_EQ(c.from.AddMonths(c.months), c.to) << c.from.ToIso();
}

TEST(Date, DaysMonthEndsAndLeapYears) {
  EXPECT_EQ(Date::Ymd(2024, 2, 28).AddDays(1), Date::Ymd(2024, 2, 29));
  EXPECT_EQ(Date::Ymd(2023, 2, 28).AddDays(1), Date::Ymd(2023, 3, 1));
  EXPECT_EQ(Date::Ymd(2025, 12, 31).AddDays(1), Date::Ymd(2026, 1, 1));
  EXPECT_EQ(Date::Ymd(2024, 2, 10).EndOfMonth(), Date::Ymd(2024, 2, 29));
  EXPECT_EQ(Date::Ymd(1900, 2, 10).EndOfMonth(), Date::Ymd(1900, 2, 28));  // century rule
  // 2000 is divisible by 400 and so is a leap year, unlike 1900.
  EXPECT_EQ(Date::Ymd(2000, 2, 10).EndOfMonth(), Date::Ymd(2000, 2, 29));
  EXPECT_EQ(Date::Ymd(2024, 2, 10).StartOfMonth(), Date::Ymd(2024, 2, 1));
  EXPECT_EQ(Date::Ymd(2026, 12, 14).DayOfWeek(), 2);  // a Monday
  EXPECT_FALSE(Date::FromYmd(2023, 2, 29).has_value());
  EXPECT_FALSE(Date::FromYmd(2024, 13, 1).has_value());
  // Ymd throws on an impossible day, while FromYmd reports it through an empty optional.
  EXPECT_THROW(Date::Ymd(2024, 4, 31), Error);
}

// Two-digit years split by value: 26 reads as 2026 and 75 as 1975. ISO text needs a zero-padded
// month and day, and a trailing time is accepted and dropped; trailing letters, three-digit years
// and slashes in ISO order are refused.
TEST(Date, ParsesUsAndIsoText) {
  struct Case {
    const char* text;
    bool ok;
    Date date;
  } cases[] = {
      {"01/06/2026", true, Date::Ymd(2026, 1, 6)},
      {"1/6/2026", true, Date::Ymd(2026, 1, 6)},
      {"12-31-2025", true, Date::Ymd(2025, 12, 31)},
      {"2/29/2024", true, Date::Ymd(2024, 2, 29)},
      {"1/6/26", true, Date::Ymd(2026, 1, 6)},
      {"1/6/75", true, Date::Ymd(1975, 1, 6)},
      {"2026-01-06", true, Date::Ymd(2026, 1, 6)},
      {"2026-01-06 13:45:00", true, Date::Ymd(2026, 1, 6)},
      {"2/29/2023", false, Date()},
      {"13/01/2026", false, Date()},
      {"2026-1-6", false, Date()},
      {"01/06/2026x", false, Date()},
      {"", false, Date()},
      {"1/6/202", false, Date()},
      {"2026/01/06", false, Date()},
  };
  for (const auto& c : cases) {
    auto d = Date::Parse(c.text);
    EXPECT_EQ(d.has_value(), c.ok) << c.text;
    // The date is compared only when both sides succeed, so a wrong acceptance is reported once,
    // by the check above.
    if (d && c.ok) {
      EXPECT_EQ(*d, c.date) << c.text;
    }
  }
}

TEST(Date, FormatsMasks) {
  const Date d = Date::Ymd(2026, 1, 6);
  EXPECT_EQ(d.ToUs(), "01/06/2026");
  EXPECT_EQ(d.ToIso(), "2026-01-06");
  // In the masks, mmmm gives the full month name, mmm the short name, mm two digits, yy a
  // two-digit year and d the day without padding.
  EXPECT_EQ(d.Format("mmmm"), "January");
  EXPECT_EQ(d.Format("mmyy"), "0126");
  EXPECT_EQ(d.Format("d mmm yyyy"), "6 Jan 2026");
}

TEST(DateTime, RoundTripsIsoAndKeepsDatePart) {
  auto dt = DateTime::Parse("2026-03-05 07:08:09");
  ASSERT_TRUE(dt.has_value());
  EXPECT_EQ(dt->ToIso(), "2026-03-05 07:08:09");
  EXPECT_EQ(dt->DatePart(), Date::Ymd(2026, 3, 5));
  EXPECT_EQ(dt->ToUs(), "03/05/2026 07:08:09");
  // US text with no time parses as midnight.
  EXPECT_EQ(DateTime::Parse("03/05/2026")->ToIso(), "2026-03-05 00:00:00");
  // Hour 25 is out of range, so the parse fails.
  EXPECT_FALSE(DateTime::Parse("2026-03-05 25:00").has_value());
  EXPECT_TRUE(DateTime().IsEmpty());
  EXPECT_EQ(DateTime().ToIso(), "");
}

}  // namespace
}  // namespace mb
