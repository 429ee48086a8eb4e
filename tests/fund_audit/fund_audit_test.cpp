// The due to / due from audit on transactions written through the posting engine: both
// modes of a cross-fund check and journal entry, the date rule, rows that caused no
// balancing, and an account that cannot be found.
#include "reports/fund_audit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../journal/engine_fixture.h"
#include "reports/report_export.h"
#include "support/temp_dir.h"

namespace mb::reports {
namespace {

using test::EngineFixture;

Money M(const char* text) { return *Money::Parse(text); }

// What a line shows, for comparing whole lists.
struct Shown {
  std::string account;
  std::string debit, credit;
  std::string detailReference;
  std::string memo;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Shown& s) {
  return o << "{" << s.account << " dr " << s.debit << " cr " << s.credit << " ref "
           << s.detailReference << " memo " << s.memo << "}";
}

std::vector<Shown> ShownLines(const FundAudit& a) {
  std::vector<Shown> out;
  auto text = [](Money m) { return m.IsZero() ? std::string() : m.ToString(); };
  for (const auto& l : a.lines)
    out.push_back({l.accountNumber.substr(0, 11), text(l.DebitAmount()), text(l.CreditAmount()),
                   l.detailReference, l.memo});
  return out;
}

class FundAuditTest : public ::testing::Test, public EngineFixture {
 protected:
  const Date kFrom = Date::Ymd(2026, 1, 1), kTo = Date::Ymd(2026, 12, 31);

