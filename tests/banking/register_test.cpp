/*
 * Tests the bank register (TdmRegister), the journal register (TdmJournalRegister) and the form
 * dispatcher (TIntfForms) over books closed at 12/31/2025. Entries reach the journal either
 * through the posting engine or as rows inserted straight into qxJournal_V1 to shape odd cases.
 * The register folds a transaction's rows into one line, adds a beginning-balance line and keeps a
 * running balance that filters recompute. Lines open through the dispatcher, which builds each
 * screen with a registered factory and reuses it while it is alive. When a screen fails, the
 * dispatcher raises an IntfFormsError that names the step.
 */
#include <gtest/gtest.h>

#include "accounts/account_structure.h"
#include "banking/control_register.h"
#include "banking/intf_forms.h"
#include "banking/journal_register.h"
#include "journal/posting.h"
#include "store/database.h"
#include "store/mem_table.h"
#include "support/books_fixture.h"

namespace mb::test {
namespace {

namespace msg = banking::register_messages;
namespace fmsg = banking::intf_forms_messages;
using banking::FormKind;
using banking::JournalRegisterTab;
using banking::TdmRegister;
using banking::TIntfForms;
using journal::TJrnlEnum;

// A screen that records what the dispatcher asked of it.
struct OpenedLog {
  // created counts the factory calls that returned a form. executed records the kind, handle, mode
  // and flag of each ExecuteForm call, in order.
  int created = 0;
  std::vector<std::tuple<FormKind, int64_t, int, bool>> executed;
};

// failIn_ names the step that throws: "Attach" or "Execute" here, while "Create" is handled by the
// factory. With an empty name, the form records each ExecuteForm call and never throws.
class FakeForm : public banking::EntryForm {
 public:
  FakeForm(OpenedLog& log, FormKind kind, std::string failIn = {})
      : log_(log), kind_(kind), failIn_(std::move(failIn)) {}
  // alive is public, so a test can set it to false and make the dispatcher treat the screen as
  // closed.
  bool Alive() const override { return alive; }
  void Attach() override {
    if (failIn_ == "Attach") throw Error("no main window");
  }
  void ExecuteForm(int64_t h, int mode, bool flag) override {
    if (failIn_ == "Execute") throw Error("transaction not found");
    log_.executed.emplace_back(kind_, h, mode, flag);
  }
  bool alive = true;

 private:
  OpenedLog& log_;
  FormKind kind_;
  std::string failIn_;
};

// The factory captures log by reference, so the log must outlive every use of the factory. With
// "Create", it throws before counting, so created stays 0.
TIntfForms::Factory FakeFactory(OpenedLog& log, FormKind kind, std::string failIn = {}) {
  return [&log, kind, failIn]() -> std::unique_ptr<banking::EntryForm> {
    if (failIn == "Create") throw Error("out of windows");
    ++log.created;
    return std::make_unique<FakeForm>(log, kind, failIn);
  };
}

// Books closed 12/31/2025; bank 01-100-1010.
class RegisterTest : public ::testing::Test, public BooksFixture {
 protected:
  int64_t Bank() { return Account("01-100-1010"); }

  // Problems from Prepare fail the test and show the first problem's text, but Post is still
  // called with the prepared posting.
  int64_t Post(const std::string& cls, const std::string& date, const std::string& ref,
               const std::string& control, const std::string& side,
               std::vector<journal::PostLine> lines, const std::string& name = {},
               const std::string& memo = {}) {
    journal::JournalPoster poster(Services());
    journal::PostRequest r;
    r.journalClass = cls;
    r.date = date;
    r.reference = ref;
    r.control = control;
    r.side = side;
    r.name = name;
    r.memo = memo;
    r.lines = std::move(lines);
    journal::PreparedPosting p;
    const auto problems = poster.Prepare(r, p);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front().Text());
    return poster.Post(p);
  }
  // A check credits the bank and debits expense 6100. A deposit debits the bank and credits
  // revenue 5010.
  int64_t Check(const std::string& date, const std::string& ref, const std::string& amount,
                const std::string& name = {}) {
    return Post("jeCDCHECK", date, ref, "01-100-1010", "credit", {{"01-100-6100", amount, ""}},
                name);
  }
  int64_t Deposit(const std::string& date, const std::string& ref, const std::string& amount) {
    return Post("jeCDCHECK", date, ref, "01-100-1010", "debit", {{"01-100-5010", amount, ""}});
  }
  // Names of type 1 show as "Vendor" in the register's names list. The handle passed in is
  // returned, so the tests can use it as a name filter.
  int64_t AddName(int64_t handle, const std::string& name, const std::string& number, int type) {
    Books().Execute(
        "INSERT INTO \"qxName_V1\" (\"Pkey_Names\", \"Name\", \"Number\", \"Fkey_NameType\") "
        "VALUES (:h, :n, :num, :t)",
        {{"h", Value(handle)}, {"n", Value(name)}, {"num", Value(number)}, {"t", Value(type)}});
    return handle;
  }
  // The amount is given in cents. The name, source-journal and source-transaction keys are all 0,
  // so these rows carry no name.
  void InsertRow(int64_t pkey, int64_t trans, int64_t amountCents, int64_t debit, int64_t credit,
                 Date date, int64_t cls, const std::string& ref = {}) {
    Books().Execute(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"DateOfTransaction\", "
        "\"Reference\", \"Fkey_Name\", \"Hkey_JournalClass\", \"Fkey_Journal\", \"FKey_Trans\") "
        "VALUES (:p, :t, :a, :d, :c, :date, :r, 0, :cls, 0, 0)",
        {{"p", Value(pkey)},
         {"t", Value(trans)},
         {"a", Value(Money::FromCents(amountCents))},
         {"d", Value(debit)},
         {"c", Value(credit)},
         {"date", Value(date)},
         {"r", Value(ref)},
         {"cls", Value(cls)}});
  }
  // A positive beginning balance is a debit and a negative one a credit. A register reads the new
  // value only after the test marks the chart cache stale.
  void SetBeginningBalance(int64_t account, int64_t cents) {
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :a",
        {{"b", Value(Money::FromCents(cents))}, {"a", Value(account)}});
  }
  std::vector<Money> Running(const TdmRegister& r) {
    std::vector<Money> out;
    for (int i = 0; i < r.ShownCount(); ++i) out.push_back(r.Shown(i).runningBalance);
    return out;
  }
};

