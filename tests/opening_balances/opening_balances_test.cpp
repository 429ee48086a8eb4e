// Entering and locking the general-ledger opening balances, and reconciling and locking the
// opening balances of clients and vendors into the journal.
#include "banking/opening_balances.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "company/lock_down_manager.h"
#include "journal/journal_store.h"
#include "journal/jrnl_class.h"
#include "names/names_fixture.h"
#include "reports/trial_balance.h"
#include "store/query.h"

namespace mb::test {
namespace {

namespace msg = banking::opening_messages;
using banking::OpeningKind;
using banking::TdmEnterOpeningBalances;
using banking::TdmReconcileOpeningBalances;

// Parses a decimal literal into Money; every caller passes fixed text, so the parse result is
// dereferenced directly.
Money M(const char* text) { return *Money::Parse(text); }

// Services(), Books(), Prompts(), account handles such as Bank() and Ar(), and the clients_ and
// vendors_ modules are used unqualified here and come from NamesFixture, since ::testing::Test has
// none of them.
class OpeningBalancesTest : public ::testing::Test, public NamesFixture {
 protected:
  // The opening date is the books-closed date; the grid heading checked below shows it as
  // 12/31/2025, and opening journal rows are expected on exactly this date.
  Date Opening() { return Services().BooksClosedDate(); }

