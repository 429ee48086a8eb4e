// Calendar dates and date-times as day numbers.
//
// A Date is a count of days since 30 December 1899; 0 means "no date" (the empty date,
// used for opening balances). A DateTime counts seconds from the same origin; 0 is empty.
// User text is "mm/dd/yyyy"; stored text is ISO "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS".
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mb {

class Date {
 public:
  constexpr Date() = default;
  static constexpr Date FromDayNumber(int32_t days) { return Date(days); }
  // A valid calendar date, or nullopt (month 13, 30 February, year outside 1..9999).
  static std::optional<Date> FromYmd(int year, int month, int day);
  // As FromYmd, throwing mb::Error on an invalid date.
  static Date Ymd(int year, int month, int day);
  static Date Today();

  constexpr int32_t DayNumber() const { return days_; }
  constexpr bool IsEmpty() const { return days_ == 0; }

  int Year() const;
  int Month() const;
  int Day() const;
  // 1 = Sunday ... 7 = Saturday.
  int DayOfWeek() const;

  Date AddDays(int days) const;
  // Moves by calendar months, keeping the day or the last day of a shorter month
  // (31 January + 1 month = 28 or 29 February).
  Date AddMonths(int months) const;
  Date AddYears(int years) const { return AddMonths(years * 12); }
  Date StartOfMonth() const;
  Date EndOfMonth() const;

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  // "mm/dd/yyyy"; empty text for the empty date.
  std::string ToUs() const;
  // "YYYY-MM-DD"; empty text for the empty date.
  std::string ToIso() const;
  // Formats with a mask of "yyyy", "yy", "mmmm" (month name), "mmm", "mm", "m", "dd", "d";
  // other characters are copied.
  std::string Format(std::string_view mask) const;

  // "m/d/yyyy" (also "-" separated; a two-digit year means 1950-2049).
  static std::optional<Date> ParseUs(std::string_view text);
  // "YYYY-MM-DD", optionally followed by a time that is ignored.
  static std::optional<Date> ParseIso(std::string_view text);
  // Either form. Empty text is not a date (nullopt).
  static std::optional<Date> Parse(std::string_view text);

  static std::string MonthName(int month);

  constexpr auto operator<=>(const Date&) const = default;  // NOLINT(modernize-use-nullptr)

 private:
  constexpr explicit Date(int32_t days) : days_(days) {}
  int32_t days_ = 0;
};

class DateTime {
 public:
  constexpr DateTime() = default;
  static constexpr DateTime FromSeconds(int64_t s) { return DateTime(s); }
  static DateTime FromDate(Date d, int hour = 0, int minute = 0, int second = 0);
  static DateTime Now();

  constexpr int64_t Seconds() const { return seconds_; }
  constexpr bool IsEmpty() const { return seconds_ == 0; }
  Date DatePart() const;
  int SecondsOfDay() const;

  // "YYYY-MM-DD HH:MM:SS"; empty text when empty.
  std::string ToIso() const;
  // "mm/dd/yyyy hh:mm:ss"; empty text when empty.
  std::string ToUs() const;
  // ISO or US date with an optional "HH:MM[:SS]" time.
  static std::optional<DateTime> Parse(std::string_view text);

  constexpr auto operator<=>(const DateTime&) const = default;  // NOLINT(modernize-use-nullptr)

 private:
  constexpr explicit DateTime(int64_t s) : seconds_(s) {}
  int64_t seconds_ = 0;
};

}  // namespace mb