// The check's three lines, 40 + 25 + 35 = 100, fold into one register line with split 3 and kSplit
// as the offset. Setting CreditDateCleared on the transaction makes the line cleared.
TEST_F(RegisterTest, CheckWithThreeExpenseLinesFoldsIntoOneSplitLine) {
  AddName(7, "Office Depot", "V-7", 1);
  const int64_t h = Post("jeCDCHECK", "01/15/2026", "1001", "01-100-1010", "credit",
                         {{"01-100-6100", "40", "paper"},
                          {"01-200-6100", "25", "toner"},
                          {"01-100-6010", "35", "wages"}},
                         "Office Depot", "January supplies");
  Books().Execute(
      "UPDATE \"qxJournalTransInfo_V1\" SET \"CreditDateCleared\" = '2026-01-31 00:00:00' "
      "WHERE \"hThisTransaction\" = :h",
      {{"h", Value(h)}});
  // A row dated on the books-closed date belongs to the opening balance, not the register.
  InsertRow(1990000001, 959000001, 999, Account("01-100-6100"), Bank(), Date::Ymd(2025, 12, 31),
            811000);

  TdmRegister reg(Services());
  ASSERT_TRUE(reg.Load(Bank()));
  EXPECT_EQ(reg.Caption(), "Register for Checking");
  ASSERT_EQ(reg.ShownCount(), 1);
  const banking::RegisterLine& l = reg.Shown(0);
  EXPECT_EQ(l.hTransaction, h);
  EXPECT_EQ(l.split, 3);
  EXPECT_EQ(l.offsetAccount, msg::kSplit);
  EXPECT_EQ(l.creditAmount, Money::FromUnits(100));
  EXPECT_EQ(l.debitAmount, Money());
  EXPECT_EQ(l.runningBalance, Money::FromUnits(-100));
  EXPECT_EQ(l.reference, "1001");
  EXPECT_EQ(l.transType, "CD");
  EXPECT_EQ(l.displayName, "Office Depot");
  EXPECT_EQ(l.memo, "January supplies");
  EXPECT_TRUE(l.isCleared);

  // A check of one line shows its expense account as the offset.
  const int64_t single = Check("01/20/2026", "1002", "12.50");
  ASSERT_TRUE(reg.Reload());
  ASSERT_EQ(reg.ShownCount(), 2);
  EXPECT_EQ(reg.Shown(1).hTransaction, single);
  EXPECT_EQ(reg.Shown(1).split, 1);
  EXPECT_EQ(reg.Shown(1).offsetAccount, "01-100-6100");
  EXPECT_FALSE(reg.Shown(1).isCleared);
  EXPECT_EQ(reg.Shown(1).runningBalance, Money::FromCents(-11250));
}