  // Writes beginning balances straight through the grid module.
  void EnterBalances(const std::map<int64_t, Money>& balances) {
    // Balances are signed: a positive value is a debit and a negative one a credit, as
    // SetCredit(Ap(), 400) is later stored as -400.
    TdmEnterOpeningBalances gl(Services());
    gl.Load();
    // ASSERT inside a void helper returns only from the helper, so the calling test goes on and
    // fails on its own later checks; LastText shows the prompt that explained the refusal.
    for (const auto& [a, b] : balances) ASSERT_TRUE(gl.SetBalance(a, b)) << Prompts().LastText();
    ASSERT_TRUE(gl.Save());
  }
  Money Stored(int64_t account) {
    // The account must exist, since the value is read from the first row of the result.
    store::Query q(
        Books(),
        "SELECT \"Beginning Balance\" FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" = :a");
    q.SetParam("a", Value(account));
    q.Open();
    return q.FieldAt(0).AsMoney();
  }
  int64_t ClientWithOpening(const std::string& number, const char* balance) {
    auto c = Client(number, "Client " + number);
    // Only the receivable slot of the client's opening balances is set; the receivable reconcile
    // screen compares these with the receivable control accounts.
    c.openingBalances[names::Slot(names::rtRec)] = M(balance);
    // EXPECT rather than ASSERT: a refused save is reported, but the name key is still returned.
    EXPECT_TRUE(clients_.Save(c)) << Prompts().LastText();
    return c.name.key;
  }
  int64_t VendorWithOpening(const std::string& number, const char* balance) {
    auto v = Vendor(number, "Vendor " + number);
    // A vendor holds a single opening balance as a positive amount, while the payables control
    // account holds the same sum as a credit, that is negative.
    v.openingBalance = M(balance);
    EXPECT_TRUE(vendors_.Save(v)) << Prompts().LastText();
    return v.name.key;
  }
  // An opening row as an earlier lock (or an import) left it.
  int64_t InsertOpeningRow(int64_t name, int64_t debit, int64_t credit, const char* amount,
                           Date date) {
    // The row is written and committed in its own write scope before any screen under test loads.
    store::WriteScope w(Books());
    journal::JournalStore js(Books());
    journal::JournalRow r;
    // One journal row key is reserved and a fresh transaction handle taken, so each inserted row
    // is its own transaction.
    r.Pkey_Journal = js.NewRowKeys(1);
    r.Key_Transaction = js.NewTransactionHandle();
    r.Amount = M(amount);
    r.FKey_AccountNumber_Debit = debit;
    r.FKey_AccountNumber_Credit = credit;
    r.DateOfTransaction = date;
    r.Reference = "Old";
    r.Description = "Old row";
    r.Fkey_Name = name;
    // Journal class, journal and trans get non-zero values unlike those a lock writes (class
    // jeARBILL or jeAPBILL, journal 0, trans 0), so a test can tell a rewritten row from an
    // untouched one.
    r.Hkey_JournalClass = 999999;
    r.Fkey_Journal = 5;
    r.FKey_Trans = 7;
    js.Insert(r);
    w.Commit();
    return r.Pkey_Journal;
  }
  // Rows are ordered by primary key so tests can index them; the lock test relies on a row added
  // by the lock coming after the older rows.
  std::vector<journal::JournalRow> RowsOfName(int64_t name) {
    std::vector<journal::JournalRow> out;
    store::Query q(Books(), std::string("SELECT ") + std::string(journal::JournalColumns()) +
                                " FROM \"qxJournal_V1\" WHERE \"Fkey_Name\" = :n ORDER BY "
                                "\"Pkey_Journal\"");
    q.SetParam("n", Value(name));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      journal::JournalRow r;
      r.Pkey_Journal = q.FieldByName("Pkey_Journal").AsInteger();
      r.Key_Transaction = q.FieldByName("Key_Transaction").AsInteger();
      r.Amount = q.FieldByName("Amount").AsMoney();
      r.FKey_AccountNumber_Debit = q.FieldByName("FKey_AccountNumber_Debit").AsInteger();
      r.FKey_AccountNumber_Credit = q.FieldByName("FKey_AccountNumber_Credit").AsInteger();
      r.DateOfTransaction = q.FieldByName("DateOfTransaction").AsDate();
      // Both dates are read because the lock stamps them from its clock, although InsertOpeningRow
      // never sets them.
      r.DateOriginallyPosted = q.FieldByName("DateOriginallyPosted").AsDate();
      r.DateLastModified = q.FieldByName("DateLastModified").AsDate();
      r.Reference = q.FieldByName("Reference").AsString();
      r.Description = q.FieldByName("Description").AsString();
      r.Hkey_JournalClass = q.FieldByName("Hkey_JournalClass").AsInteger();
      r.Fkey_Journal = q.FieldByName("Fkey_Journal").AsInteger();
      r.FKey_Trans = q.FieldByName("FKey_Trans").AsInteger();
      r.Fkey_Name = q.FieldByName("Fkey_Name").AsInteger();
      out.push_back(r);
    }
    return out;
  }
};

TEST_F(OpeningBalancesTest, TypingADebitOrCreditSetsTheBalanceAndClearsTheOtherSide) {
  TdmEnterOpeningBalances gl(Services());
  gl.Load();
  // Edits go through the grid dataset as a user typing in a cell would: Edit, set a field's text,
  // Post.
  auto& g = gl.Grid();
  EXPECT_EQ(gl.Heading(), "Opening Balances As Of: 12/31/2025");
  ASSERT_TRUE(g.Locate("KAccountNumber", {Value(Bank())}));
  g.Edit();
  g.FieldByName("DebitAmount").SetText("250.00");
  g.Post();
  // Typing 250.00 as a debit makes the signed balance +250, and the running balance follows it.
  EXPECT_EQ(g.FieldByName("BeginningBalance").AsMoney(), M("250"));
  EXPECT_EQ(gl.TotalDebits(), M("250"));
  EXPECT_EQ(gl.RunningBalance(), M("250"));

  // A credit typed over the debit moves the balance to the credit side.
  g.Edit();
  g.FieldByName("CreditAmount").SetText("75.5");
  g.Post();
  // Typing 75.5 as a credit replaces the balance with -75.50 and empties the debit, so a row does
  // not show both sides.
  EXPECT_EQ(g.FieldByName("BeginningBalance").AsMoney(), M("-75.50"));
  EXPECT_TRUE(g.FieldByName("DebitAmount").IsNull());
  EXPECT_EQ(gl.TotalCredits(), M("75.50"));
  EXPECT_EQ(gl.TotalDebits(), Money());

  // A debit of 0 typed over a debit leaves 0 and no credit.
  g.Edit();
  g.FieldByName("DebitAmount").SetText("40");
  g.Post();
  g.Edit();
  g.FieldByName("DebitAmount").SetText("0");
  g.Post();
  // After 40 and then 0 in the debit column the balance is zero, and neither column counts towards
  // the totals.
  EXPECT_EQ(g.FieldByName("BeginningBalance").AsMoney(), Money());
  EXPECT_TRUE(g.FieldByName("CreditAmount").IsNull());
  EXPECT_EQ(gl.TotalDebits(), Money());
  EXPECT_EQ(gl.TotalCredits(), Money());

  // Rows come from the chart only.
  const int rows = g.RecordCount();
  EXPECT_THROW(g.Append(), AbortError);
  EXPECT_EQ(g.RecordCount(), rows);
}

TEST_F(OpeningBalancesTest, SaveWritesChangedBalancesAndWarnsWhenOutOfBalance) {
  TdmEnterOpeningBalances gl(Services());
  gl.Load();
  // Debits of 1000 against credits of 400 leave the books 600 out of balance, which only warns.
  ASSERT_TRUE(gl.SetDebit(Bank(), M("1000")));
  ASSERT_TRUE(gl.SetCredit(Ap(), M("400")));
  EXPECT_TRUE(gl.Modified());
  Prompts().Clear();
  ASSERT_TRUE(gl.Save());
  EXPECT_EQ(Prompts().LastText(), msg::kNotInBalance);  // the save goes on
  EXPECT_EQ(Stored(Bank()), M("1000"));
  EXPECT_EQ(Stored(Ap()), M("-400"));
  EXPECT_FALSE(gl.Modified());

  // A 600 credit brings the credits to 1000, equal to the debits, so the second save raises no
  // prompt.
  ASSERT_TRUE(gl.SetCredit(Income(), M("600")));
  Prompts().Clear();
  ASSERT_TRUE(gl.Save());
  EXPECT_TRUE(Prompts().Texts().empty()) << Prompts().LastText();
  EXPECT_EQ(Stored(Income()), M("-600"));

  // Reloaded from the books, the grid shows the sides again.
  TdmEnterOpeningBalances again(Services());
  again.Load();
  // The reload splits each signed balance back into columns: -400 on Ap() shows as a 400 credit
  // with an empty debit.
  EXPECT_EQ(again.TotalDebits(), M("1000"));
  EXPECT_EQ(again.TotalCredits(), M("1000"));
  ASSERT_TRUE(again.Grid().Locate("KAccountNumber", {Value(Ap())}));
  EXPECT_EQ(again.Grid().FieldByName("CreditAmount").AsMoney(), M("400"));
  EXPECT_TRUE(again.Grid().FieldByName("DebitAmount").IsNull());
}

TEST_F(OpeningBalancesTest, LockAsksSavesAndMakesTheBalancesReadOnly) {
  TdmEnterOpeningBalances gl(Services());
  gl.Load();
  ASSERT_TRUE(gl.SetDebit(Bank(), M("10")));
  ASSERT_TRUE(gl.SetCredit(Income(), M("10")));
  // Answering No to the lock question cancels the whole lock, including the save, so the entered
  // 10 never reaches the books.
  Prompts().AnswerNo();
  EXPECT_FALSE(gl.Lock());
  EXPECT_EQ(Prompts().LastText(), msg::kConfirmLockGl);
  EXPECT_FALSE(gl.Locked());
  EXPECT_EQ(Stored(Bank()), Money());

  Prompts().AnswerYes();
  // Yes saves the pending balances first and then locks, so the stored balance becomes 10.
  ASSERT_TRUE(gl.Lock());
  EXPECT_TRUE(gl.Locked());
  EXPECT_EQ(Stored(Bank()), M("10"));

  Prompts().Clear();
  // After the lock each route tried here is refused: SetDebit with kGlLocked, grid Edit with
  // AbortError, and Save returning false.
  EXPECT_FALSE(gl.SetDebit(Bank(), M("20")));
  EXPECT_EQ(Prompts().LastText(), msg::kGlLocked);
  auto& g = gl.Grid();
  g.First();
  EXPECT_THROW(g.Edit(), AbortError);
  EXPECT_FALSE(gl.Save());
  EXPECT_EQ(Stored(Bank()), M("10"));
}

TEST_F(OpeningBalancesTest, DeletingARowDeletesAnUnusedAccountOnly) {
  TdmEnterOpeningBalances gl(Services());
  gl.Load();
  const int rows = gl.Grid().RecordCount();
  // With activity: refused.
  ASSERT_NE(Save(Date::Ymd(2026, 2, 1), "C1", Bank(), {{Supplies(), "5.00", "paper"}}), 0);
  Prompts().Clear();
  // An account with journal activity cannot be deleted; the refusal is shown as kAccountActivity.
  EXPECT_FALSE(gl.DeleteAccount(Supplies()));
  EXPECT_EQ(Prompts().LastText(), msg::kAccountActivity);
  // Unused: asked, then gone from the chart and the grid.
  const int64_t unused = Account("02-200-6010");
  // An unused account still needs confirmation: No keeps it, while Yes removes both its grid row
  // and its chart row.
  Prompts().AnswerNo();
  EXPECT_FALSE(gl.DeleteAccount(unused));
  EXPECT_EQ(Prompts().LastText(), msg::kConfirmDelete);
  Prompts().AnswerYes();
  ASSERT_TRUE(gl.DeleteAccount(unused));
  EXPECT_EQ(gl.Grid().RecordCount(), rows - 1);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" = " +
                  std::to_string(unused)),
            0);
}

