// The general ledger activity report: opening lines, a check's bank line added into one,
// unprinted checks, deposit classes without names, the masks, the filters and the layout's
// running balance.
#include "reports/gl_activity.h"

#include <gtest/gtest.h>

#include "../journal/engine_fixture.h"
#include "reports/report_export.h"

namespace mb::reports {
namespace {

using test::EngineFixture;

Money M(const char* text) { return *Money::Parse(text); }

class GlActivityTest : public ::testing::Test, public EngineFixture {
 protected:
  GlActivityTest() : EngineFixture(Shape::Check) {}

  void SetBalance(const char* account, const char* amount) {
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :k",
        {{"b", Value(M(amount))}, {"k", Value(Account(account))}});
  }

  int64_t Check(Date d, const std::string& ref, const std::vector<test::LineSpec>& lines) {
    SetShape(Shape::Check);
    const int64_t h = Save(d, ref, Account("01-100-1010"), lines);
    EXPECT_GT(h, 0) << Prompts().LastText();
    return h;
  }

  GlActivityOptions Year() {
    GlActivityOptions o;
    o.start = Date::Ymd(2026, 3, 1);
    o.end = Date::Ymd(2026, 12, 31);
    return o;
  }

  // The lines of one account, by its shown number.
  static std::vector<GlLine> Of(const GlActivity& gl, const std::string& number) {
    std::vector<GlLine> out;
    for (const auto& l : gl.lines)
      if (l.keyAccountName.rfind(number + " ", 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(GlActivityTest, CheckBankLineOpeningOnlyAccountsAndUnprintedChecks) {
  SetBalance("01-100-1010", "1000.00");
  SetBalance("01-200-1200", "250.00");  // only an opening balance
  // Before the range: its balance becomes the opening line of the supplies account.
  Check(Date::Ymd(2026, 2, 1), "999", {{Account("01-200-6100"), "40.00", "early"}});
  Check(Date::Ymd(2026, 4, 2), "1001",
        {{Account("01-100-6100"), "10.00", "paper"},
         {Account("01-100-6010"), "20.00", "wages"},
         {Account("01-100-6100"), "30.00", "toner"}});
  // A check still to be printed credits the pseudo account and is left out.
  const int64_t unprinted =
      Check(Date::Ymd(2026, 4, 3), "TBP", {{Account("01-100-6010"), "5.00", "x"}});
  AlterJournal(
      "UPDATE \"qxJournal_V1\" SET \"FKey_AccountNumber_Credit\" = 909999999 "
      "WHERE \"Key_Transaction\" = :t",
      {{"t", Value(unprinted)}});

  const GlActivity gl = BuildGlActivity(Services(), Year());
  const auto bank = Of(gl, "01-100-1010");
  ASSERT_EQ(bank.size(), 2u);
  EXPECT_TRUE(bank[0].opening);
  EXPECT_EQ(bank[0].journal, "BegBal");
  EXPECT_EQ(bank[0].date, Date::Ymd(2026, 2, 28));
  EXPECT_EQ(bank[0].openingBalance, M("960"));  // 1,000 less the February check
  EXPECT_EQ(bank[1].reference, "1001");
  EXPECT_FALSE(bank[1].debit);
  EXPECT_EQ(bank[1].amount, M("60"));
  EXPECT_EQ(bank[1].journal, "CD");

  const auto supplies = Of(gl, "01-100-6100");
  ASSERT_EQ(supplies.size(), 2u);  // two debits of the same expense account stay apart
  EXPECT_EQ(supplies[0].amount, M("10"));
  EXPECT_EQ(supplies[0].memo, "paper");
  EXPECT_EQ(supplies[1].amount, M("30"));
  const auto wages = Of(gl, "01-100-6010");
  ASSERT_EQ(wages.size(), 1u);  // the unprinted check's line is not there
  EXPECT_EQ(wages[0].amount, M("20"));

  const auto receivable = Of(gl, "01-200-1200");
  ASSERT_EQ(receivable.size(), 1u);
  EXPECT_TRUE(receivable[0].opening);
  EXPECT_EQ(receivable[0].openingBalance, M("250"));
  const auto early = Of(gl, "01-200-6100");
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].openingBalance, M("40"));
  EXPECT_TRUE(Of(gl, "02-100-6100").empty());  // nothing before or in the range

  // The bank alone is read through the account indexes: the same lines.
  GlActivityOptions one = Year();
  one.fromAccount = one.toAccount = "01-100-1010";
  const GlActivity alone = BuildGlActivity(Services(), one);
  ASSERT_EQ(alone.lines.size(), 2u);
  EXPECT_EQ(alone.lines[1].amount, M("60"));
  EXPECT_EQ(alone.lines[1].transaction, bank[1].transaction);

  // The running balance of the printed report: the bank ends at 900.00.
  auto report = GlActivityReport(Services(), Year());
  std::ostringstream text;
  WriteTextExport(*report, text);
  EXPECT_NE(text.str().find("\"01-100-1010 Checking\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\"960.00\""), std::string::npos);
  EXPECT_NE(text.str().find("\"60.00\",\"900.00\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("From Account:  To Account: "), std::string::npos);
}

TEST_F(GlActivityTest, MasksSelectByTheStoredNumber) {
  const auto all = GlAccounts(Services());
  ASSERT_FALSE(all.empty());
  GlActivityOptions o;
  o.fromAccount = "01-100-1010";
  o.toAccount = "01-100-6100";
  const size_t inRange = SelectGlAccounts(all, o).size();
  ASSERT_GT(inRange, 1u);

  std::string oneAccount;
  for (const auto& a : all)
    if (a.number == "01-100-6100") oneAccount = a.stored;
  const size_t width = oneAccount.size();
  ASSERT_GT(width, 1u);
  std::string lastDigitWild = oneAccount;
  lastDigitWild.back() = '?';
  struct Case {
    std::string mask;
    size_t expected;
  } cases[] = {
      {std::string(width, '?'), inRange},
      {std::string(width + 1, '?'), 0},
      {std::string(width - 1, '?'), 0},
      {oneAccount, 1},
      {lastDigitWild, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    o.mask = c.mask;
    EXPECT_EQ(SelectGlAccounts(all, o).size(), c.expected);
  }

  // By object code, with and without the sub account part.
  GlActivityOptions byCode;
  byCode.by = GlSelectBy::ObjectCode;
  byCode.objectCode = "6100";
  EXPECT_EQ(SelectGlAccounts(all, byCode).size(), 4u);  // two funds, two cost centres
  byCode.objectCode = "61x0";
  EXPECT_TRUE(SelectGlAccounts(all, byCode).empty());
}

TEST_F(GlActivityTest, FiltersAndDepositClassesWithoutNames) {
  SetBalance("01-100-1010", "500.00");
  Check(Date::Ymd(2026, 5, 1), "A-17", {{Account("01-100-6100"), "12.00", "Office paper"}});
  Check(Date::Ymd(2026, 5, 2), "B-2", {{Account("01-100-6010"), "8.00", "Stipend"}});
  const int64_t dep =
      Check(Date::Ymd(2026, 5, 3), "DEP1", {{Account("01-100-5010"), "-70.00", "gifts"}});
  AlterJournal(
      "UPDATE \"qxJournal_V1\" SET \"Hkey_JournalClass\" = 301000, \"Fkey_Name\" = 4 "
      "WHERE \"Key_Transaction\" = :t",
      {{"t", Value(dep)}});

  GlActivity gl = BuildGlActivity(Services(), Year());
  const auto revenue = Of(gl, "01-100-5010");
  ASSERT_EQ(revenue.size(), 1u);
  EXPECT_EQ(revenue[0].nameHandle, -1);
  EXPECT_EQ(revenue[0].nameName, "");
  EXPECT_EQ(revenue[0].journal, "Deposit");
  // A negative amount turns the row round: the revenue account is credited, the bank debited.
  EXPECT_FALSE(revenue[0].debit);
  EXPECT_EQ(revenue[0].amount, M("70"));
  const auto bankDeposit = Of(gl, "01-100-1010");
  ASSERT_EQ(bankDeposit.size(), 4u);
  EXPECT_TRUE(bankDeposit[3].debit);

  struct Case {
    const char* what;
    void (*set)(GlActivityOptions&);
    std::vector<std::string> references;  // the posting lines left, in order
  } cases[] = {
      {"reference", [](GlActivityOptions& o) { o.reference = "  a-1 "; }, {"A-17", "A-17"}},
      {"memo", [](GlActivityOptions& o) { o.memo = "STIP"; }, {"B-2"}},
      {"class", [](GlActivityOptions& o) { o.journalClass = 301000; }, {"DEP1", "DEP1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GlActivityOptions o = Year();
    c.set(o);
    gl = BuildGlActivity(Services(), o);
    std::vector<std::string> refs;
    for (const auto& l : gl.lines)
      if (!l.opening) refs.push_back(l.reference);
    EXPECT_EQ(refs, c.references);
    EXPECT_FALSE(GlFilterCaptions(o).empty());
  }
}

// The books open on 01/01/2026 with beginning balances on an expense and a bank account. A
// range taking in that day opens with them (that day's postings printing as lines, not in
// the opening); a later range opens with the balances of the day before it.
TEST_F(GlActivityTest, BeginningBalancesOpenARangeThatTakesInTheFirstOpenDay) {
  SetBalance("01-100-6100", "-75.00");
  SetBalance("01-100-1010", "500.00");
  Check(Date::Ymd(2026, 1, 1), "1001", {{Account("01-100-6100"), "10.00", "paper"}});
  Check(Date::Ymd(2026, 2, 1), "1002", {{Account("01-100-6100"), "5.00", "pens"}});
  struct Case {
    Date start;
    const char *supplies, *bank;
  };
  for (const Case& c :
       {Case{Date::Ymd(2025, 11, 1), "-75", "500"}, Case{Date::Ymd(2026, 1, 1), "-75", "500"},
        Case{Date::Ymd(2026, 1, 2), "-65", "490"}, Case{Date::Ymd(2026, 3, 1), "-60", "485"}}) {
    SCOPED_TRACE(c.start.ToUs());
    GlActivityOptions o = Year();
    o.start = c.start;
    const GlActivity gl = BuildGlActivity(Services(), o);
    for (const auto& [number, expected] :
         {std::pair{"01-100-6100", c.supplies}, std::pair{"01-100-1010", c.bank}}) {
      const auto lines = Of(gl, number);
      ASSERT_FALSE(lines.empty()) << number;
      EXPECT_TRUE(lines[0].opening) << number;
      EXPECT_EQ(lines[0].openingBalance, M(expected)) << number;
      Money closing;
      for (const auto& l : lines) closing = closing + l.Net();
      EXPECT_EQ(closing, number == std::string("01-100-6100") ? M("-60") : M("485")) << number;
    }
  }
}

}  // namespace
}  // namespace mb::reports
