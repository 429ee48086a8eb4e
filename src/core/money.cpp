/*
 * Implements Money arithmetic and text conversion on a raw count of ten-thousandths. Every sum or
 * product is widened to 128-bit integers and narrowed back through Checked, which throws on
 * overflow. DivRoundEven is the single rounding step shared by cents rounding, MulDiv, Format and
 * the report masks. Parse reads user text digit by digit into ten-thousandths and rounds any later
 * digits itself, and ParseEnteredAmount adds the two-decimal and size limits on top of it.
 * FormatMoneyMask splits a mask into sections, picks one by the sign and rounded value of the
 * amount, and renders it with ParseSection and RenderSection.
 */
#include "core/money.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/errors.h"

namespace mb {

namespace {

using i128 = __int128;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Every 128-bit result is narrowed here, so a sum or product outside int64 throws instead of
// wrapping.
int64_t Checked(i128 v) {
  if (v > kMax || v < kMin) throw Error("Currency value out of range");
  return static_cast<int64_t>(v);
}

// Divides num by den (den > 0), rounding to the nearest integer, ties to even.
i128 DivRoundEven(i128 num, i128 den) {
  // Division truncates toward zero, so a negative num leaves a negative remainder, which is
  // normalised below. For num -5 and den 2: q is -2 and r is -1, then r becomes 1 and q -3; twice
  // equals den and q is odd, so q becomes -2, rounding -2.5 to -2. For 7/2, q 3 and r 1 become 4.
  i128 q = num / den;
  i128 r = num % den;
  if (r == 0) return q;
  // Normalise so that r has the sign of den (positive).
  if (r < 0) {
    r += den;
    q -= 1;
  }
  i128 twice = r * 2;
  if (twice > den || (twice == den && (q % 2 != 0))) q += 1;
  return q;
}

// A comma goes in wherever the count of digits still to copy is a multiple of three, so "1234567"
// gives "1,234,567". The input must be digits only, with no sign.
std::string GroupThousands(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace

// The product is formed in 128 bits before narrowing, so an overflowing unit count throws rather
// than wrapping.
Money Money::FromUnits(int64_t units) { return Money(Checked(i128(units) * kScale)); }

Money Money::FromCents(int64_t cents) { return Money(Checked(i128(cents) * 100)); }

Money Money::RoundedFromDouble(double value) {
  if (!std::isfinite(value)) throw Error("Currency value out of range");
  const double scaled = value * kScale;
  // 9.2e18 is just under the int64 limit, so the cast below cannot overflow; a value of 1e15
  // units, scaled to 1e19, is refused here.
  if (scaled >= 9.2e18 || scaled <= -9.2e18) throw Error("Currency value out of range");
  // nearbyint rounds ties to even in the default rounding mode.
  return Money(static_cast<int64_t>(std::nearbyint(scaled)));
}

EnteredAmount ParseEnteredAmount(std::string_view text) {
  EnteredAmount r;
  const auto parsed = Money::Parse(text);
  if (!parsed) {
    r.problem = EnteredAmount::Problem::kNotAnAmount;
    return r;
  }
  // Parse rounds past the fourth decimal, so the digits themselves are looked at.
  if (const size_t point = text.find('.'); point != std::string_view::npos) {
    size_t i = point + 1;
    for (int digit = 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digit) {
      // A third or later decimal digit other than zero is refused, so "10.500" passes and "10.501"
      // does not. The digits are counted in the original text, which Parse has already accepted.
      if (digit > 2 && text[i] != '0') {
        r.problem = EnteredAmount::Problem::kTooManyDecimals;
        return r;
      }
    }
  }
  // The limit applies to the magnitude, so -999,999,999.99 is the lowest accepted amount.
  if (parsed->Abs() > kLargestLineAmount) {
    r.problem = EnteredAmount::Problem::kTooLarge;
    return r;
  }
  r.amount = parsed;
  return r;
}

std::string EnteredAmountMessage(EnteredAmount::Problem problem, std::string_view field,
                                 std::string_view text) {
  switch (problem) {
    case EnteredAmount::Problem::kNone:
      return {};
    case EnteredAmount::Problem::kNotAnAmount:
      return "'" + std::string(text) + "' is not an amount.";
    case EnteredAmount::Problem::kTooManyDecimals:
      return "The " + std::string(field) + " '" + std::string(text) +
             "' has more than two decimals.";
    case EnteredAmount::Problem::kTooLarge:
      return "The " + std::string(field) + " '" + std::string(text) + "' is larger than " +
             kLargestLineAmount.Format() + ".";
  }
  // Reached only for a value outside the enumeration.
  return {};
}

std::optional<Money> Money::Parse(std::string_view text) {
  size_t i = 0, n = text.size();
  auto skipSpace = [&] {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipSpace();
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  // Trailing blanks are cut by shrinking n, and every later step reads only up to n; blank or
  // empty text fails here.
  if (i >= n) return std::nullopt;

  bool negative = false;
  bool parens = false;
  // A leading "(" needs a ")" as the last non-blank character, and the parentheses make the amount
  // negative.
  if (text[i] == '(') {
    parens = true;
    ++i;
    if (n == 0 || text[n - 1] != ')') return std::nullopt;
    --n;
    skipSpace();
  }
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
    skipSpace();
  }
  if (i < n && text[i] == '$') {
    ++i;
    skipSpace();
  }
  if (!negative && !parens && i < n && text[i] == '-') {  // "$-5"
    negative = true;
    ++i;
  }
  // A minus sign inside parentheses is refused, as in "(-5)".
  if (parens && negative) return std::nullopt;
  negative = negative || parens;

  // Integer part with optional thousands separators in groups of three.
  std::string intDigits;
  std::vector<size_t> groupLengths;
  size_t groupLen = 0;
  bool sawSeparator = false;
  while (i < n && ((text[i] >= '0' && text[i] <= '9') || text[i] == ',')) {
    if (text[i] == ',') {
      if (groupLen == 0) return std::nullopt;
      groupLengths.push_back(groupLen);
      groupLen = 0;
      sawSeparator = true;
    } else {
      intDigits.push_back(text[i]);
      ++groupLen;
    }
    ++i;
  }
  // With separators, every group after the first must have exactly three digits, and the first
  // group one to three. "1,234" passes, while "1,23" and "1234,567" fail. A comma with no digit
  // before it, as in ",123" or "1,,234", already failed in the loop.
  if (sawSeparator) {
    if (groupLen != 3) return std::nullopt;
    for (size_t g = 1; g < groupLengths.size(); ++g)
      if (groupLengths[g] != 3) return std::nullopt;
    if (groupLengths.front() > 3) return std::nullopt;
  }
  std::string fracDigits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') fracDigits.push_back(text[i++]);
  }
  if (i != n) return std::nullopt;
  // ".5" and "5." are accepted, but a bare "." or a lone sign is not.
  if (intDigits.empty() && fracDigits.empty()) return std::nullopt;

  // Build the value in ten-thousandths with the rest as a rounding remainder.
  i128 whole = 0;
  for (char c : intDigits) {
    whole = whole * 10 + (c - '0');
    // Stopping as soon as the whole part passes int64 keeps the 128-bit value from overflowing on
    // very long digit strings.
    if (whole > i128(kMax)) return std::nullopt;
  }
  i128 raw = whole * kScale;
  // The first decimal is worth 1000 ten-thousandths and the fourth is worth 1, so "1.25" builds
  // 12500.
  i128 fracScale = 1000;
  size_t k = 0;
  for (; k < fracDigits.size() && k < 4; ++k) {
    raw += i128(fracDigits[k] - '0') * fracScale;
    fracScale /= 10;
  }
  if (k < fracDigits.size()) {
    // Digits beyond the fourth decide the rounding: compare the tail with one half.
    const std::string tail = fracDigits.substr(4);
    int cmpHalf;
    // For "0.00015", raw is 1 and the tail is "5", exactly one half; raw is odd, so it becomes 2.
    // For "0.00005", raw stays 0.
    if (tail[0] > '5') {
      cmpHalf = 1;
    } else if (tail[0] < '5') {
      cmpHalf = -1;
    } else {
      cmpHalf = tail.find_first_not_of('0', 1) == std::string::npos ? 0 : 1;
    }
    if (cmpHalf > 0 || (cmpHalf == 0 && (raw % 2 != 0))) raw += 1;
  }
  // The sign is applied after the magnitude is rounded, so ties round the same way for both signs.
  if (negative) raw = -raw;
  if (raw > i128(kMax) || raw < i128(kMin)) return std::nullopt;
  return Money(static_cast<int64_t>(raw));
}

Money Money::Abs() const {
  // The most negative int64 has no positive counterpart, so it throws instead of overflowing.
  if (raw_ == kMin) throw Error("Currency value out of range");
  return Money(raw_ < 0 ? -raw_ : raw_);
}

// Raw 12350 (1.235) gives q 123 and r 50; the tie meets an odd q, so the result is 124 cents,
// 1.24. Raw 12250 stays at 122, 1.22.
Money Money::RoundedToCents() const { return Money(Checked(DivRoundEven(raw_, 100) * 100)); }

// Integer division truncates toward zero, so raw -12345 becomes -12300.
Money Money::TruncatedToCents() const { return Money((raw_ / 100) * 100); }

Money Money::MulDiv(int64_t num, int64_t den) const {
  if (den == 0) throw Error("Division by zero");
  i128 n = i128(raw_) * num;
  i128 d = den;
  // DivRoundEven needs a positive divisor, so a negative den moves its sign onto n.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  return Money(Checked(DivRoundEven(n, d)));
}

std::string Money::ToString() const {
  const bool neg = raw_ < 0;
  // Negating in 128 bits also covers the most negative int64.
  const unsigned __int128 mag = neg ? -i128(raw_) : i128(raw_);
  const uint64_t whole = static_cast<uint64_t>(mag / kScale);
  uint64_t frac = static_cast<uint64_t>(mag % kScale);
  std::string fracText = std::to_string(frac);
  // The fraction is padded to four digits and trailing zeros are dropped down to two. Frac 500
  // gives "0500" and then "05", so raw 10500 prints "1.05", while frac 5 stays "0005".
  fracText.insert(0, 4 - fracText.size(), '0');
  while (fracText.size() > 2 && fracText.back() == '0') fracText.pop_back();
  return (neg ? "-" : "") + std::to_string(whole) + "." + fracText;
}

std::string Money::Format(Style style) const {
  // Rounding to cents first lets sub-cent digits decide the last printed digit: raw 12345 gives
  // 123 cents and "1.23". The sign is also taken from the rounded value, so -0.00004 prints
  // "0.00".
  const i128 cents = DivRoundEven(raw_, 100);
  const bool neg = cents < 0;
  const unsigned __int128 mag = neg ? -cents : cents;
  std::string whole = std::to_string(static_cast<uint64_t>(mag / 100));
  const unsigned frac = static_cast<unsigned>(mag % 100);
  if (style != Style::Plain) whole = GroupThousands(whole);
  std::string out = neg ? "-" : "";
  if (style == Style::Currency) out += "$";
  out += whole;
  out += '.';
  out += char('0' + frac / 10);
  out += char('0' + frac % 10);
  return out;
}

Money Money::operator-() const {
  if (raw_ == kMin) throw Error("Currency value out of range");
  return Money(-raw_);
}
Money Money::operator+(Money o) const { return Money(Checked(i128(raw_) + o.raw_)); }
Money Money::operator-(Money o) const { return Money(Checked(i128(raw_) - o.raw_)); }
Money Money::operator*(int64_t f) const { return Money(Checked(i128(raw_) * f)); }
// Both compound forms use the checked operators, and the assignment happens only after the sum
// succeeds, so an overflow throws and leaves the object unchanged.
Money& Money::operator+=(Money o) { return *this = *this + o; }
Money& Money::operator-=(Money o) { return *this = *this - o; }

namespace {

// One section of a numeric mask, split into the text before the number, the number
// pattern and the text after it.
struct MaskSection {
  // Literal text before the first number character is the prefix; everything after the number ends
  // is the suffix.
  std::string prefix, suffix;
  bool thousands = false;
  int minInt = 0;  // count of '0' before the point
  int minDec = 0;  // count of '0' after the point
  int maxDec = 0;  // count of '0' or '#' after the point
  bool hasNumber = false;
};

// Quoted text is copied without its quotes, and an unclosed quote runs to the end of the section.
// Once the number has ended, any further '0', '#' or ',' is copied as text, and so is a second
// '.'.
MaskSection ParseSection(std::string_view s) {
  MaskSection m;
  bool inNumber = false, afterPoint = false, done = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      size_t j = s.find(c, i + 1);
      if (j == std::string_view::npos) j = s.size();
      std::string lit(s.substr(i + 1, j - i - 1));
      (m.hasNumber ? m.suffix : m.prefix) += lit;
      i = j;
      continue;
    }
    const bool numChar = c == '0' || c == '#' || c == ',' || (c == '.' && !afterPoint);
    if (numChar && !done) {
      inNumber = true;
      m.hasNumber = true;
      if (c == ',') {
        m.thousands = true;
      } else if (c == '.') {
        afterPoint = true;
      } else if (afterPoint) {
        ++m.maxDec;
        // minDec marks the position of the last '0' after the point, so "0.0#" gives maxDec 2 and
        // minDec 1, while "#.#0" gives 2 and 2.
        if (c == '0') m.minDec = m.maxDec;
      } else if (c == '0') {
        ++m.minInt;
      }
      continue;
    }
    if (inNumber) done = true;
    (m.hasNumber ? m.suffix : m.prefix) += c;
  }
  return m;
}

std::string RenderSection(const MaskSection& m, i128 rawMagnitude) {
  // A section without digit characters, such as the " " zero section, prints only its text.
  if (!m.hasNumber) return m.prefix + m.suffix;
  // Round the magnitude to maxDec decimals, ties to even.
  i128 div = 1;
  // div is 10 to the power of 4 minus maxDec. With two decimals it is 100, so raw 12345678 rounds
  // to 123457 hundredths and prints as "1,234.57" under ",0.00".
  for (int d = m.maxDec; d < 4; ++d) div *= 10;
  i128 scaled = m.maxDec >= 4 ? rawMagnitude : DivRoundEven(rawMagnitude, div);
  i128 pow = 1;
  for (int d = 0; d < std::min(m.maxDec, 4); ++d) pow *= 10;
  const unsigned __int128 whole = scaled / pow;
  unsigned __int128 frac = scaled % pow;
  // A zero whole part prints nothing unless minInt asks for zeros, so "#.00" renders 0.5 as ".50"
  // and "0.00" renders it as "0.50".
  std::string intText = whole == 0 ? "" : std::to_string(static_cast<uint64_t>(whole));
  while (static_cast<int>(intText.size()) < m.minInt) intText.insert(0, "0");
  if (m.thousands) intText = GroupThousands(intText);
  std::string fracText;
  if (m.maxDec > 0) {
    fracText = std::to_string(static_cast<uint64_t>(frac));
    fracText.insert(0, std::min(m.maxDec, 4) - fracText.size(), '0');
    // Trailing zero decimals are dropped down to minDec, so "0.0#" renders 1.5 as "1.5" and 1.25
    // as "1.25".
    while (static_cast<int>(fracText.size()) > m.minDec && !fracText.empty() &&
           fracText.back() == '0')
      fracText.pop_back();
  }
  std::string out = m.prefix + intText;
  // The point is printed only when some decimals remain.
  if (!fracText.empty()) out += "." + fracText;
  return out + m.suffix;
}

}  // namespace

