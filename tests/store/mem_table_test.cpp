/*
 * Exercises an in-memory dataset through a fixture that builds a four-column table, one column
 * calculated, and reads rows back as the order of their Line values. The tests cover multi-field
 * sorting and its stability, filters with Locate and Lookup, the exact sequence of dataset and
 * field events, where Insert and Cancel leave the cursor, posting on a move, observer notices with
 * a guard that silences them, and lookup fields filled through LoadFrom. Each test gets a fresh
 * fixture, so rows added in one never reach another.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "store/mem_table.h"

namespace mb::store {
namespace {

class MemTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fields are defined before Open; Doubled has no stored value and OnCalcFields fills it from
    // Amount, so an Amount of 2.00 reads back as a Doubled of 4.00, as the event test checks.
    lines.AddField("Line", FieldType::Integer);
    lines.AddField("Account", FieldType::Text, 20);
    lines.AddField("Amount", FieldType::Money);
    lines.AddCalculatedField({"Doubled", FieldType::Money});
    lines.OnCalcFields = [](Dataset& d) {
      d.FieldByName("Doubled").Set(d.FieldByName("Amount").AsMoney() * 2);
    };
    lines.Open();
  }
  // Values go in field order, Line, Account, Amount; the calculated Doubled takes no slot.
  void Add(int line, const char* account, int64_t cents) {
    lines.AppendRecord({line, account, Money::FromCents(cents)});
  }
  // Walks the visible rows from the first, so the result follows the current sort and filter; the
  // cursor is left at Eof.
  std::vector<int64_t> Order() {
    std::vector<int64_t> out;
    for (lines.First(); !lines.Eof(); lines.Next()) out.push_back(lines.FieldByName("Line").AsInteger());
    return out;
  }
  MemTable lines{"Lines"};
};

TEST_F(MemTableTest, SortsOnFieldListsStably) {
  Add(1, "b", 300);
  Add(2, "A", 100);
  Add(3, "b", 100);
  Add(4, "a", 200);
  // Account first, then Amount: "A" (row 2) and "a" (row 4) come before both "b" rows, whose tie
  // Amount breaks as 100 (row 3) before 300 (row 1).
  lines.SortOn("Account;Amount");
  EXPECT_EQ(Order(), (std::vector<int64_t>{2, 4, 3, 1}));  // bytes: "A" < "a" < "b"
  // With these options the order does not change: rows whose keys compare equal keep their
  // previous order, so row 3 still comes before row 1.
  lines.SortOn("Account", SortOptions{false, true});
  EXPECT_EQ(Order(), (std::vector<int64_t>{2, 4, 3, 1}));  // stable within equal names
  // Amount descending gives 300 (1), 200 (4), then the two 100 rows, whose tie Line breaks
  // ascending: 2 before 3.
  lines.SortOn({{"Amount", SortOptions{true, false}}, {"Line", SortOptions{}}});
  EXPECT_EQ(Order(), (std::vector<int64_t>{1, 4, 2, 3}));
}

TEST_F(MemTableTest, FiltersAndLocates) {
  // Odd lines go to "1000", even ones to "2000"; each amount is i whole units, so row 5 holds
  // 5.00.
  for (int i = 1; i <= 6; ++i) Add(i, i % 2 ? "1000" : "2000", i * 100);
  // Positions on row 4 before filtering, so the test can show that a current row which passes the
  // filter stays current.
  lines.MoveTo(4);
  lines.SetFilter([](Dataset& d) { return d.FieldByName("Account").AsString() == "2000"; });
  lines.SetFiltered(true);
  EXPECT_EQ(lines.RecordCount(), 3);
  EXPECT_EQ(lines.FieldByName("Line").AsInteger(), 4);  // the current row passed the filter
  EXPECT_EQ(Order(), (std::vector<int64_t>{2, 4, 6}));
  EXPECT_FALSE(lines.Locate("Line", {Value(3)}));  // filtered out
  lines.SetFiltered(false);
  // Several fields take a semicolon list and one value each; only row 5 has both "1000" and 5.00.
  EXPECT_TRUE(lines.Locate("Account;Amount", {Value("1000"), Value(Money::FromUnits(5))}));
  EXPECT_EQ(lines.FieldByName("Line").AsInteger(), 5);
  EXPECT_TRUE(lines.Locate("Account", {Value("20")}, LocateOptions{false, true}));
  EXPECT_EQ(lines.FieldByName("Line").AsInteger(), 2);
  EXPECT_TRUE(lines.Locate("Line", {Value("6")}));  // typed text finds a number
  // A miss leaves the cursor on the row the previous Locate found.
  EXPECT_FALSE(lines.Locate("Line", {Value(99)}));
  EXPECT_EQ(lines.FieldByName("Line").AsInteger(), 6);
  // Row 3's amount is 300 cents, which is 3 units.
  EXPECT_EQ(lines.Lookup("Line", {Value(3)}, "Amount").AsMoney(), Money::FromUnits(3));
  EXPECT_EQ(lines.FieldByName("Line").AsInteger(), 6);  // Lookup does not move
}

TEST_F(MemTableTest, EventsFireInOrder) {
  std::vector<std::string> log;
  // Builds a handler that logs a fixed name; log is captured by reference, so every handler
  // appends to the same vector.
  auto rec = [&](const char* name) { return [&log, name](Dataset&) { log.push_back(name); }; };
  lines.BeforeInsert = rec("BeforeInsert");
  lines.OnNewRecord = [&](Dataset& d) {
    log.push_back("OnNewRecord");
    d.FieldByName("Account").Set("9999");
  };
  lines.AfterInsert = rec("AfterInsert");
  lines.BeforeEdit = rec("BeforeEdit");
  lines.AfterEdit = rec("AfterEdit");
  lines.BeforePost = rec("BeforePost");
  lines.AfterPost = rec("AfterPost");
  lines.BeforeCancel = rec("BeforeCancel");
  lines.AfterCancel = rec("AfterCancel");
  lines.BeforeDelete = rec("BeforeDelete");
  lines.AfterDelete = rec("AfterDelete");
  lines.BeforeScroll = rec("BeforeScroll");
  lines.AfterScroll = rec("AfterScroll");
  Field& amount = lines.FieldByName("Amount");
  amount.OnValidate = [&](Field&, const Value& v) {
    log.push_back("OnValidate");
    if (v.AsMoney().IsNegative()) throw Error("Amount must not be negative");
  };
  amount.OnChange = [&](Field&) { log.push_back("OnChange"); };

  // Append logs the first five expected entries: insert and scroll events wrap OnNewRecord.
  lines.Append();
  EXPECT_FALSE(lines.Modified());  // defaults from OnNewRecord do not count
  EXPECT_EQ(lines.FieldByName("Account").AsString(), "9999");
  // OnValidate sees the value before it is stored and throws, so this attempt logs one OnValidate
  // and no OnChange.
  EXPECT_THROW(amount.Set(Money::FromUnits(-1)), Error);
  EXPECT_TRUE(amount.IsNull());  // the refused value was not stored
  // The second OnValidate passes, so OnChange follows it and Doubled is recalculated.
  amount.Set(Money::FromUnits(2));
  EXPECT_EQ(lines.FieldByName("Doubled").AsMoney(), Money::FromUnits(4));  // recalculated
  lines.Post();
  lines.Edit();
  lines.Cancel();
  // Delete is the only call after Append that scrolls: BeforeScroll falls between BeforeDelete and
  // AfterDelete. Post, Edit and Cancel log only their own pairs.
  lines.Delete();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                     "OnValidate", "OnValidate", "OnChange", "BeforePost", "AfterPost",
                     "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete",
                     "BeforeScroll", "AfterDelete", "AfterScroll"}));
}

TEST_F(MemTableTest, InsertGoesBeforeTheCurrentRowAndCancelRestores) {
  Add(1, "a", 1);
  Add(2, "b", 2);
  lines.First();
  lines.Next();
  // The cursor is on row 2, so the new row goes between 1 and 2.
  lines.Insert();
  lines.FieldByName("Line").Set(9);
  lines.Post();
  EXPECT_EQ(Order(), (std::vector<int64_t>{1, 9, 2}));
  lines.MoveTo(3);
  lines.Edit();
  lines.FieldByName("Amount").Set(Money::FromUnits(7));
  lines.Cancel();
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), Money::FromCents(2));
  // Appending and cancelling discards the new row and returns to the last real row.
  lines.Append();
  lines.Cancel();
  EXPECT_EQ(lines.RecordCount(), 3);
  EXPECT_EQ(lines.FieldByName("Line").AsInteger(), 2);
  EXPECT_THROW(lines.FieldByName("Line").Set(5), Error);  // browse state
  EXPECT_THROW(lines.FieldByName("Doubled").Set(5), Error);  // only OnCalcFields sets it
}

TEST_F(MemTableTest, CheckBrowseModePostsOnlyModifiedRecords) {
  lines.Append();
  // Moving while the appended row is unmodified drops it instead of posting it.
  lines.Next();  // nothing set: the new record is dropped
  EXPECT_EQ(lines.RecordCount(), 0);
  lines.Append();
  lines.FieldByName("Line").Set(1);
  lines.First();  // a modified record is posted by a move
  EXPECT_EQ(lines.RecordCount(), 1);
}

TEST_F(MemTableTest, ObserversHearChangesUnlessControlsAreDisabled) {
  std::vector<DataChange> heard;
  // The returned id is what RemoveObserver needs.
  const int id = lines.AddObserver([&](const DataChangeEvent& e) { heard.push_back(e.change); });
  Add(1, "a", 1);
  // Only the presence of RowInserted is checked, since one append may send more than one kind of
  // change.
  EXPECT_NE(std::find(heard.begin(), heard.end(), DataChange::RowInserted), heard.end());
  heard.clear();
  {
    // While the guard lives no change is reported; its end sends a single Reset in place of the
    // two inserts.
    ControlsDisabler off(lines);
    Add(2, "b", 2);
    Add(3, "c", 3);
    EXPECT_TRUE(heard.empty());
  }
  EXPECT_EQ(heard, (std::vector<DataChange>{DataChange::Reset}));
  lines.RemoveObserver(id);
  // After removal nothing is heard, so the vector still holds only the Reset.
  Add(4, "d", 4);
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(MemTableTest, LookupFieldsAndLoadFrom) {
  MemTable accounts("Accounts");
  accounts.AddField("Account", FieldType::Text, 20);
  accounts.AddField("Name", FieldType::Text, 40);
  accounts.Open();
  accounts.AppendRecord({"1000", "Cash"});
  accounts.AppendRecord({"2000", "Payables"});

  MemTable copy("Copy");
  copy.AddField("Account", FieldType::Text, 20);
  copy.AddField("Amount", FieldType::Money);
  // AccountName takes the Name of the accounts row whose Account equals this row's Account; it is
  // never stored in copy.
  copy.AddLookupField({"AccountName", FieldType::Text, 40}, accounts, "Account", "Account", "Name");
  Add(1, "2000", 150);
  Add(2, "1000", 250);
  Add(3, "3000", 350);
  // Copies the three rows; the checks below show Account and Amount coming across, while Line and
  // Doubled have no counterpart in copy.
  copy.LoadFrom(lines);
  ASSERT_EQ(copy.RecordCount(), 3);
  EXPECT_EQ(copy.FieldByName("AccountName").AsString(), "Payables");
  copy.Next();
  EXPECT_EQ(copy.FieldByName("AccountName").AsString(), "Cash");
  EXPECT_EQ(copy.FieldByName("Amount").AsMoney(), Money::FromCents(250));
  copy.Next();
  // Account 3000 has no accounts row, so the lookup gives null rather than an error.
  EXPECT_TRUE(copy.FieldByName("AccountName").IsNull());
  EXPECT_EQ(lines.FieldByName("Line").AsInteger(), 3);  // the source's cursor is back
}

}  // namespace
}  // namespace mb::store
