/*
 * Tests for linking segments into the chart of accounts. Journal items and the lists that share
 * ownership of them are checked first. TdmNewLinker is then driven like a screen against a company
 * the Linking fixture builds with plain SQL: funds and cost centers are checked, list items are
 * ticked, and LinkUnlink adds, inactivates or deletes accounts. Prompt answers are queued before
 * each run and consumed in the order the questions come. TdmCopyLinks, TdmCOABuilder's task gating
 * and sub-account numbering each get their own test.
 */
#include <gtest/gtest.h>

#include "accounts/account_structure.h"
#include "core/errors.h"
#include "journal/linking/coa_builder.h"
#include "journal/linking/copy_links.h"
#include "journal/linking/journal_items.h"
#include "journal/linking/new_linker.h"
#include "support/books_fixture.h"

namespace mb::journal {
namespace {

using accounts::kCostCenter1Level;
using accounts::kFundLevel;
using accounts::kObjectCodeLevel;
namespace msg = linker_messages;

// DisplayText is the number and the name; for a sub account the number is prefixed with its object
// code's number. Asking a non-object-code segment whether it can be deleted as an object code
// throws.
TEST(JournalItems, TextsListsAndProgrammingErrors) {
  auto fund = std::make_shared<TLinkSegment>(kFundLevel, 11, 1, "01", "General", "Gen");
  auto oc = std::make_shared<TObjectCode>(kObjectCodeLevel, 15, 6100, "6100", "Supplies", "Supp");
  auto sub = std::make_shared<TSubAccount>(17, 2, "02", "Paper", "Paper", oc);
  oc->AddSubAccount(sub);
  EXPECT_EQ(fund->DisplayText(), "01 General");
  EXPECT_EQ(sub->DisplayText(), "6100-02 Supplies Paper");
  EXPECT_THROW(fund->CanBeDeletedObjectCode(false), Error);
  EXPECT_TRUE(oc->CanBeDeletedObjectCode(false));

  // Sizes per level are 2, 3, 0, 0, 4 and 2 digits, so the two zero-width levels take no part in
  // the numbers below.
  auto defs = accounts::SegmentDefsOf([] {
    accounts::CompanyRow r;
    const int sizes[6] = {2, 3, 0, 0, 4, 2};
    for (int i = 0; i < 6; ++i) r.sizes[i] = sizes[i];
    return r;
  }());
  {
    // The stored number is padded per level: fund 01, the missing cost center as 000, object code
    // 6100 and the null sub account as 00, giving 01000610000. The displayed number omits the null
    // sub account. In SegmentHandles, a missing segment is 0 and a zero-width level is -1.
    TJournalAccount plain(0, {fund, {}, oc, nullptr}, defs);
    EXPECT_EQ(plain.DisplayText(), "01-000-6100");
    EXPECT_EQ(plain.StoredNumber(), "01000610000");
    EXPECT_EQ(plain.SegmentHandles(), (std::array<int64_t, 6>{11, 0, -1, -1, 15, 0}));
    TJournalAccount withSub(0, {fund, {}, oc, sub}, defs);
    EXPECT_EQ(withSub.DisplayText(), "01-000-6100-02");
    EXPECT_EQ(withSub.StoredNumber(), "01000610002");
    // The name joins the object code's name and the sub account's name with " - ".
    EXPECT_EQ(withSub.Name(), "Supplies - Paper");
  }

  // The weak_ptr observes the segment's lifetime without holding it.
  std::weak_ptr<TLinkSegment> watch = fund;
  {
    TCustomJournalItemList a("A"), b("B");
    a.Add(fund);
    TCustomJournalItemList::AddSegment(&b, fund);
    // After the reset only the two lists own the segment, and the segment tracks each list that
    // holds it.
    fund.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->Lists().size(), 2u);
    a.Remove(watch.lock().get());
    EXPECT_EQ(watch.lock()->Lists().size(), 1u);
    // Adding a null item and adding to a null list both throw Error.
    EXPECT_THROW(a.Add(nullptr), Error);
    EXPECT_THROW(TCustomJournalItemList::AddSegment(nullptr, oc), Error);
  }
  EXPECT_TRUE(watch.expired());  // freed when the last list let it go
}

// A company with fund 01, department 100 and object codes 1010 (bank), 1200, 5010 and 6100,
// nothing linked yet.
class Linking : public ::testing::Test {
 protected:
  Linking() {
    company::NewCompanyOptions o;
    o.costCenterNames[0] = "Department";
    f.Create("Link Org", o);
    f.AddSegment(kFundLevel, 1, "General Fund");
    f.AddSegment(kFundLevel, 2, "Restricted Fund");
    f.AddSegment(kCostCenter1Level, 100, "Administration");
    f.AddSegment(kCostCenter1Level, 200, "Programs");
    f.AddSegment(kObjectCodeLevel, 1010, "Checking", 1);
    f.AddSegment(kObjectCodeLevel, 1200, "Accounts Receivable", 2);
    f.AddSegment(kObjectCodeLevel, 5010, "Contributions");
    f.AddSegment(kObjectCodeLevel, 6100, "Supplies");
  }

