/*
 * Exercises the SQL-backed store: a Database handle opened on a temporary directory, Table cursors
 * over its tables, Query for parameterised SQL, and the WriteScope and ExclusiveScope transaction
 * guards. The fixture creates one table with every field type, a primary index, a case-insensitive
 * index and a two-field index whose name contains a space; AddRow posts a row through the Table
 * API. Tests check stored forms, width limits, rollback and savepoints, what a second handle on
 * the same directory sees, index-ordered navigation with ranges and keys, row hooks,
 * auto-increment, restructuring, cached updates, and creating and dropping tables.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "store/database.h"
#include "store/query.h"
#include "store/table.h"
#include "support/temp_dir.h"

namespace mb::store {
namespace {

// A journal-shaped table with every field type.
TableDef SampleTable() {
  TableDef t;
  t.name = "Sample_V1";
  // Field order matters: the Describe test expects Reference at position 7 as Text of width 15.
  t.fields = {
      {"Pkey", FieldType::Integer}, {"Amount", FieldType::Money},
      {"Rate", FieldType::Bcd},     {"Ratio", FieldType::Float},
      {"When", FieldType::Date},    {"Stamp", FieldType::DateTime},
      {"Flag", FieldType::Boolean}, {"Reference", FieldType::Text, 15},
      {"Notes", FieldType::Memo},   {"Data", FieldType::Blob},
      {"Small", FieldType::Short},  {"Cost Center 1", FieldType::Integer},
  };
  // The unnamed index on Pkey serves as the primary one; the Describe test reads ReferenceIdx's
  // last flag back as caseInsensitive, and Cost Center 1 orders by cost center, then Amount, which
  // the range checks rely on.
  t.indexes = {
      {"", {"Pkey"}, true, true, false},
      {"ReferenceIdx", {"Reference"}, false, false, true},
      {"Cost Center 1", {"Cost Center 1", "Amount"}, false, false, false},
  };
  return t;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Open(dir.Path());
    db.CreateTable(SampleTable());
  }
  // Posts one row through the cursor; fields not set here, such as Flag and Notes, are left null.
  // The cost center defaults to 1.
  void AddRow(Table& t, int pkey, const std::string& ref, int64_t cents, int cc = 1) {
    t.Append();
    t.FieldByName("Pkey").Set(pkey);
    t.FieldByName("Reference").Set(ref);
    t.FieldByName("Amount").Set(Money::FromCents(cents));
    t.FieldByName("Cost Center 1").Set(cc);
    t.Post();
  }
  test::TempDir dir;
  Database db;
};

TEST_F(StoreTest, EveryFieldTypeRoundTrips) {
  {
    Table t(db, "sample_v1.DB");  // any case, with or without .db
    t.Open();
    t.Append();
    t.FieldByName("Pkey").Set(1);
    // Raw values are ten-thousandths, as the stored-form check below shows, so this is -1234.5678
    // and Rate's raw 7 is 0.0007.
    t.FieldByName("Amount").Set(Money::FromRaw(-12345678));
    t.FieldByName("Rate").Set(Money::FromRaw(7));
    t.FieldByName("Ratio").Set(0.25);
    // A leap day checks that the date survives the ISO text form.
    t.FieldByName("When").Set(Date::Ymd(2024, 2, 29));
    t.FieldByName("Stamp").Set(*DateTime::Parse("2026-01-02 03:04:05"));
    t.FieldByName("Flag").Set(true);
    // The text is 14 characters but 16 UTF-8 bytes, so it fits only because the width of 15 counts
    // characters.
    t.FieldByName("Reference").Set("Ünïcode ref 15");
    t.FieldByName("Notes").Set("12345");  // digits stay text in a memo
    t.FieldByName("Data").Set(Blob{{0, 1, 2, 255}});
    t.FieldByName("Small").Set(-3);
    t.Post();
  }
  Table t(db, "Sample_V1");
  t.Open();
  ASSERT_FALSE(t.IsEmpty());
  EXPECT_EQ(t.FieldByName("Amount").AsMoney().Raw(), -12345678);
  EXPECT_EQ(t.FieldByName("Rate").AsMoney().Raw(), 7);
  EXPECT_DOUBLE_EQ(t.FieldByName("Ratio").AsDouble(), 0.25);
  EXPECT_EQ(t.FieldByName("When").AsDate(), Date::Ymd(2024, 2, 29));
  EXPECT_EQ(t.FieldByName("Stamp").AsDateTime().ToIso(), "2026-01-02 03:04:05");
  EXPECT_TRUE(t.FieldByName("Flag").AsBool());
  EXPECT_EQ(t.FieldByName("Reference").AsString(), "Ünïcode ref 15");
  EXPECT_EQ(t.FieldByName("Notes").Get().Kind(), ValueKind::Text);
  EXPECT_EQ(t.FieldByName("Data").Get().AsBlob().bytes, (std::vector<unsigned char>{0, 1, 2, 255}));
  EXPECT_EQ(t.FieldByName("Small").AsInteger(), -3);
  EXPECT_TRUE(t.FieldByName("Cost Center 1").IsNull());
  // Stored forms: money as integer ten-thousandths, dates as ISO text.
  EXPECT_EQ(db.ScalarValue("SELECT \"Amount\" FROM \"Sample_V1\"").Kind(), ValueKind::Integer);
  EXPECT_EQ(db.ScalarValue("SELECT \"When\" FROM \"Sample_V1\"").AsString(), "2024-02-29");
  EXPECT_EQ(db.ScalarValue("SELECT typeof(\"Notes\") FROM \"Sample_V1\"").AsString(), "text");
}

TEST_F(StoreTest, TooWideTextIsRefusedAndNothingWritten) {
  Table t(db, "Sample_V1");
  t.Open();
  t.Append();
  t.FieldByName("Pkey").Set(1);
  // The message below names the table, the field, the length and the width.
  t.FieldByName("Reference").Set("1234567890123456");  // 16 characters into 15
  try {
    t.Post();
    FAIL() << "a too-long value was written";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The text for Sample_V1.Reference is 16 characters long; the field holds 15");
  }
  // A refused Post leaves the record in insert state, so a caller can change the value and post
  // again or cancel.
  EXPECT_EQ(t.State(), DatasetState::Insert);  // the user can correct it
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 0);
  // SQL cannot get past the width either.
  EXPECT_THROW(db.Execute("INSERT INTO \"Sample_V1\" (\"Pkey\", \"Reference\") VALUES (2, :r)",
                          {{"r", Value(std::string(16, 'x'))}}),
               StoreError);
  EXPECT_EQ(db.ScalarValue("SELECT COUNT(*) FROM \"Sample_V1\"").AsInteger(), 0);
}

TEST_F(StoreTest, WriteScopeThatThrowsLeavesNothing) {
  Table t(db, "Sample_V1");
  t.Open();
  try {
    WriteScope w(db);
    AddRow(t, 1, "A", 100);
    {
      WriteScope inner(db);
      AddRow(t, 2, "B", 200);
      // Committing an inner scope only hands its row to the outer one; the outer scope's throw
      // below discards rows 1 and 2 and the Flag update.
      inner.Commit();
    }
    db.Execute("UPDATE \"Sample_V1\" SET \"Flag\" = 1");
    throw Error("crash before commit");
  } catch (const Error&) {
  }
  EXPECT_EQ(db.ScalarValue("SELECT COUNT(*) FROM \"Sample_V1\"").AsInteger(), 0);
  // The table re-reads on moving, so the rolled-back rows do not linger in the cursor.
  t.First();
  EXPECT_TRUE(t.IsEmpty());
  {
    WriteScope w(db);
    AddRow(t, 3, "C", 300);
    {
      WriteScope inner(db);  // an inner scope rolled back leaves the outer one's rows
      AddRow(t, 4, "D", 400);
    }
    w.Commit();
  }
  // Only 3 survives: the uncommitted inner scope took row 4 with it.
  EXPECT_EQ(db.ScalarValue("SELECT group_concat(\"Pkey\") FROM \"Sample_V1\"").AsString(), "3");
}

TEST_F(StoreTest, TwoHandlesOnOneDirectorySeeCommittedRows) {
  Database other;
  other.Open(dir.Path());
  Table mine(db, "Sample_V1");
  Table theirs(other, "Sample_V1");
  mine.Open();
  theirs.Open();
  {
    WriteScope w(db);
    AddRow(mine, 1, "A", 100);
    // Not yet committed: the other handle does not see it.
    EXPECT_EQ(other.ScalarValue("SELECT COUNT(*) FROM \"Sample_V1\"").AsInteger(), 0);
    w.Commit();
  }
  // Refresh makes the second cursor re-read, so it sees the committed row.
  theirs.Refresh();
  EXPECT_EQ(theirs.RecordCount(), 1);
  EXPECT_EQ(theirs.FieldByName("Reference").AsString(), "A");
  AddRow(theirs, 2, "B", 200);
  // A row posted through the other handle outside any scope is found by Last without a Refresh.
  mine.Last();
  EXPECT_EQ(mine.FieldByName("Pkey").AsInteger(), 2);
}

TEST_F(StoreTest, CursorMovesInIndexOrderWithRangesAndKeys) {
  Table t(db, "Sample_V1");
  t.Open();
  // More rows than one read-ahead batch, in scrambled key order, with NULL references.
  for (int i = 0; i < 150; ++i) {
    // 37 shares no factor with 150, so the keys are 1..150 each once, in scrambled order: 1, 38,
    // 75, 112, 149, 36, ...
    const int pkey = (i * 37) % 150 + 1;
    // Every tenth key gets an empty reference, which the next statement turns into NULL: 15 rows.
    // The amount in cents equals the key, and the cost center is key mod 3.
    AddRow(t, pkey, pkey % 10 == 0 ? "" : "R" + std::to_string(1000 + pkey), pkey, pkey % 3);
  }
  db.Execute("UPDATE \"Sample_V1\" SET \"Reference\" = NULL WHERE \"Reference\" = ''");
  // Refresh picks up the NULLs written by SQL behind the cursor's back.
  t.Refresh();
  int count = 0, last = 0;
  for (t.First(); !t.Eof(); t.Next()) {
    EXPECT_GT(t.FieldByName("Pkey").AsInteger(), last);
    last = static_cast<int>(t.FieldByName("Pkey").AsInteger());
    ++count;
  }
  EXPECT_EQ(count, 150);
  EXPECT_TRUE(t.Eof());
  // Backwards.
  count = 0;
  for (t.Last(); !t.Bof(); t.Prior()) ++count;
  EXPECT_EQ(count, 150);

  // Case-insensitive index, NULLs first.
  t.SetIndexName("ReferenceIdx");
  t.First();
  EXPECT_TRUE(t.FieldByName("Reference").IsNull());
  int nulls = 0;
  std::string prev;
  for (; !t.Eof(); t.Next()) {
    if (t.FieldByName("Reference").IsNull()) {
      ++nulls;
      continue;
    }
    // The non-null references run "R1001".."R1149" in one case, so plain string order must hold;
    // prev starts empty, below any of them.
    EXPECT_LE(prev, t.FieldByName("Reference").AsString());
    prev = t.FieldByName("Reference").AsString();
  }
  EXPECT_EQ(nulls, 15);
  // The lowercase key finds "R1042" because this index ignores case.
  EXPECT_TRUE(t.FindKey({Value("r1042")}));
  EXPECT_EQ(t.FieldByName("Pkey").AsInteger(), 42);
  EXPECT_FALSE(t.FindKey({Value("nope")}));
  EXPECT_EQ(t.FieldByName("Pkey").AsInteger(), 42);  // unchanged on a miss

  // A range on a two-field index.
  t.SetIndexName("Cost Center 1");
  // A range on only the leading field covers every amount: keys with key mod 3 equal to 2, that is
  // 2, 5, ..., 149, which is 50 rows.
  t.SetRange({Value(2)}, {Value(2)});
  count = 0;
  Money prevAmount = Money::FromRaw(INT64_MIN);
  for (t.First(); !t.Eof(); t.Next()) {
    EXPECT_EQ(t.FieldByName("Cost Center 1").AsInteger(), 2);
    EXPECT_GE(t.FieldByName("Amount").AsMoney(), prevAmount);
    prevAmount = t.FieldByName("Amount").AsMoney();
    ++count;
  }
  EXPECT_EQ(count, 50);
  EXPECT_EQ(t.RecordCount(), 50);
  t.SetRange({Value(1), Value(Money::FromCents(10))}, {Value(1), Value(Money::FromCents(40))});
  EXPECT_EQ(t.RecordCount(), 11);  // 10, 13, ... 40: pkey % 3 == 1
  t.CancelRange();
  EXPECT_EQ(t.RecordCount(), 150);
  // No row has cost center 2 and exactly 1.00 (100 mod 3 is 1), so the nearest key at or above it
  // is 101, with 1.01.
  EXPECT_TRUE(t.FindNearest({Value(2), Value(Money::FromCents(100))}));
  EXPECT_EQ(t.FieldByName("Pkey").AsInteger(), 101);

  // Bookmarks survive a change of index.
  const Bookmark b = t.GetBookmark();
  t.SetIndexName("");
  t.First();
  ASSERT_TRUE(t.GotoBookmark(b));
  EXPECT_EQ(t.FieldByName("Pkey").AsInteger(), 101);
}

TEST_F(StoreTest, EditDeleteAndRowHooks) {
  Table t(db, "Sample_V1");
  std::vector<std::string> events;
  // OnNewRecord defaults Flag to true on each appended row, which the check on Flag after the loop
  // confirms.
  t.OnNewRecord = [&](Dataset& d) {
    events.push_back("new");
    d.FieldByName("Flag").Set(true);
  };
  t.BeforePost = [&](Dataset& d) {
    events.push_back("beforePost");
    // Throwing AbortError from BeforePost refuses the post without AfterPost running.
    if (d.FieldByName("Reference").AsString() == "refuse") throw AbortError();
  };
  t.AfterPost = [&](Dataset&) { events.push_back("afterPost"); };
  t.BeforeDelete = [&](Dataset&) { events.push_back("beforeDelete"); };
  t.Open();
  for (int i = 1; i <= 3; ++i) AddRow(t, i, "R" + std::to_string(i), i * 100);
  // Each AddRow logs one "new", "beforePost", "afterPost" triple, in that order.
  EXPECT_EQ(events, (std::vector<std::string>{"new", "beforePost", "afterPost", "new", "beforePost",
                                              "afterPost", "new", "beforePost", "afterPost"}));
  EXPECT_TRUE(t.FieldByName("Flag").AsBool());

  // No index name is set, so the key is matched on the primary Pkey index.
  t.FindKey({Value(2)});
  t.Edit();
  t.FieldByName("Reference").Set("refuse");
  EXPECT_THROW(t.Post(), AbortError);
  // After the refused post the record is still in edit, so Cancel restores "R2".
  t.Cancel();
  EXPECT_EQ(t.FieldByName("Reference").AsString(), "R2");
  t.Edit();
  t.FieldByName("Amount").Set(Money::FromCents(250));
  t.Post();
  EXPECT_EQ(db.ScalarValue("SELECT \"Amount\" FROM \"Sample_V1\" WHERE \"Pkey\" = 2").AsInteger(),
            25000);

  t.Delete();  // moves to the next row
  EXPECT_EQ(t.FieldByName("Pkey").AsInteger(), 3);
  t.Delete();  // the last row: moves back
  EXPECT_EQ(t.FieldByName("Pkey").AsInteger(), 1);
  t.Delete();
  EXPECT_TRUE(t.IsEmpty());
  // BeforeDelete is the only delete hook set, so the three deletes leave it last in the log.
  EXPECT_EQ(events.back(), "beforeDelete");
}

TEST_F(StoreTest, AutoIncrementGetsItsValueOnPost) {
  db.CreateTable(TableDef{"Segments",
                          {{"PKey_Segment", FieldType::AutoInc}, {"Name", FieldType::Text, 30}},
                          {{"", {"PKey_Segment"}, true, true, false}}});
  Table t(db, "Segments");
  t.Open();
  for (const char* n : {"General", "Building"}) {
    t.Append();
    t.FieldByName("Name").Set(n);
    t.Post();
  }
  // Two posts on an empty table give handles 1 and 2; the cursor stays on the posted row.
  EXPECT_EQ(t.FieldByName("PKey_Segment").AsInteger(), 2);
  t.Delete();
  t.Append();
  t.FieldByName("Name").Set("Endowment");
  t.Post();
  EXPECT_EQ(t.FieldByName("PKey_Segment").AsInteger(), 3);  // handles are never reused
  // Describe finds the table from a lowercase name and reports the column as AutoInc, not Integer.
  EXPECT_EQ(db.Describe("segments").fields[0].type, FieldType::AutoInc);
}

TEST_F(StoreTest, DescribesTablesAndRestructuresKeepingRows) {
  // Describe accepts any case and a .db suffix and returns the stored name.
  const TableDef def = db.Describe("SAMPLE_V1.db");
  EXPECT_EQ(def.name, "Sample_V1");
  ASSERT_EQ(def.fields.size(), 12u);
  EXPECT_EQ(def.fields[7].type, FieldType::Text);
  EXPECT_EQ(def.fields[7].size, 15);
  ASSERT_NE(def.FindIndex("ReferenceIdx"), nullptr);
  EXPECT_TRUE(def.FindIndex("ReferenceIdx")->caseInsensitive);
  EXPECT_TRUE(db.IndexExists("Sample_V1", "Cost Center 1"));

  {
    Table t(db, "Sample_V1");
    t.Open();
    AddRow(t, 1, "fifteen chars!!", 100);
    // Restructure refuses a table opened the ordinary way.
    EXPECT_THROW(t.Restructure(def), StoreError);  // not exclusive
  }
  TableDef wider = def;
  wider.fields[7].size = 50;
  Table t(db, "Sample_V1");
  EXPECT_THROW(t.OpenExclusive(), StoreError);  // only inside an exclusive scope
  {
    ExclusiveScope hold(db);
    t.OpenExclusive();
    // Widens Reference from 15 to 50; Close comes before Commit, and the checks after the scope
    // show the row and ReferenceIdx survive.
    t.Restructure(wider);
    t.Close();
    hold.Commit();
  }
  EXPECT_EQ(db.Describe("Sample_V1").fields[7].size, 50);
  EXPECT_TRUE(db.IndexExists("Sample_V1", "ReferenceIdx"));
  t.Open();
  EXPECT_EQ(t.FieldByName("Reference").AsString(), "fifteen chars!!");
  t.Edit();
  // 50 characters now fit where 15 did before.
  t.FieldByName("Reference").Set(std::string(50, 'w'));
  t.Post();

  db.AddField("Sample_V1", {"DefaultAccount", FieldType::Integer});
  // Field names match regardless of case.
  EXPECT_TRUE(db.FieldExists("Sample_V1", "defaultaccount"));
  EXPECT_FALSE(t.Active());  // tables on a changed structure are closed
}

// The exclusive hold keeps its work only when committed: a throw, or closing the table on
// the way out, stores nothing that another program could see.
TEST_F(StoreTest, ExclusiveHoldStoresNothingUnlessCommitted) {
  Database other;
  other.Open(dir.Path());
  const auto seen = [&] {
    return other.ScalarValue("SELECT COUNT(*) FROM \"Sample_V1\"").AsInteger();
  };
  try {
    ExclusiveScope hold(db);
    Table t(db, "Sample_V1");
    t.OpenExclusive();
    AddRow(t, 1, "thrown", 100);
    // Per the rule above the test, this close on the way out of a failing hold must not make row 1
    // visible.
    t.Close();
    throw Error("a step failed");
  } catch (const Error&) {
  }
  // The throw left neither a transaction nor the exclusive hold behind.
  EXPECT_FALSE(db.InTransaction());
  EXPECT_FALSE(db.HoldsExclusive());
  EXPECT_EQ(seen(), 0);
  {
    ExclusiveScope hold(db);
    db.Execute("INSERT INTO \"Sample_V1\" (\"Pkey\") VALUES (2)");
    {
      WriteScope inner(db);  // a savepoint inside the hold
      // The inner scope is never committed, so only row 2 outlives the hold, and the other handle
      // sees one row.
      db.Execute("INSERT INTO \"Sample_V1\" (\"Pkey\") VALUES (3)");
    }
    EXPECT_THROW(ExclusiveScope{db}, StoreError);  // never nested
    hold.Commit();
  }
  EXPECT_EQ(seen(), 1);
}

TEST_F(StoreTest, RepointingAHandleClosesItsTables) {
  Table t(db, "Sample_V1");
  t.Open();
  test::TempDir other;
  // Pointing the handle at another directory closes tables opened through it, and the new
  // directory has none of the old tables.
  db.Open(other.Path());
  EXPECT_FALSE(t.Active());
  EXPECT_FALSE(db.TableExists("Sample_V1"));
  // A missing directory is refused rather than created.
  EXPECT_THROW(db.Open(other / "missing"), StoreError);
}

TEST_F(StoreTest, QueryWithNamedParametersReadsLikeATable) {
  Table t(db, "Sample_V1");
  t.Open();
  // Rows 1, 3 and 5 are "odd", with amounts 1.00 + 3.00 + 5.00 = 9.00 over 3 rows.
  for (int i = 1; i <= 5; ++i) AddRow(t, i, i % 2 ? "odd" : "even", i * 100);
  // A hostile parameter is only ever a value.
  Query q(db,
          "SELECT \"Reference\", SUM(\"Amount\") AS Total, COUNT(*) AS N FROM \"Sample_V1\" "
          "WHERE \"Reference\" = :ref OR \"Reference\" = :evil GROUP BY \"Reference\"");
  // A name is accepted with or without the colon, and SetParam returns the query so calls chain.
  // The quoted text is compared as a value, matches no row, and adds no group.
  q.SetParam("ref", Value("odd")).SetParam(":evil", Value("x' OR '1'='1"));
  // SUM has no declared type, so the column is typed as Money so that AsMoney reads 9.00.
  q.SetFieldType("Total", FieldType::Money);
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("Reference").AsString(), "odd");
  EXPECT_EQ(q.FieldByName("Total").AsMoney(), Money::FromUnits(9));
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
  q.Next();
  EXPECT_TRUE(q.Eof());
  q.Close();

  Query all(db, "SELECT \"Pkey\", \"Amount\" FROM \"Sample_V1\" ORDER BY \"Pkey\"");
  all.Open();
  EXPECT_EQ(all.FieldByName("Amount").AsMoney(), Money::FromUnits(1));  // typed column
  all.Last();
  EXPECT_EQ(all.FieldByName("Pkey").AsInteger(), 5);
  all.Prior();
  EXPECT_EQ(all.FieldByName("Pkey").AsInteger(), 4);
  EXPECT_EQ(all.RecordCount(), 5);
  EXPECT_TRUE(all.Locate("Pkey", {Value(3)}));
  // A query's rows cannot be edited.
  EXPECT_THROW(all.Edit(), Error);

  Query del(db, "DELETE FROM \"Sample_V1\" WHERE \"Pkey\" > :k");
  del.SetParam("k", 3);
  // ExecSql returns the number of rows affected: keys 4 and 5.
  EXPECT_EQ(del.ExecSql(), 2);
}

TEST_F(StoreTest, CachedUpdatesApplyTogetherOrNotAtAll) {
  Table t(db, "Sample_V1");
  t.Open();
  db.StartCachedUpdates();
  AddRow(t, 1, "A", 1);
  AddRow(t, 2, "B", 2);
  // Cancelling discards both cached rows; nothing reaches the table.
  db.CancelUpdates();
  EXPECT_EQ(db.ScalarValue("SELECT COUNT(*) FROM \"Sample_V1\"").AsInteger(), 0);
  db.StartCachedUpdates();
  AddRow(t, 1, "A", 1);
  Database other;
  other.Open(dir.Path());
  // A second handle sees nothing until the cached updates are applied.
  EXPECT_EQ(other.ScalarValue("SELECT COUNT(*) FROM \"Sample_V1\"").AsInteger(), 0);
  db.ApplyUpdates();
  EXPECT_EQ(other.ScalarValue("SELECT COUNT(*) FROM \"Sample_V1\"").AsInteger(), 1);
}

TEST_F(StoreTest, CreateTableIfNeededAndDrop) {
  // Returns false when the table already exists, true when it creates it.
  EXPECT_FALSE(db.CreateTableIfNeeded(SampleTable()));
  TableDef ref{"RefStore",
               {{"Key", FieldType::Text, 20}, {"Value", FieldType::Integer}},
               {{"", {"Key"}, true, true, false}}};
  EXPECT_TRUE(db.CreateTableIfNeeded(ref));
  db.Execute("INSERT INTO \"RefStore\" VALUES ('a', 1)");
  // The second row repeats key 'a', which the unique primary index refuses.
  EXPECT_THROW(db.Execute("INSERT INTO \"RefStore\" VALUES ('a', 2)"),
               StoreError);  // primary is unique
  // Drop accepts any case and a .db suffix.
  db.DropTable("refstore.db");
  EXPECT_FALSE(db.TableExists("RefStore"));
  // A table with an empty name is refused.
  EXPECT_THROW(db.CreateTable(TableDef{"", {{"x", FieldType::Integer}}, {}}), StoreError);
}

}  // namespace
}  // namespace mb::store