TEST_F(OpeningBalancesTest, TrialBalanceAfterOpeningBalancesEqualsTheEnteredBalances) {
  // The entered balances agree: debits 1000 + 150 = 1150 and credits 400 + 750 = 1150, which the
  // trial-balance totals below must repeat.
  const std::map<int64_t, Money> entered = {
      {Bank(), M("1000.00")},
      {Ar(), M("150.00")},
      {Ap(), M("-400.00")},
      {SystemAccount(1, accounts::system_accounts::kNetAssetClosing), M("-750.00")}};
  EnterBalances(entered);
  // The client's 150 matches Ar(), and the vendor's 400 matches the -400 on Ap(), so both kinds
  // reconcile and can be locked.
  ClientWithOpening("C1", "150.00");
  VendorWithOpening("V1", "400.00");
  // Each kind is reconciled and locked by its own screen, and each Lock asks first, hence the Yes
  // before each.
  for (auto kind : {OpeningKind::Receivables, OpeningKind::Payables}) {
    TdmReconcileOpeningBalances r(Services(), kind);
    r.Load();
    ASSERT_TRUE(r.CanLock());
    Prompts().AnswerYes();
    ASSERT_TRUE(r.Lock()) << Prompts().LastText();
  }
  // As of the opening date and later: the opening rows sit on the opening date and against
  // pseudo accounts, so only the entered balances count.
  for (Date asOf : {Opening(), Date::Ymd(2026, 6, 30)}) {
    SCOPED_TRACE(asOf.ToUs());
    const auto tb = reports::BuildTrialBalance(Services(), asOf);
    std::map<int64_t, Money> shown;
    // Zero lines are dropped, so the map holds only accounts with a balance; any extra non-zero
    // line, such as one on a pseudo account, would break the equality.
    for (const auto& l : tb.lines)
      if (!l.balance.IsZero()) shown[l.handle] = l.balance;
    EXPECT_EQ(shown, entered);
    EXPECT_EQ(tb.TotalDebit(), M("1150"));
    EXPECT_EQ(tb.TotalCredit(), M("1150"));
  }
}