  class Company : public test::CompanyFixture {
   public:
    // Inserts a top-level segment (parent 0). The short name is the first 15 characters of the
    // name. Returns the new row's id.
    int64_t AddSegment(int level, int64_t number, const std::string& name, int controls = 0) {
      Books().Execute(
          "INSERT INTO \"Segments\" (\"FKey_Parent\", \"Segment\", \"SegmentNumber\", \"Name\", "
          "\"Short Name\", \"Controls Journal\") VALUES (0, :l, :n, :full, :name, :c)",
          {{"l", Value(level)},
           {"n", Value(number)},
           {"full", Value(name)},
           {"name", Value(name.substr(0, 15))},
           {"c", Value(controls)}});
      return Books().ScalarValue("SELECT last_insert_rowid()").AsInteger();
    }
    int64_t Segment(int level, int64_t number) {
      return Books()
          .ScalarValue(
              "SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = :l AND "
              "\"SegmentNumber\" = :n",
              {{"l", Value(level)}, {"n", Value(number)}})
          .AsInteger();
    }
  };

  // Counts every row of the chart, including those the linker adds beyond the ticked items.
  int64_t Accounts() {
    return f.Books().ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\"").AsInteger();
  }
  // Ticks the list items whose text starts with each prefix.
  void TickItems(TdmNewLinker& dm, std::initializer_list<std::string> prefixes) {
    for (const auto& p : prefixes) {
      bool found = false;
      for (size_t i = 0; i < dm.List().size(); ++i)
        if (dm.List()[i].text.rfind(p, 0) == 0) found = dm.Tick(i, true) || found;
      EXPECT_TRUE(found) << p;
    }
  }

  Company f;
  NullProgress progress;
  TAccountLinker linker{f.Services()};
};

TEST_F(Linking, NewFundGetsItsSystemAccountsWithTheFirstLink) {
  TdmNewLinker dm(linker, f.Prompts(), progress);
  EXPECT_TRUE(dm.UsingDefaultCostCenters());
  EXPECT_TRUE(dm.List().empty());  // no fund chosen yet
  dm.SetFundChecked(f.Segment(kFundLevel, 1), true);
  ASSERT_EQ(dm.List().size(), 2u);  // the balance-sheet object codes
  EXPECT_EQ(dm.List()[0].text, "1010 Checking");
  TickItems(dm, {"1010"});
  const auto r = dm.LinkUnlink();
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(f.Prompts().LastText(), "1" + std::string(msg::kAdded));
  // One link yields four rows: the linked account and three more created for the fund with its
  // first link.
  EXPECT_EQ(Accounts(), 4);
  // Only the linked account has a handle of 910000000 or more. Fund 01, default cost center 000
  // and object code 1010 give 010001010, and its cost center is stored as 0.
  EXPECT_EQ(
      f.Books()
          .ScalarValue(
              "SELECT \"AccountNumber\" || '|' || \"Cost Center 1\" || '|' || \"Sub Account\" "
              "|| '|' || \"Account Name\" || '|' || \"Short Name\" FROM \"qxCOAInfo_V1\" "
              "WHERE \"KAccountNumber\" >= 910000000")
          .AsString(),
      "010001010|0|-1|Checking|Checking");
  // With no sub-account level, every row stores -1 as its sub account.
  EXPECT_EQ(f.Books()
                .ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\" WHERE \"Sub Account\" = -1")
                .AsInteger(),
            4);
  EXPECT_TRUE(dm.List().empty());  // the funds are cleared after a run

  dm.SetFundChecked(f.Segment(kFundLevel, 1), true);
  // 1010 is linked now, so only 1200 is still available for fund 1.
  ASSERT_EQ(dm.List().size(), 1u);
  TickItems(dm, {"1200"});
  dm.LinkUnlink();
  EXPECT_EQ(Accounts(), 5);

  dm.SetFundChecked(f.Segment(kFundLevel, 1), true);
  // The linked view holds 1010 and 1200. Revenue/expense has nothing linked, while its available
  // view offers 5010 and 6100.
  dm.SetView(TdmNewLinker::View::Linked);
  EXPECT_EQ(dm.ButtonCaption(), "Unlink");
  EXPECT_EQ(dm.List().size(), 2u);
  dm.SetAccountType(AccountType::RevenueExpense);
  EXPECT_TRUE(dm.List().empty());
  dm.SetView(TdmNewLinker::View::Available);
  EXPECT_EQ(dm.List().size(), 2u);
}

