/*
 * Tests TqxAccountListing, which picks accounts from the cached chart by kind flags, receivable
 * types, object code range and inactive state, and gives them as "number name" texts or rows in a
 * MemTable target. The fixture's constructor runs before each TEST_F and marks object code 5010 as
 * an in-kind control. Other tests check when the cached chart is reread, super accounts over
 * sub-accounts, TdmChartOfAccounts deactivating and activating accounts, and ControlAccountTypes
 * names and ids.
 */
#include <gtest/gtest.h>

#include "accounts/account_listing.h"
#include "accounts/chart_of_accounts.h"
#include "accounts/control_account_types.h"
#include "support/books_fixture.h"

namespace mb::accounts {
namespace {

class AccountLists : public ::testing::Test {
 protected:
  // The value 4 is the id that the built-in "In Kind Transfer" type has in the last test.
  AccountLists() {
    // 5010 controls in-kind transfers (receivables object code 1200 is of type R).
    f.Books().Execute(
        "UPDATE \"Segments\" SET \"Controls Journal\" = 4 WHERE \"PKey_Segment\" = :h",
        {{"h", Value(f.Segment(kObjectCodeLevel, 5010))}});
  }

  // A fresh listing is made on each call, so flags set in one case do not carry into the next; all
  // of them share the fixture's chart cache.
  TqxAccountListing List() {
    return TqxAccountListing(f.Services().ChartOfAccountsCache(), f.Books(),
                             f.Services().Definitions());
  }
  // ListText gives "number name", e.g. "01-100-1010 Checking", so the expectations read as the
  // user sees the accounts.
  static std::vector<std::string> Texts(const std::vector<ChartEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(TqxAccountListing::ListText(e));
    return out;
  }