TEST_F(OpeningBalancesTest, SummaryComparesControlAccountsWithNamesAndDrillsDown) {
  // Ar() holds 300 and Ap() a credit of 80, while the clients below total 300 and the vendor 50.
  EnterBalances({{Ar(), M("300")}, {Ap(), M("-80")}});
  ClientWithOpening("C2", "200.00");
  // C2 is saved before C1, so the drill-down order checked below shows sorting by number rather
  // than by insertion.
  ClientWithOpening("C1", "100.00");
  VendorWithOpening("V1", "50.00");

  TdmReconcileOpeningBalances ar(Services(), OpeningKind::Receivables);
  EXPECT_EQ(ar.Caption(), "Reconcile Receivable Opening Balances");
  ar.Load();
  ASSERT_TRUE(ar.Summary().Locate("hAccountNumber", {Value(Ar())}));
  EXPECT_EQ(ar.Summary().FieldByName("GLBalance").AsMoney(), M("300"));
  // CVBalance sums the clients' opening balances for the account: 200 + 100 = 300, so OverUnder is
  // 0.
  EXPECT_EQ(ar.Summary().FieldByName("CVBalance").AsMoney(), M("300"));
  EXPECT_EQ(ar.Summary().FieldByName("OverUnder").AsMoney(), Money());
  EXPECT_EQ(ar.Summary().RecordCount(), 4);  // every receivable control account
  ar.DrillDownOn(Ar());
  EXPECT_EQ(ar.DrillDownCaption(Ar()), "Drill down on account number 01-100-1200");
  ASSERT_EQ(ar.DrillDown().RecordCount(), 2);
  ar.DrillDown().First();
  EXPECT_EQ(ar.DrillDown().FieldByName("Number").AsString(), "C1");  // sorted by number
  ar.DrillDownOn(Account("02-100-1200"));
  // A control account with no client opening balances drills down to no rows.
  EXPECT_EQ(ar.DrillDown().RecordCount(), 0);

  // Payables count a credit balance as positive.
  TdmReconcileOpeningBalances ap(Services(), OpeningKind::Payables);
  EXPECT_EQ(ap.BalanceTitle(), "Vendor Balances");
  ap.Load();
  ASSERT_TRUE(ap.Summary().Locate("hAccountNumber", {Value(Ap())}));
  EXPECT_EQ(ap.Summary().FieldByName("GLBalance").AsMoney(), M("80"));
  // OverUnder is the control-account balance less the names' total: 80 - 50 = 30, which keeps Lock
  // disabled until ForceLock overrides the check.
  EXPECT_EQ(ap.Summary().FieldByName("OverUnder").AsMoney(), M("30"));
  EXPECT_FALSE(ap.CanLock());
  ap.ForceLock();
  EXPECT_TRUE(ap.CanLock());
}