// Two funds × two cost centers × two ticked items = 8 links, plus three fund rows for each new
// fund = 8 + 6.
TEST_F(Linking, EveryChosenFundAndCostCenterGetsTheTickedItems) {
  TdmNewLinker dm(linker, f.Prompts(), progress);
  dm.SetAccountType(AccountType::RevenueExpense);
  dm.SetCostCenterChecked(1, f.Segment(kCostCenter1Level, 100), true);
  dm.SetCostCenterChecked(1, f.Segment(kCostCenter1Level, 200), true);
  EXPECT_FALSE(dm.UsingDefaultCostCenters());
  dm.SetFundChecked(f.Segment(kFundLevel, 1), true);
  dm.SetFundChecked(f.Segment(kFundLevel, 2), true);
  dm.SelectAll();
  EXPECT_EQ(dm.TickedCount(), 2u);
  EXPECT_EQ(dm.LinkUnlink().added, 8);
  EXPECT_EQ(f.Prompts().LastText(), "8" + std::string(msg::kAdded));
  EXPECT_EQ(Accounts(), 8 + 6);

  // The run cleared the ticks and funds, so a second run does nothing and reports kNothingTicked.
  EXPECT_FALSE(dm.LinkUnlink().ran);
  EXPECT_EQ(f.Prompts().LastText(), msg::kNothingTicked);
}

