// Point-of-entry allocation sets: the distribution of an amount (cents rounded ties to even,
// the last line taking the rest), percentages as typed, the maintenance rules (names unique,
// 100 %, one whole write, lines removed and changed), the question before a set that does
// not total 100 % is used, and the hand-over into a check's lines.
#include <gtest/gtest.h>

#include "entry/dm_write_checks.h"
#include "entry/point_of_entry_sets.h"
#include "journal/entry/dm_ancestor.h"
#include "support/books_fixture.h"

namespace mb::test {
namespace {

using entry::TdmPreCostAllocations;
namespace text = entry::poe_text;

// Parses a decimal literal into Money; callers pass fixed text only, so the result is dereferenced
// directly.
Money M(const char* t) { return *Money::Parse(t); }

// Amounts are compared as text so the decimal places show, e.g. "30.00" rather than 30.
std::vector<std::string> Texts(const std::vector<Money>& amounts) {
  std::vector<std::string> out;
  for (Money m : amounts) out.push_back(m.ToString());
  return out;
}

TEST(DistributeAmount, CentsRoundedTiesToEvenAndTheLastLineTakesTheRest) {
  struct Case {
    std::vector<const char*> percentages;
    const char* amount;
    std::vector<std::string> shares;
  };
  // Each share but the last is the amount times its percentage, rounded to the cent, and the last
  // line gets the amount less the earlier shares: 33.3333 % of 100 is 33.3333, giving 33.33 twice,
  // and the last gets 100 - 66.66 = 33.34.
  const std::vector<Case> cases = {
      {{"33.3333", "33.3333", "33.3333"}, "100", {"33.33", "33.33", "33.34"}},
      {{"33.3333", "33.3333", "33.3333"}, "-100", {"-33.33", "-33.33", "-33.34"}},
      {{"100"}, "250.17", {"250.17"}},
      // A set of 90 %: the last line takes its own 30 % and the missing 10 %.
      {{"30", "30", "30"}, "100", {"30.00", "30.00", "40.00"}},
      // 0.025 and 0.035 are ties: to the even cent.
      {{"50", "50"}, "0.05", {"0.02", "0.03"}},
      {{"50", "50"}, "0.07", {"0.04", "0.03"}},
      {{"50", "50"}, "-0.05", {"-0.02", "-0.03"}},
      // Large amounts do not overflow on the way.
      {{"12.5", "87.5"}, "999999999.99", {"125000000.00", "874999999.99"}},
  };
  for (const Case& c : cases) {
    std::vector<Money> percentages;
    for (const char* p : c.percentages) percentages.push_back(M(p));
    // Negative amounts mirror positive ones (-0.025 rounds to the even -0.02), and 12.5 % of
    // 999999999.99 is 124999999.99875, rounded to 125000000.00, leaving 874999999.99 for the last
    // line.
    EXPECT_EQ(Texts(entry::DistributeAmount(percentages, M(c.amount))), c.shares) << c.amount;
  }
  // With no percentages there are no lines, so the amount is not distributed at all.
  EXPECT_TRUE(entry::DistributeAmount({}, M("10")).empty());
}

TEST(Percentages, TypedTextAndTheHundredPercentRule) {
  // A percentage has at most four decimals; trailing zeros past that are accepted ("12.50000"), a
  // fifth significant decimal is not ("33.33333"), and spaces and a percent sign around the number
  // are ignored.
  EXPECT_EQ(entry::ParsePercentage("33.3333").value, M("33.3333"));
  EXPECT_EQ(entry::ParsePercentage(" 25 % ").value, M("25"));
  EXPECT_EQ(entry::ParsePercentage("12.50000").value, M("12.5"));
  EXPECT_EQ(entry::ParsePercentage("33.33333").problem, text::kPercentageDecimals);
  // The range is above 0 and at most 100, so 0, -5 and 100.0001 are all refused.
  for (const char* bad : {"0", "-5", "100.0001"})
    EXPECT_EQ(entry::ParsePercentage(bad).problem, text::kPercentageRange) << bad;
  // Text that is not a number is refused with a message quoting it; a leading currency sign counts
  // as not a number.
  EXPECT_EQ(entry::ParsePercentage("abc").problem, "'abc' is not a Percentage.");
  EXPECT_EQ(entry::ParsePercentage("$5").problem, "'$5' is not a Percentage.");

  // TotalsHundred allows a small rounding gap around 100: 99.9999 and 100.0002 pass, 99.99 does
  // not.
  EXPECT_TRUE(entry::TotalsHundred(M("100")));
  EXPECT_TRUE(entry::TotalsHundred(M("99.9999")));   // three lines of 33.3333
  EXPECT_TRUE(entry::TotalsHundred(M("100.0002")));  // six lines of 16.6667
  EXPECT_FALSE(entry::TotalsHundred(M("99.99")));
  EXPECT_FALSE(entry::TotalsHundred(M("90")));
}

class PointOfEntrySetsTest : public BooksFixture, public ::testing::Test {
 protected:
  // The module is built in the constructor, after the BooksFixture base, so Services() is ready;
  // each test gets a fresh module.
  PointOfEntrySetsTest() { dm = std::make_unique<TdmPreCostAllocations>(Services()); }