TEST_F(OpeningBalancesTest, LockIsEnabledBelowOneCentOfDifference) {
  struct Case {
    const char* gl;
    const char* client;
    bool enabled;
  };
  // The threshold lies between half a cent and one cent of difference in either direction: 0.005
  // enables Lock, while 0.01 disables it.
  const Case cases[] = {{"100.005", "100.00", true},
                        {"100.00", "100.005", true},
                        {"100.01", "100.00", false},
                        {"100.00", "100.01", false},
                        {"100.00", "100.00", true}};
  // One client with a zero opening; each case then overwrites the control account and that
  // client's balance straight in the tables, bypassing the grid and the client module.
  const int64_t c = ClientWithOpening("C1", "0");
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.gl) + " / " + tc.client);
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE "
        "\"KAccountNumber\" = :a",
        {{"b", Value(M(tc.gl))}, {"a", Value(Ar())}});
    Books().Execute(
        "UPDATE \"qxReceivable_V1\" SET \"OpeningBalance_Reg\" = :b WHERE "
        "\"Fkey_Names\" = :n",
        {{"b", Value(M(tc.client))}, {"n", Value(c)}});
    // A new screen per case, so Load reads the values just written.
    TdmReconcileOpeningBalances r(Services(), OpeningKind::Receivables);
    r.Load();
    EXPECT_EQ(r.CanLock(), tc.enabled);
  }
}