// Links 5010 and 6100 to both funds, giving 4 linked rows plus 6 fund rows.
TEST_F(Linking, UsedAccountIsInactivatedAndNeverDeleted) {
  TdmNewLinker dm(linker, f.Prompts(), progress);
  dm.SetAccountType(AccountType::RevenueExpense);
  dm.SetFundChecked(f.Segment(kFundLevel, 1), true);
  dm.SetFundChecked(f.Segment(kFundLevel, 2), true);
  dm.SelectAll();
  dm.LinkUnlink();
  ASSERT_EQ(Accounts(), 4 + 6);
  auto& db = f.Books();
  auto handle = [&](const std::string& number) {
    return db
        .ScalarValue("SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\" WHERE \"AccountNumber\" = :n",
                     {{"n", Value(number)}})
        .AsInteger();
  };
  // 01-000-5010 has a journal row, 02-000-5010 a budget, 01-000-6100 a beginning balance.
  db.Execute(
      "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
      "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\") VALUES (1, 1, 10000, 0, :h)",
      {{"h", Value(handle("010005010"))}});
  db.Execute(
      "INSERT INTO \"qxBudgets_V1\" (\"hAccountNumber\", \"Year\", \"Total\") VALUES (:h, 2026, "
      "50000)",
      {{"h", Value(handle("020005010"))}});
  db.Execute(
      "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = 10000 WHERE \"KAccountNumber\" = :h",
      {{"h", Value(handle("010006100"))}});

  dm.SetFundChecked(f.Segment(kFundLevel, 1), true);
  dm.SetFundChecked(f.Segment(kFundLevel, 2), true);
  dm.SetView(TdmNewLinker::View::Linked);
  dm.SelectAll();
  // 01-000-5010: Yes; 02-000-5010: No; 01-000-6100: asked again, No to All.
  f.Prompts().Answer(Answer::Yes).Answer(Answer::No).Answer(Answer::NoToAll);
  const auto r = dm.LinkUnlink();
  EXPECT_EQ(r.deleted, 1);  // 02-000-6100
  EXPECT_EQ(r.inactivated, 1);
  EXPECT_EQ(r.kept, (std::vector<std::string>{"02-000-5010", "01-000-6100"}));
  EXPECT_EQ(f.Prompts().LastText(), "2" + std::string(msg::kRemoved));
  EXPECT_TRUE(f.Prompts().Saw(InUseQuestion("01-000-5010")));
  EXPECT_EQ(Accounts(), 3 + 6);
  EXPECT_EQ(
      db.ScalarValue(
            "SELECT \"IsInActive\" FROM \"qxCOAInfo_V1\" WHERE \"AccountNumber\" = '010005010'")
          .AsInteger(),
      1);

  // Yes to All answers every later account at once.
  dm.SetFundChecked(f.Segment(kFundLevel, 1), true);
  dm.SetFundChecked(f.Segment(kFundLevel, 2), true);
  dm.SetView(TdmNewLinker::View::Linked);
  // The inactivated account that is still in use cannot be ticked on its own fund.
  dm.SetFundChecked(f.Segment(kFundLevel, 2), false);
  ASSERT_FALSE(dm.List().empty());
  EXPECT_FALSE(dm.List()[0].removable);
  EXPECT_FALSE(dm.Tick(0, true));
  EXPECT_EQ(f.Prompts().LastText(), msg::kNotRemovable);
  dm.SetFundChecked(f.Segment(kFundLevel, 2), true);
  dm.SelectAll();
  f.Prompts().Clear();
  // One Yes to All covers both 02-000-5010 and 01-000-6100. The prompt log then holds just that
  // question and the final count, and three accounts are inactive in all.
  f.Prompts().Answer(Answer::YesToAll);
  const auto all = dm.LinkUnlink();
  EXPECT_EQ(all.inactivated, 2);                // asked once; 01-000-5010 was inactive already
  EXPECT_EQ(f.Prompts().Entries().size(), 2u);  // the question and the count
  EXPECT_EQ(Accounts(), 3 + 6);
  EXPECT_EQ(
      db.ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\" WHERE \"IsInActive\" = 1").AsInteger(),
      3);
}

TEST_F(Linking, CopyingLinksToAnotherFundAndCostCenter) {
  TdmNewLinker dm(linker, f.Prompts(), progress);
  dm.SetCostCenterChecked(1, f.Segment(kCostCenter1Level, 100), true);
  dm.SetFundChecked(f.Segment(kFundLevel, 1), true);
  dm.SelectAll();
  dm.LinkUnlink();
  // Two balance-sheet links to fund 1 at cost center 100, plus that fund's three rows.
  ASSERT_EQ(Accounts(), 2 + 3);

  TdmCopyLinks copy(linker, f.Prompts());
  copy.from = {f.Segment(kFundLevel, 1), {f.Segment(kCostCenter1Level, 100), 0, 0}};
  copy.to = copy.from;
  // The cost center at index 1 belongs to an unused level, so the target still equals the source
  // and Copy refuses.
  copy.to.costCenters[1] = 77;  // an unused level takes no part
  EXPECT_FALSE(copy.Copy());
  EXPECT_EQ(f.Prompts().LastText(),
            "You cannot copy from one set of cost centers and fund to the same cost centers and "
            "fund.  \nYou must make at least one item different.");
  copy.to = {f.Segment(kFundLevel, 2), {f.Segment(kCostCenter1Level, 200), 0, 0}};
  // Both links copy to fund 2 at cost center 200; fund 2 also gains its three rows, giving 4 + 6.
  EXPECT_EQ(copy.Copy(), 2);
  EXPECT_EQ(f.Prompts().LastText(), "2" + std::string(msg::kAdded));
  EXPECT_EQ(Accounts(), 4 + 6);
  EXPECT_EQ(copy.Copy(), 0);  // already linked there
  copy.type = AccountType::RevenueExpense;
  EXPECT_EQ(copy.Copy(), 0);  // nothing of that type in the source
}