  // Saves a new set with the lines (account number, percentage); its handle (0: refused).
  int64_t SaveSet(const std::string& name,
                  const std::vector<std::pair<const char*, const char*>>& lines) {
    // NewSet may first ask whether to save a pending, refused set, so callers answer that question
    // in advance.
    EXPECT_TRUE(dm->NewSet());
    dm->SetSetName(name);
    for (const auto& [account, pct] : lines) dm->AddLine(Account(account), M(pct));
    // CurrentSet is read only after a successful Save, so 0 always means the set was refused.
    return dm->Save() ? dm->CurrentSet() : 0;
  }
  // Writes a set straight into the tables, as an older program or a hand edit may leave it.
  int64_t InsertSet(const std::string& name, int64_t hSet,
                    const std::vector<std::pair<const char*, const char*>>& lines) {
    store::WriteScope w(Books());
    // Positional VALUES depend on the tables' column order: header (handle, name), line (set,
    // line, account, percentage); nothing checks the 100 % rule here.
    Books().Execute("INSERT INTO \"qxPreAllocationHeader\" VALUES (:h, :n)",
                    {{"h", Value(hSet)}, {"n", Value(name)}});
    int64_t line = hSet * 10;
    for (const auto& [account, pct] : lines)
      Books().Execute("INSERT INTO \"qxPreAllocationDistribution\" VALUES (:h, :l, :a, :p)",
                      {{"h", Value(hSet)},
                       {"l", Value(line++)},
                       {"a", Value(Account(account))},
                       {"p", Value(M(pct))}});
    w.Commit();
    return hSet;
  }
  int64_t Count(const std::string& table) {
    return Books().ScalarValue("SELECT COUNT(*) FROM \"" + table + "\"").AsInteger();
  }

  std::unique_ptr<TdmPreCostAllocations> dm;
};

TEST_F(PointOfEntrySetsTest, ASetIsSavedWholeWithKeysFromTheCounters) {
  const int64_t h =
      SaveSet("Shared Office",
              {{"01-100-6100", "33.3333"}, {"01-200-6100", "33.3333"}, {"02-100-6100", "33.3333"}});
  ASSERT_EQ(h, 10000) << Prompts().LastText();
  EXPECT_EQ(dm->StoredSetName(h), "Shared Office");
  const auto lines = dm->StoredLines(h);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].hLine, 50000);
  EXPECT_EQ(lines[2].hLine, 50002);
  EXPECT_EQ(lines[1].hAccount, Account("01-200-6100"));
  EXPECT_EQ(lines[2].percentage, M("33.3333"));
  EXPECT_FALSE(dm->Modified());
  dm->LoadSets();
  ASSERT_EQ(dm->Sets().RecordCount(), 1);
  EXPECT_EQ(dm->Sets().FieldByName("SetName").AsString(), "Shared Office");
  // Distributed: 33.33, 33.33 and the rest on the last line.
  std::vector<std::string> shares;
  for (const auto& s : dm->Shares(h, M("100"))) shares.push_back(s.amount.ToString());
  EXPECT_EQ(shares, (std::vector<std::string>{"33.33", "33.33", "33.34"}));
}

TEST_F(PointOfEntrySetsTest, RefusalsLeaveTheBooksAsTheyWere) {
  // One set is saved first; each refusal below must leave it the only header and the only line.
  ASSERT_GT(SaveSet("Programs", {{"01-100-6100", "100"}}), 0);
  struct Case {
    std::string name;
    std::vector<std::pair<const char*, const char*>> lines;
    std::string_view message;
  };
  const std::vector<Case> cases = {
      {"programs", {{"01-200-6100", "100"}}, text::kNameUsed},  // case ignored
      {"Half", {{"01-200-6100", "60"}, {"01-100-6010", "30"}}, text::kNotHundred},
      {"   ", {{"01-200-6100", "100"}}, text::kNameEmpty},
      {"Empty", {}, text::kNoLines},
      {std::string(31, 'x'), {{"01-200-6100", "100"}}, "Set Name can have at most 30 characters."},
  };
  for (const Case& c : cases) {
    Prompts().Clear();
    Prompts().AnswerNo();  // the save question of NewSet after a refused set
    EXPECT_EQ(SaveSet(c.name, c.lines), 0) << c.name;
    EXPECT_TRUE(Prompts().Saw(c.message)) << c.name << ": " << Prompts().LastText();
  }
  EXPECT_EQ(Count("qxPreAllocationHeader"), 1);
  EXPECT_EQ(Count("qxPreAllocationDistribution"), 1);

  // A line without an account, and values the fields refuse.
  Prompts().AnswerNo();
  ASSERT_TRUE(dm->NewSet());
  dm->SetSetName("No account");
  // A line with account 0 is accepted while editing but refused by Save.
  dm->AddLine(0, M("100"));
  EXPECT_FALSE(dm->Save());
  EXPECT_EQ(Prompts().LastText(), text::kLineWithoutAccount);
  EXPECT_THROW(dm->SetLinePercentage(M("120")), Error);
  EXPECT_THROW(dm->SetLineAccount(Account("01-100-1010")), Error);  // a bank is no target
  // The refused assignments threw and left the line's percentage at the 100 it was given.
  EXPECT_EQ(dm->mdDistribution().FieldByName("Percentage").AsMoney(), M("100"));
}