// A zero beginning balance gives no opening line. A negative one shows its size in the credit
// column, and a positive one in the debit column. The opening line is dated on the books-closed
// date, has handle 0, and its running balance is the signed amount.
TEST_F(RegisterTest, BeginningBalanceGivesTheOpeningLineInItsColumn) {
  struct Case {
    int64_t cents;
    bool line;
    bool debit;
  };
  for (const Case c : {Case{0, false, false}, Case{-50000, true, false}, Case{30000, true, true}}) {
    SCOPED_TRACE(c.cents);
    SetBeginningBalance(Bank(), c.cents);
    // The UPDATE goes around the chart cache, so the cache is marked stale before each fresh
    // register reads the balance.
    Services().ChartOfAccountsCache().MarkStale();
    TdmRegister reg(Services());
    ASSERT_TRUE(reg.Load(Bank()));
    ASSERT_EQ(reg.ShownCount(), c.line ? 1 : 0);
    if (!c.line) continue;
    const banking::RegisterLine& o = reg.Shown(0);
    EXPECT_EQ(o.split, banking::kOpeningSplit);
    EXPECT_EQ(o.hTransaction, 0);
    EXPECT_EQ(o.offsetAccount, msg::kOpeningBalance);
    EXPECT_EQ(o.transType, "BEGBAL");
    EXPECT_EQ(o.dateOfTransaction, Date::Ymd(2025, 12, 31));
    const Money amount = Money::FromCents(c.cents < 0 ? -c.cents : c.cents);
    EXPECT_EQ(c.debit ? o.debitAmount : o.creditAmount, amount);
    EXPECT_EQ(c.debit ? o.creditAmount : o.debitAmount, Money());
    EXPECT_EQ(o.runningBalance, Money::FromCents(c.cents));

    // Opening it names the screen where beginning balances change, and opens nothing.
    OpenedLog log;
    TIntfForms forms(Prompts());
    forms.RegisterForm(FormKind::CashDisbursements, FakeFactory(log, FormKind::CashDisbursements));
    // OpenLine on the opening line returns false and shows kOpeningBalanceLine without calling the
    // factory.
    EXPECT_FALSE(reg.OpenLine(0, forms));
    EXPECT_EQ(Prompts().LastText(), msg::kOpeningBalanceLine);
    EXPECT_EQ(log.created, 0);
  }
}

// A bank row with no credit account shows as one-sided, with kGenJrnl as the offset. A row
// crediting the to-be-printed placeholder doesn't touch the bank, so the bank register shows two
// lines. An offset handle missing from the chart is shown as text that names the handle.
TEST_F(RegisterTest, OneSidedAndToBePrintedRowsShowTheirPlaceholders) {
  const int64_t expense = Account("01-100-6100");
  // A journal entry row with only the bank as debit account.
  InsertRow(1990000010, 959000010, 7500, Bank(), 0, Date::Ymd(2026, 2, 1), 901000, "J0226-001");
  // A check waiting to be printed credits the placeholder account instead of the bank.
  InsertRow(1990000011, 959000011, 4000, expense, 909999999, Date::Ymd(2026, 2, 2), 811000, "");
  // A row whose offset is not in the chart.
  InsertRow(1990000012, 959000012, 100, Bank(), 123, Date::Ymd(2026, 2, 3), 811000, "X");

  TdmRegister bank(Services());
  ASSERT_TRUE(bank.Load(Bank()));
  ASSERT_EQ(bank.ShownCount(), 2);
  EXPECT_EQ(bank.Shown(0).split, banking::kOneSidedSplit);
  EXPECT_EQ(bank.Shown(0).offsetAccount, msg::kGenJrnl);
  EXPECT_EQ(bank.Shown(0).debitAmount, Money::FromUnits(75));
  EXPECT_EQ(bank.Shown(0).transType, "GJ");
  EXPECT_EQ(bank.Shown(1).offsetAccount, "Cannot find account handle 123");

  // The expense account is not a control account: it needs "Showing all".
  TdmRegister all(Services());
  EXPECT_EQ(all.AccountListMode(), msg::kShowingControl);
  EXPECT_FALSE(all.Load(expense));
  EXPECT_EQ(Prompts().LastText(), std::string(msg::kCantFind) + std::to_string(expense));
  all.SetShowAll(true);
  EXPECT_EQ(all.AccountListMode(), msg::kShowingAll);
  ASSERT_TRUE(all.Load(expense));
  ASSERT_EQ(all.ShownCount(), 1);
  EXPECT_EQ(all.Shown(0).reference, msg::kToBePrtdRef);
  EXPECT_EQ(all.Shown(0).offsetAccount, msg::kToBePrinted);
  EXPECT_EQ(all.Shown(0).debitAmount, Money::FromUnits(40));
}

