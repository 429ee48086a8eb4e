// The trial balance: opening positions, both sides, totals that agree across funds, the
// empty activity range, the name reports' component and the command-line export.
//
// Set MIRABOOK_UPDATE_GOLDEN=1 to rewrite the expected file after a deliberate change.
#include "reports/trial_balance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../journal/engine_fixture.h"
#include "accounts/account_structure.h"
#include "support/cli_runner.h"

namespace mb::reports {
namespace {

namespace sa = accounts::system_accounts;
using test::EngineFixture;

// Turns a decimal literal such as "75.25" into Money for the expectations below.
Money M(const char* text) { return *Money::Parse(text); }

class TrialBalanceTest : public ::testing::Test, public EngineFixture {
 protected:
  // The journal-entry shape supplies Account, SystemAccount, Save, Services and Prompts used by
  // these tests.
  TrialBalanceTest() : EngineFixture(Shape::JournalEntry) {}

  // Writes the opening position straight into the chart table's Beginning Balance for the account
  // key. Positive amounts are debits and negative ones credits: -400.00 for payables shows as
  // credit 400 in the first test.
  void SetBalance(int64_t account, const char* amount) {
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :k",
        {{"b", Value(M(amount))}, {"k", Value(account)}});
  }

  // Checking 1,000.00 and receivables 250.00 against payables 400.00 and the prior-years
  // result 850.00, all in fund 01.
  void Openings() {
    // Debits 1000 + 250 = 1250 and credits 400 + 850 = 1250, so every trial balance built from
    // these openings alone must total 1250 on both sides.
    SetBalance(Account("01-100-1010"), "1000.00");
    SetBalance(Account("01-200-1200"), "250.00");
    SetBalance(Account("01-100-2010"), "-400.00");
    SetBalance(SystemAccount(1, sa::kNetAssetClosing), "-850.00");
  }

  // Saves a two-line entry: the debit line gets the amount and the credit line the same text with
  // a leading minus. The static counter gives references T1, T2 and so on that keep counting
  // across all tests in the process. A failed save stops only this helper, and the message shows
  // the last prompt text.
  void Entry(Date d, int64_t debit, int64_t credit, const std::string& amount) {
    static int n = 0;
    ASSERT_GT(Save(d, "T" + std::to_string(++n), 0,
                   {{debit, amount, "debit"}, {credit, "-" + amount, "credit"}}),
              0)
        << Prompts().LastText();
  }

  // Linear search by the number as shown, returning the first match, or nullptr when no line
  // carries that number.
  static const TrialBalanceLine* Line(const TrialBalance& tb, const std::string& number) {
    for (const auto& l : tb.lines)
      if (l.shownNumber == number) return &l;
    return nullptr;
  }
};

TEST_F(TrialBalanceTest, OpeningPositionsOnlyListEveryAccountWithTotalsThatAgree) {
  Openings();
  const TrialBalance tb = BuildTrialBalance(Services(), Date::Ymd(2026, 6, 30));
  EXPECT_EQ(tb.dateRange, "01/01/2026 to 06/30/2026");
  // Every account of the chart: 24 linked accounts and three system accounts per fund.
  EXPECT_EQ(tb.lines.size(), 24u + 6u);
  // Each case gives the expected debit and credit columns; an account with no opening, such as
  // 01-100-6100, must show zero on both sides.
  struct Case {
    const char* account;
    const char* debit;
    const char* credit;
  } cases[] = {
      {"01-100-1010", "1000", "0"},
      {"01-200-1200", "250", "0"},
      {"01-100-2010", "0", "400"},
      {"01-100-6100", "0", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    const TrialBalanceLine* l = Line(tb, c.account);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Debit(), M(c.debit));
    EXPECT_EQ(l->Credit(), M(c.credit));
  }
  EXPECT_EQ(tb.TotalDebit(), M("1250"));
  EXPECT_EQ(tb.TotalCredit(), M("1250"));

  // Lines: number and object-code name without a cost centre, else five blanks and the
  // cost centre's name; in fund, cost centre and number order.
  const TrialBalanceLine* checking = Line(tb, "01-100-1010");
  EXPECT_EQ(checking->lineText, "01-100-1010     Administration");
  EXPECT_EQ(checking->fundNumber, "01");
  EXPECT_EQ(checking->fundName, "General Fund");
  EXPECT_EQ(checking->costCenterNumber, "100");
  EXPECT_EQ(checking->name, "Checking");
  // std::tie compares lexicographically, so this checks that lines never go backwards by fund and
  // then cost centre; order within a cost centre is not checked here.
  for (size_t i = 1; i < tb.lines.size(); ++i)
    EXPECT_LE(std::tie(tb.lines[i - 1].fundNumber, tb.lines[i - 1].costCenterNumber),
              std::tie(tb.lines[i].fundNumber, tb.lines[i].costCenterNumber));

  // The report's rows leave both columns of a zero balance empty.
  auto rows = TrialBalanceRows(tb);
  int seen = 0;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const std::string text = rows->FieldByName("AccountNumber").AsString();
    // rfind with position 0 is a prefix test: the row text starts with the number and goes on with
    // a name.
    if (text.rfind("01-100-6100", 0) == 0) {
      EXPECT_TRUE(rows->FieldByName("DebitAmount").Get().IsEmpty());
      EXPECT_TRUE(rows->FieldByName("CreditAmount").Get().IsEmpty());
      ++seen;
    } else if (text.rfind("01-100-2010", 0) == 0) {
      EXPECT_TRUE(rows->FieldByName("DebitAmount").Get().IsEmpty());
      EXPECT_EQ(rows->FieldByName("CreditAmount").AsMoney(), M("400"));
      ++seen;
    }
  }
  // Both rows must have been met, so the loop cannot pass by finding neither.
  EXPECT_EQ(seen, 2);
}