TEST_F(OpeningBalancesTest, AClientBalanceOverAnExistingOpeningRowRewritesItAndAddsTheRest) {
  EnterBalances({{Ar(), M("150")}});
  const int64_t c = ClientWithOpening("C1", "150.00");
  // The old row already carries 100 of the client's 150 on the opening date, debiting Ar() against
  // the client pseudo account, so the lock keeps it and adds only the difference.
  const int64_t old = InsertOpeningRow(c, Ar(), names::kClientOpeningAccount, "100.00", Opening());
  const int64_t oldTransaction = RowsOfName(c).front().Key_Transaction;
  // Rows of the name after the opening date, or in another account, stay as they are.
  const int64_t later = InsertOpeningRow(c, Ar(), Income(), "9.00", Date::Ymd(2026, 1, 5));
  const int64_t other = InsertOpeningRow(c, Bank(), Income(), "7.00", Opening());

  TdmReconcileOpeningBalances r(Services(), OpeningKind::Receivables);
  // The injected clock fixes the posting and modification dates that the lock stamps on the rows
  // it writes.
  r.clock = [] { return Date::Ymd(2026, 3, 1); };
  bool told = false;
  // onLocked runs after a successful lock; the failure test checks that it does not run when the
  // write fails.
  r.onLocked = [&told] { told = true; };
  r.Load();
  Prompts().AnswerYes();
  ASSERT_TRUE(r.Lock()) << Prompts().LastText();
  EXPECT_TRUE(told);

  const auto rows = RowsOfName(c);
  // In key order: the rewritten old row, the later row, the other-account row, and last the row
  // added by the lock.
  ASSERT_EQ(rows.size(), 4u);
  const journal::JournalRow& rewritten = rows[0];
  EXPECT_EQ(rewritten.Pkey_Journal, old);
  EXPECT_EQ(rewritten.Key_Transaction, oldTransaction);
  EXPECT_EQ(rows[1].Pkey_Journal, later);
  EXPECT_EQ(rows[1].Amount, M("9"));
  EXPECT_EQ(rows[2].Pkey_Journal, other);
  EXPECT_EQ(rows[2].Amount, M("7"));
  const journal::JournalRow& added = rows[3];
  EXPECT_NE(added.Key_Transaction, oldTransaction);
  // The old row keeps the smaller of its amount and the balance, 100 of 150, and the new row takes
  // the remaining 50.
  EXPECT_EQ(rewritten.Amount, M("100.00"));
  EXPECT_EQ(added.Amount, M("50.00"));
  for (const auto* r2 : {&rewritten, &added}) {
    EXPECT_EQ(r2->FKey_AccountNumber_Debit, Ar());
    EXPECT_EQ(r2->FKey_AccountNumber_Credit, names::kClientOpeningAccount);
    EXPECT_EQ(r2->DateOfTransaction, Opening());
    EXPECT_EQ(r2->DateOriginallyPosted, Date::Ymd(2026, 3, 1));
    EXPECT_EQ(r2->DateLastModified, Date::Ymd(2026, 3, 1));
    EXPECT_EQ(r2->Reference, "OpenBal");
    EXPECT_EQ(r2->Description, "Opening Balance");
    // Rewritten and added receivable rows alike get the jeARBILL class, and their journal and
    // trans keys are reset to 0.
    EXPECT_EQ(r2->Hkey_JournalClass, journal::JrnlClassNumber(journal::TJrnlEnum::jeARBILL));
    EXPECT_EQ(r2->Fkey_Journal, 0);
    EXPECT_EQ(r2->FKey_Trans, 0);
  }
  EXPECT_TRUE(clients_.OpeningBalancesLocked());
}