TEST_F(PointOfEntrySetsTest, EditingRemovesChangesAndAddsLinesAndRenames) {
  const int64_t h = SaveSet("Split", {{"01-100-6100", "50"}, {"01-200-6100", "50"}});
  ASSERT_GT(h, 0);
  ASSERT_TRUE(dm->OpenSet(h));
  auto& lines = dm->mdDistribution();
  lines.First();
  // After the first line is deleted, the cursor sits on the remaining 01-200-6100 line, and
  // SetLinePercentage then changes that line to 40.
  dm->DeleteLine();  // 01-100-6100 goes
  dm->SetLinePercentage(M("40"));
  // 40 + 60 = 100, so the edited set still totals a hundred.
  dm->AddLine(Account("02-100-6010"), M("60"));
  dm->SetSetName("Split Renamed");
  EXPECT_TRUE(dm->Modified());
  EXPECT_EQ(dm->PercentageTotal(), M("100"));
  ASSERT_TRUE(dm->Save()) << Prompts().LastText();

  const auto stored = dm->StoredLines(h);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].hAccount, Account("01-200-6100"));
  EXPECT_EQ(stored[0].percentage, M("40"));
  EXPECT_EQ(stored[1].hAccount, Account("02-100-6010"));
  // The added line gets 50002: the deleted line's 50000 is not reused, and 50001 still belongs to
  // the kept line.
  EXPECT_EQ(stored[1].hLine, 50002);
  EXPECT_EQ(dm->StoredSetName(h), "Split Renamed");
  // FindSet looks names up without case.
  EXPECT_EQ(dm->FindSet("split renamed"), h);

  // Leaving changes asks; No drops them.
  dm->SetSetName("Changed");
  Prompts().AnswerNo();
  EXPECT_TRUE(dm->NewSet());
  EXPECT_TRUE(Prompts().Saw(text::kSaveChanges));
  EXPECT_EQ(dm->StoredSetName(h), "Split Renamed");
  // After No the editor holds a new, unsaved set under the default name.
  EXPECT_EQ(dm->SetName(), text::kNewSetName);

  // Deleting asks; No keeps the set, Yes removes it with its lines.
  ASSERT_TRUE(dm->OpenSet(h));
  Prompts().AnswerNo();
  // No keeps the set, while Yes removes the header and both lines.
  EXPECT_FALSE(dm->DeleteSet());
  Prompts().AnswerYes();
  EXPECT_TRUE(dm->DeleteSet());
  EXPECT_TRUE(Prompts().Saw(text::kConfirmDelete));
  EXPECT_EQ(Count("qxPreAllocationHeader"), 0);
  EXPECT_EQ(Count("qxPreAllocationDistribution"), 0);
}

TEST_F(PointOfEntrySetsTest, ASetNotTotallingAHundredIsUsedOnlyAfterTheQuestion) {
  const int64_t ninety = InsertSet(
      "Ninety", 20000, {{"01-100-6100", "30"}, {"01-200-6100", "30"}, {"02-100-6100", "30"}});
  const int64_t thirds =
      SaveSet("Thirds",
              {{"01-100-6100", "33.3333"}, {"01-200-6100", "33.3333"}, {"02-100-6100", "33.3333"}});
  Prompts().Clear();
  // 3 × 33.3333 = 99.9999 counts as a hundred, so the thirds are used without a question.
  EXPECT_TRUE(dm->ConfirmUse(thirds));
  EXPECT_TRUE(Prompts().Entries().empty());
  Prompts().AnswerNo();
  EXPECT_FALSE(dm->ConfirmUse(ninety));
  EXPECT_EQ(Prompts().LastText(), text::kUseNotHundred);
  Prompts().AnswerYes();
  EXPECT_TRUE(dm->ConfirmUse(ninety));
  EXPECT_FALSE(dm->ConfirmUse(0));
  EXPECT_EQ(Prompts().LastText(), text::kNoSetChosen);
  // A handle with no stored set is reported as gone.
  EXPECT_FALSE(dm->ConfirmUse(99));
  EXPECT_EQ(Prompts().LastText(), text::kSetGone);
}