TEST_F(TrialBalanceTest, CrossFundPostingsBalanceAndTheRangeEndsAtTheDate) {
  Openings();
  // Fund 02 pays an expense of fund 01; revenue of fund 02; one entry after the date.
  Entry(Date::Ymd(2026, 2, 10), Account("01-200-6100"), Account("02-100-1010"), "75.25");
  Entry(Date::Ymd(2026, 3, 1), Account("02-100-1010"), Account("02-200-5010"), "500.00");
  Entry(Date::Ymd(2026, 5, 20), Account("01-100-6010"), Account("01-100-1010"), "120.00");
  Entry(Date::Ymd(2026, 6, 10), Account("01-100-1010"), Account("01-100-5010"), "999.00");

  // Worked totals at May 31: checking 1000 - 120 = 880, since the 999.00 entry of June 10 falls
  // after the date; fund 02 checking 500 - 75.25 = 424.75.
  const TrialBalance tb = BuildTrialBalance(Services(), Date::Ymd(2026, 5, 31));
  EXPECT_EQ(tb.TotalDebit(), tb.TotalCredit());
  EXPECT_EQ(Line(tb, "01-100-1010")->Debit(), M("880"));
  EXPECT_EQ(Line(tb, "01-200-6100")->Debit(), M("75.25"));
  EXPECT_EQ(Line(tb, "02-100-1010")->Debit(), M("424.75"));
  EXPECT_EQ(Line(tb, "02-200-5010")->Credit(), M("500"));
  EXPECT_TRUE(Line(tb, "01-100-5010")->balance.IsZero());  // after the date
  // The funds' due to / due from accounts carry the transfer, one on each side.
  Money due;
  // The two funds' due to / due from balances must each be 75.25 in size and cancel out, one on
  // each side.
  for (const auto& l : tb.lines)
    if (l.handle == SystemAccount(1, sa::kDueToDueFrom) ||
        l.handle == SystemAccount(2, sa::kDueToDueFrom)) {
      EXPECT_EQ(l.balance.Abs(), M("75.25")) << l.shownNumber;
      due = due + l.balance;
    }
  EXPECT_TRUE(due.IsZero());

  // On or before the books-closed date the activity range is empty: openings only.
  for (Date d : {Date::Ymd(2025, 12, 31), Date::Ymd(2025, 6, 30)}) {
    SCOPED_TRACE(d.ToUs());
    const TrialBalance before = BuildTrialBalance(Services(), d);
    EXPECT_EQ(Line(before, "01-100-1010")->Debit(), M("1000"));
    EXPECT_TRUE(Line(before, "02-200-5010")->balance.IsZero());
    EXPECT_EQ(before.TotalDebit(), M("1250"));
    EXPECT_EQ(before.TotalCredit(), M("1250"));
  }
}

