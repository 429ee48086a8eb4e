/*
 * Tests the company store: the shape of the new-company tables, sorting by an order that has no
 * index, the guards on table creation, the key counters, RefStore, and the upgrade runner. The
 * fixture opens a database in a temporary directory and creates every new-company table before
 * each fixture test. The Upgrade tests build older tables by editing copies of the schema
 * definitions. They then run RunSchemaUpgrades and RunBooksCloseUpgrade against a books database,
 * a system database, an ini file and scripted prompts. Finally they check fields, indexes, log
 * rows, prompts and what a second connection sees.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/scripted_prompts.h"
#include "store/key_counters.h"
#include "store/schema.h"
#include "store/statement.h"
#include "store/table.h"
#include "store/upgrade.h"
#include "support/temp_dir.h"

namespace mb::store {
namespace {

class BooksTest : public ::testing::Test {
 protected:
  // The database must be opened before any table is created in it.
  void SetUp() override {
    db.Open(dir.Path());
    for (const TableDef* t : schema::NewCompanyTables()) db.CreateTableIfNeeded(*t);
  }
  // Declared before db, so the directory exists when db is built and outlives it when the fixture
  // is destroyed.
  test::TempDir dir;
  Database db;
};

TEST_F(BooksTest, EveryTableHasItsFieldsInOrderWithTypesWidthsAndIndexes) {
  for (const TableDef* want : schema::NewCompanyTables()) {
    const TableDef have = db.Describe(want->name);
    ASSERT_EQ(have.fields.size(), want->fields.size()) << want->name;
    for (size_t i = 0; i < want->fields.size(); ++i) {
      EXPECT_EQ(have.fields[i].name, want->fields[i].name) << want->name;
      EXPECT_EQ(have.fields[i].type, want->fields[i].type)
          << want->name << "." << want->fields[i].name;
      // Only text fields are checked for width, and against EffectiveWidth of the definition
      // rather than its raw size.
      if (want->fields[i].type == FieldType::Text) {
        EXPECT_EQ(have.fields[i].size, EffectiveWidth(want->fields[i])) << want->fields[i].name;
      }
    }
    // An index marked orderOnly must not exist in the file; every other defined index must.
    for (const IndexDef& idx : want->indexes)
      EXPECT_EQ(have.FindIndex(idx.name) != nullptr, !idx.orderOnly)
          << want->name << " " << idx.name;
  }
  const TableDef journal = db.Describe("qxJournal_V1");
  // The journal builds only the indexes its statements search by: the primary key,
  // Key_Transaction, both accounts, the date, the name, the class, the back link and
  // ReferenceIdx; the account indexes carry the date and amount.
  EXPECT_EQ(journal.indexes.size(), 9u);
  // Most of the remaining checks would dereference a null pointer if the index were missing, so a
  // failure here shows up as a crash rather than a message.
  EXPECT_FALSE(journal.FindIndex("DateLastModified"));
  EXPECT_EQ(journal.FindIndex("FKey_AccountNumber_Credit")->fields,
            (std::vector<std::string>{"FKey_AccountNumber_Credit", "DateOfTransaction", "Amount"}));
  EXPECT_EQ(journal.FindIndex("HKey_JournalClass")->fields,
            (std::vector<std::string>{"Hkey_JournalClass", "Key_Transaction", "DateOfTransaction",
                                      "Reference"}));
  // ReferenceIdx is the case-insensitive index.
  EXPECT_TRUE(journal.FindIndex("ReferenceIdx")->caseInsensitive);
  EXPECT_TRUE(db.Describe("qxCOAInfo_V1").FindIndex("AccountNumberIdx")->unique);
  EXPECT_EQ(db.Describe("Segments").fields[0].type, FieldType::AutoInc);
  EXPECT_FALSE(db.TableExists("InTransitHistory"));  // made by the reconciliation itself
}

// Rows go in with amounts 30, 10, 20 under keys 1, 2, 3, so reading by Amount must give keys 2, 3,
// 1.
TEST_F(BooksTest, AnOrderWithoutAnIndexIsReadSorted) {
  db.Execute(
      "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Amount\") VALUES (1, 30), (2, 10), "
      "(3, 20)");
  // The order is set both before and after Open, and both must yield the sorted read.
  for (bool openFirst : {false, true}) {
    Table t(db, "qxJournal_V1");
    if (openFirst) t.Open();
    t.SetIndexName("Amount");  // an order of the books with no index in the file
    if (!openFirst) t.Open();
    std::vector<int64_t> keys;
    for (t.First(); !t.Eof(); t.Next()) keys.push_back(t.FieldByName("Pkey_Journal").AsInteger());
    EXPECT_EQ(keys, (std::vector<int64_t>{2, 3, 1}));
  }
}

TEST_F(BooksTest, CreateTableIfNeededNeedsANameAndADatabase) {
  try {
    schema::CreateTableIfNeeded(&db, "");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "You have not assigned the table name in a CreateTableIfNeeded");
  }
  try {
    schema::CreateTableIfNeeded(nullptr, "RefStore");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "You have not assigned the database name in a module containing RefStore");
  }
  db.DropTable("ExclusionList");
  // After the drop, a lower-case name with a .db suffix still reaches ExclusionList and returns
  // true for a created table. The second call finds it present and returns false.
  EXPECT_TRUE(schema::CreateTableIfNeeded(&db, "exclusionlist.db"));
  EXPECT_FALSE(schema::CreateTableIfNeeded(&db, "ExclusionList"));
}

TEST_F(BooksTest, CountersHandOutFromTheirStartValues) {
  KeyCounters k(db);
  using counters::kJournalRow;
  using counters::kTransaction;
  // A counter that does not exist yet hands out its start value; each later Take adds one.
  EXPECT_EQ(k.Take(kTransaction, counters::kTransactionStart), 950000000);
  EXPECT_EQ(k.Take(kTransaction, counters::kTransactionStart), 950000001);
  EXPECT_EQ(k.Take(kJournalRow, counters::kJournalRowStart), 1000000000);
  // The counter already exists, so the start value 0 is ignored and the sequence continues at
  // 950000002.
  EXPECT_EQ(k.Take("TQXJOURNAL_MAINKEY_TRANSACTION", 0), 950000002);  // names ignore case
  // Set and at least.
  EXPECT_EQ(k.Take("D0126", 1, KeyCounters::Mode::AtLeast, 5), 1);  // new: the start value
  // AtLeast with 5 on a counter at 1 raises it to 5 and returns 5.
  EXPECT_EQ(k.Take("D0126", 1, KeyCounters::Mode::AtLeast, 5), 5);  // raised to 5
  // At 5, which is already at least 3, it simply takes the next value, 6.
  EXPECT_EQ(k.Take("D0126", 1, KeyCounters::Mode::AtLeast, 3), 6);  // already above: + 1
  EXPECT_EQ(k.Take("D0126", 1, KeyCounters::Mode::Set, 40), 40);
  // Give back only while the value is still the last one handed out.
  k.GiveBack("D0126", 40);
  EXPECT_EQ(*k.Peek("D0126"), 39);
  k.GiveBack("D0126", 40);
  EXPECT_EQ(*k.Peek("D0126"), 39);
  // A negative retry count is rejected, while zero is accepted.
  EXPECT_THROW(k.SetRetryCount(-1), Error);
  k.SetRetryCount(0);
  EXPECT_EQ(k.RetryCount(), 0);
}

// Two connections on the same files take 100 values between them, and none may repeat.
TEST_F(BooksTest, CountersNeverRepeatAcrossHandles) {
  Database other;
  other.Open(dir.Path());
  KeyCounters a(db), b(other);
  std::set<int64_t> seen;
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(seen.insert(a.Take(counters::kTransaction, counters::kTransactionStart)).second);
    EXPECT_TRUE(seen.insert(b.Take(counters::kTransaction, counters::kTransactionStart)).second);
  }
  // Inside a caller's transaction that rolls back, the handle is not used up.
  {
    // The scope ends without a commit, so the Take made inside it is rolled back with it.
    WriteScope w(db);
    a.Take(counters::kTransaction, counters::kTransactionStart);
  }
  // The 100 earlier takes used 950000000 to 950000099, and the rolled-back take freed 950000100,
  // so that value is handed out again.
  EXPECT_EQ(a.Take(counters::kTransaction, counters::kTransactionStart), 950000100);
}

TEST_F(BooksTest, CountersTableIsCreatedWhenMissing) {
  // With the counters table dropped, the first Take must recreate it and start from kToDoStart.
  db.DropTable("DB_HKEYS");
  KeyCounters k(db);
  EXPECT_EQ(k.Take(counters::kToDo, counters::kToDoStart), 10000);
  EXPECT_TRUE(db.TableExists("DB_HKEYS"));
}

TEST_F(BooksTest, RefStoreReadsOneForMissingAndKeepsValueOnZero) {
  db.DropTable("RefStore");
  RefStore r(db);
  // With no RefStore table and no row, Read gives 1.
  EXPECT_EQ(r.Read("NextCheck"), 1);
  r.Write("NextCheck", 1042);
  EXPECT_EQ(r.Read("NextCheck"), 1042);
  // Writing 0 over an existing row keeps 1042, but a new row written with 0 stores 0.
  r.Write("NextCheck", 0);
  EXPECT_EQ(r.Read("NextCheck"), 1042);
  r.Write("Other", 0);  // a new row takes 0
  EXPECT_EQ(r.Read("Other"), 0);
}

// An older company: narrow fields, no DefaultAccount, no AccountNumberIdx, class and
// back-link indexes on their field alone.
TEST(Upgrade, BringsAnOlderCompanyUpToDateOnce) {
  test::TempDir dir;
  Database books, sys;
  books.Open(dir.Path());
  sys.Open(dir.Path(), kSystemFile);
  TableDef journal = *schema::FindTable("qxJournal_V1");
  for (auto& f : journal.fields)
    if (f.name == "Description") f.size = 25;
  // The older journal built an index of one field on every field.
  for (auto& idx : journal.indexes) {
    // Primary and case-insensitive indexes keep their fields, and every other index is cut to its
    // first field. All are made real, so the file holds indexes the current set drops.
    if (!idx.primary && !idx.caseInsensitive) idx.fields.resize(1);
    idx.orderOnly = false;
  }
  books.CreateTable(journal);
  // Account 5 is debited 1000000 and 250000, and accounts 6 and 7 are credited. These rows drive
  // the period balances checked at 235, where row 4 must not appear.
  books.Execute(
      "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Amount\", \"FKey_AccountNumber_Debit\", "
      "\"FKey_AccountNumber_Credit\", \"DateOfTransaction\") VALUES (2, 1000000, 5, 6, "
      "'2026-01-15'), (3, 250000, 5, 7, '2026-01-31'), (4, 40000, 8, 909999999, '2026-01-31')");
  TableDef names = *schema::FindTable("qxName_V1");
  names.fields.pop_back();  // DefaultAccount
  names.fields[1].size = 40;
  books.CreateTable(names);
  TableDef coa = *schema::FindTable("qxCOAInfo_V1");
  coa.indexes.erase(coa.indexes.begin() + 1);  // AccountNumberIdx
  coa.fields[8].size = 60;
  books.CreateTable(coa);
  // The text is exactly 25 characters, the narrowed width, and must survive the widening to 50
  // unchanged.
  books.Execute("INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Description\") VALUES (1, :d)",
                {{"d", Value("twenty-five characters!!!")}});
  // An old system table without DateLastBooksClosed.
  TableDef sysInfo = schema::SysInfo();
  sysInfo.fields.pop_back();
  sys.CreateTable(sysInfo);
  { std::ofstream(dir / "qxavc.vcf") << "[Versions]\nBooksClose=1.0.1.200\n"; }

  IniFile vcf(dir / "qxavc.vcf", IniFile::WritePolicy::OnlyIfFileExists);
  ScriptedPrompts prompts;
  UpgradeContext ctx{books, sys, vcf, prompts, "1.0.2"};
  // Running both upgrades twice checks that a second run finds everything done and changes
  // nothing.
  for (int run = 0; run < 2; ++run) {
    RunSchemaUpgrades(ctx);
    RunBooksCloseUpgrade(ctx);
  }
  EXPECT_EQ(books.Describe("qxJournal_V1").FindField("Description")->size, 50);
  EXPECT_EQ(books.Describe("qxName_V1").FindField("Name")->size, 100);
  EXPECT_EQ(books.Describe("qxCOAInfo_V1").FindField("Account Name")->size, 125);
  EXPECT_EQ(books.ScalarValue("SELECT \"Description\" FROM \"qxJournal_V1\"").AsString(),
            "twenty-five characters!!!");
  EXPECT_TRUE(books.Describe("qxJournal_V1").FindIndex("ReferenceIdx"));  // indexes rebuilt
  const TableDef n = books.Describe("qxName_V1");
  // Exactly one DefaultAccount shows that the second run did not add the field again.
  EXPECT_EQ(std::count_if(n.fields.begin(), n.fields.end(),
                          [](const FieldDef& f) { return f.name == "DefaultAccount"; }),
            1);
  EXPECT_TRUE(books.IndexExists("qxCOAInfo_V1", "AccountNumberIdx"));
  EXPECT_EQ(books.Describe("qxJournal_V1").FindIndex("HKey_JournalClass")->fields.size(), 4u);
  EXPECT_EQ(books.Describe("qxJournal_V1").FindIndex("FKey_Trans")->fields,
            (std::vector<std::string>{"FKey_Trans", "Hkey_JournalClass", "Key_Transaction"}));
  EXPECT_TRUE(UpgradeApplied(books, "Widen qxJournal_V1 back-link index"));
  EXPECT_TRUE(sys.FieldExists("qxSysInfo", "DateLastBooksClosed"));
  // A single message across two runs: the second run reports nothing.
  EXPECT_EQ(prompts.Texts(),
            std::vector<std::string>{"Your files have been upgraded successfully."});
  EXPECT_EQ(vcf.ReadString("Versions", "BooksClose"), "1.0.2");
  EXPECT_TRUE(UpgradeApplied(books, "Widen qxJournal_V1.Description"));
  // The index set: the indexes no statement searches by are gone, the others carry what
  // their statements read.
  const TableDef upgraded = books.Describe("qxJournal_V1");
  std::string indexNames;
  for (const auto& i : upgraded.indexes) indexNames += i.name + " ";
  // The names are streamed on failure so the unexpected index set can be seen.
  EXPECT_EQ(upgraded.indexes.size(), 9u) << indexNames;
  EXPECT_FALSE(upgraded.FindIndex("Amount"));
  EXPECT_EQ(upgraded.FindIndex("DateOfTransaction")->fields.size(), 4u);
  EXPECT_TRUE(UpgradeApplied(books, "Journal index set"));
  // The period balances, from the journal; a check to be printed posts nothing.
  Statement p(books,
              "SELECT \"FKey_AccountNumber\", \"Month\", \"Debit\", \"Credit\", "
              "\"DebitRows\", \"CreditRows\" FROM \"JournalPeriodBalance\" ORDER BY 1");
  std::vector<std::vector<int64_t>> months;
  while (p.Step()) {
    months.emplace_back();
    for (int i = 0; i < 6; ++i) months.back().push_back(p.ColumnInt(i));
  }
  // Account 5 totals 1000000 + 250000 = 1250000 from two debit rows. Accounts 6 and 7 each have
  // one credit row.
  EXPECT_EQ(months, (std::vector<std::vector<int64_t>>{{5, 202601, 1250000, 0, 2, 0},
                                                       {6, 202601, 0, 1000000, 0, 1},
                                                       {7, 202601, 0, 250000, 0, 1}}));
  EXPECT_TRUE(UpgradeApplied(books, "Add JournalPeriodBalance"));
  // Ten log rows after two runs, so no step logs itself twice.
  EXPECT_EQ(books.ScalarValue("SELECT COUNT(*) FROM \"qxUpgradeLog\"").AsInteger(), 10);
}

TEST(Upgrade, DuplicateAccountNumbersReportTheIndexFailure) {
  test::TempDir dir;
  Database books, sys;
  books.Open(dir.Path());
  sys.Open(dir.Path(), kSystemFile);
  TableDef coa = *schema::FindTable("qxCOAInfo_V1");
  coa.indexes.erase(coa.indexes.begin() + 1);
  books.CreateTable(coa);
  // The account numbers differ only in case, yet they must make the unique AccountNumberIdx fail
  // to build.
  books.Execute(
      "INSERT INTO \"qxCOAInfo_V1\" (\"KAccountNumber\", \"AccountNumber\") VALUES (1, 'ab'), (2, "
      "'AB')");
  IniFile vcf(dir / "qxavc.vcf", IniFile::WritePolicy::OnlyIfFileExists);
  ScriptedPrompts prompts;
  UpgradeContext ctx{books, sys, vcf, prompts, "1.0.2"};
  try {
    RunSchemaUpgrades(ctx);
    FAIL();
  } catch (const Error& e) {
    // rfind from position 0 is a prefix test: the message must begin with this text and its CRLF,
    // and anything after it is free.
    EXPECT_EQ(std::string(e.what()).rfind("Error raised in ConditionalIndexAdd on Index "
                                          "AccountNumberIdx for Table qxCOAInfo_V1\r\n",
                                          0),
              0u)
        << e.what();
  }
}

// A step that fails after changing the books leaves them as they were: the rebuilt journal
// and the log row are rolled back together, as another connection sees.
TEST(Upgrade, AFailingStepStoresNothing) {
  test::TempDir dir;
  Database books, sys, other;
  books.Open(dir.Path());
  sys.Open(dir.Path(), kSystemFile);
  TableDef journal = *schema::FindTable("qxJournal_V1");
  for (auto& f : journal.fields)
    if (f.name == "Description") f.size = 25;
  books.CreateTable(journal);
  TableDef names = *schema::FindTable("qxName_V1");
  names.fields.pop_back();  // DefaultAccount
  books.CreateTable(names);
  // An upgrade log that cannot take a record: every step fails after its change.
  books.Execute("CREATE TABLE \"qxUpgradeLog\" (\"Step\" TEXT)");
  IniFile vcf(dir / "qxavc.vcf", IniFile::WritePolicy::OnlyIfFileExists);
  ScriptedPrompts prompts;
  UpgradeContext ctx{books, sys, vcf, prompts, "1.0.2"};
  EXPECT_THROW(RunSchemaUpgrades(ctx), StoreError);
  // The failed step must not leave the connection inside a transaction.
  EXPECT_FALSE(books.InTransaction());

  // A second connection, opened only now, sees just what was committed.
  other.Open(dir.Path());
  EXPECT_EQ(other.Describe("qxJournal_V1").FindField("Description")->size, 25);
  EXPECT_EQ(other.ScalarValue("SELECT COUNT(*) FROM \"qxUpgradeLog\"").AsInteger(), 0);

  // The name table's step alone: its new field goes with the failed record.
  books.DropTable("qxUpgradeLog");
  schema::CreateTableIfNeeded(&books, schema::kUpgradeLog);
  // Only records whose Step begins with Add qxName are aborted. The journal widening commits (size
  // 50 at 301), while the name table's new field rolls back with its record.
  books.Execute(
      "CREATE TRIGGER \"NoDefaultAccountRecord\" BEFORE INSERT ON \"qxUpgradeLog\" "
      "WHEN NEW.\"Step\" LIKE 'Add qxName%' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_THROW(RunSchemaUpgrades(ctx), StoreError);
  EXPECT_EQ(other.Describe("qxJournal_V1").FindField("Description")->size, 50);
  EXPECT_FALSE(other.FieldExists("qxName_V1", "DefaultAccount"));
  EXPECT_FALSE(UpgradeApplied(other, "Add qxName_V1.DefaultAccount"));
}

TEST(Upgrade, ComparesVersions) {
  EXPECT_LT(CompareVersions("1.0.1.200", "1.0.1.314"), 0);
  EXPECT_GT(CompareVersions("1.0.2", "1.0.1.314"), 0);
  // An empty version sorts below any real one.
  EXPECT_LT(CompareVersions("", "1.0.1.314"), 0);
  // A missing trailing part compares equal to zero.
  EXPECT_EQ(CompareVersions("1.0", "1.0.0"), 0);
}

}  // namespace
}  // namespace mb::store
