/*
 * Tests company services and creation: how a company is picked and opened, what a new company
 * holds, how a lost or unmakeable directory is handled, fiscal-year and lock values, the setup
 * rule functions, refused and interrupted creations, and lock-downs kept in the version file. Each
 * test builds a CompanyFixture, which supplies a data root, a registry, a services object and a
 * prompt recorder whose queued answers are given to the prompts in order. Hooks on the services
 * object, such as chooseCompany, runSetupWizard and requestExit, are set by the tests to record
 * that they were called.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "company/company_creation.h"
#include "company/setup_rules.h"
#include "store/schema.h"
#include "support/company_fixture.h"

namespace mb::company {
namespace {

// With a single company, SetupForUse opens it without calling chooseCompany and stores its handle
// as LastCompany in the registry.
TEST(CompanyServices, OneCompanyOpensWithoutChoosing) {
  test::CompanyFixture f;
  f.Create("Hope House");
  auto other = f.NewServices();
  bool asked = false;
  other->chooseCompany = [&](const std::vector<CompanyListEntry>&) -> std::optional<int64_t> {
    asked = true;
    return std::nullopt;
  };
  ASSERT_TRUE(other->SetupForUse(-1));
  EXPECT_FALSE(asked);
  EXPECT_EQ(other->CompanyName(), "Hope House");
  EXPECT_EQ(f.GetRegistry().ReadInteger(reg::kAccountingKey, "UserInfo", "LastCompany", 0),
            other->CompanyHandle());
  // Two companies: the choice is asked for, and cancelling opens nothing.
  f.Create("Second Home");
  auto third = f.NewServices();
  third->chooseCompany = [&](const std::vector<CompanyListEntry>& list) -> std::optional<int64_t> {
    asked = true;
    EXPECT_EQ(list.size(), 2u);
    return std::nullopt;
  };
  EXPECT_FALSE(third->SetupForUse(-1));
  EXPECT_TRUE(asked);
}

// With no company at all, SetupForUse calls the wizard hook once and still returns false.
TEST(CompanyServices, NoCompanyRunsTheWizardHook) {
  test::CompanyFixture f;
  int wizardRuns = 0;
  f.Services().runSetupWizard = [&] { ++wizardRuns; };
  EXPECT_FALSE(f.Services().SetupForUse(-1));
  EXPECT_EQ(wizardRuns, 1);
}

TEST(CompanyServices, NewCompanyHasEveryTableAndTheTemplateRows) {
  test::CompanyFixture f;
  f.Create();
  store::Database& books = f.Books();
  // Every table in the new-company schema list exists, and the template rows are present: six in
  // qxVTerms_V1 and exactly the listed Pkey_ID values in qxV1099_v1, in insertion order by rowid.
  for (const store::TableDef* t : schema::NewCompanyTables())
    EXPECT_TRUE(books.TableExists(t->name)) << t->name;
  EXPECT_EQ(books.ScalarValue("SELECT COUNT(*) FROM \"qxVTerms_V1\"").AsInteger(), 6);
  EXPECT_EQ(books
                .ScalarValue("SELECT group_concat(\"Pkey_ID\") FROM (SELECT \"Pkey_ID\" FROM "
                             "\"qxV1099_v1\" ORDER BY rowid)")
                .AsString(),
            "1,2,3,4,5,6,7,8,10,11");
  EXPECT_TRUE(std::filesystem::exists(f.Services().CompanyDirectory() / "qxavc.vcf"));
  // The version file records the running build's version under Upgrade.
  EXPECT_EQ(f.Services().VersionFile().ReadString("Versions", "Upgrade"), MIRABOOK_VERSION);
  EXPECT_TRUE(f.Prompts().Saw("Mirabook Accounting company successfully created."));
}

TEST(CompanyServices, ADeletedDirectoryIsRecreatedFromTheTemplate) {
  test::CompanyFixture f;
  const int64_t h = f.Create("Hope House");
  const auto dir = f.Services().CompanyDirectory();
  f.Services().CloseCompany();
  std::filesystem::remove_all(dir);
  f.Prompts().Clear();
  // Opening by handle finds the directory gone and builds it again from the template, showing the
  // same message as a fresh creation.
  ASSERT_TRUE(f.Services().OpenCompanyByHandle(h));
  EXPECT_TRUE(std::filesystem::exists(dir / "books.sqlite"));
  EXPECT_TRUE(f.Prompts().Saw("Mirabook Accounting company successfully created."));
  EXPECT_TRUE(f.Books().TableExists("qxJournal_V1"));
}

TEST(CompanyServices, AnUnmakeableDirectoryAsksForAnotherName) {
  test::CompanyFixture f;
  const int64_t h = f.Create("Hope House");
  f.Services().CloseCompany();
  // A file where the directory should be: it can be neither found nor made.
  const auto dir = f.DataRoot() / "HOPEHOUS";
  std::filesystem::remove_all(dir);
  { std::ofstream(dir) << "not a directory"; }
  std::filesystem::create_directories(f.DataRoot() / "MOVED");
  f.Prompts().Clear();
  // Queued replies in order: cancel the directory prompt, answer No to exiting, then give moved,
  // which is kept upper-cased as MOVED.
  f.Prompts().AnswerText(std::nullopt).AnswerNo().AnswerText("moved");
  ASSERT_TRUE(f.Services().OpenCompanyByHandle(h));
  EXPECT_EQ(f.Services().CompanyDirectory(), f.DataRoot() / "MOVED");
  EXPECT_EQ(f.Prompts().Entries()[0].caption, "Select Subdirectory");
  EXPECT_EQ(f.Prompts().Entries()[1].text,
            "You cannot proceed without specifying this directory.  Do you wish to exit "
            "\r\nMirabook?");
  EXPECT_EQ(f.Services().SubDirectory(), "MOVED");  // remembered for next time
  // Giving up ends the program.
  f.Services().CloseCompany();
  std::filesystem::remove_all(f.DataRoot() / "MOVED");
  { std::ofstream(f.DataRoot() / "MOVED") << "x"; }
  bool exitAsked = false;
  f.Services().requestExit = [&] { exitAsked = true; };
  // This time MOVED is a file too: cancelling the prompt and answering Yes to exit calls
  // requestExit, and the open fails.
  f.Prompts().AnswerText(std::nullopt).AnswerYes();
  EXPECT_FALSE(f.Services().OpenCompanyByHandle(h));
  EXPECT_TRUE(exitAsked);
}

TEST(CompanyServices, ValuesFiscalYearAndLocks) {
  test::CompanyFixture f;
  NewCompanyOptions o;
  o.fiscalStartMonth = 7;
  o.booksClosed = Date::Ymd(2004, 6, 30);
  f.Create("Fiscal July", o);
  auto& s = f.Services();
  // With a July start, 15 March 2006 falls in the fiscal year that began on 1 July 2005.
  EXPECT_EQ(s.FiscalYearStartOf(Date::Ymd(2006, 3, 15)), Date::Ymd(2005, 7, 1));
  EXPECT_EQ(s.Values().Get("EndOfRanges"), "999999");
  EXPECT_EQ(s.Values().Get("Books Closed Date"), "06/30/2004");
  EXPECT_EQ(s.Values().Get("LockOpeningBalances"), "False");
  EXPECT_EQ(s.PostingLockDate(), Date::Ymd(2004, 6, 30));
  s.LockOpeningBalances();
  EXPECT_EQ(s.Values().Get("LockOpeningBalances"), "True");
  // Changing DateLastBooksClosed and reloading moves the posting lock to 30 June 2005, while
  // BooksClosedDate keeps the date given at creation.
  s.SystemDb().Execute("UPDATE \"qxSysInfo\" SET \"DateLastBooksClosed\" = '2005-06-30 00:00:00'");
  s.ReloadCompanyValues();
  EXPECT_EQ(s.PostingLockDate(), Date::Ymd(2005, 6, 30));
  EXPECT_EQ(s.BooksClosedDate(), Date::Ymd(2004, 6, 30));
  // Object codes are zero-padded to the object code width, four digits here: 42 becomes 0042.
  EXPECT_EQ(s.ObjectCodeText(42), "0042");
  EXPECT_FALSE(s.ChartOfAccountsNotEmpty());
  s.SetSilentStartup(true);
  // With silent startup on, asking for a handle one past the only company throws Error.
  EXPECT_THROW(s.SetCompanyHandle(s.CompanyHandle() + 1), Error);
}

TEST(SetupRules, SubdirectoryNames) {
  test::TempDir root;
  // Letters and digits are kept, upper-cased and cut to eight: STMARYSFOODBANK becomes STMARYSF.
  EXPECT_EQ(ProposeSubdirectory("St. Mary's Food Bank", root.Path()), "STMARYSF");
  std::filesystem::create_directories(root / "STMARYSF");
  // When a proposal is taken, a counter replaces its last characters so the length stays eight:
  // STMARYS1, and STMARY10 once 1 to 9 are used; existing directories match in any case.
  EXPECT_EQ(ProposeSubdirectory("St. Mary's Food Bank", root.Path()), "STMARYS1");
  std::filesystem::create_directories(root / "stmarys1");  // any case counts
  EXPECT_EQ(ProposeSubdirectory("St. Mary's Food Bank", root.Path()), "STMARYS2");
  for (int i = 2; i <= 9; ++i)
    std::filesystem::create_directories(root / ("STMARYS" + std::to_string(i)));
  EXPECT_EQ(ProposeSubdirectory("St. Mary's Food Bank", root.Path()), "STMARY10");
  // A name with no letters or digits gives an empty proposal, and a short one is kept whole.
  EXPECT_EQ(ProposeSubdirectory("!!", root.Path()), "");
  EXPECT_EQ(ProposeSubdirectory("Ace", root.Path()), "ACE");
}

TEST(SetupRules, SizesStartsAndSystemCodes) {
  // SizeFromText counts the characters, capped at six.
  EXPECT_EQ(SizeFromText("0"), 1);
  EXPECT_EQ(SizeFromText("00000"), 5);
  EXPECT_EQ(SizeFromText("00000000"), 6);
  EXPECT_EQ(SizeText(4), "0000");
  std::array<int64_t, 8> starts{};
  // Class starts are scaled to five digits; the last class then ends at 99999.
  for (int i = 0; i < 8; ++i) starts[i] = ScaledClassStart(kDefaultClassStarts[i], 5);
  EXPECT_EQ(starts,
            (std::array<int64_t, 8>{10000, 15000, 17000, 20000, 25000, 30000, 50000, 60000}));
  EXPECT_EQ(ClassEnds(starts, 5)[7], 99999);
  EXPECT_EQ(ScaledSystemCode(3000, 5), 30000);
  // Scaling keeps the end of a range at its end: 2499 becomes 24999, not 24990.
  EXPECT_EQ(ScaledSystemCode(2499, 5), 24999);
  EXPECT_EQ(ScaledSystemCode(1000, 5), 10000);
  std::array<int64_t, 8> four = kDefaultClassStarts;
  // A class start must exceed the start before it; 900 is below the first class's start of 1000
  // and is refused.
  EXPECT_EQ(CheckClassStart(1, 900, four), "Value must be greater than proceeding range start");
  EXPECT_EQ(CheckClassStart(1, 1800, four), "");
  EXPECT_EQ(CheckSystemCode(2, 2600, four, 4),
            "Must be a Current Liability Account in range 2000 to 2499");
  // Codes outside their classes are moved in: two go to the start of their class, the
  // due-to/due-from code to 2499, the end of current liabilities.
  const SystemCodes moved = BringIntoClasses({9000, 9000, 9000}, four, 4);
  EXPECT_EQ(moved.undepositedFunds, 1000);
  EXPECT_EQ(moved.netAssetClosing, 3000);
  EXPECT_EQ(moved.dueToDueFrom, 2499);
  // A books-closed date is pulled back to the end of the month before the first fiscal month: 31
  // December 2004 with a July start becomes 30 June 2004.
  EXPECT_EQ(BooksClosedForFiscalMonth(7, Date::Ymd(2004, 12, 31), Date::Ymd(2026, 1, 1)),
            Date::Ymd(2004, 6, 30));
  // A date that already ends the month before the first fiscal month stays.
  EXPECT_EQ(BooksClosedForFiscalMonth(1, Date::Ymd(2025, 12, 31), Date::Ymd(2026, 1, 1)),
            Date::Ymd(2025, 12, 31));
  EXPECT_EQ(BooksClosedForFiscalMonth(7, Date::Ymd(2025, 6, 30), Date::Ymd(2026, 1, 1)),
            Date::Ymd(2025, 6, 30));
  // A date entered by hand is moved to the end of its month.
  EXPECT_EQ(BooksClosedAsEntered(Date::Ymd(2005, 3, 15)), Date::Ymd(2005, 3, 31));
  EXPECT_EQ(CostCenterNameList(2, {"Contract", "", ""}).front(), "Cost Center");
}

TEST(CreateCompany, RefusalsWriteNothing) {
  test::CompanyFixture f;
  f.Create("Hope House");
  struct Case {
    const char* why;
    std::function<void(NewCompanyOptions&)> set;
    const char* message;
  } cases[] = {
      {"used name", [](NewCompanyOptions& o) { o.name = "Hope House"; },
       "This company name has already been used!"},
      {"empty name", [](NewCompanyOptions& o) { o.name = "  "; },
       "You must enter the organization's name."},
      {"size above 6", [](NewCompanyOptions& o) { o.sizes[0] = 7; },
       "The fund size must be between 2 and 6."},
      {"size below least", [](NewCompanyOptions& o) { o.sizes[4] = 3; },
       "The object code size must be between 4 and 6."},
      {"starts out of order",
       [](NewCompanyOptions& o) {
         // The third start, 1400, is below the second, 1500.
         o.classStarts = std::array<int64_t, 8>{1000, 1500, 1400, 2000, 2500, 3000, 5000, 6000};
       },
       "Value must be greater than proceeding range start"},
      {"code outside class", [](NewCompanyOptions& o) { o.dueToDueFrom = 2600; },
       "Must be a Current Liability Account in range 2000 to 2499"},
      {"unknown cost-centre name", [](NewCompanyOptions& o) { o.costCenterNames[0] = "Region"; },
       "'Region' cannot name cost center 1; choose one of: Contract, Cost Center, Department, "
       "Functional Area, Funding Source, Grant, Locality, Program, Site."},
      {"third level without second", [](NewCompanyOptions& o) { o.sizes[3] = 2; },
       "Cost center 3 can only be used when cost center 2 is used."},
  };
  // Each case spoils one option of an otherwise valid company named Another; CreateCompany must
  // fail with exactly that last prompt, and the company count stays at one.
  for (const auto& c : cases) {
    NewCompanyOptions o;
    o.name = "Another";
    c.set(o);
    f.Prompts().Clear();
    EXPECT_FALSE(CreateCompany(f.Services(), o, Date::Ymd(2026, 6, 15))) << c.why;
    EXPECT_EQ(f.Prompts().LastText(), c.message) << c.why;
  }
  EXPECT_EQ(f.Services().ListCompanies().size(), 1u);
}

// Nothing of a refused company is left: no row, no directory, not even a system database
// in a fresh data root; the next valid try makes exactly one.
TEST(CreateCompany, ARefusedCompanyLeavesNothingAndTheNextTryMakesOne) {
  test::CompanyFixture f;
  // Lists the names directly inside the data root.
  const auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(f.DataRoot()))
      names.push_back(e.path().filename().string());
    return names;
  };
  struct Case {
    const char* why;
    std::function<void(NewCompanyOptions&)> set;
    const char* message;
  } cases[] = {
      {"line break", [](NewCompanyOptions& o) { o.name = "Two\nLines"; },
       "Company Name may not contain control characters."},
      {"not UTF-8", [](NewCompanyOptions& o) { o.name = "Caf\xe9"; },
       "Company Name is not valid text (UTF-8 expected)."},
      {"tab in a cost-centre name",
       [](NewCompanyOptions& o) { o.costCenterNames[0] = "Pro\tgram"; },
       "Cost Center 1 Name may not contain control characters."},
  };
  for (const auto& c : cases) {
    NewCompanyOptions o;
    o.name = "Two Lines";
    c.set(o);
    f.Prompts().Clear();
    EXPECT_FALSE(CreateCompany(f.Services(), o, Date::Ymd(2026, 6, 15))) << c.why;
    EXPECT_EQ(f.Prompts().LastText(), c.message) << c.why;
    // Either the data root was never made or it holds nothing.
    EXPECT_TRUE(!std::filesystem::exists(f.DataRoot()) || entries().empty()) << c.why;
  }
  // Forty-five characters are counted as characters, not bytes.
  NewCompanyOptions accented;
  // Café is four characters in five bytes, so with the space and forty x's the name is 45
  // characters but 46 bytes, and it must be accepted.
  accented.name = "Caf\xc3\xa9 " + std::string(40, 'x');
  ASSERT_TRUE(CreateCompany(f.Services(), accented, Date::Ymd(2026, 6, 15)));
  NewCompanyOptions o;
  o.name = "Two Lines";
  const auto made = CreateCompany(f.Services(), o, Date::Ymd(2026, 6, 15));
  ASSERT_TRUE(made);
  EXPECT_EQ(f.Services().ListCompanies().size(), 2u);
  // The subdirectory is proposed from the name: TWOLINES.
  EXPECT_EQ(made->subDirectory, "TWOLINES");
  EXPECT_TRUE(std::filesystem::exists(f.DataRoot() / "TWOLINES" / "qxavc.vcf"));
  // No half-built directory stays behind.
  for (const auto& name : entries()) EXPECT_NE(name.front(), '.') << name;
}

// A creation killed before its commit left a half-built directory: the next creation
// clears it away. A company whose version file was lost gets it back when opened.
TEST(CreateCompany, LeftoversOfAKilledCreationAreRepaired) {
  test::CompanyFixture f;
  const int64_t h = f.Create("Hope House");
  // A staging directory for the next company's subdirectory, with content inside, is left as a
  // killed creation would leave it.
  std::filesystem::create_directories(f.DataRoot() / ".building-SECOND" / "half");
  NewCompanyOptions o;
  o.name = "Second";
  ASSERT_TRUE(CreateCompany(f.Services(), o, Date::Ymd(2026, 6, 15)));
  EXPECT_FALSE(std::filesystem::exists(f.DataRoot() / ".building-SECOND"));

  const auto vcf = f.DataRoot() / "HOPEHOUS" / "qxavc.vcf";
  // With the version file removed, a fresh services object opening the company writes it again
  // with the current version.
  std::filesystem::remove(vcf);
  auto other = f.NewServices();
  ASSERT_TRUE(other->OpenCompanyByHandle(h));
  ASSERT_TRUE(std::filesystem::exists(vcf));
  EXPECT_EQ(other->VersionFile().ReadString("Versions", "Upgrade"), MIRABOOK_VERSION);
}

// Opening a company and reading it never waits for another program's writer: with a second
// connection holding write transactions on both databases, the company opens and its
// tables are read at once.
TEST(CompanyServices, OpeningAndReadingNeverWaitForAWriter) {
  test::CompanyFixture f;
  const int64_t h = f.Create("Hope House");
  f.Services().CloseCompany();
  store::Database sysWriter, booksWriter;
  sysWriter.Open(f.DataRoot(), store::kSystemFile);
  booksWriter.Open(f.DataRoot() / "HOPEHOUS");
  // Both write transactions stay open until the scopes end, with an uncommitted change in each
  // database.
  store::WriteScope holdSystem(sysWriter);
  store::WriteScope holdBooks(booksWriter);
  sysWriter.Execute("UPDATE \"qxSysInfo\" SET \"City\" = 'Salem'");
  booksWriter.Execute(
      "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\") VALUES (1, 1)");

  auto reader = f.NewServices();
  // The reader opens at once and sees only committed data: no City and no journal row.
  ASSERT_TRUE(reader->SetupForUse(h));
  EXPECT_EQ(reader->CompanyName(), "Hope House");
  EXPECT_EQ(reader->Values().Get("City"), "");  // the writer's change is not committed
  EXPECT_EQ(reader->CompanyDb().ScalarValue("SELECT COUNT(*) FROM \"qxJournal_V1\"").AsInteger(),
            0);
  EXPECT_EQ(reader->ListCompanies().size(), 1u);
}

}  // namespace
}  // namespace mb::company

#include "company/lock_down_manager.h"

namespace mb::company {
namespace {

TEST(LockDownManager, LocksLiveInTheVersionFile) {
  test::CompanyFixture f;
  f.Create();
  // A lock-down set by one manager is read back by a new manager on the same directory and is
  // stored as 1 under LockedDownAccounts.
  TLockDownManager locks(f.Services().CompanyDirectory());
  EXPECT_FALSE(locks.IsLockedDown(909999996));
  EXPECT_TRUE(locks.LockDown(909999996));
  EXPECT_TRUE(TLockDownManager(f.Services().CompanyDirectory()).IsLockedDown(909999996));
  EXPECT_EQ(f.Services().VersionFile().ReadString("LockedDownAccounts", "909999996"), "1");
  // Without a version file nothing is written.
  test::TempDir bare;
  // In a directory without a version file, LockDown returns false and creates no file.
  TLockDownManager none(bare.Path());
  EXPECT_FALSE(none.LockDown(1));
  EXPECT_FALSE(std::filesystem::exists(bare / "qxavc.vcf"));
}

}  // namespace
}  // namespace mb::company
