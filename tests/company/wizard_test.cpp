/*
 * Tests the company setup wizard against a fixture. Each test starts the wizard, moves through its
 * pages with Next and sets values through the page setters. It then checks what the wizard shows
 * and what lands in the company's row in the system database. A setter that refuses a value
 * returns false and leaves a prompt, and the tests read that prompt's text. Values typed on one
 * page are written only when a later page saves, so checks on stored fields come after the
 * following Next. Notifications for the chosen company, the entered information, the tax numbers
 * and the end of the wizard are checked in order.
 */
#include <gtest/gtest.h>

#include "company/company_wizard.h"
#include "company/setup_rules.h"
#include "core/format.h"
#include "store/schema.h"
#include "support/company_fixture.h"

namespace mb::company {
namespace {

namespace msg = wizard_messages;

// A fixed today keeps the default books-closed date (the end of the previous year) and the
// future-date hint deterministic.
const Date kToday = Date::Ymd(2026, 6, 15);

class Wizard : public ::testing::Test {
 protected:
  // Takes up a new company and stops on "Define Account Numbers".
  void ToDefineAccountNumbers(const std::string& name = "Hope House") {
    wiz.Start();
    wiz.SetCompanyName(name);
    ASSERT_TRUE(wiz.Next());  // -> company information
    ASSERT_TRUE(wiz.Next());  // -> accounting information
    ASSERT_TRUE(wiz.Next());  // -> define account numbers
    ASSERT_EQ(wiz.CurrentPage(), kDefineAccountNumbersPage);
  }
  // The field name is pasted into a quoted identifier, so only the fixed column names used in
  // these tests are passed; the handle goes in as a bound parameter.
  Value Stored(const std::string& field) {
    return f.Services().SystemDb().ScalarValue(
        "SELECT \"" + field + "\" FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h",
        {{"h", Value(wiz.CompanyHandle())}});
  }

