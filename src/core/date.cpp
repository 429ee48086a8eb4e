/*
 * Implements Date and DateTime on std::chrono. A day number is shifted by 25569 to days since 1970
 * and converted through sys_days and year_month_day, so leap years and month lengths come from the
 * standard library. Parsing reads digits by hand with ReadNumber, checks separators and digit
 * counts, and leaves range checks to FromYmd; output goes through snprintf. A DateTime is its day
 * number times 86400 plus the seconds of the day, and DatePart and SecondsOfDay split it back.
 */
#include "core/date.h"

#include <chrono>
#include <cstdio>

#include "core/errors.h"

namespace mb {

namespace {

using namespace std::chrono;

// Days from 30 December 1899 to 1 January 1970.
constexpr int32_t kUnixOffset = 25569;

// Day number 25569 maps to 1 January 1970; 0, the empty date, would read as 30 December 1899,
// which is why the text functions test IsEmpty first.
year_month_day ToYmd(int32_t days) {
  return year_month_day{sys_days{std::chrono::days{days - kUnixOffset}}};
}

int32_t FromYmdChecked(const year_month_day& ymd) {
  return sys_days{ymd}.time_since_epoch().count() + kUnixOffset;
}

// Reads at most maxDigits digits from i and leaves i after them: "123" with maxDigits 2 gives 12
// with i on the 3. Returns false when no digit was read.
bool ReadNumber(std::string_view t, size_t& i, int maxDigits, int& out, int& digits) {
  out = 0;
  digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && digits < maxDigits) {
    out = out * 10 + (t[i] - '0');
    ++i;
    ++digits;
  }
  return digits > 0;
}

std::string_view TrimView(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// Reads "HH:MM[:SS]" at i; returns the seconds of the day or -1.
int ParseTime(std::string_view t, size_t i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == 'T')) ++i;
  // Blanks and T before the time are skipped, and nothing after them means midnight. Hours may
  // have one digit; minutes and seconds need two, and the whole rest of the text must be used.
  if (i == t.size()) return 0;
  int h, m, s = 0, d;
  if (!ReadNumber(t, i, 2, h, d) || i >= t.size() || t[i] != ':') return -1;
  ++i;
  if (!ReadNumber(t, i, 2, m, d) || d != 2) return -1;
  if (i < t.size() && t[i] == ':') {
    ++i;
    if (!ReadNumber(t, i, 2, s, d) || d != 2) return -1;
    if (i < t.size() && t[i] == '.') {  // fractional seconds are dropped
      ++i;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    }
  }
  if (i != t.size() || h > 23 || m > 59 || s > 59) return -1;
  return h * 3600 + m * 60 + s;
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",
                                   "May",     "June",     "July",      "August",
                                   "September", "October", "November", "December"};

}  // namespace

std::optional<Date> Date::FromYmd(int y, int m, int d) {
  // Cheap range checks first; ymd.ok() then rejects days past the month's end such as 30 February.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return std::nullopt;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return std::nullopt;
  return Date(FromYmdChecked(ymd));
}

Date Date::Ymd(int y, int m, int d) {
  auto r = FromYmd(y, m, d);
  if (!r) throw Error("Invalid date");
  return *r;
}

Date Date::Today() { return DateTime::Now().DatePart(); }

int Date::Year() const { return static_cast<int>(ToYmd(days_).year()); }
int Date::Month() const { return static_cast<int>(static_cast<unsigned>(ToYmd(days_).month())); }
int Date::Day() const { return static_cast<int>(static_cast<unsigned>(ToYmd(days_).day())); }

// c_encoding counts Sunday as 0, so the result runs 1 to 7.
int Date::DayOfWeek() const {
  weekday wd{sys_days{std::chrono::days{days_ - kUnixOffset}}};
  return static_cast<int>(wd.c_encoding()) + 1;
}

Date Date::AddDays(int n) const { return Date(days_ + n); }

Date Date::AddMonths(int months) const {
  const auto ymd = ToYmd(days_);
  // Counts months from year 0 so the year carries over: 31 January 2004 + 1 gives total 2004*12 +
  // 1, that is February 2004, with the day cut to 29.
  int total = static_cast<int>(ymd.year()) * 12 + static_cast<int>(unsigned(ymd.month())) - 1 +
              months;
  int y = total / 12;
  int m = total % 12 + 1;
  int d = std::min(static_cast<int>(unsigned(ymd.day())), DaysInMonth(y, m));
  return Ymd(y, m, d);
}

Date Date::StartOfMonth() const { return Ymd(Year(), Month(), 1); }

Date Date::EndOfMonth() const {
  int y = Year(), m = Month();
  return Ymd(y, m, DaysInMonth(y, m));
}

bool Date::IsLeapYear(int y) { return year{y}.is_leap(); }

int Date::DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && IsLeapYear(y)) return 29;
  return kDays[m - 1];
}

std::string Date::ToUs() const {
  if (IsEmpty()) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", Month(), Day(), Year());
  return buf;
}

std::string Date::ToIso() const {
  if (IsEmpty()) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", Year(), Month(), Day());
  return buf;
}

std::string Date::MonthName(int month) {
  if (month < 1 || month > 12) return {};
  return kMonthNames[month - 1];
}