// Running balances: 1000 opening, + 500 = 1500, - 200 = 1300, - 50 = 1250, - 25 = 1225. Current()
// starts on the last line, index 4. With a filter, the running balance starts from zero over the
// lines shown rather than from the opening amount.
TEST_F(RegisterTest, FiltersRecomputeTheRunningBalance) {
  AddName(11, "Alpha Supply", "A1", 1);
  AddName(12, "Beta Services", "B1", 1);
  SetBeginningBalance(Bank(), 100000);  // 1,000.00 debit
  Deposit("01/05/2026", "D-1", "500");
  Check("01/10/2026", "1001", "200", "Alpha Supply");
  Check("02/10/2026", "1002", "50", "Beta Services");
  Check("03/10/2026", "1003", "25", "Alpha Supply");

  TdmRegister reg(Services());
  ASSERT_TRUE(reg.Load(Bank()));
  EXPECT_EQ(Running(reg), (std::vector<Money>{Money::FromUnits(1000), Money::FromUnits(1500),
                                              Money::FromUnits(1300), Money::FromUnits(1250),
                                              Money::FromUnits(1225)}));
  EXPECT_EQ(reg.Current(), 4);

  // The names list starts with "<All>" and shows each name's type.
  ASSERT_EQ(reg.Names().size(), 3u);
  EXPECT_EQ(reg.Names()[0].name, msg::kAllNames);
  EXPECT_EQ(reg.Names()[1].typeText, "Vendor");

  reg.SetNameFilter(11);
  // Alpha Supply's checks alone run -200 and then -200 - 25 = -225.
  EXPECT_EQ(Running(reg), (std::vector<Money>{Money::FromUnits(-200), Money::FromUnits(-225)}));

  banking::RegisterFilter f;
  f.from = Date::Ymd(2026, 2, 1);
  reg.ApplyFilter(f);  // with the name kept
  EXPECT_EQ(Running(reg), (std::vector<Money>{Money::FromUnits(-25)}));

  // The name filter is dropped, but from 2/1 stays, to 2/28 is added and the reference must
  // contain "100". That leaves only check 1002 on 2/10.
  reg.SetNameFilter(-1);
  f.reference = "100";  // contained, case ignored
  f.to = Date::Ymd(2026, 2, 28);
  reg.ApplyFilter(f);
  ASSERT_EQ(reg.ShownCount(), 1);
  EXPECT_EQ(reg.Shown(0).reference, "1002");
  EXPECT_EQ(reg.Shown(0).runningBalance, Money::FromUnits(-50));

  f = {};
  // Filtering by this journal class keeps the deposit and the three checks but drops the opening
  // line.
  f.journalClass = 811000;
  reg.ApplyFilter(f);
  EXPECT_EQ(reg.ShownCount(), 4);  // the opening line is no check

  // ClearFilter also sets the name filter back to -1, so all five lines return with the final
  // 1225.
  reg.ClearFilter();
  EXPECT_EQ(reg.NameFilter(), -1);
  EXPECT_EQ(reg.ShownCount(), 5);
  EXPECT_EQ(reg.Shown(4).runningBalance, Money::FromUnits(1225));
}

// CheckPrintRange refuses a from date after the to date. A from date before the books-closed date
// is moved to that date, so the opening line prints. The print rows carry the running balance:
// 1000 - 200 = 800 on the second row.
TEST_F(RegisterTest, PrintRangeAndTitles) {
  AddName(11, "Alpha Supply", "A1", 1);
  SetBeginningBalance(Bank(), 100000);
  Check("01/10/2026", "1001", "200", "Alpha Supply");
  Check("03/10/2026", "1002", "50");
  TdmRegister reg(Services());
  ASSERT_TRUE(reg.Load(Bank()));

  EXPECT_FALSE(reg.CheckPrintRange(Date::Ymd(2026, 3, 1), Date::Ymd(2026, 2, 1)));
  EXPECT_EQ(Prompts().LastText(), msg::kInvalidDateRange);
  // From before the books-closed date starts at it, so the opening line prints.
  auto range = reg.CheckPrintRange(Date::Ymd(2025, 6, 1), Date::Ymd(2026, 2, 28));
  ASSERT_TRUE(range);
  EXPECT_EQ(range->from, Date::Ymd(2025, 12, 31));
  EXPECT_EQ(reg.PrintDateLine(*range), "From 12/31/2025 to 02/28/2026");
  EXPECT_EQ(reg.PrintTitle(), msg::kActivityReport);
  auto rows = reg.PrintRows(*range);
  ASSERT_EQ(rows->RecordCount(), 2);
  EXPECT_EQ(rows->ValueAt(1, rows->FieldByName("RunningBalance").Index()).AsMoney(),
            Money::FromUnits(800));

  // With name 11 selected, the title adds the name's number and name, and the rows keep only
  // Alpha's check, at -200.
  reg.Names();
  reg.SetNameFilter(11);
  EXPECT_EQ(reg.PrintTitle(), "Activity Report for A1-Alpha Supply");
  rows = reg.PrintRows(*range);
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(rows->ValueAt(0, rows->FieldByName("RunningBalance").Index()).AsMoney(),
            Money::FromUnits(-200));
}

