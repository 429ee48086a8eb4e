/*
 * Unit tests of the account-structure helpers on a CompanyRow built in memory. They cover stored
 * and displayed account numbers, AccountDefs masks and lookup errors, and class ranges taken from
 * the company's class starts. System account handles and fiscal-year arithmetic are tested too.
 */
#include <gtest/gtest.h>

#include "accounts/account_numbers.h"
#include "accounts/account_structure.h"
#include "core/errors.h"

namespace mb::accounts {
namespace {

// Builds a company with the given digit widths for the six levels, where 0 leaves a level out,
// plus fixed class starts, system codes and a July fiscal start.
CompanyRow Row(std::array<int, 6> sizes) {
  CompanyRow r;
  r.handle = 1;
  r.name = "Test Org";
  for (int i = 0; i < 6; ++i) r.sizes[i] = sizes[i];
  r.costCenterNames[0] = "Department";
  r.costCenterNames[1] = "Site";
  const int64_t starts[8] = {1000, 1500, 1700, 2000, 2500, 3000, 5000, 6000};
  for (int i = 0; i < 8; ++i) r.classStart[i] = starts[i];
  r.classStartEmpty = false;
  r.netAssetClosing = 3000;
  r.dueToDueFrom = 2499;
  r.undepositedFunds = 1000;
  r.fiscalStartMonth = 7;
  return r;
}

TEST(AccountNumbers, StoredAndShownForms) {
  const CompanyRow row = Row({2, 0, 0, 0, 4, 0});
  const auto defs = SegmentDefsOf(row);
  // Fund 1 padded to two digits plus 1010 in four; the levels of width 0 add nothing.
  EXPECT_EQ(StoredAccountNumber(defs, {1, std::nullopt, std::nullopt, std::nullopt, 1010, std::nullopt}),
            "011010");
  SegmentLookup none;
  AccountSegments acct;
  acct.handles = {7, -1, -1, -1, 9, -1};
  const auto sad = StaticAccountDefinitions::FromRow(row);
  // Unknown handles show as zeros; a system object-code handle shows the company's code.
  EXPECT_EQ(DisplayedAccountNumber(acct, none, *sad), "00-0000");
  // A due-to/due-from handle in the object-code slot prints the company's 2499 without any lookup.
  acct.handles[4] = system_accounts::HandleFor(7, system_accounts::kDueToDueFrom);
  EXPECT_EQ(DisplayedAccountNumber(acct, none, *sad), "00-2499");
  EXPECT_EQ(StripHyphens("01-100-6100"), "011006100");
  // With sub accounts in use, an account without one writes the level's zeros.
  const auto withSub = SegmentDefsOf(Row({2, 3, 0, 0, 4, 2}));
  // Widths 2, 3, 4 and 2 give 01, 100, 6100 and 00.
  EXPECT_EQ(StoredAccountNumber(withSub, {1, 100, std::nullopt, std::nullopt, 6100, std::nullopt}),
            "01100610000");
}

TEST(AccountDefs, MasksNamesAndErrors) {
  AccountDefs defs;
  // Before LoadFromRow every lookup throws; SegmentNames reports the GetInfoByIndex text.
  EXPECT_THROW(defs.SegmentByIndex(1), Error);
  try {
    defs.SegmentNames(true);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Error in TAccountDefs.GetInfoByIndex.  AccountDefs not open");
  }
  defs.LoadFromRow(Row({2, 3, 0, 0, 4, 0}));
  // Masks are zeros of each level's width joined by hyphens; the edit mask appends ;0;_.
  EXPECT_EQ(defs.AccountMask(), "00-000-0000");
  EXPECT_EQ(defs.EditMask(), "00-000-0000;0;_");
  EXPECT_EQ(defs.SegmentTitleLine(), "Fund-Department-Object Code");
  EXPECT_EQ(defs.SegmentNames(true), (std::vector<std::string>{"Fund", "Department", "Object Code"}));
  // Name lookup ignores case; an index past the loaded levels gives nullptr, while an unloaded
  // object throws.
  EXPECT_EQ(defs.SegmentByName("object code").level, 5);
  EXPECT_EQ(defs.SegmentByIndex(7), nullptr);
  EXPECT_EQ(defs.SegmentByIndex(2)->format, "%.3d");
  try {
    defs.SegmentByName("Grant");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Error in TAccountDefs.GetInfoByName Grant is not a defined segment");
  }
  defs.LoadFromRow(Row({2, 3, 2, 0, 5, 3}));
  EXPECT_EQ(defs.AccountMask(), "00-000-00-00000-000");
  EXPECT_EQ(MakeSegmentDef(5, 7, "x").mask, "000000");  // never more than six zeros
}

TEST(StaticAccountDefinitions, ClassRanges) {
  const auto d = StaticAccountDefinitions::FromRow(Row({2, 3, 0, 0, 4, 0}));
  ASSERT_TRUE(d);
  struct Case {
    int64_t code;
    int cls;
  } cases[] = {{999, kNoClass},       {1000, kCurrentAssets}, {1499, kCurrentAssets},
               {1500, kFixedAssets},  {1700, kOtherAssets},   {2000, kCurrentLiabilities},
               {2499, kDueToDueFromClass},                    {2500, kLongTermLiabilities},
               {3000, kNetAssets},    {3999, kNetAssets},     {4999, kNetAssets},
               {5000, kIncome},       {6000, kExpense},       {999999, kExpense}};
  // 2499 is the company's due-to/due-from code and gets its own class, though it lies between 2000
  // and 2500; expenses run up to 999999.
  for (const auto& c : cases) EXPECT_EQ(d->ClassOf(c.code), c.cls) << c.code;
  // Checked every seventh number: the other-liabilities range, 3000 to 2999, is empty, so no
  // number lands in it.
  for (int64_t n = 0; n <= 999999; n += 7) EXPECT_NE(d->ClassOf(n), kOtherLiabilities);
  EXPECT_EQ(d->Range(kOtherLiabilities).start, 3000);
  EXPECT_EQ(d->Range(kOtherLiabilities).end, 2999);
  EXPECT_EQ(d->Range(kExpense).end, 999999);
  EXPECT_EQ(d->AccountMask(), "00-000-0000");
  CompanyRow empty = Row({2, 3, 0, 0, 4, 0});
  // With the class starts marked empty, FromRow yields nothing.
  empty.classStartEmpty = true;
  EXPECT_FALSE(StaticAccountDefinitions::FromRow(empty));
}

TEST(SystemAccounts, HandlesTypesAndObjectCodes) {
  using namespace system_accounts;
  const auto d = *StaticAccountDefinitions::FromRow(Row({2, 3, 0, 0, 4, 0}));
  // Each system handle is a per-type base minus the fund handle, e.g. fund 7's due-to/due-from
  // handle is 908999996 - 7 = 908999989.
  EXPECT_EQ(HandleFor(7, kDueToDueFrom), 908999996 - 7);
  EXPECT_EQ(HandleFor(7, kUndepositedFunds), 906999996 - 7);
  EXPECT_EQ(TypeOf(908999996 - 7), kDueToDueFrom);
  EXPECT_EQ(TypeOf(906999996 - 7), kUndepositedFunds);
  EXPECT_EQ(TypeOf(907999995 - 7), kNetAssetClosing);
  EXPECT_EQ(TypeOf(905999996 - 7), kExcess);
  EXPECT_EQ(TypeOf(904999996 - 7), kExcessCurrentYear);
  // 910000000 is an ordinary handle; HandleFor gives -1 for the ordinary type and throws for type
  // 6.
  EXPECT_EQ(TypeOf(910000000), kOrdinary);
  EXPECT_EQ(HandleFor(7, kOrdinary), -1);
  EXPECT_THROW(HandleFor(7, 6), Error);
  // SystemObjectCode maps a system handle back to the company's code; an ordinary handle gives -1.
  EXPECT_EQ(d.SystemObjectCode(908999996 - 7), 2499);
  EXPECT_EQ(d.SystemObjectCode(906999996 - 7), 1000);
  EXPECT_EQ(d.SystemObjectCode(905999996 - 7), 3000);
  EXPECT_EQ(d.SystemObjectCode(910000000), -1);
  try {
    d.SystemObjectCodeOfType(8);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "8 is undefined in TStaticAccountDefinitions.GetSystemObjectCode");
  }
  // The fund list may carry spaces; each handle is the net-asset-closing base 907999995 minus
  // funds 1, 2 and 3.
  EXPECT_EQ(HandlesForFunds("1, 2,3", kNetAssetClosing),
            (std::vector<int64_t>{907999994, 907999993, 907999992}));
  EXPECT_TRUE(IsUndepositedFundsAccount(906999996 - 7));
  EXPECT_FALSE(IsUndepositedFundsAccount(906999996));
  EXPECT_EQ(d.SystemAccount(kDueToDueFrom).name, "Due To/Due From");
}

TEST(FiscalYear, StartNumberAndPeriod) {
  const Date march = Date::Ymd(2005, 3, 15), july = Date::Ymd(2005, 7, 15);
  // With a July start, March 2005 is period 9 of the year that began in July 2004 and is numbered
  // 2005; July 2005 opens year 2006.
  EXPECT_EQ(FiscalYearNumber(march, 7), 2005);
  EXPECT_EQ(FiscalPeriodOf(march, 7).period, 9);
  EXPECT_EQ(FiscalPeriodOf(march, 7).yearBegan, 2004);
  EXPECT_EQ(FiscalYearNumber(july, 7), 2006);
  EXPECT_EQ(FiscalPeriodOf(july, 7).period, 1);
  EXPECT_EQ(FiscalYearStart(Date::Ymd(2006, 3, 15), 7), Date::Ymd(2005, 7, 1));
  // A January start makes the fiscal year the calendar year.
  EXPECT_EQ(FiscalYearNumber(july, 1), 2005);
  EXPECT_EQ(FirstDayOfFiscalYear(2006, 7), Date::Ymd(2005, 7, 1));
  EXPECT_EQ(FirstDayOfFiscalYear(2006, 1), Date::Ymd(2006, 1, 1));
}

}  // namespace
}  // namespace mb::accounts