std::string Date::Format(std::string_view mask) const {
  if (IsEmpty()) return {};
  std::string out;
  char buf[16];
  size_t i = 0;
  // Counts how many characters from i equal c, the | 0x20 folding upper-case letters to lower
  // case, so MMM and mmm match alike.
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < mask.size() && (mask[i + n] | 0x20) == c) ++n;
    return n;
  };
  while (i < mask.size()) {
    char c = static_cast<char>(mask[i] | 0x20);
    if (c == 'y') {
      size_t n = run('y');
      // One or two y's both give the year modulo 100: 2004 shows 04. For example mmm d, yyyy on 5
      // March 2004 gives Mar 5, 2004.
      std::snprintf(buf, sizeof buf, n <= 2 ? "%02d" : "%04d", n <= 2 ? Year() % 100 : Year());
      out += buf;
      i += n;
    } else if (c == 'm') {
      size_t n = run('m');
      if (n >= 4) {
        out += MonthName(Month());
      } else if (n == 3) {
        out += MonthName(Month()).substr(0, 3);
      } else {
        std::snprintf(buf, sizeof buf, n == 2 ? "%02d" : "%d", Month());
        out += buf;
      }
      i += n;
    } else if (c == 'd') {
      size_t n = run('d');
      std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", Day());
      out += buf;
      i += n;
    } else {
      out += mask[i++];
    }
  }
  return out;
}

std::optional<Date> Date::ParseUs(std::string_view text) {
  std::string_view t = TrimView(text);
  size_t i = 0;
  int m, d, y, dm, dd, dy;
  // The day must be followed by the same separator as the month, so 3/5-2004 is refused; a
  // three-digit year is refused too.
  if (!ReadNumber(t, i, 2, m, dm) || i >= t.size() || (t[i] != '/' && t[i] != '-')) return {};
  const char sep = t[i++];
  if (!ReadNumber(t, i, 2, d, dd) || i >= t.size() || t[i] != sep) return {};
  ++i;
  if (!ReadNumber(t, i, 4, y, dy) || (dy != 2 && dy != 4)) return {};
  if (i != t.size()) return {};
  // Two-digit years: 49 becomes 2049, 50 becomes 1950.
  if (dy == 2) y += y < 50 ? 2000 : 1900;
  return FromYmd(y, m, d);
}

std::optional<Date> Date::ParseIso(std::string_view text) {
  std::string_view t = TrimView(text);
  size_t i = 0;
  int y, m, d, dy, dm, dd;
  if (!ReadNumber(t, i, 4, y, dy) || dy != 4 || i >= t.size() || t[i] != '-') return {};
  ++i;
  if (!ReadNumber(t, i, 2, m, dm) || dm != 2 || i >= t.size() || t[i] != '-') return {};
  ++i;
  if (!ReadNumber(t, i, 2, d, dd) || dd != 2) return {};
  // Text after the date must parse as a time, but the time itself is dropped.
  if (i != t.size() && ParseTime(t, i) < 0) return {};
  return FromYmd(y, m, d);
}

std::optional<Date> Date::Parse(std::string_view text) {
  if (auto d = ParseIso(text)) return d;
  return ParseUs(text);
}

DateTime DateTime::FromDate(Date d, int hour, int minute, int second) {
  if (d.IsEmpty()) return DateTime();
  // An empty date gives the empty DateTime; day 2 at 06:00 gives 2*86400 + 21600 = 194400 seconds.
  return DateTime(int64_t(d.DayNumber()) * 86400 + hour * 3600 + minute * 60 + second);
}

DateTime DateTime::Now() {
  const auto now = system_clock::now();
  const int64_t unixSeconds = duration_cast<seconds>(now.time_since_epoch()).count();
  // Local wall-clock time: the offset from the C library, which knows the time zone.
  const time_t tt = static_cast<time_t>(unixSeconds);
  struct tm local {};
  localtime_r(&tt, &local);
  auto d = Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return FromDate(*d, local.tm_hour, local.tm_min, local.tm_sec);
}

Date DateTime::DatePart() const {
  if (IsEmpty()) return Date();
  // Rounds toward minus infinity so negative seconds land in the day before: -1 second gives day
  // -1, and SecondsOfDay stays within 0 to 86399.
  int64_t days = seconds_ >= 0 ? seconds_ / 86400 : -((-seconds_ + 86399) / 86400);
  return Date::FromDayNumber(static_cast<int32_t>(days));
}

int DateTime::SecondsOfDay() const {
  return static_cast<int>(seconds_ - int64_t(DatePart().DayNumber()) * 86400);
}

std::string DateTime::ToIso() const {
  if (IsEmpty()) return {};
  int s = SecondsOfDay();
  char buf[32];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return DatePart().ToIso() + buf;
}

std::string DateTime::ToUs() const {
  if (IsEmpty()) return {};
  int s = SecondsOfDay();
  char buf[32];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return DatePart().ToUs() + buf;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  std::string_view t = TrimView(text);
  // Split the date from an optional time at the first blank or 'T'.
  size_t cut = t.find_first_of(" T");
  // The date is cut at the first blank or T, and ParseTime starts at that cut, skipping it; with
  // no cut the time is midnight.
  std::string_view datePart = t.substr(0, cut);
  auto d = Date::Parse(datePart);
  if (!d) return std::nullopt;
  int secs = cut == std::string_view::npos ? 0 : ParseTime(t, cut);
  if (secs < 0) return std::nullopt;
  return DateTime(int64_t(d->DayNumber()) * 86400 + secs);
}

}  // namespace mb