// Every field of the shown lines and the current line, for comparing two loads.
std::string ShownText(const TdmRegister& r) {
  // Every shown field and the current index are joined into one string, so two registers compare
  // in a single assertion, and a mismatch prints both texts.
  std::string out = "current " + std::to_string(r.Current()) + "\n";
  for (int i = 0; i < r.ShownCount(); ++i) {
    const banking::RegisterLine& l = r.Shown(i);
    out += l.dateOfTransaction.ToIso() + "|" + l.reference + "|" + l.transType + "|" +
           l.displayName + "|" + l.offsetAccount + "|" + l.debitAmount.ToString() + "|" +
           l.creditAmount.ToString() + "|" + l.runningBalance.ToString() + "|" +
           std::to_string(l.isCleared) + "|" + std::to_string(l.split) + "|" + l.memo + "|" +
           std::to_string(l.hTransaction) + "|" + std::to_string(l.hJournalClass) + "\n";
  }
  return out;
}

// Each print record becomes one text line with every field followed by "|".
std::string PrintText(store::MemTable& t) {
  std::string out;
  for (int r = 0; r < t.RecordCount(); ++r) {
    for (int f = 0; f < t.FieldCount(); ++f) out += t.ValueAt(r, f).AsString() + "|";
    out += "\n";
  }
  return out;
}

// Loading with a filter reads only the rows the filter can reach, yet it must show exactly what a
// whole load shows after applying the same filter. It must also print the same rows for 2/1 to
// 3/1. Transaction 959000001 has rows on two dates, so it gives one line on each date.
TEST_F(RegisterTest, LoadOverDatesShowsWhatTheWholeRegisterFilteredShows) {
  AddName(11, "Alpha Supply", "A1", 1);
  SetBeginningBalance(Bank(), -30000);  // a credit opening line on 12/31/2025
  Deposit("01/05/2026", "D-1", "500");
  Post("jeCDCHECK", "01/31/2026", "1001", "01-100-1010", "credit",
       {{"01-100-6100", "40", ""}, {"01-200-6100", "25", ""}}, "Alpha Supply", "split check");
  Check("02/01/2026", "1002", "50", "Alpha Supply");
  Check("02/28/2026", "1003", "75");
  Check("03/01/2026", "1004", "20");
  // One transaction with rows on two dates: one line on each date.
  InsertRow(1990000001, 959000001, 1500, Account("01-100-6100"), Bank(), Date::Ymd(2026, 2, 28),
            811000, "X-9");
  InsertRow(1990000002, 959000001, 700, Account("01-100-6100"), Bank(), Date::Ymd(2026, 3, 1),
            811000, "X-9");
  // A to-be-printed check and a one-sided journal row.
  InsertRow(1990000003, 959000002, 1200, Bank(), accounts::system_accounts::kToBePrinted,
            Date::Ymd(2026, 2, 15), 811000, "T-1");
  InsertRow(1990000004, 959000003, 900, Bank(), 0, Date::Ymd(2026, 1, 31), 901000, "G-1");

  struct Case {
    Date from, to;
    std::string reference;
    int64_t journalClass;
    int64_t name;
  };
  const Date none;
  const std::vector<Case> cases = {
      {Date::Ymd(2026, 2, 1), Date::Ymd(2026, 2, 28), "", 0, -1},   // whole month
      {Date::Ymd(2026, 1, 31), none, "", 0, -1},                    // open end
      {none, Date::Ymd(2026, 1, 31), "", 0, -1},                    // with the opening line
      {Date::Ymd(2025, 12, 31), Date::Ymd(2026, 3, 1), "", 0, -1},  // opening date itself
      {Date::Ymd(2026, 3, 1), Date::Ymd(2026, 3, 1), "x-", 0, -1},  // reference, one day
      {Date::Ymd(2026, 1, 1), Date::Ymd(2026, 2, 28), "", 811000, 11},
      {Date::Ymd(2026, 4, 1), Date::Ymd(2026, 4, 30), "", 0, -1},  // nothing
      {none, none, "", 0, -1},
  };
  for (const Case& c : cases) {
    // The aggregate fills from, to, reference and journalClass in that order. The name filter is
    // set separately on each register.
    const banking::RegisterFilter f{c.from, c.to, c.reference, c.journalClass};
    TdmRegister whole(Services()), range(Services());
    whole.SetNameFilter(c.name);
    range.SetNameFilter(c.name);
    ASSERT_TRUE(whole.Load(Bank()));
    whole.ApplyFilter(f);
    ASSERT_TRUE(range.Load(Bank(), f));
    const std::string label = f.from.ToIso() + ".." + f.to.ToIso();
    EXPECT_EQ(ShownText(range), ShownText(whole)) << label;
    // A range load may hold fewer lines than a whole load, but never more.
    EXPECT_LE(range.AllLines().size(), whole.AllLines().size()) << label;

    // Printing carries the balance of the lines before the range forward.
    const TdmRegister::PrintRange pr{Date::Ymd(2026, 2, 1), Date::Ymd(2026, 3, 1)};
    EXPECT_EQ(PrintText(*range.PrintRows(pr)), PrintText(*whole.PrintRows(pr))) << label;
  }

  // A filter reaching outside the loaded dates, and Clear, read the whole register again.
  TdmRegister whole(Services()), range(Services());
  ASSERT_TRUE(whole.Load(Bank()));
  // A filter wider than the loaded dates makes the range register read again. After ClearFilter,
  // it holds as many lines as the whole load.
  ASSERT_TRUE(range.Load(Bank(), {Date::Ymd(2026, 2, 1), Date::Ymd(2026, 2, 28), "", 0}));
  const banking::RegisterFilter wider{Date::Ymd(2026, 1, 1), Date::Ymd(2026, 3, 31), "", 0};
  whole.ApplyFilter(wider);
  range.ApplyFilter(wider);
  EXPECT_EQ(ShownText(range), ShownText(whole));
  range.ApplyFilter({Date::Ymd(2026, 2, 1), Date::Ymd(2026, 2, 28), "", 0});
  range.ClearFilter();
  whole.ClearFilter();
  EXPECT_EQ(ShownText(range), ShownText(whole));
  EXPECT_EQ(range.AllLines().size(), whole.AllLines().size());
}

