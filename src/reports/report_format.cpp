/*
 * Turns report values into text. FormatValue picks the way by the value's kind. Money, integers
 * and floats go through FormatMoneyMask, and dates and date-times through FormatDateTimeMask.
 * Booleans go through FormatBool, and text through FormatText, or through the date mask when the
 * mask reads as one and the text parses as a date. FormatDateTimeMask reads its mask as runs of
 * one letter, measured by RunLength, so a run's length picks the token. PlainText gives the
 * unmasked form used by data files.
 */
#include "reports/report_format.h"

#include <cctype>
#include <cstdio>

#include "core/money.h"

namespace mb::reports {

namespace {

const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// The first date or time letter in the mask decides yes, a '0' or '#' met first decides no, and
// every other character is skipped. For example, "mm/dd/yyyy" is true at 'm' and ",0.00" is false
// at '0'. "Name: %s" is true at 'N', which is why FormatValue also checks for "%s".
bool IsDateTimeMask(std::string_view mask) {
  for (char c : mask) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 'n' || l == 's') return true;
    if (c == '0' || c == '#') return false;
  }
  return false;
}

// Counts how many times the character at i repeats (case-insensitive).
size_t RunLength(std::string_view s, size_t i) {
  const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  size_t n = 1;
  while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == l) ++n;
  return n;
}

