/*
 * Checks Money, an amount kept as a signed 64-bit count of ten-thousandths of a unit, so that
 * 12.34 is raw 123400. The tests cover parsing user text, formatting in three styles and in report
 * masks, rounding to cents, exact sums that refuse overflow, and conversion from doubles. Each
 * table test runs every row through one call and tags any failure with its input, so a bad row
 * names itself.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/money.h"

namespace mb {
namespace {

// One parse row holds the input text, whether Parse must succeed, and the raw ten-thousandths
// expected on success. The raw value is never read for rows that must fail.
struct ParseCase {
  const char* text;
  bool ok;
  int64_t raw;
};

TEST(Money, ParsesUserText) {
  // The largest accepted text, 922337203685477.5807, is exactly INT64_MAX ten-thousandths. One
  // more raw unit must be refused, not wrapped. In the tie rows the fifth decimal is a lone 5:
  // 1.23455 is raw 12345.5 and rounds to even 12346, while 1.23445 is 12344.5 and stays 12344.
  const ParseCase cases[] = {
      {"0", true, 0},
      {"12.34", true, 123400},
      {"-12.34", true, -123400},
      {"(12.34)", true, -123400},
      {"$1,234.56", true, 12345600},
      {"-$1,234.56", true, -12345600},
      {"$-5", true, -50000},
      {"1,234,567.8", true, 12345678000},
      {".5", true, 5000},
      {"5.", true, 50000},
      {"  7.25  ", true, 72500},
      {"+3", true, 30000},
      {"1.23455", true, 12346},   // tie, odd fourth digit: up to even
      {"1.23445", true, 12344},   // tie, even fourth digit: stays
      {"1.234451", true, 12345},  // above the tie
      {"-1.23455", true, -12346},
      {"0.00005", true, 0},        // tie at zero stays even
      {"0.00015", true, 2},
      {"922337203685477.5807", true, INT64_MAX},
      {"922337203685477.5808", false, 0},  // overflow refused
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"1,23.00", false, 0},   // bad grouping
      {"12,345,67", false, 0},
      {",123", false, 0},
      {"1.2.3", false, 0},
      {"12a", false, 0},
      {"(-5)", false, 0},
      {"(5", false, 0},
  };
  for (const auto& c : cases) {
    auto m = Money::Parse(c.text);
    EXPECT_EQ(m.has_value(), c.ok) << c.text;
    // Raw is compared only when both the parse and the row expect success. A wrongly accepted
    // input then fails once on has_value, not twice.
    if (m && c.ok) {
      EXPECT_EQ(m->Raw(), c.raw) << c.text;
    }
  }
}

// Each row gives one raw value and its text in all three styles. The -50 row is -0.005, a cents
// tie that rounds to even zero, and it must print without a minus sign.
TEST(Money, FormatsWithAndWithoutSeparators) {
  struct Case {
    int64_t raw;
    const char* plain;
    const char* thousands;
    const char* currency;
  } cases[] = {
      {0, "0.00", "0.00", "$0.00"},
      {12345600, "1234.56", "1,234.56", "$1,234.56"},
      {-12345600, "-1234.56", "-1,234.56", "-$1,234.56"},
      {1234567890000, "123456789.00", "123,456,789.00", "$123,456,789.00"},
      {125, "0.01", "0.01", "$0.01"},    // 0.0125 -> 0.01 (tie to even)
      {135, "0.01", "0.01", "$0.01"},    // 0.0135 -> 0.01 (below tie)
      {150, "0.02", "0.02", "$0.02"},    // 0.015 -> 0.02 (tie to even)
      {250, "0.02", "0.02", "$0.02"},    // 0.025 -> 0.02 (tie to even)
      {-50, "0.00", "0.00", "$0.00"},    // -0.005 rounds to zero: no "-0.00"
  };
  // All three styles must round and sign the same raw value identically. They differ only in group
  // separators and the leading currency sign, which goes after the minus sign.
  for (const auto& c : cases) {
    const Money m = Money::FromRaw(c.raw);
    EXPECT_EQ(m.Format(Money::Style::Plain), c.plain) << c.raw;
    EXPECT_EQ(m.Format(Money::Style::Thousands), c.thousands) << c.raw;
    EXPECT_EQ(m.Format(Money::Style::Currency), c.currency) << c.raw;
  }
}

// Rounding to cents uses ties to even: 12350 is 123.5 cents and rounds to 124, while 12250 is
// 122.5 cents and rounds to 122. Truncation drops toward zero in both signs, so -12399 becomes
// -12300. Cents() rounds, so 12351, which is 123.51 cents, gives 124.
TEST(Money, RoundsAndTruncatesToCents) {
  EXPECT_EQ(Money::FromRaw(12350).RoundedToCents().Raw(), 12400);   // 1.235 -> 1.24
  EXPECT_EQ(Money::FromRaw(12250).RoundedToCents().Raw(), 12200);   // 1.225 -> 1.22
  EXPECT_EQ(Money::FromRaw(-12350).RoundedToCents().Raw(), -12400);
  EXPECT_EQ(Money::FromRaw(12399).TruncatedToCents().Raw(), 12300);
  EXPECT_EQ(Money::FromRaw(-12399).TruncatedToCents().Raw(), -12300);
  EXPECT_EQ(Money::FromRaw(12351).Cents(), 124);
}

// Each addend of 33 raw is 0.0033, so 1000 of them give exactly 33000. Negating INT64_MIN has no
// positive counterpart, and FromUnits multiplies by 10000, so INT64_MAX / 100 units also overflow;
// all of these throw Error.
TEST(Money, SumsExactlyAndRefusesOverflow) {
  // A thousand thirds of a cent sum exactly where a double would drift.
  Money sum;
  for (int i = 0; i < 1000; ++i) sum += Money::FromRaw(33);
  EXPECT_EQ(sum.Raw(), 33000);
  EXPECT_EQ((Money::FromUnits(10) - Money::FromCents(1)).Format(), "9.99");
  EXPECT_THROW(Money::FromRaw(INT64_MAX) + Money::FromRaw(1), Error);
  EXPECT_THROW(-Money::FromRaw(INT64_MIN), Error);
  EXPECT_THROW(Money::FromUnits(INT64_MAX / 100), Error);
  EXPECT_THROW(Money::FromRaw(INT64_MAX) * 2, Error);
}

// MulDiv computes raw * n / d rounded half to even. 100 units is raw 1000000, and a third of it is
// 333333.33, giving 333333. The sign of the divisor carries through: 7 / -2 is -3.5, giving -4. A
// zero divisor throws.
TEST(Money, MulDivRoundsTiesToEven) {
  EXPECT_EQ(Money::FromUnits(100).MulDiv(1, 3).Raw(), 333333);  // 33.3333
  EXPECT_EQ(Money::FromRaw(5).MulDiv(1, 2).Raw(), 2);            // 2.5 -> 2
  EXPECT_EQ(Money::FromRaw(7).MulDiv(1, 2).Raw(), 4);            // 3.5 -> 4
  EXPECT_EQ(Money::FromRaw(-7).MulDiv(1, 2).Raw(), -4);
  EXPECT_EQ(Money::FromRaw(7).MulDiv(1, -2).Raw(), -4);
  EXPECT_THROW(Money::FromRaw(1).MulDiv(1, 0), Error);
}

// 0.1 + 0.2 is slightly above 0.3 as a double and still rounds to raw 3000. Values outside the
// int64 raw range and NaN throw instead of converting.
TEST(Money, ConvertsFromDoubleWithNamedRounding) {
  EXPECT_EQ(Money::RoundedFromDouble(0.1 + 0.2).Raw(), 3000);
  EXPECT_EQ(Money::RoundedFromDouble(-19.99).Raw(), -199900);
  EXPECT_THROW(Money::RoundedFromDouble(1e300), Error);
  EXPECT_THROW(Money::RoundedFromDouble(std::nan("")), Error);
}

// ToString keeps at least two decimals and shows four only when the last two are non-zero.
// INT64_MIN must format even though negating it would overflow.
TEST(Money, ToStringKeepsFourDecimalsWhenNeeded) {
  EXPECT_EQ(Money::FromRaw(12345).ToString(), "1.2345");
  EXPECT_EQ(Money::FromRaw(12300).ToString(), "1.23");
  EXPECT_EQ(Money::FromRaw(-10000).ToString(), "-1.00");
  EXPECT_EQ(Money::FromRaw(INT64_MIN).ToString(), "-922337203685477.5808");
}

// The cases show that masks split on ';' into positive, negative and zero sections. The zero
// section is chosen when the amount shows as zero at the mask's precision. A literal minus in the
// negative section replaces the automatic one, '#' marks optional digits, and quoted text is
// copied as-is.
TEST(Money, FormatsReportMasks) {
  struct Case {
    int64_t raw;
    const char* mask;
    const char* out;
  } cases[] = {
      {12345600, ",0.00", "1,234.56"},
      {12345600, "$,0.00", "$1,234.56"},
      {-12345600, "$,0.00", "-$1,234.56"},
      {-12345600, "#,0.00;(#,0.00)", "(1,234.56)"},
      {0, "#,0.00;(#,0.00); ", " "},
      {40, "#,0.00;(#,0.00); ", " "},  // 0.004 shows as zero
      {12345600, "$#,0.00;($#,0.00)", "$1,234.56"},
      {-12345600, "$#,0.00;($#,0.00)", "($1,234.56)"},
      {-5000, ",0.00;-,0.00", "-0.50"},
      {12345600, "0.00", "1234.56"},
      {12345678, "#,##0.0000", "1,234.5678"},
      {1234500, "#,0.##", "123.45"},
      {1230000, "#,0.##", "123"},
      {12345600, "\"Total: \",0.00", "Total: 1,234.56"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatMoneyMask(Money::FromRaw(c.raw), c.mask), c.out) << c.mask << " " << c.raw;
}

}  // namespace
}  // namespace mb