// The second OpenLine reuses the live form, so the factory runs once while ExecuteForm runs twice.
// A check opens with mode 1 and the flag false.
TEST_F(RegisterTest, DoubleClickOpensTheLineThroughTheDispatcher) {
  const int64_t h = Check("01/10/2026", "1001", "200");
  OpenedLog log;
  TIntfForms forms(Prompts());
  forms.RegisterForm(FormKind::CashDisbursements, FakeFactory(log, FormKind::CashDisbursements));
  TdmRegister reg(Services());
  ASSERT_TRUE(reg.Load(Bank()));
  EXPECT_TRUE(reg.OpenLine(0, forms));
  EXPECT_TRUE(reg.OpenLine(0, forms));
  EXPECT_EQ(log.created, 1);  // reused
  ASSERT_EQ(log.executed.size(), 2u);
  EXPECT_EQ(log.executed[0], std::make_tuple(FormKind::CashDisbursements, h, 1, false));
}

// A journal entry over two funds gets a fund-balancing entry; opening that from the
// journal register opens the entry it balances.
TEST_F(RegisterTest, JournalRegisterOpensTheTransactionABalancingEntryBalances) {
  // The entry moves 80 from fund 01's bank to fund 02's expense. Only this entry appears on the
  // Entries tab; the check posted next does not.
  const int64_t gj = Post("jeGENJRNL", "02/01/2026", "J0226-001", "01-100-1010", "credit",
                          {{"02-100-6100", "80", "moved"}}, {}, "Fund transfer");
  const int64_t check = Check("02/02/2026", "1001", "10");

  banking::TdmJournalRegister jr(Services());
  jr.Load();
  ASSERT_EQ(jr.ShownCount(JournalRegisterTab::Entries), 1);
  const auto& entry = jr.Shown(JournalRegisterTab::Entries, 0);
  EXPECT_EQ(entry.hTransaction, gj);
  EXPECT_EQ(entry.memo, "Fund transfer");
  EXPECT_EQ(entry.debitAmount, Money::FromUnits(80));
  EXPECT_EQ(entry.creditAmount, Money::FromUnits(80));
  ASSERT_EQ(jr.ShownCount(JournalRegisterTab::FundBalancing), 1);
  const auto& fb = jr.Shown(JournalRegisterTab::FundBalancing, 0);
  EXPECT_EQ(fb.hSourceTransaction, gj);
  EXPECT_EQ(fb.hJournalClass, 991000);

  OpenedLog log;
  TIntfForms forms(Prompts());
  forms.RegisterForm(FormKind::GeneralJournal, FakeFactory(log, FormKind::GeneralJournal));
  // Opening the fund-balancing line dispatches its source transaction, gj, to the general journal
  // screen rather than the balancing entry itself.
  EXPECT_TRUE(jr.OpenLine(JournalRegisterTab::FundBalancing, 0, forms));
  ASSERT_EQ(log.executed.size(), 1u);
  EXPECT_EQ(log.executed[0], std::make_tuple(FormKind::GeneralJournal, gj, 1, false));
  EXPECT_TRUE(jr.OpenLine(JournalRegisterTab::Entries, 0, forms));
  EXPECT_EQ(std::get<1>(log.executed[1]), gj);

  // A reversing entry opens in the journal entry screen as a reversing entry.
  InsertRow(1990000020, 959000020, 1500, Account("01-100-6100"), 0, Date::Ymd(2026, 3, 1), 990000,
            "V0326-001");
  jr.Load();
  ASSERT_EQ(jr.ShownCount(JournalRegisterTab::Entries), 2);
  EXPECT_TRUE(jr.OpenLine(JournalRegisterTab::Entries, 1, forms));
  EXPECT_EQ(log.executed.back(), std::make_tuple(FormKind::GeneralJournal, 959000020, 1, true));

  // The text filter looks at the reference, date, amounts and memo.
  jr.SetTextFilter("transfer");
  EXPECT_EQ(jr.ShownCount(JournalRegisterTab::Entries), 1);
  jr.SetTextFilter("v0326");
  ASSERT_EQ(jr.ShownCount(JournalRegisterTab::Entries), 1);
  EXPECT_EQ(jr.Shown(JournalRegisterTab::Entries, 0).hTransaction, 959000020);
  jr.SetTextFilter("");
  EXPECT_EQ(jr.ShownCount(JournalRegisterTab::Entries), 2);
  (void)check;

  EXPECT_FALSE(jr.CheckPrintRange(Date::Ymd(2026, 3, 1), Date::Ymd(2026, 2, 1)));
  // Only the fund-transfer entry falls between 2/1 and 2/28.
  EXPECT_EQ(jr.PrintRows(JournalRegisterTab::Entries, Date::Ymd(2026, 2, 1), Date::Ymd(2026, 2, 28))
                ->RecordCount(),
            1);
  EXPECT_EQ(
      banking::TdmJournalRegister::PrintCaption(Date::Ymd(2026, 2, 1), Date::Ymd(2026, 2, 28)),
      "Activity From 02/01/2026 to 02/28/2026");
}