bool StartsNoCase(std::string_view s, size_t i, std::string_view word) {
  // Requires i <= s.size(). Only the characters of s are lowered, so word must be written in lower
  // case.
  if (s.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
  return true;
}

std::string TwoDigits(int n) {
  char buf[8];
  // Pads to at least two digits: 7 gives "07", while 2024 stays "2024".
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// A boolean with "True text;False text".
std::string FormatBool(bool b, std::string_view mask) {
  // Without a ';' the whole mask is the true text and false prints nothing. With "Yes;No", false
  // gives "No".
  const size_t semi = mask.find(';');
  if (semi == std::string_view::npos) return b ? std::string(mask) : std::string();
  return std::string(b ? mask.substr(0, semi) : mask.substr(semi + 1));
}

// Text into a pattern holding "%s" (the first one; "%%" is a percent sign).
std::string FormatText(const std::string& text, std::string_view pattern) {
  std::string out;
  bool used = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (pattern[i + 1] == 's' && !used) {
        out += text;
        used = true;
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  // A pattern without "%s" is ignored and the text comes back unchanged, with no "%%" applied.
  // Only the first "%s" takes the text, and a later one is copied as it is. Example: "7" into
  // "Ref: %s%%" gives "Ref: 7%".
  return used ? out : text;
}

}  // namespace

std::string FormatDateTimeMask(DateTime when, std::string_view mask) {
  if (when.IsEmpty()) return {};
  const Date d = when.DatePart();
  const int secs = when.SecondsOfDay();
  // Example: 49530 seconds give hour 13, minute 45 and second 30. In 12-hour form hour 13 shows as
  // 1 and hour 0 as 12.
  const int hour = secs / 3600, minute = secs / 60 % 60, second = secs % 60;
  // With an am/pm marker anywhere, hours run 1 to 12.
  bool twelve = false;
  // The whole mask is searched before any output, so an hour token placed before the marker, as in
  // "h:nn am/pm", is already shown in 12-hour form.
  for (size_t i = 0; i < mask.size(); ++i)
    if (StartsNoCase(mask, i, "am/pm") || StartsNoCase(mask, i, "a/p")) twelve = true;
  const int shownHour = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;

  std::string out;
  bool afterHour = false;  // an "m" right after an hour token means minutes
  for (size_t i = 0; i < mask.size();) {
    const char c = mask[i];
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Quoted text is copied without its quotes. An unclosed quote copies the rest of the mask, and
    // i then passes the end, which ends the loop.
    if (c == '"' || c == '\'') {
      const size_t end = mask.find(c, i + 1);
      const size_t stop = end == std::string_view::npos ? mask.size() : end;
      out += mask.substr(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    // The marker is matched before runs are measured, so its letters are used up whole and its 'm'
    // is never read as a month. Its case follows its first letter, so "AM/PM" gives "PM" at 13:00.
    if (StartsNoCase(mask, i, "am/pm")) {
      const bool upper = std::isupper(static_cast<unsigned char>(c));
      out += hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
      i += 5;
      continue;
    }
    if (StartsNoCase(mask, i, "a/p")) {
      const bool upper = std::isupper(static_cast<unsigned char>(c));
      out += hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
      i += 3;
      continue;
    }
    const size_t n = RunLength(mask, i);
    switch (l) {
      case 'y':
        out += n >= 3 ? std::to_string(d.Year()) : TwoDigits(d.Year() % 100);
        afterHour = false;
        break;
      case 'm':
        // Minutes need one or two m's after an hour. In "hh:mm" the ':' keeps afterHour, so "mm"
        // shows minutes. "hh:mmm" still shows the short month name, and "mm/dd" with no hour shows
        // the month.
        if (afterHour && n <= 2) {
          out += n == 2 ? TwoDigits(minute) : std::to_string(minute);
        } else if (n >= 4) {
          out += Date::MonthName(d.Month());
        } else if (n == 3) {
          out += Date::MonthName(d.Month()).substr(0, 3);
        } else {
          out += n == 2 ? TwoDigits(d.Month()) : std::to_string(d.Month());
        }
        afterHour = false;
        break;
      case 'd':
        if (n >= 4) {
          // The array maps a DayOfWeek of 1 to Sunday and 7 to Saturday.
          out += kDayNames[d.DayOfWeek() - 1];
        } else if (n == 3) {
          out += std::string(kDayNames[d.DayOfWeek() - 1]).substr(0, 3);
        } else {
          out += n == 2 ? TwoDigits(d.Day()) : std::to_string(d.Day());
        }
        afterHour = false;
        break;
      case 'h':
        out += n >= 2 ? TwoDigits(shownHour) : std::to_string(shownHour);
        afterHour = true;
        break;
      case 'n':
        out += n >= 2 ? TwoDigits(minute) : std::to_string(minute);
        afterHour = false;
        break;
      case 's':
        out += n >= 2 ? TwoDigits(second) : std::to_string(second);
        afterHour = false;
        break;
      default:
        // Any other character is copied with its whole run, and i then moves past the run.
        out.append(mask.substr(i, n));
        // Separators between the hour and the minutes keep the hour's meaning.
        if (c != ':' && c != ' ') afterHour = false;
        break;
    }
    i += n;
  }
  return out;
}

bool IsNumeric(const Value& v) {
  const ValueKind k = v.Kind();
  return k == ValueKind::Money || k == ValueKind::Integer || k == ValueKind::Float;
}

std::string FormatValue(const Value& value, std::string_view mask) {
  switch (value.Kind()) {
    case ValueKind::Empty:
      return {};
    case ValueKind::Money:
      // Without a mask, money uses ",0.00".
      return FormatMoneyMask(*value.Get<Money>(), mask.empty() ? ",0.00" : mask);
    case ValueKind::Integer: {
      const int64_t n = *value.Get<int64_t>();
      if (mask.empty()) return std::to_string(n);
      // An integer with a mask becomes Money through Money::FromUnits, so it shares the money
      // masks.
      return FormatMoneyMask(Money::FromUnits(n), mask);
    }
    case ValueKind::Float:
      if (mask.empty()) return value.AsString();
      // A float with a mask is rounded into Money first.
      return FormatMoneyMask(Money::RoundedFromDouble(*value.Get<double>()), mask);
    case ValueKind::Date: {
      const Date d = *value.Get<Date>();
      // An empty date gives "" before any mask is applied. An empty date-time gives "" inside
      // FormatDateTimeMask.
      if (d.IsEmpty()) return {};
      return FormatDateTimeMask(DateTime::FromDate(d), mask.empty() ? "mm/dd/yyyy" : mask);
    }
    case ValueKind::DateTime: {
      const DateTime t = *value.Get<DateTime>();
      if (mask.empty()) return FormatDateTimeMask(t, "mm/dd/yyyy hh:mm am/pm");
      return FormatDateTimeMask(t, mask);
    }
    case ValueKind::Boolean:
      if (mask.empty()) return value.AsString();
      return FormatBool(*value.Get<bool>(), mask);
    case ValueKind::Text:
      if (mask.empty()) return *value.Get<std::string>();
      // A mask holding "%s" stays a text pattern even when IsDateTimeMask says yes, because its
      // 's' counts as a time letter there.
      if (IsDateTimeMask(mask) && mask.find("%s") == std::string_view::npos) {
        // A date kept as text (an exported field) still takes a date mask.
        if (auto t = DateTime::Parse(*value.Get<std::string>()))
          return FormatDateTimeMask(*t, mask);
        // Text that does not parse as a date comes back unchanged, and the mask is ignored.
        return *value.Get<std::string>();
      }
      return FormatText(*value.Get<std::string>(), mask);
    case ValueKind::Blob:
      return value.AsString();
  }
  // Reached only for a kind the switch does not list.
  return {};
}

std::string PlainText(const Value& value) {
  // Dates use ToUs, and every other kind, money included, uses the value's AsString.
  if (value.Kind() == ValueKind::Date) return value.Get<Date>()->ToUs();
  return value.AsString();
}

}  // namespace mb::reports