  test::CompanyFixture f;
  // Declared after f so it is constructed from services that already exist.
  TdmCompanyWizard wiz{f.Services(), kToday};
};

TEST_F(Wizard, WelcomePageProposesTheSubdirectory) {
  wiz.Start();
  // With no company yet, creating a new one is the only choice; once a company exists there are
  // two.
  EXPECT_EQ(wiz.ChoiceOptions(), std::vector<std::string>{msg::kCreateNew});
  EXPECT_FALSE(wiz.PreviousEnabled());
  EXPECT_FALSE(wiz.NextEnabled());
  wiz.SetCompanyName("St. Mary's Food Bank");
  // The proposal keeps only letters, upper-cased and cut to eight characters, so spaces, the
  // apostrophe and the period disappear.
  EXPECT_EQ(wiz.SubdirectoryText(), "STMARYSF");
  std::filesystem::create_directories(f.DataRoot() / "STMARYSF");
  wiz.SetCompanyName("St. Mary's Food Bank");
  // Once that directory exists, the eighth character gives way to a digit, giving "STMARYS1".
  EXPECT_EQ(wiz.SubdirectoryText(), "STMARYS1");
  wiz.SetSubdirectoryText("st-marysf");  // typed: through the same rule
  EXPECT_EQ(wiz.SubdirectoryText(), "STMARYS1");
  wiz.SetSubdirectoryText("food.bank");
  EXPECT_EQ(wiz.SubdirectoryText(), "FOODBANK");
  EXPECT_TRUE(wiz.NextEnabled());
  // An empty name clears the proposal and disables Next again.
  wiz.SetCompanyName("");
  EXPECT_EQ(wiz.SubdirectoryText(), "");
  EXPECT_FALSE(wiz.NextEnabled());
}

TEST_F(Wizard, RunsFromStartToFinishWithItsNotifications) {
  std::vector<std::string> heard;
  wiz.notifications.companyChosen = [&](int64_t h, const std::string& name, bool isNew,
                                        const std::string& sub) {
    heard.push_back(Sprintf("chosen %d %s %d %s", h, name, isNew, sub));
  };
  wiz.notifications.companyInformationEntered = [&](const SetupInformationPacket& p) {
    heard.push_back("info " + p.texts[0] + "/" + p.texts[1] + "/" + p.texts[10]);
  };
  wiz.notifications.taxIdentifiersEntered = [&](const std::string& fed, const std::string& state) {
    heard.push_back("tax " + fed + "/" + state);
  };
  wiz.notifications.wizardEnded = [&](int64_t h, const std::string& name, bool cancelled,
                                      bool isNew, const std::string& sub) {
    heard.push_back(Sprintf("ended %d %s %d %d %s", h, name, cancelled, isNew, sub));
  };
  wiz.Start();
  wiz.SetCompanyName("Hope House");
  ASSERT_TRUE(wiz.Next());
  // The first Next creates the company: a books file in the new subdirectory, the services
  // switched to its handle, and a row filled with defaults.
  EXPECT_TRUE(f.Prompts().Saw("Mirabook Accounting company successfully created."));
  EXPECT_TRUE(std::filesystem::exists(f.DataRoot() / "HOPEHOUS" / "books.sqlite"));
  EXPECT_EQ(f.Services().CompanyHandle(), wiz.CompanyHandle());
  EXPECT_EQ(Stored("Books Closed Date").AsDate(), Date::Ymd(2025, 12, 31));
  EXPECT_EQ(Stored("CurrentAssets").AsInteger(), 1000);  // the class defaults
  EXPECT_EQ(Stored("DueToDueFrom").AsInteger(), 2499);

  EXPECT_TRUE(wiz.SetText("Address", "12 Main Street"));
  EXPECT_TRUE(wiz.SetText("City", "Springfield"));
  // An over-long value is refused with a prompt naming the field's limit, and the earlier value
  // stays.
  EXPECT_FALSE(wiz.SetText("State", "Ohio"));
  EXPECT_EQ(f.Prompts().LastText(), "State can have at most 2 characters.");
  EXPECT_TRUE(wiz.SetText("Web Address", "hope.example"));
  ASSERT_TRUE(wiz.Next());
  EXPECT_TRUE(Stored("Address").IsEmpty());  // saved with the next page that saves
  EXPECT_TRUE(wiz.SetText("Federal ID Number", "123456789"));
  EXPECT_TRUE(wiz.SetText("State ID Number", "OH-1"));
  ASSERT_TRUE(wiz.Next());
  EXPECT_EQ(Stored("Address").AsString(), "12 Main Street");

  // Define Account Numbers: "0" as the fund size shows "00" and stores 2.
  EXPECT_TRUE(wiz.SetSizeText(1, "0"));
  EXPECT_EQ(wiz.SizeText(1), "00");
  EXPECT_EQ(wiz.Size(1), 2);
  EXPECT_TRUE(wiz.SetSizeText(5, "00000"));
  // A size is the number of zeros in the mask, so "00000" gives 5.
  EXPECT_EQ(wiz.Size(5), 5);
  EXPECT_EQ(wiz.CostCenterName(1), "Contract");
  EXPECT_TRUE(wiz.SetCostCenterName(1, "Program"));
  ASSERT_TRUE(wiz.Next());
  EXPECT_EQ(Stored("Object Code Size").AsInteger(), 5);

  // Account # Parameters: the starts follow the larger object code.
  const std::array<std::string, 8> starts = {"10000", "15000", "17000", "20000",
                                             "25000", "30000", "50000", "60000"};
  // With the object code size at 5, each default start gains a digit compared with size 4 (1000
  // becomes 10000), and the last end is all nines.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(wiz.ClassStartText(i), starts[i]);
  EXPECT_EQ(wiz.ClassEndText(7), "99999");
  // Each end is one below the next start: 25000 - 1 = 24999.
  EXPECT_EQ(wiz.ClassEndText(3), "24999");
  ASSERT_TRUE(wiz.Next());
  // Reserved codes default from the ranges: net-asset closing takes the start of the sixth class,
  // due to/due from the end of the fourth class, and undeposited funds the first start.
  EXPECT_EQ(wiz.SystemCodeText(kNetAssetClosingCode), "30000");
  EXPECT_EQ(wiz.SystemCodeText(kDueToDueFromCode), "24999");
  EXPECT_EQ(wiz.SystemCodeText(kUndepositedFundsCode), "10000");
  // Finish becomes enabled only on the finish page, where Next is disabled instead.
  EXPECT_FALSE(wiz.FinishEnabled());
  ASSERT_TRUE(wiz.Next());
  EXPECT_EQ(wiz.CurrentPage(), kFinishPage);
  EXPECT_TRUE(wiz.FinishEnabled());
  EXPECT_FALSE(wiz.NextEnabled());

  f.Prompts().Clear();
  EXPECT_TRUE(wiz.Finish());
  // The program goes on with the company: nothing says it will close.
  EXPECT_TRUE(f.Prompts().Entries().empty());
  EXPECT_FALSE(f.Prompts().Saw(Sprintf(msg::kQuitQuestion, "Mirabook Accounting")));
  // Finishing clears the recovery flag to 0 rather than leaving it null.
  EXPECT_EQ(Stored("RecoveryFlag").AsInteger(), 0);
  EXPECT_FALSE(Stored("RecoveryFlag").IsEmpty());
  const int64_t h = wiz.CompanyHandle();
  // Each notification fires once, in page order; the chosen and ended events carry the handle,
  // name, new flag 1 and subdirectory, and the ended event reports cancelled as 0.
  EXPECT_EQ(heard, (std::vector<std::string>{Sprintf("chosen %d Hope House 1 HOPEHOUS", h),
                                             "info 12 Main Street/Springfield/hope.example",
                                             "tax 123456789/OH-1",
                                             Sprintf("ended %d Hope House 0 1 HOPEHOUS", h)}));

  // The next start opens a usable company with the new settings.
  auto next = f.NewServices();
  ASSERT_TRUE(next->SetupForUse(-1));
  // The mask joins zero runs of the stored sizes 2, 3 and 5 with dashes, and the title line uses
  // the renamed cost center.
  EXPECT_EQ(next->AccountMask(), "00-000-00000");
  EXPECT_EQ(next->AccountDefinitions().SegmentTitleLine(), "Fund-Program-Object Code");
  EXPECT_EQ(next->Definitions().Range(accounts::kExpense).start, 60000);
  EXPECT_EQ(next->DueToDueFromCode(), 24999);
}

TEST_F(Wizard, ClassStartRules) {
  ToDefineAccountNumbers();
  ASSERT_TRUE(wiz.Next());
  ASSERT_EQ(wiz.CurrentPage(), kAccountParametersPage);
  // At size 4, a start must exceed the start before it: 900 is below the first class's 1000, so
  // the value is refused and "1500" stays.
  EXPECT_FALSE(wiz.SetClassStart(1, 900));
  EXPECT_EQ(f.Prompts().LastText(), "Value must be greater than proceeding range start");
  EXPECT_EQ(wiz.ClassStartText(1), "1500");
  EXPECT_TRUE(wiz.SetClassStart(1, 1800));
  // Accepting a changed start blanks every later start and this class's end, so the order has to
  // be entered again; Next refuses until they are filled.
  for (int i = 2; i < 8; ++i) EXPECT_EQ(wiz.ClassStartText(i), "") << i;
  EXPECT_EQ(wiz.ClassEndText(1), "");
  EXPECT_FALSE(wiz.Next());
  EXPECT_EQ(f.Prompts().LastText(), msg::kRangesMissing);
  const int64_t rest[6] = {1900, 2000, 2500, 3000, 5000, 6000};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(wiz.SetClassStart(2 + i, rest[i]));
  // Once all starts are set, ends are recomputed: 1900 - 1 = 1899.
  EXPECT_EQ(wiz.ClassEndText(1), "1899");
  ASSERT_TRUE(wiz.Next());

  // Reserved accounts: a code outside its class is refused and keeps its value.
  EXPECT_FALSE(wiz.SetSystemCode(kDueToDueFromCode, 2600));
  // The message gives the class range: current liabilities run from 2000 to one below the next
  // start, 2500.
  EXPECT_EQ(f.Prompts().LastText(), "Must be a Current Liability Account in range 2000 to 2499");
  EXPECT_EQ(wiz.SystemCodeText(kDueToDueFromCode), "2499");
  // An empty code is refused in the same way as a code outside its class.
  EXPECT_FALSE(wiz.SetSystemCode(kUndepositedFundsCode, std::nullopt));
  EXPECT_EQ(f.Prompts().LastText(), "Must be a Current Asset Account in range 1000 to 1799");
  EXPECT_TRUE(wiz.SetSystemCode(kNetAssetClosingCode, 3100));
  ASSERT_TRUE(wiz.Next());
  EXPECT_EQ(Stored("NetAssetClsAccnt").AsInteger(), 3100);
  // Leaving the page stores the chosen code together with the starts; FixedAssets holds the start
  // given to the second class.
  EXPECT_EQ(Stored("FixedAssets").AsInteger(), 1800);
}

// A start below 10^(n-1) shows with leading zeros under the mask ("0500") and is kept when
// the company is taken up again; only a start that does not fit the mask is reset.
TEST_F(Wizard, StartWithLeadingZerosSurvivesTheNextPass) {
  ToDefineAccountNumbers();
  ASSERT_TRUE(wiz.Next());
  ASSERT_TRUE(wiz.SetClassStart(0, 500));
  // At size 4, 500 is padded to four digits under the mask.
  EXPECT_EQ(wiz.ClassStartText(0), "0500");
  ASSERT_TRUE(wiz.Next());
  ASSERT_TRUE(wiz.SetSystemCode(kUndepositedFundsCode, 600));
  ASSERT_TRUE(wiz.Next());
  ASSERT_EQ(Stored("CurrentAssets").AsInteger(), 500);

  // A second wizard over the same company reads the stored starts back after four Next steps and
  // pads them the same way.
  TdmCompanyWizard again(f.Services(), kToday);
  again.Start();
  again.SetMode(TdmCompanyWizard::Mode::ExistingCompany);
  again.ChooseCompany(wiz.CompanyHandle());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(again.Next());
  EXPECT_EQ(again.ClassStartText(0), "0500");
  EXPECT_EQ(again.SystemCodeText(kUndepositedFundsCode), "0600");
}

// The cases show that ShowsDigits is true exactly when 1 <= value < 10^size: 9999 passes at size
// 4, while 10000, 0 and -5 fail.
TEST(SetupRules, ShowsDigitsFollowsTheMask) {
  struct Case {
    int64_t value;
    int size;
    bool kept;
  } cases[] = {{500, 4, true},     {1000, 4, true}, {9999, 4, true}, {1, 4, true},
               {10000, 4, false},  {0, 4, false},   {-5, 4, false},  {99999, 5, true},
               {100000, 5, false}, {500, 6, true}};
  for (const auto& c : cases)
    EXPECT_EQ(ShowsDigits(c.value, c.size), c.kept) << c.value << "/" << c.size;
}

TEST_F(Wizard, FiscalMonthAndBooksClosedDate) {
  ToDefineAccountNumbers();
  ASSERT_TRUE(wiz.Next());
  wiz.SetBooksClosedDate(Date::Ymd(2004, 12, 31));
  // Fiscal month 7 moves the closed date to the June month end on or before it; a later month 1
  // moves it back to the previous December end.
  EXPECT_TRUE(wiz.SetFiscalMonth(7));
  EXPECT_EQ(wiz.BooksClosedDate(), Date::Ymd(2004, 6, 30));
  EXPECT_TRUE(wiz.SetFiscalMonth(1));
  EXPECT_EQ(wiz.BooksClosedDate(), Date::Ymd(2003, 12, 31));
  EXPECT_TRUE(wiz.SetFiscalMonth(1));  // already the day before January: kept
  EXPECT_EQ(wiz.BooksClosedDate(), Date::Ymd(2003, 12, 31));
  wiz.SetBooksClosedDate(Date::Ymd(2005, 3, 15));
  // Leaving the field snaps the date to its month end, so the 15th becomes the 31st.
  EXPECT_TRUE(wiz.LeaveBooksClosedDate());
  EXPECT_EQ(wiz.BooksClosedDate(), Date::Ymd(2005, 3, 31));
  EXPECT_FALSE(f.Prompts().Saw(kFutureDateHint));
  wiz.SetBooksClosedDate(Date::Ymd(2027, 2, 3));
  // A date after today is still accepted and snapped to its month end, with only a warning hint.
  EXPECT_TRUE(wiz.LeaveBooksClosedDate());
  EXPECT_EQ(f.Prompts().LastText(), kFutureDateHint);
  EXPECT_EQ(f.Prompts().Entries().back().kind, ScriptedPrompts::Kind::Warning);  // a hint
  EXPECT_EQ(wiz.BooksClosedDate(), Date::Ymd(2027, 2, 28));
  wiz.SetBooksClosedDate(Date());
  // An empty date cannot be left.
  EXPECT_FALSE(wiz.LeaveBooksClosedDate());

  // A changed books-closed date moves the posting lock date with it.
  wiz.SetBooksClosedDate(Date::Ymd(2025, 6, 30));
  ASSERT_TRUE(wiz.LeaveBooksClosedDate());
  ASSERT_TRUE(wiz.Next());
  ASSERT_TRUE(wiz.Next());
  EXPECT_EQ(Stored("Books Closed Date").AsDate(), Date::Ymd(2025, 6, 30));
  // The posting lock date is stored as a date-time, so only its date part is compared.
  EXPECT_EQ(Stored("DateLastBooksClosed").AsDateTime().DatePart(), Date::Ymd(2025, 6, 30));
}

TEST_F(Wizard, SizesNamesAndCascadesOfDefineAccountNumbers) {
  ToDefineAccountNumbers();
  EXPECT_FALSE(wiz.CostCenterNameVisible(2));
  // A cost center name shows only once its level has a size; level 3 is cost center 2, so sizing
  // it opens level 4.
  EXPECT_TRUE(wiz.SizeLocked(4));  // cost centre 3 waits for cost centre 2
  EXPECT_TRUE(wiz.SetSizeText(3, "00"));
  EXPECT_TRUE(wiz.CostCenterNameVisible(2));
  EXPECT_EQ(wiz.CostCenterName(2), "Cost Center");  // the first of its list
  EXPECT_TRUE(wiz.SetSizeText(4, "0000"));
  EXPECT_EQ(wiz.CostCenterName(3), "Department");
  // Cost center 3 offers seven names.
  EXPECT_EQ(wiz.CostCenterNameList(3).size(), 7u);
  // Choosing for cost centre 1 the name cost centre 2 holds clears it there.
  EXPECT_TRUE(wiz.SetCostCenterName(1, "Cost Center"));
  // The name taken over from cost center 2 is replaced by "Contract" there and leaves that level's
  // list.
  EXPECT_EQ(wiz.CostCenterName(2), "Contract");
  EXPECT_FALSE(wiz.SetCostCenterName(2, "Cost Center"));  // not in its list any more
  EXPECT_TRUE(wiz.SetSizeText(3, ""));
  // Clearing level 3 also clears level 4's size and both of their names.
  EXPECT_EQ(wiz.Size(4), 0);
  EXPECT_EQ(wiz.CostCenterName(2), "");
  EXPECT_EQ(wiz.CostCenterName(3), "");
  EXPECT_EQ(wiz.SizeText(6), "");
  EXPECT_TRUE(wiz.SetSizeText(2, "1234567"));  // at most six
  // Typed digits become zeros, and the count is capped at six.
  EXPECT_EQ(wiz.SizeText(2), "000000");
}

TEST_F(Wizard, LocksOnceTheBooksHaveAccountsOrActivity) {
  ToDefineAccountNumbers();
  EXPECT_FALSE(wiz.SizeLocked(1));
  auto& books = f.Services().CompanyDb();
  books.Execute(
      "INSERT INTO \"Segments\" (\"Segment\", \"SegmentNumber\", \"Name\") VALUES (1, 1, "
      "'General')");
  // A segment row for segment 1 locks only the fund size.
  EXPECT_TRUE(wiz.SizeLocked(1));
  EXPECT_FALSE(wiz.SizeLocked(2));
  EXPECT_FALSE(wiz.SetSizeText(1, "000"));
  books.Execute(
      "INSERT INTO \"qxCOAInfo_V1\" (\"KAccountNumber\", \"AccountNumber\") VALUES (910000000, "
      "'X')");
  // Any chart-of-accounts row locks every size, the names, the starts and the reserved codes,
  // while fiscal settings stay open until journal activity exists.
  for (int level : {2, 5, 6}) EXPECT_TRUE(wiz.SizeLocked(level)) << level;
  EXPECT_TRUE(wiz.CostCenterNameLocked(1));
  ASSERT_TRUE(wiz.Next());
  EXPECT_TRUE(wiz.StartsLocked());
  EXPECT_FALSE(wiz.SetClassStart(7, 7000));
  EXPECT_FALSE(wiz.FiscalSettingsLocked());
  ASSERT_TRUE(wiz.Next());
  EXPECT_TRUE(wiz.SystemCodesLocked());
  EXPECT_FALSE(wiz.SetSystemCode(kNetAssetClosingCode, 3100));

  // Activity is found once per run: a second module sees the journal row.
  books.Execute(
      "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\") VALUES (1, 1)");
  TdmCompanyWizard second(f.Services(), kToday);
  second.Start();
  second.SetMode(TdmCompanyWizard::Mode::ExistingCompany);
  second.ChooseCompany(wiz.CompanyHandle());
  EXPECT_EQ(second.SubdirectoryText(), "HOPEHOUS");
  // For an existing company, the subdirectory is shown read-only.
  EXPECT_TRUE(second.SubdirectoryReadOnly());
  ASSERT_TRUE(second.Next());
  ASSERT_TRUE(second.Next());
  ASSERT_TRUE(second.Next());
  ASSERT_TRUE(second.Next());
  EXPECT_TRUE(second.FiscalSettingsLocked());
  // Once journal activity is found, the fiscal month is refused.
  EXPECT_FALSE(second.SetFiscalMonth(7));
}

// Phone and tax numbers keep every digit however they are typed; what a field cannot hold
// is refused by name and leaves the stored value alone, never cut short.
TEST_F(Wizard, CompanyTextsKeepTheirDigitsOrAreRefused) {
  wiz.Start();
  wiz.SetCompanyName("Hope House");
  ASSERT_TRUE(wiz.Next());
  struct Case {
    const char* field;
    const char* typed;
    const char* stored;   // nullptr: refused
    const char* refusal;  // the message when refused
  };
  const Case cases[] = {
      {"Phone Number", "503-555-0100", "5035550100", nullptr},
      {"Fax Number", "(503) 555.0101", "5035550101", nullptr},
      {"Federal ID Number", "93-1234567", "931234567", nullptr},
      {"State", "OR", "OR", nullptr},
      {"Address", "  12 Elm Street ", "12 Elm Street", nullptr},
      {"State", "Oregon", nullptr, "State can have at most 2 characters."},
      {"Phone Number", "1-503-555-0100", nullptr, "Phone Number can have at most 10 digits."},
      {"Federal ID Number", "93-12345678", nullptr, "Federal ID Number can have at most 9 digits."},
      {"Phone Number", "555-0100 ext 3", nullptr,
       "Phone Number may hold only digits (separators such as \"-\" are left out)."},
      {"City", "Salem\nOR", nullptr, "City may not contain control characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    // Prompts are cleared for each case, so an accepted value must leave no prompt and a refusal
    // exactly one.
    f.Prompts().Clear();
    // Kept so that a refusal can be checked to leave the shown value unchanged.
    const std::string before = wiz.Text(c.field);
    EXPECT_EQ(wiz.SetText(c.field, c.typed), c.stored != nullptr);
    if (c.stored) {
      EXPECT_EQ(wiz.Text(c.field), c.stored);
      EXPECT_TRUE(f.Prompts().Entries().empty());
    } else {
      EXPECT_EQ(wiz.Text(c.field), before);
      EXPECT_EQ(f.Prompts().Texts(), std::vector<std::string>{c.refusal});
    }
  }
  ASSERT_TRUE(wiz.Next());
  // The second Next leaves the accounting page, and that step saves the company information.
  ASSERT_TRUE(wiz.Next());
  EXPECT_EQ(Stored("Phone Number").AsString(), "5035550100");
  EXPECT_EQ(Stored("Federal ID Number").AsString(), "931234567");
  EXPECT_EQ(Stored("State").AsString(), "OR");
}

TEST_F(Wizard, NameOfAnotherCompanyIsRefused) {
  test::CompanyFixture other;
  f.Create("Hope House");
  TdmCompanyWizard again(f.Services(), kToday);
  again.Start();
  // Once a company exists, the wizard offers a second choice besides creating a new one.
  EXPECT_EQ(again.ChoiceOptions().size(), 2u);
  again.SetCompanyName("Hope House");
  // The taken directory pushes the proposal to "HOPEHOU1", yet the name itself is still refused.
  EXPECT_EQ(again.SubdirectoryText(), "HOPEHOU1");
  EXPECT_FALSE(again.Next());
  EXPECT_EQ(f.Prompts().LastText(), msg::kNameUsed);
  EXPECT_EQ(again.CurrentPage(), kWelcomePage);
  // The refused name creates no second company, and the wizard stays on the welcome page.
  EXPECT_EQ(f.Services().ListCompanies().size(), 1u);
}

TEST_F(Wizard, ClosingAsksUnlessFinishedAndSavesTheWork) {
  bool cancelledHeard = false;
  wiz.notifications.wizardEnded = [&](int64_t, const std::string&, bool cancelled, bool,
                                      const std::string&) { cancelledHeard = cancelled; };
  ToDefineAccountNumbers();
  ASSERT_TRUE(wiz.SetSizeText(1, "000"));
  f.Prompts().AnswerNo();
  // Answering no keeps the wizard open and sends no ended notification.
  EXPECT_FALSE(wiz.Cancel());
  EXPECT_EQ(f.Prompts().LastText(),
            "You have not completely set up your accounts.\rYour work will be saved to this point, "
            "however, you must complete\rthis wizard before you can use Mirabook Accounting "
            "Software.\r\rAre you sure you want to quit now?");
  EXPECT_FALSE(cancelledHeard);
  f.Prompts().AnswerYes();
  // Answering yes ends the wizard as cancelled, but the fund size typed so far is still saved.
  EXPECT_TRUE(wiz.Cancel());
  EXPECT_TRUE(cancelledHeard);
  EXPECT_EQ(Stored("Fund Size").AsInteger(), 3);
  // The new company is marked as not set up to the end.
  EXPECT_EQ(Stored("RecoveryFlag").AsInteger(), 1);
  EXPECT_TRUE(f.Services().ListCompanies().front().setupUnfinished);
}

// A company row with no subdirectory cannot be advanced, and it is gone by the time the wizard in
// the inner block is destroyed; only the created company is left.
TEST(WizardCleanUp, RowWithoutSubdirectoryDoesNotSurvive) {
  test::CompanyFixture f;
  f.Create("Hope House");
  f.Services().SystemDb().Execute(
      "INSERT INTO \"qxSysInfo\" (\"Company Name\", \"SubDirectory\") VALUES ('Broken', NULL)");
  const int64_t broken =
      f.Services().SystemDb().ScalarValue("SELECT last_insert_rowid()").AsInteger();
  {
    TdmCompanyWizard wiz(f.Services(), kToday);
    wiz.Start();
    wiz.SetMode(TdmCompanyWizard::Mode::ExistingCompany);
    wiz.ChooseCompany(broken);
    EXPECT_FALSE(wiz.NextEnabled());
  }
  EXPECT_EQ(f.Services().ListCompanies().size(), 1u);
}

}  // namespace
}  // namespace mb::company