// The register sums a transaction's rows per date and reference as it reads them: a
// fund-balancing line leaves rows on one account out of its credit total and takes the least
// description as its memo; a handle whose rows carry two dates gives two lines, in date order.
TEST_F(RegisterTest, JournalRegisterSumsEachTransactionsRowsPerDateAndReference) {
  const int64_t a = Account("01-100-1010"), b = Account("02-100-1010");
  auto row = [&](int64_t pkey, int64_t trans, int64_t cents, int64_t debit, int64_t credit,
                 const char* date, int64_t cls, const char* ref, Value description,
                 int64_t source) {
    Books().Execute(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"DateOfTransaction\", "
        "\"Reference\", \"Description\", \"Fkey_Name\", \"Hkey_JournalClass\", \"Fkey_Journal\", "
        "\"FKey_Trans\") VALUES (:p, :t, :a, :d, :c, :date, :r, :text, 0, :cls, 0, :src)",
        {{"p", Value(pkey)},
         {"t", Value(trans)},
         {"a", Value(Money::FromCents(cents))},
         {"d", Value(debit)},
         {"c", Value(credit)},
         {"date", Value(*Date::ParseIso(date))},
         {"r", Value(std::string(ref))},
         {"text", description},
         {"cls", Value(cls)},
         {"src", Value(source)}});
  };
  // Debits on 959000030: 5000 to a, 5000 to b and 700 to a, which gives 107.00. Credits: 5000 from
  // b and 5000 from a, which gives 100.00; the 700 row from a to a is left out. The memo is
  // "Balancing", which sorts before "Fund balancing", and the row with no description is passed
  // over. The source handle comes from FKey_Trans.
  row(1990000030, 959000030, 5000, a, b, "2026-03-02", 991000, "J0326-001",
      Value(std::string("Fund balancing")), 959000031);
  row(1990000031, 959000030, 5000, b, a, "2026-03-02", 991000, "J0326-001",
      Value(std::string("Balancing")), 0);
  row(1990000032, 959000030, 700, a, a, "2026-03-02", 991000, "J0326-001", Value(), 959000031);
  // Transaction 959000040 has debits of 12.00 and 3.00 on 3/5 and a credit of 15.00 on 3/4. It
  // shows as the 3/4 line first and the 3/5 line second.
  row(1990000040, 959000040, 1200, a, 0, "2026-03-05", 901000, "J0326-002", Value(), 0);
  row(1990000041, 959000040, 300, a, 0, "2026-03-05", 901000, "J0326-002", Value(), 0);
  row(1990000042, 959000040, 1500, 0, b, "2026-03-04", 901000, "J0326-002", Value(), 0);

  banking::TdmJournalRegister jr(Services());
  jr.Load();
  ASSERT_EQ(jr.ShownCount(JournalRegisterTab::FundBalancing), 1);
  const auto& fb = jr.Shown(JournalRegisterTab::FundBalancing, 0);
  EXPECT_EQ(fb.hTransaction, 959000030);
  EXPECT_EQ(fb.debitAmount, Money::FromCents(10700));
  EXPECT_EQ(fb.creditAmount, Money::FromCents(10000));
  EXPECT_EQ(fb.memo, "Balancing");
  EXPECT_EQ(fb.hSourceTransaction, 959000031);

  ASSERT_EQ(jr.ShownCount(JournalRegisterTab::Entries), 2);
  const auto& first = jr.Shown(JournalRegisterTab::Entries, 0);
  const auto& second = jr.Shown(JournalRegisterTab::Entries, 1);
  EXPECT_EQ(first.dateOfTransaction, Date::Ymd(2026, 3, 4));
  EXPECT_EQ(first.debitAmount, Money());
  EXPECT_EQ(first.creditAmount, Money::FromCents(1500));
  EXPECT_EQ(second.dateOfTransaction, Date::Ymd(2026, 3, 5));
  EXPECT_EQ(second.debitAmount, Money::FromCents(1500));
  EXPECT_EQ(second.creditAmount, Money());
  EXPECT_EQ(second.hTransaction, 959000040);
}