TEST_F(OpeningBalancesTest, VendorRowsGoAgainstThePseudoAccountAndLockTheVendorBalances) {
  // Ap() holds a 70 credit and V1 an opening of 70, so the payables reconcile.
  EnterBalances({{Ap(), M("-70")}});
  const int64_t v = VendorWithOpening("V1", "70.00");
  // A larger old row takes the whole balance; a zero balance writes nothing new.
  InsertOpeningRow(v, names::kVendorOpeningAccount, Ap(), "90.00", Opening());
  VendorWithOpening("V2", "0");
  TdmReconcileOpeningBalances r(Services(), OpeningKind::Payables);
  r.Load();
  Prompts().AnswerYes();
  ASSERT_TRUE(r.Lock());
  const auto rows = RowsOfName(v);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Amount, M("70"));
  EXPECT_EQ(rows[0].FKey_AccountNumber_Debit, names::kVendorOpeningAccount);
  EXPECT_EQ(rows[0].FKey_AccountNumber_Credit, Ap());
  EXPECT_EQ(rows[0].Hkey_JournalClass, journal::JrnlClassNumber(journal::TJrnlEnum::jeAPBILL));
  // There is only one journal row in all, so V2's zero balance wrote none.
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\""), 1);
}

TEST_F(OpeningBalancesTest, OneOpeningRowMakesVendorBalancesReadOnlyWithoutTheLockFile) {
  const int64_t v = VendorWithOpening("V1", "25.00");
  // Removes the vendor lock file from the company directory, so the vendor module starts unlocked.
  std::filesystem::remove(Services().CompanyDirectory() / "qxavc.vcf");
  EXPECT_FALSE(vendors_.OpeningBalancesLocked());
  EnterBalances({{Ap(), M("-25")}});
  TdmReconcileOpeningBalances r(Services(), OpeningKind::Payables);
  r.Load();
  Prompts().AnswerYes();
  ASSERT_TRUE(r.Lock());
  // The lock-down manager does not list the vendor pseudo account after the lock, yet the screen
  // and a fresh vendor module both report the balances locked, so that state is taken from the
  // opening row in the journal.
  ASSERT_FALSE(company::TLockDownManager(Services().CompanyDirectory())
                   .IsLockedDown(names::kVendorOpeningAccount));
  EXPECT_TRUE(r.AlreadyLocked());
  names::TdmVendor fresh(Services());
  EXPECT_TRUE(fresh.OpeningBalancesLocked());
  auto stored = *fresh.Load(v);
  stored.openingBalance = M("30");
  Prompts().Clear();
  // A changed opening balance is refused on save, with the problem reported on the OpeningBalance
  // field, and the stored 25 stays.
  EXPECT_FALSE(fresh.Save(stored));
  EXPECT_EQ(fresh.LastProblem().field, "OpeningBalance");
  EXPECT_EQ(fresh.Load(v)->openingBalance, M("25"));
}

