/*
 * Drives TdmCOASetup the way the segment setup screen does: StartNew or Load picks a segment,
 * Current() is edited, and Save validates and writes it. Refusals are reported through the
 * fixture's prompts. The tests cover validation messages, object-code classes and register
 * choices, attributes stored with an object code, the printed segment list, and account
 * designators kept in AccountDesignators.cfg. They also cover deleting segments with their
 * accounts, and sub accounts held until their object code is saved. Prompts records the last
 * message and replays queued yes/no answers, so tests check both results and texts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "accounts/control_account_types.h"
#include "accounts/segment_setup.h"
#include "support/books_fixture.h"

namespace mb::accounts {
namespace {

namespace msg = segment_messages;

// Members are built in declaration order, so the fixture's books exist before dm takes references
// into them; declaring dm first would hand it unbuilt objects.
class SegmentSetup : public ::testing::Test {
 protected:
  test::BooksFixture f;
  TdmCOASetup dm{f.Books(), f.Services().Definitions(), f.GetRegistry(), f.Prompts(),
                 &f.Services().ChartOfAccountsCache()};

  int64_t Count(const std::string& sql) { return f.Books().ScalarValue(sql).AsInteger(); }
};

TEST_F(SegmentSetup, ValidationRulesAndTheirMessages) {
  // An empty number stands for a number field left blank. Among the cases, 1000, 2499 and 3000
  // collide with the company's system codes, 999 and 10000 fall outside every class, and fund 100
  // is too wide for two digits.
  struct Case {
    int level;
    std::optional<int64_t> number;
    std::string name, shortName, message;
  } cases[] = {
      {kFundLevel, 1, "Again", "Again", msg::kAlreadyAssigned},
      {kObjectCodeLevel, 2499, "Due", "Due", msg::kAlreadyAssigned},  // the due-to / due-from code
      {kObjectCodeLevel, 3000, "Closing", "Closing", msg::kAlreadyAssigned},
      {kObjectCodeLevel, 1000, "Undeposited", "Und", msg::kAlreadyAssigned},
      {kFundLevel, 0, "Zero", "Zero", msg::kAllZeros},
      {kObjectCodeLevel, 0, "Zero", "Zero", msg::kAllZeros},
      {kFundLevel, 3, "", "Short", msg::kNeedName},
      {kFundLevel, 3, "Name", "", msg::kNeedShortName},
      {kFundLevel, std::nullopt, "Name", "Short", msg::kNumberNotValid},
      {kFundLevel, std::nullopt, "", "", msg::kNeedName},
      {kObjectCodeLevel, 10000, "Big", "Big", msg::kNotInChart},
      {kObjectCodeLevel, 999, "Small", "Small", msg::kNotInChart},
      {kFundLevel, 100, "Wide", "Wide", "A Fund number has 2 digits at most."},
      {kFundLevel, 3, "Two\nLines", "Two", "Name may not contain control characters."},
      {kFundLevel, 3, "Name", "\xff", "Short name is not valid text (UTF-8 expected)."},
      {kFundLevel, 3, std::string(31, 'x'), "X", "A name has 30 characters at most."},
  };
  // Counted once so the check after the loop shows no refused case wrote a row.
  const int64_t before = Count("SELECT COUNT(*) FROM \"Segments\"");
  for (const auto& c : cases) {
    // Cleared so LastText can only be the message of this case.
    f.Prompts().Clear();
    dm.StartNew(c.level);
    dm.Current().number = c.number;
    dm.Current().name = c.name;
    dm.Current().shortName = c.shortName;
    // The expected message is streamed so a failure names its case.
    EXPECT_FALSE(dm.Save()) << c.message;
    EXPECT_EQ(f.Prompts().LastText(), c.message);
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"Segments\""), before);
  // Widths count characters: sixteen two-byte letters fit a name of thirty.
  std::string accented;
  // Each byte pair is one letter, so the name is 32 bytes but 16 characters, inside the
  // 30-character limit; the 20-byte short name ends after ten whole letters.
  for (int i = 0; i < 16; ++i) accented += "\xC3\xA9";
  dm.StartNew(kFundLevel);
  dm.Current().number = 3;
  dm.Current().name = accented;
  dm.Current().shortName = accented.substr(0, 20);
  EXPECT_TRUE(dm.Save()) << f.Prompts().LastText();
}

// With the due-to/due-from code moved to 2450, 2499 is still refused, with the reserved message;
// 2450 itself then gets the already-assigned message.
TEST(SegmentRules, NumberBeforeTheLongTermLiabilitiesIsReservedForDueToDueFrom) {
  test::CompanyFixture f;
  company::NewCompanyOptions o;
  o.dueToDueFrom = 2450;
  f.Create("Reserved Org", o);
  TdmCOASetup dm(f.Books(), f.Services().Definitions(), f.GetRegistry(), f.Prompts());
  dm.StartNew(kObjectCodeLevel);
  dm.Current().number = 2499;
  dm.Current().name = dm.Current().shortName = "Loans";
  EXPECT_FALSE(dm.Save());
  EXPECT_EQ(f.Prompts().LastText(), msg::kReservedDueTo);
  dm.Current().number = 2450;  // now the due-to / due-from code itself
  EXPECT_FALSE(dm.Save());
  EXPECT_EQ(f.Prompts().LastText(), msg::kAlreadyAssigned);
}

TEST_F(SegmentSetup, ObjectCodeClassesByNumber) {
  // Edges of several classes: 1499 is still a current asset while 1500 starts the fixed assets,
  // and 3000 through 4999 are all net assets.
  const std::pair<int64_t, std::string> cases[] = {{1000, "Current Asset"},
                                                   {1499, "Current Asset"},
                                                   {1500, "Fixed Asset"},
                                                   {1700, "Other Asset"},
                                                   {2000, "Current Liability"},
                                                   {2500, "Other Liability"},
                                                   {3000, "Net Asset"},
                                                   {4999, "Net Asset"},
                                                   {5000, "Revenue"},
                                                   {6000, "Expense"},
                                                   {9999, "Expense"}};
  for (const auto& [number, name] : cases) {
    auto c = dm.ClassOfNumber(number);
    ASSERT_TRUE(c) << number;
    EXPECT_EQ(ObjectCodeClassName(*c), name) << number;
  }
  EXPECT_FALSE(dm.ClassOfNumber(999));
  EXPECT_FALSE(dm.ClassOfNumber(10000));
  // Registers are offered on asset and liability pages only.
  EXPECT_EQ(dm.RegisterChoices(kOcCurrentAsset).size(), 5u);  // None + the four built-in types
  EXPECT_EQ(dm.RegisterChoices(kOcCurrentAsset)[1].name, "Bank");
  EXPECT_TRUE(dm.RegisterChoices(kOcNetAsset).empty());
  EXPECT_TRUE(dm.RegisterChoices(kOcExpense).empty());
  // A newly registered control account type joins the end of the choices on liability pages.
  ControlAccountTypes(f.GetRegistry()).SetId("Grants Receivable", 7);
  EXPECT_EQ(dm.RegisterChoices(kOcOtherLiability).back().name, "Grants Receivable");
}

TEST_F(SegmentSetup, SavesAttributesAndReceivableTypeWithTheObjectCode) {
  // A new object code with a receivables register and receivable type, followed through its save
  // and two later edits.
  dm.StartNew(kObjectCodeLevel);
  EXPECT_EQ(dm.DialogTitle(), "Segment Setup: Add New Object Code");
  dm.Current().number = 1300;
  dm.Current().name = "Grants Receivable";
  dm.Current().shortName = "Grants AR";
  dm.Current().controlsJournal = kReceivablesRegister;
  dm.Current().receivableType = rtEdu;
  ASSERT_TRUE(dm.Save()) << f.Prompts().LastText();
  const int64_t h = dm.Current().handle;
  ASSERT_GT(h, 0);
  EXPECT_FALSE(dm.IsNew());  // the dialog stays on the saved segment
  EXPECT_EQ(dm.DialogTitle(), "Segment Setup: Edit Object Code");
  // The stored row has no parent and is flagged as controlling a journal, with neither the
  // FASB-117 nor the suppress-detail flag set.
  EXPECT_EQ(f.Books()
                .ScalarValue("SELECT \"FKey_Parent\" || '|' || \"IsControlJournal\" || '|' || "
                             "\"FASB-117 Account\" || '|' || \"Supress Detail Printing\" FROM "
                             "\"Segments\" WHERE \"PKey_Segment\" = :h",
                             {{"h", Value(h)}})
                .AsString(),
            "0|1|0|0");
  EXPECT_EQ(dm.ReceivableTypeOf(h), rtEdu);

  // Another register removes the receivable type.
  dm.Current().controlsJournal = kPayablesRegister;
  // dm still holds the saved 1300 segment, so this save updates that row in place.
  dm.ClearAttributesOutsideClass();
  ASSERT_TRUE(dm.Save());
  EXPECT_EQ(dm.ReceivableTypeOf(h), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"qxReceivableType\""), 1);  // 1200's only

  // Attributes that the class does not show are refused rather than stored.
  dm.StartNew(kObjectCodeLevel);
  dm.Current().number = 5100;
  dm.Current().name = dm.Current().shortName = "Grants";
  dm.Current().controlsJournal = kBankRegister;
  // A revenue code with a bank register is refused whole; once ClearAttributesOutsideClass runs,
  // it saves with the FASB-117 flag set.
  EXPECT_FALSE(dm.Save());
  EXPECT_EQ(f.Prompts().LastText(), "Revenue object codes do not control a register.");
  dm.ClearAttributesOutsideClass();
  dm.Current().fasb117 = true;
  ASSERT_TRUE(dm.Save());

  dm.StartNew(kObjectCodeLevel);
  dm.Current().number = 1020;
  dm.Current().name = dm.Current().shortName = "Savings";
  dm.Current().controlsJournal = kBankRegister;
  // The last reference number used is stored with a bank-register code.
  dm.Current().lastRefNumUsed = 1500;
  ASSERT_TRUE(dm.Save());
  EXPECT_EQ(dm.Rows(kObjectCodeLevel)[1].lastRefNumUsed, 1500);  // sorted: 1010, 1020, ...
}

TEST_F(SegmentSetup, PrintedSegmentListWithTheSystemCodes) {
  std::vector<std::string> lines;
  // Fields are joined by single spaces, so empty register and receivable fields leave trailing
  // spaces in the expected lines.
  for (const auto& l : dm.SegmentPrintList())
    lines.push_back(l.levelName + " " + l.numberText + " " + l.name + " " + l.registerName + " " +
                    l.receivableType);
  // Levels come in order with numbers padded to their widths (fund 01), and the system codes 1000,
  // 2499 and 3000 are listed with the rest.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Fund 01 General Fund  ", "Fund 02 Restricted Fund  ",
                       "Department 100 Administration  ", "Department 200 Programs  ",
                       "Object Code 1000 Undeposited Funds  ", "Object Code 1010 Checking Bank ",
                       "Object Code 1200 Accounts Receivable Receivable R",
                       "Object Code 2010 Accounts Payable Payable ",
                       "Object Code 2499 Due To/Due From Other Funds  ",
                       "Object Code 3000 Net Asset Closing  ", "Object Code 5010 Contributions  ",
                       "Object Code 6010 Salaries  ", "Object Code 6100 Supplies  "}));
}

TEST_F(SegmentSetup, AccountDesignatorsAreAskedForAndKeptSorted) {
  // The file does not exist before anything is added, yet SALARIES is already listed with number
  // 1.
  const auto file = f.Services().CompanyDirectory() / "AccountDesignators.cfg";
  EXPECT_EQ(dm.Designators().Items(),
            (std::vector<std::pair<std::string, int64_t>>{{"SALARIES", 1}}));
  // A declined question returns no number and leaves the file unwritten.
  f.Prompts().AnswerNo();
  EXPECT_FALSE(dm.ChooseDesignator("TRAVEL"));
  EXPECT_EQ(f.Prompts().LastText(), "Add TRAVEL to Account Designators");
  EXPECT_FALSE(std::filesystem::exists(file));
  // One answer is queued for each new name asked about; numbers are handed out in the order asked,
  // TRAVEL 2 then ADMIN 3.
  f.Prompts().AnswerYes().AnswerYes();
  EXPECT_EQ(dm.ChooseDesignator("TRAVEL"), 2);
  EXPECT_EQ(dm.ChooseDesignator("ADMIN"), 3);
  EXPECT_EQ(dm.ChooseDesignator("salaries"), 1);  // listed: not asked
  EXPECT_EQ(f.Prompts().PendingAnswers(), 0u);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // The file is rewritten as NAME=number lines sorted by name, not by number.
  EXPECT_EQ(text.str(), "ADMIN=3\nSALARIES=1\nTRAVEL=2\n");
  // A name containing the file's '=' separator gets no number.
  EXPECT_EQ(dm.ChooseDesignator("A=B"), std::nullopt);

  // Designator 2, TRAVEL, and the exclusion flag saved on the existing 6100 code, the last
  // object-code row.
  dm.Load(f.Segment(kObjectCodeLevel, 6100));
  dm.Current().designator = 2;
  dm.Current().excludeFromAllocations = true;
  ASSERT_TRUE(dm.Save());
  EXPECT_EQ(dm.Rows(kObjectCodeLevel).back().designator, 2);
  dm.Current().designator = 9;
  // A designator number the list does not hold is refused with its own message.
  EXPECT_FALSE(dm.Save());
  EXPECT_EQ(f.Prompts().LastText(), "Account designator 9 is not defined.");
}

TEST_F(SegmentSetup, NumberOfASegmentInAnAccountCannotChange) {
  // Fund 01 is used in accounts, so its number is read only and a changed number will not save;
  // the spare fund 3 is in no account and can become 4.
  EXPECT_TRUE(dm.Load(f.Segment(kFundLevel, 1)));
  EXPECT_TRUE(dm.NumberReadOnly());
  dm.Current().number = 5;
  EXPECT_FALSE(dm.Save());
  const int64_t spare = f.AddSegment(kFundLevel, 3, "Spare Fund");
  EXPECT_TRUE(dm.Load(spare));
  EXPECT_FALSE(dm.NumberReadOnly());
  dm.Current().number = 4;
  EXPECT_TRUE(dm.Save());
  EXPECT_TRUE(dm.FindByNumber(kFundLevel, 4));
  // Captions are built from the level names, Department being this company's name for cost center
  // 1.
  EXPECT_EQ(dm.NewCaption(kCostCenter1Level), "&New Department");
  EXPECT_EQ(dm.DeleteCaption(kFundLevel), "&Delete Fund");
  EXPECT_EQ(dm.EditCaption(kObjectCodeLevel), "&Edit Object Code");
}

TEST_F(SegmentSetup, DeletingASegmentRemovesItsAccountsUnlessPosted) {
  auto& db = f.Books();
  // A fund without accounts: only its row goes.
  const int64_t spare = f.AddSegment(kFundLevel, 3, "Spare Fund");
  const int64_t accounts = Count("SELECT COUNT(*) FROM \"qxCOAInfo_V1\"");
  EXPECT_TRUE(dm.DeleteSegment(spare));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"qxCOAInfo_V1\""), accounts);
  // Segment = 1 selects fund rows; the two seeded funds remain.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"Segments\" WHERE \"Segment\" = 1"), 2);

  // A beginning balance on one of fund 2's accounts refuses the fund.
  const int64_t fund2 = f.Segment(kFundLevel, 2);
  // A nonzero beginning balance on any account of fund 02 counts as posting.
  db.Execute(
      "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = 50000 WHERE \"KAccountNumber\" = :h",
      {{"h", Value(f.Account("02-200-6100"))}});
  EXPECT_FALSE(dm.DeleteSegment(fund2));
  EXPECT_EQ(f.Prompts().LastText(), msg::kUsedForPosting);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"qxCOAInfo_V1\""), accounts);
  // Reset on every account so only the journal row below can block the next attempt.
  db.Execute("UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = 0");

  // A journal row on the fund's due-to / due-from account refuses it too.
  db.Execute(
      "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
      "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\") VALUES (1, 1, 10000, :d, 0)",
      {{"d", Value(f.SystemAccount(2, system_accounts::kDueToDueFrom))}});
  EXPECT_FALSE(dm.DeleteSegment(fund2));
  db.Execute("DELETE FROM \"qxJournal_V1\"");

  // Otherwise the fund goes with its 12 accounts, its 3 system accounts and its exclusions.
  db.Execute(
      "INSERT INTO \"ExclusionList\" (\"hSet\", \"hSegment\") VALUES (10000, :s), (10000, :o)",
      {{"s", Value(fund2)}, {"o", Value(f.Segment(kFundLevel, 1))}});
  EXPECT_TRUE(dm.DeleteSegment(fund2));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"qxCOAInfo_V1\""), accounts - 15);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"ExclusionList\""), 1);
  EXPECT_EQ(dm.Rows(kFundLevel).size(), 1u);
}

TEST(SubAccounts, HeldUntilTheObjectCodeIsSavedAndDeletedWithIt) {
  test::CompanyFixture f;
  company::NewCompanyOptions o;
  // A width of 2 for the sixth level turns sub accounts on for this company.
  o.sizes[5] = 2;
  f.Create("Sub Org", o);
  auto& db = f.Books();
  TdmCOASetup dm(db, f.Services().Definitions(), f.GetRegistry(), f.Prompts());
  dm.StartNew(kObjectCodeLevel);
  dm.Current().number = 6200;
  dm.Current().name = "Travel";
  dm.Current().shortName = "Travel";
  EXPECT_TRUE(dm.SubAccountsEnabled());
  // Opening sub accounts on an unsaved code asks to save first: declining returns false and keeps
  // the code new, accepting saves it and gives it a handle.
  f.Prompts().AnswerNo();
  EXPECT_FALSE(dm.OpenSubAccounts());
  EXPECT_EQ(f.Prompts().LastText(), msg::kSaveBeforeSubAccounts);
  EXPECT_TRUE(dm.IsNew());
  f.Prompts().AnswerYes();
  ASSERT_TRUE(dm.OpenSubAccounts());
  const int64_t oc = dm.Current().handle;

  // Number 1 is then taken, a name of one space is refused, and 0 is refused as a number.
  EXPECT_TRUE(dm.AddSubAccount(1, "Local"));
  EXPECT_FALSE(dm.AddSubAccount(1, "Again"));
  EXPECT_EQ(f.Prompts().LastText(), msg::kSubNumberUsed);
  EXPECT_FALSE(dm.AddSubAccount(2, " "));
  EXPECT_EQ(f.Prompts().LastText(), msg::kSubNeedsName);
  EXPECT_FALSE(dm.AddSubAccount(0, "Zero"));
  EXPECT_TRUE(dm.AddSubAccount(2, "Overseas"));
  // Nothing reaches the Segments table until the object code itself is saved.
  EXPECT_EQ(db.ScalarValue("SELECT COUNT(*) FROM \"Segments\" WHERE \"Segment\" = 6").AsInteger(),
            0);
  ASSERT_TRUE(dm.Save());
  EXPECT_EQ(
      db.ScalarValue("SELECT group_concat(\"SegmentNumber\" || ':' || \"Name\") FROM \"Segments\" "
                     "WHERE \"Segment\" = 6 AND \"FKey_Parent\" = :p",
                     {{"p", Value(oc)}})
          .AsString(),
      "1:Local,2:Overseas");
  // A sub account number is unique within its object code only.
  TdmCOASetup other(db, f.Services().Definitions(), f.GetRegistry(), f.Prompts());
  other.StartNew(kObjectCodeLevel);
  other.Current().number = 6300;
  other.Current().name = other.Current().shortName = "Meals";
  ASSERT_TRUE(other.Save());
  EXPECT_TRUE(other.AddSubAccount(1, "Local"));
  ASSERT_TRUE(other.Save());

  // Deleting the object code removes its sub accounts, leaving only 6300's at level 6.
  EXPECT_TRUE(dm.DeleteSegment(oc));
  EXPECT_EQ(db.ScalarValue("SELECT COUNT(*) FROM \"Segments\" WHERE \"FKey_Parent\" = :p",
                           {{"p", Value(oc)}})
                .AsInteger(),
            0);
  EXPECT_EQ(db.ScalarValue("SELECT COUNT(*) FROM \"Segments\" WHERE \"Segment\" = 6").AsInteger(),
            1);
}

TEST(SegmentScreen, NeedsAnOpenCompany) {
  // A company handle of 0 throws Error carrying kNoCompany; handle 1 passes.
  EXPECT_THROW(TdmCOASetup::CheckCompany(0), Error);
  try {
    TdmCOASetup::CheckCompany(0);
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), msg::kNoCompany);
  }
  EXPECT_NO_THROW(TdmCOASetup::CheckCompany(1));
}

}  // namespace
}  // namespace mb::accounts
