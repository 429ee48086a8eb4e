// Money: an exact currency amount held as a signed 64-bit count of ten-thousandths.
//
// Every amount in the books is a Money. Sums are exact; every conversion that can lose
// precision names its rounding (RoundToCents, RoundedFromDouble, Truncated...). There is
// deliberately no constructor from double.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mb {

class Money {
 public:
  static constexpr int64_t kScale = 10000;  // ten-thousandths per unit

  constexpr Money() = default;

  // Raw count of ten-thousandths, as stored.
  static constexpr Money FromRaw(int64_t raw) { return Money(raw); }
  // Whole units (dollars). Throws on overflow.
  static Money FromUnits(int64_t units);
  // Whole cents. Throws on overflow.
  static Money FromCents(int64_t cents);
  // A floating value (legacy stored currency, percentages), rounded to the nearest
  // ten-thousandth with ties to even. Throws on overflow or a non-finite value.
  static Money RoundedFromDouble(double value);

  // Parses user text: optional sign or parentheses, optional "$", thousands separators
  // between digit groups, any number of decimals (more than four are rounded to the
  // nearest, ties to even). Empty text is not an amount. Returns nullopt on anything else,
  // including an amount too large for 64 bits.
  static std::optional<Money> Parse(std::string_view text);

  constexpr int64_t Raw() const { return raw_; }
  // Approximate value for display-only arithmetic such as chart scaling.
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }

  constexpr bool IsZero() const { return raw_ == 0; }
  constexpr bool IsNegative() const { return raw_ < 0; }
  Money Abs() const;

  // Rounds to whole cents, nearest, ties to even.
  Money RoundedToCents() const;
  // Drops the fraction below a cent toward zero.
  Money TruncatedToCents() const;
  // Rounds to whole cents and returns the count of cents.
  int64_t Cents() const { return RoundedToCents().raw_ / 100; }

  // Multiplies by num/den, rounding the exact result to the nearest ten-thousandth with
  // ties to even. Throws on overflow or a zero denominator.
  Money MulDiv(int64_t num, int64_t den) const;

  // Plain text with at least two and at most four decimals, no separators: "-1234.5", shown
  // as "-1234.50". Used for stored text and messages.
  std::string ToString() const;

  // Fixed two decimals, rounded ties to even.
  enum class Style { Plain, Thousands, Currency };
  // Plain "1234.56", Thousands "1,234.56", Currency "$1,234.56"; negatives get a leading "-".
  std::string Format(Style style = Style::Thousands) const;

  Money operator-() const;
  Money operator+(Money other) const;
  Money operator-(Money other) const;
  Money operator*(int64_t factor) const;
  Money& operator+=(Money other);
  Money& operator-=(Money other);

  constexpr auto operator<=>(const Money&) const = default;  // NOLINT(modernize-use-nullptr)

 private:
  constexpr explicit Money(int64_t raw) : raw_(raw) {}
  int64_t raw_ = 0;
};

// The largest amount a journal row may hold either way: 999,999,999.99. Far beyond any
// realistic book, and small enough that a sum over a journal of millions of rows stays
// inside 64 bits.
inline constexpr Money kLargestLineAmount = Money::FromRaw(9'999'999'999'900);

// Money typed by a user or read from an import file. Besides what Money::Parse accepts it
// must have at most two decimals (zeros past the cents aside: "10.500" is 10.50) and lie
// within kLargestLineAmount, so that cents truncation later never hides anything.
struct EnteredAmount {
  enum class Problem { kNone, kNotAnAmount, kTooManyDecimals, kTooLarge };
  std::optional<Money> amount;  // set when problem is kNone
  Problem problem = Problem::kNone;
};
EnteredAmount ParseEnteredAmount(std::string_view text);
// The refusal for a problem of `text` typed as `field`:
//   "'<text>' is not an amount."
//   "The <field> '<text>' has more than two decimals."
//   "The <field> '<text>' is larger than 999,999,999.99."
std::string EnteredAmountMessage(EnteredAmount::Problem problem, std::string_view field,
                                 std::string_view text);

// Formats an amount with a numeric mask of up to three sections "positive;negative;zero",
// as used by reports: '0' a required digit, '#' an optional digit, ',' anywhere before the
// point turns on thousands separators, '.' the decimal point, text in quotes and any other
// character copied. The negative section prints the absolute value; with one section a
// negative amount gets a leading "-". Examples: ",0.00", "$,0.00", "#,0.00;(#,0.00); ".
std::string FormatMoneyMask(Money amount, std::string_view mask);

}  // namespace mb