TEST_F(OpeningBalancesTest, AFailureMidWriteLeavesTheJournalAsItWas) {
  EnterBalances({{Ar(), M("150")}});
  // C1's 100 and C2's 50 together match the 150 on Ar().
  const int64_t c1 = ClientWithOpening("C1", "100.00");
  const int64_t c2 = ClientWithOpening("C2", "50.00");
  // An imported row on the opening date: it is rewritten as the client's opening row.
  InsertOpeningRow(c1, Ar(), Income(), "60.00", Opening());
  const auto before = RowsOfName(c1);
  // The journal row count and the journal key counter are taken before the failing lock, so both
  // can be compared after it.
  const int64_t rowsBefore = JournalRows();
  const int64_t keysBefore = Count(
      "SELECT \"Value\" FROM \"DB_HKEYS\" WHERE \"Name\" LIKE "
      "'%Pkey_Journal%'");
  // The second client's row cannot be written.
  Books().Execute(
      "CREATE TRIGGER fail_c2 BEFORE INSERT ON \"qxJournal_V1\" WHEN NEW.\"Fkey_Name\" = " +
      std::to_string(c2) + " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  TdmReconcileOpeningBalances r(Services(), OpeningKind::Receivables);
  bool told = false;
  r.onLocked = [&told] { told = true; };
  r.Load();
  Prompts().AnswerYes();
  Prompts().Clear();
  EXPECT_FALSE(r.Lock());
  EXPECT_FALSE(told);
  // The database's abort message reaches the user's prompt.
  EXPECT_NE(Prompts().LastText().find("disk full"), std::string::npos) << Prompts().LastText();
  // Nothing of the failed lock remains: no new rows, C1's old row untouched, the key counter
  // unchanged, no callback and no lock flag, so the whole lock is one write that is rolled back.
  EXPECT_EQ(JournalRows(), rowsBefore);
  const auto after = RowsOfName(c1);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].Reference, "Old");
  EXPECT_EQ(after[0].Amount, M("60"));
  EXPECT_EQ(Count("SELECT \"Value\" FROM \"DB_HKEYS\" WHERE \"Name\" LIKE '%Pkey_Journal%'"),
            keysBefore);
  EXPECT_FALSE(clients_.OpeningBalancesLocked());
  EXPECT_FALSE(r.AlreadyLocked());

  Books().Execute("DROP TRIGGER fail_c2");
  Prompts().AnswerYes();
  // The same screen can lock again once the cause is gone: C1 ends with the rewritten 60 and an
  // added 40, and C2 with one row of 50.
  ASSERT_TRUE(r.Lock());
  EXPECT_EQ(RowsOfName(c1).size(), 2u);
  EXPECT_EQ(RowsOfName(c2).size(), 1u);
}

TEST_F(OpeningBalancesTest, LockReadsTheBalancesAgainAndRefusesWhenTheyNoLongerAgree) {
  EnterBalances({{Ap(), M("-25")}});
  const int64_t v = VendorWithOpening("V1", "25.00");
  TdmReconcileOpeningBalances r(Services(), OpeningKind::Payables);
  r.Load();
  ASSERT_TRUE(r.CanLock());
  // Another running copy changes the vendor meanwhile.
  Books().Execute("UPDATE \"qxVendor_V1\" SET \"OpeningBalance\" = :b WHERE \"Fkey_Names\" = :n",
                  {{"b", Value(M("26"))}, {"n", Value(v)}});
  Prompts().AnswerYes();
  // Lock reads the balances again instead of using Load's values: 26 against 25 is refused with
  // kNotReconciled, and nothing is written.
  EXPECT_FALSE(r.Lock());
  EXPECT_EQ(Prompts().LastText(), msg::kNotReconciled);
  EXPECT_EQ(JournalRows(), 0);
}

TEST_F(OpeningBalancesTest, ScreensNeedNamesAndCloseOnlyWhenConfirmed) {
  TdmReconcileOpeningBalances ar(Services(), OpeningKind::Receivables);
  TdmReconcileOpeningBalances ap(Services(), OpeningKind::Payables);
  // Each screen refuses to open while its kind has no names, with a message naming what is
  // missing.
  EXPECT_FALSE(ar.CheckBeforeOpening());
  EXPECT_EQ(Prompts().LastText(), msg::kNoClients);
  EXPECT_FALSE(ap.CheckBeforeOpening());
  EXPECT_EQ(Prompts().LastText(), msg::kNoVendors);
  SavedVendor("V1", "Acme");
  EXPECT_TRUE(ap.CheckBeforeOpening());
  // CanClose asks before closing, and No keeps the screen open.
  Prompts().AnswerNo();
  EXPECT_FALSE(ap.CanClose());
  EXPECT_EQ(Prompts().LastText(), msg::kConfirmQuit);
}

}  // namespace
}  // namespace mb::test
