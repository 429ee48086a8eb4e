/*
 * Converts a Value of any kind to the kind a caller asks for, and orders two values. Empty becomes
 * the zero of each target. Text is trimmed and parsed, and text that is empty after trimming is
 * read as Empty. A conversion that has no meaning throws Error; one whose text cannot be parsed
 * also names the text. Compare sorts Empty first, then groups the kinds into numeric, date, text
 * and blob classes, and falls back to the order of the kinds.
 */
#include "core/value.h"

#include <cmath>
#include <cstdlib>

#include "core/errors.h"
#include "core/format.h"

namespace mb {

namespace {

[[noreturn]] void CannotConvert(const std::string& text, const char* kind) {
  // For example, "'abc' is not a valid integer value".
  throw Error(Sprintf("'%s' is not a valid %s", text, kind));
}

bool IsNumeric(ValueKind k) {
  // Boolean counts as numeric, so true compares equal to the integer 1 and to an amount of 1.
  return k == ValueKind::Integer || k == ValueKind::Money || k == ValueKind::Float ||
         k == ValueKind::Boolean;
}

}  // namespace

int64_t Value::AsInteger() const {
  switch (Kind()) {
    case ValueKind::Empty: return 0;
    case ValueKind::Integer: return *Get<int64_t>();
    case ValueKind::Money: return Get<Money>()->MulDiv(1, Money::kScale).Raw();
    // nearbyint uses the current rounding mode, by default round half to even: 2.5 gives 2 and 3.5
    // gives 4.
    case ValueKind::Float: return static_cast<int64_t>(std::nearbyint(*Get<double>()));
    case ValueKind::Date: return Get<Date>()->DayNumber();
    case ValueKind::DateTime: return Get<DateTime>()->Seconds();
    case ValueKind::Boolean: return *Get<bool>() ? 1 : 0;
    case ValueKind::Text: {
      const std::string t = Trim(*Get<std::string>());
      if (t.empty()) return 0;
      char* end = nullptr;
      // errno is reset so that an out-of-range value (ERANGE) is caught. The end check refuses
      // trailing text such as "12a".
      errno = 0;
      long long v = std::strtoll(t.c_str(), &end, 10);
      if (errno != 0 || *end != '\0') CannotConvert(t, "integer value");
      return v;
    }
    // A Blob leaves the switch and reaches the throw below.
    case ValueKind::Blob: break;
  }
  throw Error("A blob cannot be read as an integer");
}

Money Value::AsMoney() const {
  switch (Kind()) {
    case ValueKind::Empty: return Money();
    // An integer is taken as whole units: 5 becomes 5.00.
    case ValueKind::Integer: return Money::FromUnits(*Get<int64_t>());
    case ValueKind::Money: return *Get<Money>();
    case ValueKind::Float: return Money::RoundedFromDouble(*Get<double>());
    case ValueKind::Boolean: return Money::FromUnits(*Get<bool>() ? 1 : 0);
    case ValueKind::Text: {
      const std::string t = Trim(*Get<std::string>());
      if (t.empty()) return Money();
      auto m = Money::Parse(t);
      if (!m) CannotConvert(t, "amount");
      return *m;
    }
    // Date, DateTime and Blob reach the throw.
    default: break;
  }
  throw Error("This value cannot be read as an amount");
}

double Value::AsDouble() const {
  switch (Kind()) {
    case ValueKind::Float: return *Get<double>();
    case ValueKind::Money: return Get<Money>()->ToDouble();
    case ValueKind::Text: {
      const std::string t = Trim(*Get<std::string>());
      if (t.empty()) return 0;
      char* end = nullptr;
      double v = std::strtod(t.c_str(), &end);
      // Any trailing character refuses the text; "1.5e3" parses to 1500.
      if (*end != '\0') CannotConvert(t, "number");
      return v;
    }
    // Every other kind goes through AsInteger: Date gives its day number, Boolean 0 or 1, Empty 0,
    // and a Blob throws.
    default: return static_cast<double>(AsInteger());
  }
}

Date Value::AsDate() const {
  switch (Kind()) {
    case ValueKind::Empty: return Date();
    case ValueKind::Date: return *Get<Date>();
    case ValueKind::DateTime: return Get<DateTime>()->DatePart();
    case ValueKind::Integer: return Date::FromDayNumber(static_cast<int32_t>(*Get<int64_t>()));
    case ValueKind::Text: {
      const std::string t = Trim(*Get<std::string>());
      if (t.empty()) return Date();
      auto d = Date::Parse(t);
      if (!d) CannotConvert(t, "date");
      return *d;
    }
    default: break;
  }
  throw Error("This value cannot be read as a date");
}

DateTime Value::AsDateTime() const {
  switch (Kind()) {
    case ValueKind::Empty: return DateTime();
    case ValueKind::DateTime: return *Get<DateTime>();
    case ValueKind::Date: return DateTime::FromDate(*Get<Date>());
    case ValueKind::Integer: return DateTime::FromSeconds(*Get<int64_t>());
    case ValueKind::Text: {
      const std::string t = Trim(*Get<std::string>());
      if (t.empty()) return DateTime();
      auto d = DateTime::Parse(t);
      if (!d) CannotConvert(t, "date and time");
      return *d;
    }
    default: break;
  }
  throw Error("This value cannot be read as a date and time");
}

bool Value::AsBool() const {
  switch (Kind()) {
    case ValueKind::Empty: return false;
    case ValueKind::Boolean: return *Get<bool>();
    case ValueKind::Integer: return *Get<int64_t>() != 0;
    case ValueKind::Money: return !Get<Money>()->IsZero();
    case ValueKind::Float: return *Get<double>() != 0;
    case ValueKind::Text: {
      const std::string t = Trim(*Get<std::string>());
      // The words match in any case, while "0" and "1" must match exactly; anything else, such as
      // "y", throws.
      if (t.empty() || EqualsNoCase(t, "false") || t == "0" || EqualsNoCase(t, "no")) return false;
      if (EqualsNoCase(t, "true") || t == "1" || EqualsNoCase(t, "yes")) return true;
      CannotConvert(t, "Boolean value");
    }
    default: break;
  }
  throw Error("This value cannot be read as a Boolean value");
}

std::string Value::AsString() const {
  switch (Kind()) {
    case ValueKind::Empty: return {};
    case ValueKind::Integer: return std::to_string(*Get<int64_t>());
    case ValueKind::Money: return Get<Money>()->ToString();
    case ValueKind::Float: return fmt::format("{}", *Get<double>());
    case ValueKind::Date: return Get<Date>()->ToUs();
    case ValueKind::DateTime: return Get<DateTime>()->ToUs();
    // The capitalised words are ones AsBool reads back.
    case ValueKind::Boolean: return *Get<bool>() ? "True" : "False";
    case ValueKind::Text: return *Get<std::string>();
    case ValueKind::Blob: {
      const auto& b = Get<Blob>()->bytes;
      return std::string(b.begin(), b.end());
    }
  }
  // Reached only for a kind outside the enumerators.
  return {};
}

const Blob& Value::AsBlob() const {
  // A static empty blob lets an Empty value return a reference.
  static const Blob kEmpty;
  if (const Blob* b = Get<Blob>()) return *b;
  if (IsEmpty()) return kEmpty;
  throw Error("This value is not a blob");
}

bool Value::sameKind(const Value& o) const {
  if (Kind() == o.Kind()) return true;
  return IsNumeric(Kind()) && IsNumeric(o.Kind());
}

int Value::Compare(const Value& a, const Value& b, bool caseInsensitive) {
  const ValueKind ka = a.Kind(), kb = b.Kind();
  if (ka == ValueKind::Empty || kb == ValueKind::Empty) {
    // Empty sorts before everything: two Empty values give 0, Empty against any other value gives
    // -1.
    return (ka == ValueKind::Empty ? 0 : 1) - (kb == ValueKind::Empty ? 0 : 1);
  }
  if (IsNumeric(ka) && IsNumeric(kb)) {
    // A Float on either side makes both sides compare as doubles.
    if (ka == ValueKind::Float || kb == ValueKind::Float) {
      const double x = a.AsDouble(), y = b.AsDouble();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Exact comparison in ten-thousandths.
    auto scaled = [](const Value& v) -> __int128 {
      if (v.Kind() == ValueKind::Money) return v.Get<Money>()->Raw();
      return static_cast<__int128>(v.AsInteger()) * Money::kScale;
    };
    // Money keeps its raw ten-thousandths and other numeric kinds are multiplied by kScale in 128
    // bits, so even the largest int64 cannot overflow. Integer 2 against an amount of 1.5 compares
    // 20000 with 15000 and gives 1.
    const __int128 x = scaled(a), y = scaled(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ka == ValueKind::Date || ka == ValueKind::DateTime || kb == ValueKind::Date ||
      kb == ValueKind::DateTime) {
    if (ka == ValueKind::Date && kb == ValueKind::Date) {
      const auto x = a.Get<Date>()->DayNumber(), y = b.Get<Date>()->DayNumber();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed date pairs compare in seconds through AsDateTime. Text is parsed and may throw, an
    // Integer is read as seconds, and Money, Float or Boolean throw.
    const auto x = a.AsDateTime().Seconds(), y = b.AsDateTime().Seconds();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ka == ValueKind::Text || kb == ValueKind::Text) {
    // Text against any non-date kind compares the AsString forms byte by byte, so 10 against "9"
    // gives -1.
    const std::string x = a.AsString(), y = b.AsString();
    if (caseInsensitive) {
      const std::string lx = ToLower(x), ly = ToLower(y);
      return lx.compare(ly) < 0 ? -1 : (lx == ly ? 0 : 1);
    }
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
  }
  if (ka == ValueKind::Blob && kb == ValueKind::Blob) {
    const auto& x = a.Get<Blob>()->bytes;
    const auto& y = b.Get<Blob>()->bytes;
    return x < y ? -1 : (x == y ? 0 : 1);
  }
  // Only pairs such as a Blob against a non-text kind reach this; they are ordered by the
  // enumerator values of their kinds.
  return static_cast<int>(ka) - static_cast<int>(kb);
}

}  // namespace mb