  test::BooksFixture f;
};

// Bank controls alone give four Checking accounts, one per fund and department (01/02 by 100/200).
// IncludeUndeposited then adds each fund's 1000 account, and the result stays in account-number
// order.
TEST_F(AccountLists, BankAccountsWithAndWithoutUndepositedFunds) {
  auto list = List();
  list.IncludeBankControlAccounts = true;
  EXPECT_EQ(Texts(list.Accounts()),
            (std::vector<std::string>{"01-100-1010 Checking", "01-200-1010 Checking",
                                      "02-100-1010 Checking", "02-200-1010 Checking"}));
  list.IncludeUndeposited = true;
  EXPECT_EQ(Texts(list.Accounts()),
            (std::vector<std::string>{"01-000-1000 Undeposited Funds", "01-100-1010 Checking",
                                      "01-200-1010 Checking", "02-000-1000 Undeposited Funds",
                                      "02-100-1010 Checking", "02-200-1010 Checking"}));
}

// Each case turns on one flag on a fresh listing and checks the count and the first text. The
// counts 2, 4 and 8 are one account per fund, one per fund and department, and two object codes
// (6010, 6100) over four fund-department pairs. Super accounts give none in this chart.
TEST_F(AccountLists, EachFlagListsItsOwnKindOfAccount) {
  struct Case {
    bool TqxAccountListing::*flag;
    size_t count;
    std::string first;
  } cases[] = {
      {&TqxAccountListing::IncludeNetAsset, 2, "01-000-3000 Net Asset Closing"},
      {&TqxAccountListing::IncludeFundBalancing, 2, "01-000-2499 Due To/Due From"},
      {&TqxAccountListing::IncludeUndeposited, 2, "01-000-1000 Undeposited Funds"},
      {&TqxAccountListing::IncludePayableControlAccounts, 4, "01-100-2010 Accounts Payable"},
      {&TqxAccountListing::IncludeReceivableControlAccounts, 4, "01-100-1200 Accounts Receivable"},
      {&TqxAccountListing::IncludeInKindControlAccounts, 4, "01-100-5010 Contributions"},
      {&TqxAccountListing::IncludeNonControlAccounts, 8, "01-100-6010 Salaries"},
      {&TqxAccountListing::IncludeSuperAccounts, 0, ""},
  };
  for (const auto& c : cases) {
    auto list = List();
    list.*(c.flag) = true;
    const auto texts = Texts(list.Accounts());
    // Streaming c.first labels a failure with the case it came from.
    EXPECT_EQ(texts.size(), c.count) << c.first;
    if (!texts.empty()) {
      EXPECT_EQ(texts.front(), c.first);
    }
  }
  auto list = List();
  list.IncludeReceivableControlAccounts = true;
  // Restricting receivables to rtEdu and rtMedi empties the list, since the fixture's comment
  // gives receivables 1200 type R.
  list.ReceivableTypes = {rtEdu, rtMedi};
  EXPECT_TRUE(list.Accounts().empty());
}

TEST_F(AccountLists, InactiveAccountsAndObjectCodeRange) {
  // The account is marked inactive straight in the table. MarkStale is then needed, or the listing
  // would keep the cached chart, as the caching test shows.
  f.Books().Execute("UPDATE \"qxCOAInfo_V1\" SET \"IsInActive\" = 1 WHERE \"KAccountNumber\" = :h",
                    {{"h", Value(f.Account("01-100-6100"))}});
  f.Services().ChartOfAccountsCache().MarkStale();
  auto list = List();
  list.IncludeNonControlAccounts = true;
  // A minimum of 6050 drops the four 6010 accounts, and the inactive 01-100-6100 is hidden by
  // default, leaving three.
  list.MinObjectCode = 6050;
  EXPECT_EQ(Texts(list.Accounts()),
            (std::vector<std::string>{"01-200-6100 Supplies", "02-100-6100 Supplies",
                                      "02-200-6100 Supplies"}));
  // IncludeInactive brings back the fourth 6100; InactiveOnly then keeps just that one.
  list.IncludeInactive = true;
  EXPECT_EQ(list.Accounts().size(), 4u);
  list.InactiveOnly = true;
  EXPECT_EQ(Texts(list.Accounts()), (std::vector<std::string>{"01-100-6100 Supplies"}));
  list.InactiveOnly = false;
  list.MinObjectCode = 0;
  list.MaxObjectCode = 6050;
  EXPECT_EQ(list.Accounts().size(), 4u);  // 6010 in both funds and departments
}

// With a target set, Refresh fills it and returns the row count. The first row shows the columns:
// AccountNumber "011006010" is the number without separators, and ObjectCodeNumber 6010 is its
// object code.
TEST_F(AccountLists, CachedChartIsReusedUntilMarkedStale) {
  auto list = List();
  list.IncludeNonControlAccounts = true;
  list.UseShortName = true;
  store::MemTable target;
  TqxAccountListing::DefineTarget(target);
  list.TargetMemoryData = &target;
  EXPECT_EQ(list.Refresh(), 8);
  target.First();
  EXPECT_EQ(target.FieldByName("AccountNumberName").AsString(), "01-100-6010 Salaries");
  EXPECT_EQ(target.FieldByName("hAccount").AsInteger(), f.Account("01-100-6010"));
  EXPECT_EQ(target.FieldByName("AccountNumber").AsString(), "011006010");
  EXPECT_EQ(target.FieldByName("ObjectCodeNumber").AsInteger(), 6010);

  // The new account 01-100-6200 is in the books, but Refresh keeps returning 8 until the cache is
  // marked stale, and then returns 9.
  const int64_t travel = f.AddSegment(kObjectCodeLevel, 6200, "Travel");
  (void)travel;
  f.Link(1, 100, 6200);
  EXPECT_EQ(list.Refresh(), 8);  // still the cached chart
  f.Services().ChartOfAccountsCache().MarkStale();
  EXPECT_EQ(list.Refresh(), 9);
  // The mask follows the 2-3-4 digit parts of the numbers shown, with no sub-account part,
  // matching HasSubAccounts being false.
  EXPECT_EQ(list.EditMask(), "00-000-0000;0;_");
  EXPECT_FALSE(list.HasSubAccounts());
}

TEST(SuperAccounts, ObjectCodeWithSubAccountsListsOnlyWithTheFlag) {
  test::CompanyFixture f;
  company::NewCompanyOptions o;
  o.sizes[5] = 2;
  // Setting sizes[5] = 2 gives the two-digit last part seen in "01-100-6100-01".
  f.Create("Sub Org", o);
  auto& db = f.Books();
  // add inserts a segment and returns its new row id, which is then used as a parent and in the
  // account rows.
  auto add = [&](int level, int64_t number, int64_t parent) {
    db.Execute(
        "INSERT INTO \"Segments\" (\"FKey_Parent\", \"Segment\", \"SegmentNumber\", \"Name\", "
        "\"Short Name\") VALUES (:p, :l, :n, 'Seg', 'Seg')",
        {{"p", Value(parent)}, {"l", Value(level)}, {"n", Value(number)}});
    return db.ScalarValue("SELECT last_insert_rowid()").AsInteger();
  };
  const int64_t fund = add(kFundLevel, 1, 0), dept = add(kCostCenter1Level, 100, 0);
  const int64_t oc = add(kObjectCodeLevel, 6100, 0), sub = add(kSubAccountLevel, 1, oc);
  // There are two accounts: 910000000 on object code 6100 alone (Sub Account 0) and 910000001 with
  // sub-account 01.
  db.Execute(
      "INSERT INTO \"qxCOAInfo_V1\" (\"KAccountNumber\", \"AccountNumber\", \"Fund\", \"Cost "
      "Center 1\", "
      "\"Cost Center 2\", \"Cost Center 3\", \"Object Code\", \"Sub Account\") VALUES "
      "(910000000, '01100610000', :f, :d, -1, -1, :o, 0), (910000001, '01100610001', :f, :d, -1, "
      "-1, :o, :s)",
      {{"f", Value(fund)}, {"d", Value(dept)}, {"o", Value(oc)}, {"s", Value(sub)}});
  TqxAccountListing list(f.Services().ChartOfAccountsCache(), db, f.Services().Definitions());
  list.IncludeNonControlAccounts = true;
  // Non-control listing shows only the sub-account's account, its text joining the two segment
  // names. The bare object-code account appears only with IncludeSuperAccounts.
  ASSERT_EQ(list.Accounts().size(), 1u);
  EXPECT_EQ(TqxAccountListing::ListText(list.Accounts()[0]), "01-100-6100-01 Seg - Seg");
  list.IncludeNonControlAccounts = false;
  list.IncludeSuperAccounts = true;
  ASSERT_EQ(list.Accounts().size(), 1u);
  EXPECT_EQ(list.Accounts()[0].handle, 910000000);
}

TEST_F(AccountLists, DeactivatingAndActivatingAccounts) {
  TdmChartOfAccounts dm(f.Services().ChartOfAccountsCache(), f.Books(), f.Services().Definitions(),
                        f.Prompts());
  // The model starts on active accounts with Deactivate as its command. Running it with no handles
  // only warns, and answering No leaves all 30.
  EXPECT_EQ(dm.Accounts().size(), 30u);
  EXPECT_EQ(dm.CommandCaption(), "Deactivate");
  EXPECT_FALSE(dm.RunCommand({}));
  EXPECT_EQ(f.Prompts().LastText(),
            "You have not selected any accounts to Deactivate.  Please click on the account or "
            "accounts first and then click on the Deactivate button.");
  const int64_t a = f.Account("01-100-6100"), b = f.Account("02-100-6100");
  f.Prompts().AnswerNo();
  EXPECT_FALSE(dm.RunCommand({a, b}));
  EXPECT_EQ(f.Prompts().LastText(),
            "If you deactivate these accounts they cannot be used in any future postings, however, "
            "any amounts currently posted will remain and will be shown on your financial "
            "statements.  Do you wish to deactivate these accounts?");
  EXPECT_EQ(dm.Accounts().size(), 30u);
  f.Prompts().AnswerYes();
  // Yes deactivates both accounts, so 28 active ones remain.
  EXPECT_TRUE(dm.RunCommand({a, b}));
  EXPECT_EQ(dm.Accounts().size(), 28u);

  // Inactive-only mode flips the command to Activate and lists the two deactivated accounts. The
  // confirmation is worded for one account here and for several above. Activating one leaves a
  // single inactive row in the table.
  dm.SetInactiveOnly(true);
  EXPECT_EQ(dm.CommandCaption(), "Activate");
  ASSERT_EQ(dm.Accounts().size(), 2u);
  f.Prompts().AnswerYes();
  EXPECT_TRUE(dm.RunCommand({a}));
  EXPECT_EQ(f.Prompts().LastText(),
            "If you activate this account it can be used in any future postings.  Do you wish to "
            "activate this account?");
  EXPECT_EQ(dm.Accounts().size(), 1u);
  EXPECT_EQ(f.Books()
                .ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\" WHERE \"IsInActive\" = 1")
                .AsInteger(),
            1);
}

TEST(ControlAccountTypesTest, BuiltInTypesAreRegisteredAtStartUp) {
  test::CompanyFixture f;  // the program's services write them when they start
  ControlAccountTypes types(f.GetRegistry());
  EXPECT_EQ(types.List(),
            (std::vector<std::pair<std::string, int64_t>>{
                {"Bank", 1}, {"In Kind Transfer", 4}, {"Payables", 3}, {"Receivables", 2}}));
  // Names are matched regardless of case ("payables" finds 3), an unknown name gives -1, and SetId
  // makes the new type findable by name and by id.
  EXPECT_EQ(types.IdOf("payables"), 3);
  EXPECT_EQ(types.IdOf("Grants"), -1);
  types.SetId("Grants", 5);
  EXPECT_EQ(types.IdOf("Grants"), 5);
  EXPECT_EQ(types.NameOf(5), "Grants");
}

}  // namespace
}  // namespace mb::accounts
