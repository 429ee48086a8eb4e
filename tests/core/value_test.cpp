/*
 * Tests Value, which is built from nothing, an integer, Money, a Date, a bool or text, and
 * converts between those kinds on request. It also compares values across numeric kinds. The last
 * test covers the Sprintf and WrappedErrorText message helpers.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/format.h"
#include "core/value.h"

namespace mb {
namespace {

// An empty Value converts to 0, "" and false. Money converts to an integer with ties to even: raw
// 25000 is 2.5 and gives 2. Dates read and print as MM/DD/YYYY. Text that does not parse throws
// Error instead of falling back to a default.
TEST(Value, ConvertsBetweenKinds) {
  EXPECT_EQ(Value().AsInteger(), 0);
  EXPECT_EQ(Value().AsString(), "");
  EXPECT_FALSE(Value().AsBool());
  EXPECT_EQ(Value(5).AsMoney(), Money::FromUnits(5));
  EXPECT_EQ(Value("1,234.50").AsMoney(), Money::FromRaw(12345000));
  EXPECT_EQ(Value(Money::FromRaw(12345000)).AsString(), "1234.50");
  EXPECT_EQ(Value(Money::FromRaw(25000)).AsInteger(), 2);  // 2.5 -> 2, ties to even
  EXPECT_EQ(Value("01/06/2026").AsDate(), Date::Ymd(2026, 1, 6));
  EXPECT_EQ(Value(Date::Ymd(2026, 1, 6)).AsString(), "01/06/2026");
  EXPECT_EQ(Value(true).AsString(), "True");
  EXPECT_TRUE(Value("True").AsBool());
  EXPECT_FALSE(Value("0").AsBool());
  EXPECT_EQ(Value(" 42 ").AsInteger(), 42);
  EXPECT_THROW(Value("4x").AsInteger(), Error);
  EXPECT_THROW(Value("12/40/2026").AsDate(), Error);
  EXPECT_THROW(Value("maybe").AsBool(), Error);
}

// Compare returns negative, zero or positive. Integer and money compare by exact value, so raw
// 19999 (1.9999) is below 2. Empty sorts before 0, and the third argument selects case-insensitive
// text comparison. Equality never treats the text "3" as the number 3.
TEST(Value, ComparesNumbersExactlyAcrossKinds) {
  EXPECT_EQ(Value::Compare(Value(2), Value(Money::FromUnits(2))), 0);
  EXPECT_LT(Value::Compare(Value(Money::FromRaw(19999)), Value(2)), 0);
  EXPECT_LT(Value::Compare(Value(), Value(0)), 0);  // empty sorts first
  EXPECT_EQ(Value::Compare(Value("abc"), Value("ABC"), true), 0);
  EXPECT_NE(Value::Compare(Value("abc"), Value("ABC"), false), 0);
  EXPECT_TRUE(Value(3) == Value(Money::FromUnits(3)));
  EXPECT_FALSE(Value(3) == Value("3"));
}

// %s takes both std::string and C strings, and %d takes the integer arguments.
TEST(Format, FillsMessagePatterns) {
  EXPECT_EQ(Sprintf("Duplicate Account Number: %s %d", std::string("0110010"), 910000003),
            "Duplicate Account Number: 0110010 910000003");
  EXPECT_EQ(Sprintf("Must be a %s Account in range %d to %d", "Expense", 6000, 999999),
            "Must be a Expense Account in range 6000 to 999999");
  EXPECT_EQ(WrappedErrorText("disk full", "SaveTransaction"),
            "Error disk full raised in SaveTransaction");
}

}  // namespace
}  // namespace mb