// With the beginning balance switched on, checking's Amount at April 30 is its opening 1000, as it
// has no activity in the range. Switched off, fund 02 checking shows only the March 500, because
// the June 30.00 falls after the date.
TEST_F(TrialBalanceTest, NameReportComponentTakesTheBeginningBalanceWhileSwitchedOn) {
  Openings();
  Entry(Date::Ymd(2026, 3, 1), Account("02-100-1010"), Account("02-200-5010"), "500.00");
  Entry(Date::Ymd(2026, 6, 1), Account("02-100-1010"), Account("02-200-5010"), "30.00");
  TTrialBalance tb(Services());
  // On success the cursor stays on the matching row, so the FieldByName reads that follow see that
  // row; on failure it is left at Eof.
  auto find = [](store::MemTable& t, const std::string& number) {
    for (t.First(); !t.Eof(); t.Next())
      if (t.FieldByName("AccountNumber").AsString() == number) return true;
    return false;
  };
  auto rows = tb.Generate(Date::Ymd(2026, 4, 30));
  ASSERT_TRUE(find(*rows, "01-100-1010"));
  EXPECT_EQ(rows->FieldByName("Amount").AsMoney(), M("1000"));
  EXPECT_EQ(rows->FieldByName("BeginningBalance").AsMoney(), M("1000"));
  EXPECT_EQ(rows->FieldByName("FundNumber").AsInteger(), 1);
  EXPECT_EQ(rows->FieldByName("ObjectCodeNumber").AsInteger(), 1010);
  EXPECT_EQ(rows->FieldByName("Account Name").AsString(), "Checking");

  tb.SetUseBeginningBalance(false);
  rows = tb.Generate(Date::Ymd(2026, 4, 30));
  ASSERT_TRUE(find(*rows, "02-100-1010"));
  EXPECT_EQ(rows->FieldByName("Amount").AsMoney(), M("500"));  // the June entry is later
  EXPECT_EQ(rows->FieldByName("FundNumber").AsInteger(), 2);
  EXPECT_EQ(rows->FieldByName("hFund").AsInteger(), Segment(accounts::kFundLevel, 2));
  ASSERT_TRUE(find(*rows, "02-200-5010"));
  EXPECT_EQ(rows->FieldByName("Amount").AsMoney(), M("-500"));
}

// Reads the whole file in binary mode, so line endings compare byte for byte with the command's
// output.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(TrialBalanceTest, CommandLineExportsMatchTheExpectedFile) {
  Openings();
  Entry(Date::Ymd(2026, 2, 10), Account("01-200-6100"), Account("02-100-1010"), "75.25");
  Entry(Date::Ymd(2026, 3, 1), Account("02-100-1010"), Account("02-200-5010"), "500.00");
  const test::CliRunner cli(DataRoot(), ConfigDir());

  test::CliResult r = cli.Run({"report", "trial-balance", "--as-of", "2026-05-31"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto golden = std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "fixtures" /
                      "reports" / "trial_balance.txt";
  // When the variable is exactly "1", the expected file is rewritten before the comparison, which
  // then passes against the new output.
  if (const char* update = std::getenv("MIRABOOK_UPDATE_GOLDEN");
      update && std::string(update) == "1")
    std::ofstream(golden, std::ios::binary) << r.out;
  EXPECT_EQ(r.out, Slurp(golden)) << "differs from " << golden;

  // The same date in US form is accepted, and the JSON output is checked only for fragments,
  // including the 424.75 debit worked out above.
  r = cli.Run({"report", "trial-balance", "--as-of", "05/31/2026", "--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* expected :
       {"\"number\": \"02-100-1010\"", "\"debit\": \"424.75\"", "\"name\": \"Contributions\"",
        "\"cost_center\": \"200\"", "\"credit\": \"500.00\"", "\"stored_number\""})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;

  // Each refusal must end with exit code 2, name the offending option on stderr and write nothing
  // to stdout: a missing date, an impossible month and an unknown format.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } refusals[] = {
      {{"report", "trial-balance"}, "--as-of"},
      {{"report", "trial-balance", "--as-of", "2026-13-01"}, "--as-of"},
      {{"report", "trial-balance", "--as-of", "2026-05-31", "--format", "xml"}, "--format"},
  };
  for (const auto& c : refusals) {
    r = cli.Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace mb::reports