// The hand-over: a check's "Cost Allocations" removes its lines after the question and the
// chosen set's shares become its lines; the check then saves in balance.
class RecordingShell : public journal::EntryShell {
 public:
  // The shell records the point-of-entry request instead of opening a window;
  // HasPointOfEntryWindow returning true lets the check offer the allocation, and the other
  // overrides do nothing.
  void RefreshRegisters() override {}
  bool CloseAllChildWindows() override { return true; }
  bool HasPointOfEntryWindow() const override { return true; }
  void OpenPointOfEntryWindow(const journal::PointOfEntryRequest& r) override { request = r; }
  // Stays empty until OpenPointOfEntryWindow is called, so tests can see whether a request was
  // made.
  std::optional<journal::PointOfEntryRequest> request;
};

TEST_F(PointOfEntrySetsTest, ACheckTakesTheSetsSharesAsItsLines) {
  const int64_t ninety = InsertSet(
      "Ninety", 20000, {{"01-100-6100", "30"}, {"01-200-6100", "30"}, {"02-100-6100", "30"}});
  // A name row with handle 1 is written directly so that SetPayee(1) has a payee to find.
  Books().Execute(
      "INSERT INTO \"qxName_V1\" (\"Pkey_Names\", \"Name\", \"Number\", \"Fkey_NameType\") "
      "VALUES (1, 'Office Depot', '1', 0)");
  RecordingShell shell;
  entry::TdmWriteChecks check(Services());
  check.SetShell(&shell);
  // A fixed clock makes the dates the check stamps independent of the day the test runs.
  check.SetClock([] { return Date::Ymd(2026, 6, 15); });
  ASSERT_TRUE(check.Open(0));
  EXPECT_TRUE(check.HasPointOfEntryAllocation());

  // No amount yet: nothing to distribute.
  check.StartPointOfEntryAllocation();
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kNothingToDistribute);
  EXPECT_FALSE(shell.request);

  check.SetDate(Date::Ymd(2026, 3, 10));
  ASSERT_TRUE(check.SetPayee(1));
  check.SetAmount(M("100"));
  // The check now has a line, so starting the allocation asks whether to remove it.
  check.AddLine(Account("01-100-6010"));
  // No keeps the line; Yes removes it and hands the amount over.
  Prompts().AnswerNo();
  check.StartPointOfEntryAllocation();
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kRemoveDistribution);
  EXPECT_FALSE(shell.request);
  EXPECT_EQ(check.mdLines().RecordCount(), 1);
  Prompts().AnswerYes();
  check.StartPointOfEntryAllocation();
  ASSERT_TRUE(shell.request);
  EXPECT_EQ(check.mdLines().RecordCount(), 0);
  // The request carries the check's amount as the total to distribute.
  EXPECT_EQ(shell.request->total, M("100"));

  Prompts().AnswerYes();  // the set totals 90 %
  ASSERT_TRUE(dm->ConfirmUse(ninety));
  // The request leads the shares back into the check's lines: 30 % of 100 twice, and the last line
  // takes 100 - 60 = 40.
  dm->Distribute(ninety, *shell.request);
  auto& lines = check.mdLines();
  std::vector<std::pair<int64_t, std::string>> got;
  for (lines.First(); !lines.Eof(); lines.Next())
    got.emplace_back(lines.FieldByName("hDebit").AsInteger(),
                     lines.FieldByName("Amount").AsMoney().ToString());
  EXPECT_EQ(got, (std::vector<std::pair<int64_t, std::string>>{{Account("01-100-6100"), "30.00"},
                                                               {Account("01-200-6100"), "30.00"},
                                                               {Account("02-100-6100"), "40.00"}}));
  EXPECT_TRUE(check.Modified());
  ASSERT_TRUE(check.Save()) << Prompts().LastText();
  // Sums the debit-side amounts of the saved transaction, with the query's class filter applied,
  // and compares them in Money's raw units with 100.
  EXPECT_EQ(Books()
                .ScalarValue("SELECT SUM(\"Amount\") FROM \"qxJournal_V1\" WHERE "
                             "\"Key_Transaction\" = :h AND \"FKey_AccountNumber_Debit\" <> 0 AND "
                             "\"Hkey_JournalClass\" <> 991000",
                             {{"h", Value(check.LastSaved())}})
                .AsInteger(),
            M("100").Raw());
}

}  // namespace
}  // namespace mb::test
