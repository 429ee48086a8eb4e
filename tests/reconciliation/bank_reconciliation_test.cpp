/*
 * Exercises the bank reconciliation module against books built by the reconciliation fixture:
 * listing an account's open deposits and checks up to a statement date, ticking them, reading the
 * running figures, and finishing, leaving and undoing a reconciliation. Each test posts its own
 * transactions, creates a TdmReconcileBankAccount and calls Load before ticking, then reads the
 * stored per-side cleared dates through the fixture. Further cases cover in-transit items from
 * before the books began, a failing archive step, the upgrade that splits the clearing fields into
 * debit and credit sides with its start-up version check, and the naming of archive files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "banking/bank_reconciliation.h"
#include "company/company_services.h"
#include "core/ini_file.h"
#include "reconciliation_fixture.h"
#include "store/schema.h"
#include "store/upgrade.h"

namespace mb::test {
namespace {

namespace msg = banking::reconcile_messages;
using banking::ReconSide;
using banking::TdmReconcileBankAccount;

// Joins gtest's fixture base with the reconciliation books, so each test has the fixture's bank
// account, posting helpers and cleared-date reader.
class BankReconciliationTest : public ::testing::Test, public ReconciliationFixture {};

TEST_F(BankReconciliationTest, FiguresTickingAndFinishing) {
  SetBeginningBalance("1000.00");
  const int64_t dep = Deposit("01/05/2026", "D1", "500.00");
  const int64_t chk = Check("01/10/2026", "101", "200.00");
  const int64_t late = Check("02/03/2026", "102", "50.00");  // after the statement date

  TdmReconcileBankAccount dm(Services());
  ASSERT_NE(dm.FindAccount("01-100-1010"), nullptr);
  dm.Load(Bank(), D("01/31/2026"));
  dm.SetStatementBalance(M("1250.00"));
  // Load takes the statement date as its cutoff, so the 02/03 check appears on neither side.
  EXPECT_EQ(Handles(dm, ReconSide::Deposits), std::vector<int64_t>{dep});
  EXPECT_EQ(Handles(dm, ReconSide::Checks), std::vector<int64_t>{chk});

  // Only the deposit has cleared the bank: statement 1000 + 500 = 1500 - nothing.
  dm.SetStatementBalance(M("1500.00"));
  // Tick changes only the module's state; the stored cleared dates change at Finish.
  ASSERT_TRUE(dm.Tick(dep));
  auto f = dm.Figures();
  EXPECT_EQ(f.startingBalance, M("1000"));
  EXPECT_EQ(f.depositsMarked, M("500"));
  EXPECT_EQ(f.checksMarked, M("0"));
  EXPECT_EQ(f.depositsOpen, M("500"));
  EXPECT_EQ(f.creditsOpen, M("200"));
  // The register ends at 1000 + 500 - 200 = 1300. The unticked 200 check is outstanding and no
  // deposit is in transit, so a 1500 statement gives 1500 - 200 = 1300, which matches the adjusted
  // register.
  EXPECT_EQ(f.registerEnding, M("1300"));
  EXPECT_EQ(f.outstandingChecks, M("200"));
  EXPECT_EQ(f.depositsInTransit, M("0"));
  EXPECT_EQ(f.adjustedRegister, M("1300"));
  EXPECT_TRUE(f.difference.IsZero());
  // A wrong statement balance shows as the difference.
  dm.SetStatementBalance(M("1490.00"));
  // 1490 - 200 outstanding = 1290, against the 1300 register, is a difference of -10.
  EXPECT_EQ(dm.Figures().difference, M("-10"));
  dm.SetStatementBalance(M("1500.00"));

  // Finish stamps a cleared date on the debit side of the ticked deposit only. It records the
  // statement date as last reconciled, carries the 1500 statement balance forward as the next
  // starting balance, and drops the cleared item from the list.
  ASSERT_TRUE(dm.Finish());
  EXPECT_EQ(ClearedDate(dep, true), "2036-01-31");  // 120 months on
  EXPECT_EQ(ClearedDate(chk, false), "");
  EXPECT_EQ(dm.LastReconciled(), D("01/31/2026"));
  EXPECT_EQ(dm.StartingBalance(), M("1500"));
  EXPECT_TRUE(dm.Items(ReconSide::Deposits).empty());

  // The same statement date again is allowed; an earlier one is refused and writes nothing.
  dm.Tick(chk);
  // Finishing again on the same 01/31 date clears the credit side of the check ticked just before.
  ASSERT_TRUE(dm.Finish());
  EXPECT_EQ(ClearedDate(chk, false), "2036-01-31");
  // Moving the statement date to 02/28 brings the 02/03 check into the list, which is why Tick can
  // now find it.
  dm.SetStatementDate(D("02/28/2026"));
  ASSERT_TRUE(dm.Tick(late));
  dm.SetStatementDate(D("01/15/2026"));
  Prompts().Clear();
  // A date earlier than the last reconciliation is refused with a prompt naming that date, and the
  // ticked late check gets no cleared date.
  EXPECT_FALSE(dm.Finish());
  EXPECT_EQ(Prompts().LastText(), "Must be a date after 01/31/2026");
  EXPECT_EQ(ClearedDate(late, false), "");
}

TEST_F(BankReconciliationTest, TransactionOnBothSidesClearsPerSide) {
  // One journal entry that puts 300 into the bank and takes 120 out of it.
  const int64_t both = Post("jeGENJRNL", "01/12/2026", "J1", "", "",
                            {{"01-100-1010", "300.00", ""},
                             {"01-100-5010", "-300.00", ""},
                             {"01-100-6100", "120.00", ""},
                             {"01-100-1010", "-120.00", ""}});
  TdmReconcileBankAccount dm(Services());
  dm.Load(Bank(), D("01/31/2026"));
  // One entry that touches the bank on both sides is listed once on each side, each with its own
  // amount: 300 as a deposit and 120 as a check.
  ASSERT_EQ(Handles(dm, ReconSide::Deposits), std::vector<int64_t>{both});
  ASSERT_EQ(Handles(dm, ReconSide::Checks), std::vector<int64_t>{both});
  EXPECT_EQ(dm.Items(ReconSide::Deposits)[0].amount, M("300"));
  EXPECT_EQ(dm.Items(ReconSide::Checks)[0].amount, M("120"));

  // The side argument ticks only the deposit half; the check half of the same handle stays open.
  ASSERT_TRUE(dm.Tick(both, true, ReconSide::Deposits));
  EXPECT_FALSE(dm.Items(ReconSide::Checks)[0].ticked);
  // Only the debit cleared date is written and the check half stays listed. The starting balance
  // takes just the cleared 300.
  ASSERT_TRUE(dm.Finish());
  EXPECT_EQ(ClearedDate(both, true), "2036-01-31");
  EXPECT_EQ(ClearedDate(both, false), "");
  EXPECT_TRUE(dm.Items(ReconSide::Deposits).empty());
  EXPECT_EQ(Handles(dm, ReconSide::Checks), std::vector<int64_t>{both});
  EXPECT_EQ(dm.StartingBalance(), M("300"));
}

TEST_F(BankReconciliationTest, LeaveKeepsTicksAndUndoClearsOnlyTheLastDates) {
  const int64_t a = Deposit("01/05/2026", "D1", "100.00");
  const int64_t b = Deposit("02/05/2026", "D2", "200.00");
  const int64_t c = Check("02/06/2026", "103", "30.00");
  {
    TdmReconcileBankAccount dm(Services());
    dm.Load(Bank(), D("01/31/2026"));
    Prompts().Clear();
    // Before any reconciliation has been finished there is nothing to undo, and the refusal is
    // shown as a prompt.
    EXPECT_FALSE(dm.UndoLast());
    EXPECT_EQ(Prompts().LastText(), msg::kNothingToUndo);
    dm.Tick(a);
    EXPECT_TRUE(dm.Modified());
    dm.Leave();  // flags only
    EXPECT_FALSE(dm.Modified());
  }
  // Leave wrote no cleared date, yet a new module loaded for the same statement date finds the
  // deposit still ticked.
  EXPECT_EQ(ClearedDate(a, true), "");
  TdmReconcileBankAccount dm(Services());
  dm.Load(Bank(), D("01/31/2026"));
  ASSERT_EQ(dm.Items(ReconSide::Deposits).size(), 1u);
  EXPECT_TRUE(dm.Items(ReconSide::Deposits)[0].ticked);
  // Finishing January clears a. February then clears b, and c is left ticked for the next
  // statement.
  ASSERT_TRUE(dm.Finish());

  dm.SetStatementDate(D("02/28/2026"));
  dm.Tick(b);
  ASSERT_TRUE(dm.Finish());
  dm.Tick(c);
  dm.Leave();  // a tick without a date, waiting for the next statement

  Prompts().Clear();
  Prompts().AnswerYes();
  // UndoLast asks for confirmation naming the latest reconciliation's date and account, then
  // clears only the dates written by that February finish.
  ASSERT_TRUE(dm.UndoLast());
  EXPECT_EQ(Prompts().Texts().front(),
            "Are you certain you wish to undo\nthe reconciliation dated 02/28/2026 for Account "
            "01-100-1010?");
  EXPECT_EQ(Prompts().LastText(), msg::kUndone);
  EXPECT_EQ(ClearedDate(a, true), "2036-01-31");
  EXPECT_EQ(ClearedDate(b, true), "");
  // Last reconciled falls back to the January reconciliation.
  EXPECT_EQ(dm.LastReconciled(), D("01/31/2026"));
  // b comes back still ticked; c keeps its tick.
  ASSERT_EQ(Handles(dm, ReconSide::Deposits), std::vector<int64_t>{b});
  EXPECT_TRUE(dm.Items(ReconSide::Deposits)[0].ticked);
  EXPECT_TRUE(dm.Items(ReconSide::Checks)[0].ticked);

  // Saying No changes nothing.
  Prompts().AnswerNo();
  // With No given to the confirmation for undoing January, UndoLast returns false and a keeps its
  // January date.
  EXPECT_FALSE(dm.UndoLast());
  EXPECT_EQ(ClearedDate(a, true), "2036-01-31");
}

TEST_F(BankReconciliationTest, BooksClosedDateLeavesOutAllButEarlierChecks) {
  // The engine refuses these dates; the rows stand for history brought from before.
  const auto insert = [&](int64_t trans, int64_t debit, int64_t credit, const char* date,
                          int64_t cls) {
    // Each row is a 40.00 transfer between the given debit and credit accounts, using its own
    // handle as both journal and transaction key.
    Books().Execute(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"DateOfTransaction\", "
        "\"Reference\", \"Fkey_Name\", \"Hkey_JournalClass\", \"Fkey_Journal\", \"FKey_Trans\") "
        "VALUES (:t, :t, :a, :d, :c, :date, 'OLD', 0, :cls, 0, 0)",
        {{"t", Value(trans)},
         {"a", Value(M("40"))},
         {"d", Value(debit)},
         {"c", Value(credit)},
         {"date", Value(D(date))},
         {"cls", Value(cls)}});
  };
  const int64_t bank = Bank(), other = Account("01-100-5010");
  insert(900000001, bank, other, "12/31/2025", 301000);  // deposit on the closed date
  insert(900000002, other, bank, "12/15/2025", 811000);  // check before it
  insert(900000003, other, bank, "12/16/2025", 901000);  // journal entry before it
  TdmReconcileBankAccount dm(Services());
  // Of the three old rows only the check dated before the closed date is listed. The deposit on
  // that date and the earlier journal entry are left out.
  dm.Load(bank, D("01/31/2026"));
  EXPECT_TRUE(dm.Items(ReconSide::Deposits).empty());
  EXPECT_EQ(Handles(dm, ReconSide::Checks), std::vector<int64_t>{900000002});
}

TEST_F(BankReconciliationTest, OutstandingItemsReconcileAndCountInTheStartingBalance) {
  SetBeginningBalance("1000.00");  // the books' balance; the bank's was 1075
  banking::TdmInTransit items(Services());
  banking::InTransitItem check;
  check.type = banking::kInTransitCheck;
  check.account = Bank();
  check.reference = "0999";
  check.payee = "Old Vendor";
  check.date = D("12/20/2025");
  check.amount = M("75.00");
  // Add returns the new item's handle, or an empty result when it refuses the item.
  const auto h = items.Add(check);
  ASSERT_TRUE(h);
  EXPECT_EQ(*h, 949950000);
  EXPECT_TRUE(banking::IsInTransitHandle(*h));

  // Refusals name the field and store nothing.
  Prompts().Clear();
  banking::InTransitItem bad = check;
  bad.amount = Money();
  // A zero amount (a default Money) and a 16-character reference are each refused with a prompt
  // naming the field. Neither is stored, so one open item remains.
  EXPECT_FALSE(items.Add(bad));
  bad = check;
  bad.reference = "0123456789ABCDEF";
  EXPECT_FALSE(items.Add(bad));
  EXPECT_EQ(Prompts().Texts(),
            (std::vector<std::string>{"Amount: enter the amount of the item.",
                                      "Reference can have at most 15 characters."}));
  EXPECT_EQ(items.OpenItems(Bank(), banking::kInTransitCheck).size(), 1u);

  TdmReconcileBankAccount dm(Services());
  dm.Load(Bank(), D("01/31/2026"));
  // Load adds the outstanding in-transit check back onto the books' balance, 1000 + 75 = 1075, and
  // lists the item on the check side.
  EXPECT_EQ(dm.StartingBalance(), M("1075"));
  ASSERT_EQ(Handles(dm, ReconSide::Checks), std::vector<int64_t>{*h});
  EXPECT_TRUE(dm.Items(ReconSide::Checks)[0].inTransit);
  dm.SetStatementBalance(M("1000.00"));
  dm.Tick(*h);
  // With the 75 check ticked against a 1000 statement, 1075 - 75 = 1000 leaves no difference.
  EXPECT_TRUE(dm.Figures().difference.IsZero());
  ASSERT_TRUE(dm.Finish());
  // Finish stamps the statement date onto the in-transit item itself, and the starting balance
  // drops back to the books' 1000.
  EXPECT_EQ(items.Item(*h)->dateCleared, D("01/31/2026"));
  EXPECT_EQ(dm.StartingBalance(), M("1000"));
  EXPECT_EQ(dm.LastReconciled(), D("01/31/2026"));
  // A cleared item can no longer be deleted; undo opens it again.
  Prompts().Clear();
  EXPECT_FALSE(items.Delete(*h));
  Prompts().AnswerYes();
  ASSERT_TRUE(dm.UndoLast());
  EXPECT_TRUE(items.Item(*h)->dateCleared.IsEmpty());
  EXPECT_TRUE(items.Delete(*h));
}

TEST_F(BankReconciliationTest, ArchiveFailureKeepsNothing) {
  const int64_t dep = Deposit("01/05/2026", "D1", "500.00");
  TdmReconcileBankAccount dm(Services());
  dm.Load(Bank(), D("01/31/2026"));
  dm.Tick(dep);
  // The error thrown by the archive step passed to Finish propagates out of it, and neither the
  // cleared date nor the last reconciled date is stored.
  EXPECT_THROW(dm.Finish([] { throw Error("disk full"); }), Error);
  EXPECT_EQ(ClearedDate(dep, true), "");
  EXPECT_TRUE(dm.LastReconciled().IsEmpty());
}

TEST_F(BankReconciliationTest, ClearingFieldsUpgradeAndStartUpStep) {
  // Books from before the two sides: one DateCleared and one IsCleared.
  const auto makeOldTable = [&] {
    Books().Execute("DROP TABLE \"qxJournalTransInfo_V1\"");
    Books().Execute(
        "CREATE TABLE \"qxJournalTransInfo_V1\" (\"hThisTransaction\" INTEGER PRIMARY KEY, "
        "\"Memo\" TEXT, \"DateCleared\" TIMESTAMP, \"IsCleared\" BOOLEAN)");
    // Cached table definitions are dropped so that later FieldExists calls read the rebuilt table.
    Books().ForgetDefinitions();
  };
  const auto upToDate = [&] {
    Books().ForgetDefinitions();
    // Up to date means both split fields are present and neither of the old single fields remains.
    return Books().FieldExists("qxJournalTransInfo_V1", "DebitDateCleared") &&
           Books().FieldExists("qxJournalTransInfo_V1", "CreditIsCleared") &&
           !Books().FieldExists("qxJournalTransInfo_V1", "DateCleared") &&
           !Books().FieldExists("qxJournalTransInfo_V1", "IsCleared");
  };
  IniFile vcf = Services().VersionFile();
  ASSERT_TRUE(vcf.FileExists());
  const std::string current = Services().Context().programVersion;

  struct Case {
    const char* stored;
    bool upgraded;
  };
  // "1.0.1.4" sorts after "1.0.1.321" as text but is the older version.
  for (const Case c :
       {Case{"1.0.1.4", true}, Case{"1.0.1.321", false}, Case{"1.0.2.0", false}, Case{"", false}}) {
    SCOPED_TRACE(c.stored);
    // Each case starts again from the old table and a chosen stored version. Only the oldest
    // version triggers the upgrade; a newer or empty stored version leaves the table as it is.
    makeOldTable();
    vcf.WriteString("Versions", "MainForm", c.stored);
    banking::RunReconciliationStartup(Services());
    EXPECT_EQ(upToDate(), c.upgraded);
    // The start-up step writes the running program's version whatever version it found, so the
    // file is reread before checking.
    vcf.Reload();
    EXPECT_EQ(vcf.ReadString("Versions", "MainForm"), current);
  }
  // Without the start-up step the window's module still brings the table up to date.
  makeOldTable();
  // Constructing the module alone upgrades the table and records the clearing-fields upgrade step.
  TdmReconcileBankAccount dm(Services());
  EXPECT_TRUE(upToDate());
  EXPECT_TRUE(store::UpgradeApplied(Books(), banking::kClearingFieldsStep));
}

TEST(ArchiveStemTest, NamesOneFileInTheCompanyDirectory) {
  struct Case {
    const char* account;
    const char* stem;
  };
  for (const Case c : {Case{"01-100-1010 Checking", "QXBR_013126[01-100-1010 Checking]"},
                       Case{"../../etc/passwd", "QXBR_013126[.._.._etc_passwd]"},
                       Case{"a\\b:c*?\"<>|\n", "QXBR_013126[a_b_c_______]"}}) {
    // The stem is QXBR_, then the statement date as MMDDYY (013126 for 01/31/2026), then the
    // account in brackets. Slashes, backslashes, colons, wildcards, quotes, angle brackets, pipes
    // and newlines each become an underscore.
    const std::string stem = banking::ArchiveStem(D("01/31/2026"), c.account);
    EXPECT_EQ(stem, c.stem);
    // No path separator survives, so the stem is its own file name and cannot lead into another
    // directory.
    EXPECT_EQ(std::filesystem::path(stem).filename().string(), stem);
  }
}

}  // namespace
}  // namespace mb::test