  FundAudit Build(FundAuditMode mode, Date from, Date to) {
    return BuildFundAudit(Services(), mode, from, to);
  }
  // The reference of the fund-balancing transaction of a source transaction.
  std::string DueReference(int64_t h) {
    auto rows = FundBalancing(h);
    return rows.empty() ? std::string() : rows.front().Reference;
  }
};

TEST_F(FundAuditTest, CrossFundCheckShowsDueAccountsOrTheBankAndTheExpense) {
  // A check on fund 02's bank: supplies of fund 01 (crosses funds) and salaries of fund 02
  // (within the fund, so it caused no balancing).
  const int64_t check = Save(
      Date::Ymd(2026, 3, 5), "1001", Account("02-100-1010"),
      {{Account("01-200-6100"), "100.00", "paper"}, {Account("02-100-6010"), "40.00", "wages"}});
  ASSERT_GT(check, 0) << Prompts().LastText();
  const std::string due = DueReference(check);
  ASSERT_FALSE(due.empty());

  const FundAudit journal = Build(FundAuditMode::JournalEntries, kFrom, kTo);
  EXPECT_EQ(ShownLines(journal),
            (std::vector<Shown>{{"02-000-2499", "100.00", "", due, "CD: 1001"},
                                {"01-000-2499", "", "100.00", due, "CD: 1001"}}));
  ASSERT_EQ(journal.lines.size(), 2u);
  EXPECT_EQ(journal.lines[0].headerReference, "[GJ-FB: 1001]");
  EXPECT_EQ(journal.lines[0].hTransaction, FundBalancing(check).front().Key_Transaction);
  EXPECT_EQ(journal.lines[0].srcDateOfTransaction, Date::Ymd(2026, 3, 5));

  const FundAudit source = Build(FundAuditMode::SourceEntries, kFrom, kTo);
  EXPECT_EQ(ShownLines(source),
            (std::vector<Shown>{{"01-200-6100", "100.00", "", "1001", "paper"},
                                {"02-100-1010", "", "100.00", "1001", "paper"}}));
  ASSERT_EQ(source.lines.size(), 2u);
  EXPECT_EQ(source.lines[0].headerReference, "[CD: " + due + "]");
  EXPECT_EQ(source.lines[0].hTransaction, check);
  EXPECT_TRUE(source.lines[0].accountNumber.find("Supplies") != std::string::npos)
      << source.lines[0].accountNumber;
}

TEST_F(FundAuditTest, OneSidedJournalEntryAcrossFundsCountsEachRowOnce) {
  SetShape(Shape::JournalEntry);
  // Fund 02's bank receives a contribution booked in fund 01 (one-sided lines).
  const int64_t je = Save(
      Date::Ymd(2026, 4, 2), "JE7", 0,
      {{Account("02-100-1010"), "250.00", "bank"}, {Account("01-100-5010"), "-250.00", "gift"}});
  ASSERT_GT(je, 0) << Prompts().LastText();
  const std::string due = DueReference(je);

  const FundAudit journal = Build(FundAuditMode::JournalEntries, kFrom, kTo);
  // Fund 02 holds cash of fund 01: its due account is credited, fund 01's debited, as the
  // balancing rows do. Each source row counts once although it pairs with both of them.
  EXPECT_EQ(ShownLines(journal),
            (std::vector<Shown>{{"02-000-2499", "", "250.00", due, "GJ: JE7"},
                                {"01-000-2499", "250.00", "", due, "GJ: JE7"}}));
  for (const auto& row : FundBalancing(je)) {
    const bool debit = row.FKey_AccountNumber_Debit != 0;
    const int64_t account = debit ? row.FKey_AccountNumber_Debit : row.FKey_AccountNumber_Credit;
    EXPECT_EQ(account, debit ? Due(1) : Due(2));
    EXPECT_EQ(row.Amount, M("250"));
  }

  // Source mode: the bank is a control account, so its line carries the transaction's memo.
  const FundAudit source = Build(FundAuditMode::SourceEntries, kFrom, kTo);
  EXPECT_EQ(ShownLines(source),
            (std::vector<Shown>{{"02-100-1010", "250.00", "", "JE7", "Memo of JE7"},
                                {"01-100-5010", "", "250.00", "JE7", "gift"}}));
}

TEST_F(FundAuditTest, OnlyTheBalancingTransactionsDateCounts) {
  const int64_t a = Save(Date::Ymd(2026, 2, 10), "2001", Account("02-100-1010"),
                         {{Account("01-200-6100"), "10.00", "a"}});
  const int64_t b = Save(Date::Ymd(2026, 2, 20), "2002", Account("02-100-1010"),
                         {{Account("01-200-6100"), "20.00", "b"}});
  const int64_t c = Save(Date::Ymd(2026, 5, 1), "2003", Account("02-100-1010"),
                         {{Account("01-200-6100"), "30.00", "c"}});
  ASSERT_TRUE(a > 0 && b > 0 && c > 0);
  // a's balancing moved out of February, c's into it; the source dates stay.
  AlterJournal(
      "UPDATE \"qxJournal_V1\" SET \"DateOfTransaction\" = :d WHERE \"FKey_Trans\" = :t "
      "AND \"Hkey_JournalClass\" = 991000",
      {{"d", Value(Date::Ymd(2026, 3, 1))}, {"t", Value(a)}});
  AlterJournal(
      "UPDATE \"qxJournal_V1\" SET \"DateOfTransaction\" = :d WHERE \"FKey_Trans\" = :t "
      "AND \"Hkey_JournalClass\" = 991000",
      {{"d", Value(Date::Ymd(2026, 2, 28))}, {"t", Value(c)}});

  for (FundAuditMode mode : {FundAuditMode::JournalEntries, FundAuditMode::SourceEntries}) {
    const FundAudit feb = Build(mode, Date::Ymd(2026, 2, 1), Date::Ymd(2026, 2, 28));
    std::vector<std::string> debits;
    for (const auto& l : feb.lines)
      if (!l.DebitAmount().IsZero()) debits.push_back(l.DebitAmount().ToString());
    // Ordered by the source transaction's date; both ends of the range count.
    EXPECT_EQ(debits, (std::vector<std::string>{"20.00", "30.00"}));
    EXPECT_EQ(feb.lines.back().dateOfTransaction, Date::Ymd(2026, 2, 28));
    EXPECT_EQ(feb.lines.back().srcDateOfTransaction, Date::Ymd(2026, 5, 1));
  }
  EXPECT_TRUE(Build(FundAuditMode::JournalEntries, Date::Ymd(2026, 6, 1), kTo).lines.empty());
  EXPECT_EQ(FundAuditDefaultStart(Services()), Date::Ymd(2026, 1, 1));
  EXPECT_THROW(Build(FundAuditMode::JournalEntries, kTo, kFrom), Error);
}

TEST_F(FundAuditTest, ReportShowsHeaderGroupsAndTotals) {
  ASSERT_GT(Save(Date::Ymd(2026, 3, 5), "1001", Account("02-100-1010"),
                 {{Account("01-200-6100"), "100.00", "paper"}}),
            0);
  auto report = FundAuditReport(Services(), FundAuditMode::SourceEntries, kFrom, kTo);
  std::ostringstream out;
  WriteTextExport(*report, out);
  const std::string t = out.str();
  for (const std::string part :
       {std::string("\"Test Org\",\"Due To/Due From Other Funds Source Entries\",\"From "
                    "01/01/2026 to 12/31/2026\",\"Build ") +
            MIRABOOK_VERSION + "\"",
        std::string("\"Total:\",\"$100.00\",\"$100.00\"")})
    EXPECT_NE(t.find(part), std::string::npos) << part << "\n" << t;
  EXPECT_TRUE(FundAuditReport(Services(), FundAuditMode::JournalEntries, Date::Ymd(2026, 4, 1), kTo)
                  ->IsEmpty());
}

TEST_F(FundAuditTest, AnAccountMissingFromTheChartStopsTheAuditWithTheRow) {
  const int64_t check = Save(Date::Ymd(2026, 3, 5), "1001", Account("02-100-1010"),
                             {{Account("01-200-6100"), "100.00", "paper"}});
  ASSERT_GT(check, 0);
  AlterJournal(
      "UPDATE \"qxJournal_V1\" SET \"FKey_AccountNumber_Debit\" = 424242 WHERE "
      "\"Key_Transaction\" = :t",
      {{"t", Value(check)}});
  try {
    Build(FundAuditMode::JournalEntries, kFrom, kTo);
    FAIL() << "no error";
  } catch (const FundAuditError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("Nil pointer\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("hOrgDebit= 424242"), std::string::npos) << text;
    EXPECT_NE(text.find("SrcReference= 1001"), std::string::npos) << text;
    test::TempDir dir;
    WriteFundAuditError(e, dir.Path().string());
    std::ifstream in(dir.Path() / "AuditError.RIP", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), text + "\r\n");
  }
}

}  // namespace
}  // namespace mb::reports
