// The journal reports: a check's total on its last line only, "VOID", the running total a
// page break leaves, the cash receipts journal's deposit lines, the account range that
// runs to the end of the list, the vendor invoices journal by its payables account, and
// the general journal's two-sided rows and reference selection.
#include "reports/journal_reports.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "../journal/engine_fixture.h"
#include "reports/report_export.h"
#include "reports/report_layout.h"

namespace mb::reports {
namespace {

using test::EngineFixture;

// Turns a money literal into Money. The parsed result is dereferenced without a check, so callers
// pass only texts that parse, such as "10.00" or "100".
Money M(const char* text) { return *Money::Parse(text); }

class JournalReportsTest : public ::testing::Test, public EngineFixture {
 protected:
  // Builds the books in the Check shape and adds name key 77, "Ada Donor". The Row calls below
  // pass 77 as their name, and the cash receipts test expects "Ada Donor" back as nameName.
  JournalReportsTest() : EngineFixture(Shape::Check) {
    Books().Execute(
        "INSERT INTO \"qxName_V1\" (\"Pkey_Names\", \"Name\", \"Number\", \"Fkey_NameType\") "
        "VALUES (77, 'Ada Donor', 'D-7', 2)");
  }

  // Saves a check drawn on 01-100-1010 and returns its transaction handle. A failed save is
  // reported with the prompt's last text, but its handle is still returned.
  int64_t Check(Date d, const std::string& ref, const std::vector<test::LineSpec>& lines) {
    const int64_t h = Save(d, ref, Account("01-100-1010"), lines);
    EXPECT_GT(h, 0) << Prompts().LastText();
    return h;
  }

  // A journal row written straight into the books (the shapes the other entry modules
  // leave), with its transaction's memo.
  void Row(int64_t transaction, Date d, const std::string& ref, int64_t debit, int64_t credit,
           const char* amount, int64_t cls, int64_t name = 0, int64_t backLink = 0,
           const std::string& memo = {}) {
    // Each call pre-increments pkey_, so rows get 900001, 900002 and so on. Two rows of one
    // transaction therefore never share a journal key.
    AlterJournal(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"DateOfTransaction\", "
        "\"Reference\", \"Description\", \"Fkey_Name\", \"Hkey_JournalClass\", \"FKey_Trans\") "
        "VALUES (:p, :t, :a, :d, :c, :dt, :r, '', :n, :cls, :b)",
        {{"p", Value(++pkey_)},
         {"t", Value(transaction)},
         {"a", Value(M(amount))},
         {"d", Value(debit)},
         {"c", Value(credit)},
         {"dt", Value(d)},
         {"r", Value(ref)},
         {"n", Value(name)},
         {"cls", Value(cls)},
         {"b", Value(backLink)}});
    // Memos are stored per transaction with INSERT OR REPLACE. A later row of the same transaction
    // with a memo overwrites the earlier one, and an empty memo leaves any existing one alone.
    if (!memo.empty())
      Books().Execute(
          "INSERT OR REPLACE INTO \"qxJournalTransInfo_V1\" (\"hThisTransaction\", \"Memo\") "
          "VALUES (:t, :m)",
          {{"t", Value(transaction)}, {"m", Value(memo)}});
  }

  // Covers all of 2026 and leaves the account and reference ranges at their defaults, which the
  // tests then narrow field by field.
  JournalReportOptions Options(JournalKind kind) {
    JournalReportOptions o;
    o.kind = kind;
    o.start = Date::Ymd(2026, 1, 1);
    o.end = Date::Ymd(2026, 12, 31);
    return o;
  }

  // The text export writes each row as quoted, comma-separated cells, which is why the checks
  // below search for adjacent pairs such as "30.00","60.00".
  static std::string Text(const Report& report) {
    std::ostringstream out;
    WriteTextExport(report, out);
    return out.str();
  }