// Dispatch returns false and shows a message for journal classes that have no screen, or whose
// screen is not registered. An unregistered screen's message names that screen.
TEST_F(RegisterTest, DispatcherAnswersClassesWithoutScreensWithTheirMessages) {
  TIntfForms forms(Prompts());
  const std::pair<TJrnlEnum, std::string> cases[] = {
      {TJrnlEnum::jeINVALID, std::string(fmsg::kInvalid)},
      {TJrnlEnum::jeREVERSING, std::string(fmsg::kReversing)},
      {TJrnlEnum::jeFUNDBALANCE, std::string(fmsg::kBalancing)},
      {TJrnlEnum::jeMAKEDEPOSIT, std::string(fmsg::kRaising)},
      {TJrnlEnum::jeWRITEOFF, std::string(fmsg::kRaising)},
      {TJrnlEnum::jeINKINDPAYMENT, std::string(fmsg::kUnknown)},
      // Screens not registered yet answer with their name.
      {TJrnlEnum::jeAPBILL, "The Vendor Invoices screen is not available yet."},
      {TJrnlEnum::jeCASHGIFT, "The Cash Receipts screen is not available yet."},
      {TJrnlEnum::jeGENJRNL, "The General Journal Entry screen is not available yet."},
  };
  for (const auto& [member, text] : cases) {
    SCOPED_TRACE(journal::JrnlMemberName(member));
    EXPECT_FALSE(forms.Dispatch(5, member));
    EXPECT_EQ(Prompts().LastText(), text);
  }
  // RouteOf gives the form and mode a class opens with. A pledge payment uses mode 2, and a voided
  // check opens in the cash-disbursements screen.
  EXPECT_EQ(banking::RouteOf(TJrnlEnum::jePLEDGEPAYMENT).mode, 2);
  EXPECT_EQ(banking::RouteOf(TJrnlEnum::jeVOIDCHECK).form, FormKind::CashDisbursements);
}

TEST_F(RegisterTest, DispatcherReportsAFailingScreenWithItsSection) {
  // A failure in each step must produce an error whose text starts with the EINTFFORMS header, the
  // class name and the section. The ExecuteForm section adds the handle, here 42.
  for (const auto& [failIn, section] : std::vector<std::pair<std::string, std::string>>{
           {"Create", "Create"}, {"Attach", "Attach"}, {"Execute", "ExecuteForm(42)"}}) {
    OpenedLog log;
    TIntfForms forms(Prompts());
    forms.RegisterForm(FormKind::Deposit, FakeFactory(log, FormKind::Deposit, failIn));
    try {
      forms.Dispatch(42, TJrnlEnum::jeDEPOSITEDFUNDS);
      ADD_FAILURE() << "no error for " << failIn;
    } catch (const banking::IntfFormsError& e) {
      const std::string text = e.what();
      // rfind with position 0 returns 0 only when the text begins with the expected header.
      EXPECT_EQ(
          text.rfind("[EINTFFORMS]\r\nClassName=TfrmDeposit\r\nSection=" + section + "\r\n", 0), 0u)
          << text;
    }
  }
  // A closed screen is created again on the next use.
  OpenedLog log;
  TIntfForms forms(Prompts());
  FakeForm* last = nullptr;
  // The factory keeps a pointer to the last form it built, so the test can mark that form closed.
  forms.RegisterForm(FormKind::Deposit, [&]() -> std::unique_ptr<banking::EntryForm> {
    ++log.created;
    auto f = std::make_unique<FakeForm>(log, FormKind::Deposit);
    last = f.get();
    return f;
  });
  EXPECT_TRUE(forms.Dispatch(1, TJrnlEnum::jeDEPOSITEDFUNDS));
  // Once its only form reports not alive, the dispatcher counts no live forms, and the next
  // dispatch calls the factory again.
  last->alive = false;
  EXPECT_EQ(forms.LiveForms(), 0);
  EXPECT_TRUE(forms.Dispatch(2, TJrnlEnum::jeDEPOSITEDFUNDS));
  EXPECT_EQ(log.created, 2);
}

}  // namespace
}  // namespace mb::test