TEST_F(Linking, BuilderNeedsDefinedSegments) {
  TdmCOABuilder builder(linker, f.Prompts());
  builder.Open();
  EXPECT_EQ(builder.Caption(), "Chart of Accounts Builder Wizard");
  // While one task runs, the others are disabled until Done is called.
  ASSERT_TRUE(builder.Start(BuilderTask::Link));
  EXPECT_EQ(builder.Caption(),
            "Chart of Accounts Builder Wizard - Link Segments into Chart of Accounts");
  EXPECT_FALSE(builder.TasksEnabled());
  EXPECT_FALSE(builder.Start(BuilderTask::Copy));
  builder.Done();
  EXPECT_TRUE(builder.TasksEnabled());

  // With one segment level emptied, Link and Copy refuse with a message naming the missing step,
  // while Define still starts.
  f.Books().Execute("DELETE FROM \"Segments\" WHERE \"Segment\" = 5");
  EXPECT_FALSE(builder.Start(BuilderTask::Link));
  EXPECT_EQ(f.Prompts().LastText(),
            "You must complete Define Segments before you link the segments.");
  EXPECT_FALSE(builder.Start(BuilderTask::Copy));
  EXPECT_EQ(f.Prompts().LastText(),
            "You must complete Define Segments before you copy the segments.");
  EXPECT_TRUE(builder.Start(BuilderTask::Define));
  EXPECT_EQ(builder.Caption(), "Chart of Accounts Builder Wizard - Define Segments");
}

TEST(LinkingWithSubAccounts, AccountsCarryTheSubAccountOrItsZeros) {
  test::CompanyFixture f;
  company::NewCompanyOptions o;
  // A width of 2 at index 5 turns on the sub-account level; Paper is stored with its object code
  // as parent.
  o.sizes[5] = 2;
  f.Create("Sub Org", o);
  auto& db = f.Books();
  auto add = [&](int level, int64_t number, const char* name, int64_t parent = 0) {
    db.Execute(
        "INSERT INTO \"Segments\" (\"FKey_Parent\", \"Segment\", \"SegmentNumber\", \"Name\", "
        "\"Short Name\") VALUES (:p, :l, :n, :name, :name)",
        {{"p", Value(parent)}, {"l", Value(level)}, {"n", Value(number)}, {"name", Value(name)}});
    return db.ScalarValue("SELECT last_insert_rowid()").AsInteger();
  };
  const int64_t fund = add(kFundLevel, 1, "General");
  add(kCostCenter1Level, 100, "Admin");
  const int64_t oc = add(kObjectCodeLevel, 6100, "Supplies");
  add(accounts::kSubAccountLevel, 2, "Paper", oc);
  TAccountLinker linker(f.Services());
  NullProgress progress;
  TdmNewLinker dm(linker, f.Prompts(), progress);
  dm.SetAccountType(AccountType::RevenueExpense);
  dm.SetFundChecked(fund, true);
  ASSERT_EQ(dm.List().size(), 2u);
  // The sub account appears as its own list item after the plain object code.
  EXPECT_EQ(dm.List()[1].text, "6100-02 Supplies Paper");
  dm.SelectAll();
  EXPECT_EQ(dm.LinkUnlink().added, 2);
  // The plain link stores 0 as its sub account and ends in 00. The Paper link ends in 02 and
  // stores the key of the Paper segment row.
  EXPECT_EQ(
      db.ScalarValue("SELECT group_concat(\"AccountNumber\" || ':' || \"Sub Account\" || ':' || "
                     "\"Account Name\", ',') FROM (SELECT * FROM \"qxCOAInfo_V1\" WHERE "
                     "\"KAccountNumber\" >= 910000000 ORDER BY \"AccountNumber\")")
          .AsString(),
      "01000610000:0:Supplies,01000610002:" +
          std::to_string(
              db.ScalarValue("SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = 6")
                  .AsInteger()) +
          ":Supplies - Paper");
  // The fund's system accounts carry 0 for the sub account when sub accounts are used.
  EXPECT_EQ(db.ScalarValue(
                  "SELECT COUNT(*) FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" < 910000000 AND "
                  "\"Sub Account\" = 0")
                .AsInteger(),
            3);
}

}  // namespace
}  // namespace mb::journal