  // Looks only at the column header band and needs an exact match of the caption.
  static bool HasHeading(const Report& report, const std::string& caption) {
    for (const auto& e : report.Definition().columnHeader.elements)
      if (e.text == caption) return true;
    return false;
  }

  int64_t pkey_ = 900000;
};

TEST_F(JournalReportsTest, CheckTotalsOnTheLastLineAndVoidChecks) {
  Check(Date::Ymd(2026, 4, 2), "1001",
        {{Account("01-100-6100"), "10.00", "paper"},
         {Account("01-100-6010"), "20.00", "wages"},
         {Account("01-200-6100"), "30.00", "toner"}});
  Check(Date::Ymd(2026, 4, 3), "1002", {{Account("01-100-6010"), "5.00", "x"}});
  const int64_t voided =
      Check(Date::Ymd(2026, 4, 4), "1003", {{Account("01-100-6100"), "7.00", "y"}});
  // Voids check 1003 by zeroing every row of its transaction and removing its memo row; the lines
  // below must read this state as a voided check.
  AlterJournal("UPDATE \"qxJournal_V1\" SET \"Amount\" = 0 WHERE \"Key_Transaction\" = :t",
               {{"t", Value(voided)}});
  Books().Execute("DELETE FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = :t",
                  {{"t", Value(voided)}});

  const auto lines = BuildJournalLines(Services(), Options(JournalKind::CashDisbursements));
  // Three lines of 1001, one of 1002 and one of the voided 1003 make five, in that order.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].controlAccountName, "01-100-1010 Checking");
  EXPECT_EQ(lines[4].memo, "VOID");
  EXPECT_EQ(lines[3].memo, "Memo of 1002");

  // The check's total once, on its third line; a one-line check prints none.
  const std::string text =
      Text(*JournalReport(Services(), Options(JournalKind::CashDisbursements)));
  EXPECT_NE(text.find("\"Cash Disbursements Journal\""), std::string::npos) << text;
  EXPECT_TRUE(
      HasHeading(*JournalReport(Services(), Options(JournalKind::CashDisbursements)), "Ref Total"));
  // The total 10 + 20 + 30 = 60 sits beside 1001's last amount, 30.00. The next two checks prove
  // that neither its first line nor the one-line check 1002 carries a total.
  EXPECT_NE(text.find("\"30.00\",\"60.00\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"10.00\",\"10.00\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"5.00\",\"5.00\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"VOID\""), std::string::npos);
  // The account total is 10 + 20 + 30 + 5 + 0 = 65, since the voided check adds nothing.
  EXPECT_NE(text.find("\"Total for 01-100-1010 Checking\",\"65.00\""), std::string::npos) << text;
}

// A long check across page breaks: each earlier page keeps the running total on the
// check's last line there, the check's total prints on its last line, and no other line
// carries one. One line of the check alone on the last page keeps the check's total.
TEST_F(JournalReportsTest, APageBreakInsideACheckKeepsTheEarlierPagesTotal) {
  const FixedMetrics metrics;
  // Clears every journal row first, so each layout holds only this one check of lineCount lines at
  // 1.00 apiece.
  auto layOut = [&](int lineCount) {
    Books().Execute("DELETE FROM \"qxJournal_V1\"");
    // Lines of different names stay apart in the summed rows.
    for (int i = 0; i < lineCount; ++i)
      Row(9000, Date::Ymd(2026, 5, 1), "2001", Account("01-100-6100"), Account("01-100-1010"),
          "1.00", 811000, i + 1, 0, "long check");
    // The probe and every later layout use the same FixedMetrics, so the page capacity measured
    // from the probe holds for all of them.
    return Paginate(*JournalReport(Services(), Options(JournalKind::CashDisbursements)), metrics);
  };
  // How many lines the first page holds.
  const LaidOutReport probe = layOut(200);
  std::set<int> firstPageRows;
  // A detail row may lay out as several items, so distinct row indexes are counted rather than
  // items.
  for (const auto& item : probe.pages.at(0).items)
    if (item.band == BandKind::Detail) firstPageRows.insert(item.row);
  const int perPage = static_cast<int>(firstPageRows.size());
  // There must be a real page of lines before a running total across a break can be tested.
  ASSERT_GT(perPage, 10);

  // perPage + 1 leaves one line alone on page 2. 2 * perPage + 5 spreads over three pages, with
  // five lines on the last.
  for (int lineCount : {perPage + 1, 2 * perPage + 5}) {
    SCOPED_TRACE(lineCount);
    const LaidOutReport out = layOut(lineCount);
    ASSERT_GE(out.pages.size(), 2u);
    std::vector<std::pair<int, std::string>> totals;  // page, text
    for (const auto& page : out.pages)
      for (const auto& item : page.items)
        if ((item.name == "RefTotal" || item.name == "RefTotalCarried") && !item.text.empty())
          totals.push_back({page.number, item.text});
    // Each page must have exactly one non-empty total, on pages 1, 2, 3 in order. A carried total
    // and a final total on the same page would break this count.
    ASSERT_EQ(totals.size(), out.pages.size());
    for (size_t i = 0; i < totals.size(); ++i) EXPECT_EQ(totals[i].first, int(i) + 1);
    // With perPage 40, for instance, page 1 carries "40.00" and the last page shows the full
    // count, "41.00" or "85.00".
    EXPECT_EQ(totals.front().second, std::to_string(perPage) + ".00");
    EXPECT_EQ(totals.back().second, std::to_string(lineCount) + ".00");
  }
}

TEST_F(JournalReportsTest, CashReceiptsShowDepositsUnderTheBankAndReceiptsUnderUndeposited) {
  const int64_t bank = Account("01-100-1010");
  const int64_t undeposited = SystemAccount(1, 3);
  const int64_t income = Account("01-100-5010");
  // Receipts R-1 and R-2 are debited to undeposited funds and R-3 straight to the bank. All three
  // are credited to income and named 77.
  Row(5001, Date::Ymd(2026, 3, 2), "R-1", undeposited, income, "100.00", 220000, 77, 0, "gift");
  Row(5002, Date::Ymd(2026, 3, 3), "R-2", undeposited, income, "50.00", 220000, 77);
  Row(5003, Date::Ymd(2026, 3, 4), "R-3", bank, income, "25.00", 220000, 77, 0, "direct");
  // The deposit of both undeposited receipts, on a later day.
  Row(6001, Date::Ymd(2026, 3, 10), "DEP", bank, undeposited, "100.00", 301000, 77, 5001);
  // Both deposit rows share transaction 6001, and each FKey_Trans points back to the receipt it
  // deposits, 5001 or 5002.
  Row(6001, Date::Ymd(2026, 3, 10), "DEP", bank, undeposited, "50.00", 301000, 77, 5002);
  // The deposit's memo is written directly, since no memo is passed to Row for these rows.
  Books().Execute(
      "INSERT INTO \"qxJournalTransInfo_V1\" (\"hThisTransaction\", \"Memo\") VALUES (6001, "
      "'bank run')");

  auto o = Options(JournalKind::CashReceipts);
  // Setting start and end to one handle selects only that account.
  o.startAccount = o.endAccount = bank;
  const auto onBank = BuildJournalLines(Services(), o);
  // R-3, dated 3/4, comes first. The deposit's two lines follow, each standing for the receipt it
  // deposits.
  ASSERT_EQ(onBank.size(), 3u);
  EXPECT_EQ(onBank[0].reference, "R-3");
  // A deposited receipt takes the deposit's date and memo. Through the back link it keeps its own
  // reference, amount, income account and name.
  EXPECT_EQ(onBank[1].date, Date::Ymd(2026, 3, 10));
  EXPECT_EQ(onBank[1].reference, "R-1");
  EXPECT_EQ(onBank[1].amount, M("100"));
  EXPECT_EQ(onBank[1].keyAccount, income);
  EXPECT_EQ(onBank[1].nameName, "Ada Donor");
  EXPECT_EQ(onBank[1].memo, "bank run");
  EXPECT_EQ(onBank[2].reference, "R-2");
  const std::string text = Text(*JournalReport(Services(), o));
  EXPECT_TRUE(HasHeading(*JournalReport(Services(), o), "Deposits"));
  // The deposit's second line, 50.00, carries the deposit's total, 100 + 50 = 150.
  EXPECT_NE(text.find("\"50.00\",\"150.00\""), std::string::npos) << text;

  // The undeposited-funds account lists the receipts themselves, on their own dates.
  o.startAccount = o.endAccount = undeposited;
  const auto onUndeposited = BuildJournalLines(Services(), o);
  // Only the two receipts are listed here; the deposit rows that credit this account do not
  // appear.
  ASSERT_EQ(onUndeposited.size(), 2u);
  EXPECT_EQ(onUndeposited[0].date, Date::Ymd(2026, 3, 2));
  EXPECT_EQ(onUndeposited[0].memo, "gift");
  EXPECT_EQ(onUndeposited[1].reference, "R-2");
}

TEST_F(JournalReportsTest, AccountRangesRunToTheEndWhenTheEndPrecedesTheStart) {
  const std::vector<JournalAccount> list = {
      {1, "a", "a"}, {2, "b", "b"}, {3, "c", "c"}, {4, "d", "d"}};
  struct Case {
    int64_t start, end;
    std::vector<int64_t> selected;
  };
  // For {3, 1} the end precedes the start, so selection runs from 3 to the last handle, 4. {0, 0}
  // selects the whole list, and a start that is not in the list, as in {9, 2}, selects nothing.
  for (const Case& c : std::vector<Case>{
           {2, 3, {2, 3}}, {3, 1, {3, 4}}, {2, 2, {2}}, {0, 0, {1, 2, 3, 4}}, {9, 2, {}}}) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    EXPECT_EQ(SelectJournalAccounts(list, c.start, c.end), c.selected);
  }
  // The real lists: banks for checks, both banks for the reversed range of fund 02 and 01.
  const auto banks = JournalAccounts(Services(), JournalKind::CashDisbursements);
  ASSERT_GE(banks.size(), 4u);
  EXPECT_EQ(banks.front().text, "01-100-1010 Checking");
  Check(Date::Ymd(2026, 4, 2), "1001", {{Account("01-100-6100"), "10.00", "paper"}});
  auto o = Options(JournalKind::CashDisbursements);
  // banks[1] to banks[0] is a reversed range. It runs from banks[1] to the end of the list and so
  // leaves out banks[0], where check 1001 was drawn.
  o.startAccount = banks[1].handle;
  o.endAccount = banks[0].handle;
  EXPECT_TRUE(BuildJournalLines(Services(), o).empty());  // 01-100-1010 is before the start
  o.startAccount = banks[0].handle;
  o.endAccount = banks[0].handle;
  // Check 1001 has one line, so the single-account range yields exactly one.
  EXPECT_EQ(BuildJournalLines(Services(), o).size(), 1u);
}

TEST_F(JournalReportsTest, VendorInvoicesAreListedByTheirPayablesAccount) {
  const int64_t payables = Account("01-100-2010");
  // Both lines of INV-9 credit payables, and their debit accounts become the lines' key accounts.
  Row(7001, Date::Ymd(2026, 2, 5), "INV-9", Account("01-100-6100"), payables, "80.00", 501000, 77,
      0, "toner");
  Row(7001, Date::Ymd(2026, 2, 5), "INV-9", Account("01-200-6100"), payables, "20.00", 501000, 77,
      0, "toner");
  // A client's bill is another journal's.
  Row(7002, Date::Ymd(2026, 2, 6), "B-1", Account("01-100-1200"), Account("01-100-5010"), "40.00",
      401000, 77);
  // Only the two rows that credit payables are listed. Row 7002 appears under Revenue instead,
  // with its debited account as the control account.
  const auto bills = BuildJournalLines(Services(), Options(JournalKind::VendorInvoices));
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_EQ(bills[0].controlAccountName, "01-100-2010 Accounts Payable");
  EXPECT_EQ(bills[0].keyAccountName, "01-100-6100 Supplies");
  const auto revenue = BuildJournalLines(Services(), Options(JournalKind::Revenue));
  ASSERT_EQ(revenue.size(), 1u);
  EXPECT_EQ(revenue[0].controlAccount, Account("01-100-1200"));
}

TEST_F(JournalReportsTest, GeneralJournalSplitsTwoSidedRowsAndSelectsByReference) {
  const int64_t supplies = Account("01-100-6100"), salaries = Account("01-100-6010");
  // These rows are one two-sided row of 12.00 and the JE-2 pair of one-sided 3.00 rows. Row 8003
  // reuses reference je-1 two weeks later.
  Row(8001, Date::Ymd(2026, 1, 15), "je-1", supplies, salaries, "12.00", 901000, 0, 0, "move");
  Row(8002, Date::Ymd(2026, 1, 16), "JE-2", supplies, 0, "3.00", 901000);
  Row(8002, Date::Ymd(2026, 1, 16), "JE-2", 0, salaries, "3.00", 901000);
  Row(8003, Date::Ymd(2026, 2, 1), "je-1", salaries, supplies, "12.00", 990000);  // reversal
  // This row is not among the general journal's lines: the six lines come two each from 8001, 8002
  // and 8003.
  Row(8004, Date::Ymd(2026, 1, 17), "CHK", supplies, Account("01-100-1010"), "9.00", 811000);

  auto o = Options(JournalKind::General);
  const auto all = BuildGeneralJournal(Services(), o);
  ASSERT_EQ(all.size(), 6u);
  // The two-sided row splits into a credit line for salaries and a debit line for supplies, and
  // the memo shows on the debit line.
  EXPECT_EQ(all[0].accountNumber, "01-100-6010 Salaries");
  EXPECT_EQ(all[0].creditAmount, M("12"));
  EXPECT_EQ(all[1].accountNumber, "01-100-6100 Supplies");
  EXPECT_EQ(all[1].debitAmount, M("12"));
  EXPECT_EQ(all[1].memo, "move");

  struct Case {
    const char *start, *end;
    size_t lines;
  };
  // References match regardless of case, so "JE-1" alone finds both je-1 transactions, four lines.
  // An empty end selects only the start reference, and an empty start with end JE-9 selects
  // everything up to JE-9.
  for (const Case& c : std::vector<Case>{{"JE-1", "", 4},
                                         {"je-2", "", 2},
                                         {"JE-1", "JE-2", 6},
                                         {"JE-3", "", 0},
                                         {"", "JE-9", 6}}) {
    SCOPED_TRACE(std::string(c.start) + ".." + c.end);
    o.startReference = c.start;
    o.endReference = c.end;
    EXPECT_EQ(BuildGeneralJournal(Services(), o).size(), c.lines);
  }
  o.startReference = "JE-1";
  o.endReference.clear();
  o.end = Date::Ymd(2026, 1, 31);  // the date range leaves the reversal out
  const std::string text = Text(*JournalReport(Services(), o));
  // Only 8001 is left after the date cut, so the debit and credit totals are both 12.00.
  EXPECT_NE(text.find("\"Totals\",\"12.00\",\"12.00\""), std::string::npos) << text;
  // The reference prints as entered, "je-1", beside its month heading.
  EXPECT_NE(text.find("\"January\",\"je-1\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Desc:\",\"move\""), std::string::npos) << text;
  EXPECT_NE(text.find("\" 01/01/2026 to 01/31/2026\""), std::string::npos) << text;
}

}  // namespace
}  // namespace mb::reports
