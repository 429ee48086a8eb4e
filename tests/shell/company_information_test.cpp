/*
 * Tests the company information screen against a newly created company. The fixture loads the
 * screen once; each test sets fields and then checks what Save or Cancel writes to the system
 * table and the settings. Stored reads a raw column for the open company's handle, and Decimal
 * reads a stored boolean setting that defaults to false.
 */
#include <gtest/gtest.h>

#include "shell/company_information.h"
#include "store/query.h"
#include "support/company_fixture.h"

namespace mb::test {
namespace {

class CompanyInformationTest : public ::testing::Test {
 protected:
  // fx is declared first, so it is built before info. The company is created and loaded in the
  // body, and the prompt log is cleared so tests see only their own prompts.
  CompanyInformationTest() : info(fx.Services()) {
    fx.Create("Hope House");
    info.Load();
    fx.Prompts().Clear();
  }
  Value Stored(const char* field) {
    return fx.Services().SystemDb().ScalarValue(
        std::string("SELECT \"") + field + "\" FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h",
        {{"h", Value(fx.Services().CompanyHandle())}});
  }
  bool Decimal(std::string_view key, std::string_view section, std::string_view name) {
    return fx.GetRegistry().ReadBool(key, section, name, false);
  }

  CompanyFixture fx;
  shell::CompanyInformation info;
};

TEST_F(CompanyInformationTest, ShowsTheAccountStructureAndFillsTheLastClosingDate) {
  EXPECT_EQ(info.Get("Company Name"), "Hope House");
  const auto account = info.AccountInformation();
  ASSERT_GE(account.size(), 8u);
  EXPECT_EQ(account[0], (std::pair<std::string, std::string>{"Current Assets", "1000"}));
  EXPECT_EQ(account[4].first, "Long Term Liabilities");
  EXPECT_EQ(info.FiscalStartMonthName(), "January");
  // The stored column is still empty, yet the screen shows the books-closed date from the
  // services; the save test expects it to be written.
  EXPECT_TRUE(Stored("DateLastBooksClosed").IsEmpty());
  EXPECT_EQ(info.DateLastBooksClosed().DatePart(), fx.Services().BooksClosedDate());
  EXPECT_FALSE(info.Modified());
  EXPECT_TRUE(info.ChartTableExists());
}

TEST_F(CompanyInformationTest, OkSavesTheFieldsAndBothDecimalSettings) {
  info.Set("Address", "12 Elm Street");
  info.Set("State", "OR");
  info.Set("Company Name", "Hope House Inc");
  info.SetAutoDecimal(true);
  ASSERT_TRUE(info.Save());
  EXPECT_EQ(Stored("Address").AsString(), "12 Elm Street");
  EXPECT_EQ(Stored("State").AsString(), "OR");
  EXPECT_FALSE(Stored("DateLastBooksClosed").IsEmpty());
  EXPECT_EQ(fx.Services().CompanyName(), "Hope House Inc");
  EXPECT_TRUE(Decimal(reg::kMirabookKey, "MirabookDetails", "Decimal"));
  EXPECT_TRUE(Decimal(reg::kPreferencesKey, "UserPreferences", "DecimalPreference"));
  EXPECT_FALSE(info.Modified());
  // After a successful save nothing is modified, so Cancel closes without asking and no prompt is
  // logged.
  EXPECT_TRUE(info.Cancel());  // nothing changed: no question
  EXPECT_TRUE(fx.Prompts().Entries().empty());
}

TEST_F(CompanyInformationTest, RefusedInputIsToldAndNothingIsWritten) {
  // A second company is created, then handle 1 is opened again; the stored name "Hope House"
  // expected below shows that it is the first company.
  fx.Create("River Trust");
  fx.Services().SetCompanyHandle(1);
  struct Case {
    const char* field;
    std::string value;
    std::string message;
  } cases[] = {
      {"Company Name", "  ", "You must enter the organization's name."},
      {"State", "ORE", "State can have at most 2 characters."},
      {"Federal ID Number", "1234567890", "Federal ID Number can have at most 9 digits."},
      {"Company Name", "river trust", "This company name has already been used!"},
  };
  for (const auto& c : cases) {
    // Each case uses a fresh screen, so only one refused value is present at a time, and the
    // stored row must stay exactly as created.
    shell::CompanyInformation screen(fx.Services());
    screen.Load();
    screen.Set(c.field, c.value);
    fx.Prompts().Clear();
    EXPECT_FALSE(screen.Save()) << c.field;
    EXPECT_EQ(fx.Prompts().LastText(), c.message);
    EXPECT_EQ(Stored("Company Name").AsString(), "Hope House");
    EXPECT_TRUE(Stored("State").IsEmpty());
    EXPECT_TRUE(Stored("DateLastBooksClosed").IsEmpty());
  }
}

// No discards the change and closes; Yes saves and closes; Yes with a refused value returns false
// so the screen stays open.
TEST_F(CompanyInformationTest, CancelAsksToSaveChanges) {
  info.Set("City", "Salem");
  fx.Prompts().AnswerNo();
  EXPECT_TRUE(info.Cancel());
  EXPECT_EQ(fx.Prompts().Texts(), std::vector<std::string>{"Do you want to save your changes?"});
  EXPECT_TRUE(Stored("City").IsEmpty());

  info.Set("City", "Bend");
  fx.Prompts().AnswerYes();
  EXPECT_TRUE(info.Cancel());
  EXPECT_EQ(Stored("City").AsString(), "Bend");

  // Yes with a refused value keeps the screen open.
  info.Set("State", "TOO");
  fx.Prompts().AnswerYes();
  EXPECT_FALSE(info.Cancel());
}

}  // namespace
}  // namespace mb::test