std::string FormatMoneyMask(Money amount, std::string_view mask) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  bool quoted = false;
  char quote = 0;
  // Splitting happens only on ';' outside quotes, so a quoted ";" stays literal text.
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    if (quoted) {
      if (c == quote) quoted = false;
    } else if (c == '"' || c == '\'') {
      quoted = true;
      quote = c;
    } else if (c == ';') {
      sections.push_back(mask.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(mask.substr(start));

  const i128 raw = amount.Raw();
  const i128 mag = raw < 0 ? -raw : raw;
  const MaskSection pos = ParseSection(sections[0]);
  // The zero section applies when the amount rounds to zero at the positive section's
  // precision.
  i128 div = 1;
  for (int d = pos.maxDec; d < 4; ++d) div *= 10;
  // With ",0.00", the amount -0.001 rounds to zero and prints "0.00" with no minus sign; when a
  // third section exists, that section is used instead.
  const bool roundsToZero = (pos.maxDec >= 4 ? mag : DivRoundEven(mag, div)) == 0;
  if (roundsToZero && sections.size() >= 3) return RenderSection(ParseSection(sections[2]), 0);
  if (raw < 0 && !roundsToZero) {
    // An empty negative section, as in ",0.00;;Zero", falls back to the positive section with a
    // leading "-".
    if (sections.size() >= 2 && !sections[1].empty())
      return RenderSection(ParseSection(sections[1]), mag);
    return "-" + RenderSection(pos, mag);
  }
  return RenderSection(pos, mag);
}

}  // namespace mb
