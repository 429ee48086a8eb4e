// The setup wizard's window typed at as a user would: sizes typed as zeros keep the focus,
// Tab visits each size and cost-center name in turn, phone and tax numbers keep every
// digit, and a date that is no date is said to be so and stays for correcting.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <filesystem>

#include "store/query.h"
#include "support/company_fixture.h"
#include "ui/company/company_wizard_window.h"
#include "ui_helpers.h"

namespace mb::test {
namespace {

// A fixed "today" for the wizard, so the pages do not depend on the clock.
const Date kToday = Date::Ymd(2026, 6, 15);

// Types key by key into the box that has the focus, without leaving it.
void KeysInto(QWidget* w, const QString& text) {
  // The focus is looked up again for each key, so if a key moves the focus, the keys after it go
  // to the new box. No editingFinished is emitted, unlike Type.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w->window()->focusWidget(), &press);
  }
}

void PressTab(QWidget* window) {
  // Tab goes to the focused widget, so the window's own focus chain decides where it goes next.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(window->focusWidget(), &tab);
}

void SaveShot(QWidget* w, const std::string& name) {
  // Unlike Shot, this always saves, in the build directory, and fails the test if the picture
  // cannot be written.
  const auto dir = std::filesystem::path(MIRABOOK_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString((dir / name).string())));
}

// f is declared before w and so is built first, which w's initializer needs because it reads
// f.Services(). SetUp leaves every test on the company information page.
class WizardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    w.show();
    Type(w.CompanyNameEdit(), QStringLiteral("Hope House"));
    w.NextButton()->click();
    ASSERT_EQ(w.Module().CurrentPage(), company::kCompanyInformationPage);
  }
  // Reads a field of the wizard's company from the system file, showing what the wizard wrote when
  // it left a page.
  Value Stored(const char* field) {
    return f.Services().SystemDb().ScalarValue(
        std::string("SELECT \"") + field + "\" FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h",
        {{"h", Value(w.Module().CompanyHandle())}});
  }

  CompanyFixture f;
  ui::TfrmCompanyWizard w{f.Services(), {}, nullptr, kToday};
};

TEST_F(WizardWindow, PhoneAndTaxNumbersKeepEveryDigit) {
  // The phone number keeps its dashes on screen but is stored as the digits alone. The state box
  // keeps only two letters.
  Type(w.TextEdit("Phone Number"), QStringLiteral("503-555-0100"));
  EXPECT_EQ(w.TextEdit("Phone Number")->text(), QStringLiteral("503-555-0100"));
  Type(w.TextEdit("State"), QStringLiteral("Oregon"));
  EXPECT_EQ(w.TextEdit("State")->text(), QStringLiteral("Or"));  // a 2-letter box
  w.NextButton()->click();
  ASSERT_EQ(w.Module().CurrentPage(), company::kAccountingInformationPage);
  // Ten digits are refused when Next is pressed. The text stays for correcting and the page stays;
  // nine digits are then stored without the dash.
  Type(w.TextEdit("Federal ID Number"), QStringLiteral("93-12345678"));
  w.NextButton()->click();
  EXPECT_EQ(f.Prompts().LastText(), "Federal ID Number can have at most 9 digits.");
  EXPECT_EQ(w.Module().CurrentPage(), company::kAccountingInformationPage);
  EXPECT_EQ(w.TextEdit("Federal ID Number")->text(), QStringLiteral("93-12345678"));
  Type(w.TextEdit("Federal ID Number"), QStringLiteral("93-1234567"));
  w.NextButton()->click();
  ASSERT_EQ(w.Module().CurrentPage(), company::kDefineAccountNumbersPage);
  EXPECT_EQ(Stored("Phone Number").AsString(), "5035550100");
  EXPECT_EQ(Stored("Federal ID Number").AsString(), "931234567");
  EXPECT_EQ(Stored("State").AsString(), "Or");
}

TEST_F(WizardWindow, SizesAreTypedAsZerosAndTabVisitsEachBox) {
  w.NextButton()->click();
  w.NextButton()->click();
  ASSERT_EQ(w.Module().CurrentPage(), company::kDefineAccountNumbersPage);
  bool said = false;
  for (QLabel* l : w.findChildren<QLabel*>())
    if (l->isVisible() && l->text().contains(QStringLiteral("run of zeros"))) said = true;
  EXPECT_TRUE(said) << "the page says how a size is typed";

  // Tab: fund size, cost center 1 size, its name, cost center 2 size.
  EXPECT_EQ(w.focusWidget(), w.SizeEdit(1));
  PressTab(&w);
  EXPECT_EQ(w.focusWidget(), w.SizeEdit(2));
  // Selecting the text first makes the typed zeros replace the box's contents.
  w.SizeEdit(2)->selectAll();
  KeysInto(&w, QStringLiteral("0000"));
  EXPECT_EQ(w.focusWidget(), w.SizeEdit(2)) << "typing a size keeps the focus in its box";
  EXPECT_EQ(w.SizeEdit(2)->text(), QStringLiteral("0000"));
  // "0000" is four zeros, so the size is 4; "00" below gives 2.
  EXPECT_EQ(w.Module().Size(2), 4);
  PressTab(&w);
  EXPECT_EQ(w.focusWidget(), w.CostCenterNameBox(1));
  PressTab(&w);
  EXPECT_EQ(w.focusWidget(), w.SizeEdit(3));
  KeysInto(&w, QStringLiteral("00"));
  EXPECT_EQ(w.focusWidget(), w.SizeEdit(3));
  EXPECT_EQ(w.Module().Size(3), 2);
  // The second cost center's name box appears once that cost center has a size, and Tab then
  // visits it.
  EXPECT_TRUE(w.CostCenterNameBox(2)->isVisible());
  PressTab(&w);
  EXPECT_EQ(w.focusWidget(), w.CostCenterNameBox(2));
  PressTab(&w);
  EXPECT_EQ(w.focusWidget(), w.SizeEdit(4));
  SaveShot(&w, "wizard_define_account_numbers.png");
}

TEST_F(WizardWindow, AnInvalidBooksClosedDateIsSaidAndKept) {
  // Three Nexts reach the account parameters page.
  for (int i = 0; i < 3; ++i) w.NextButton()->click();
  ASSERT_EQ(w.Module().CurrentPage(), company::kAccountParametersPage);
  const Date before = w.Module().BooksClosedDate();
  f.Prompts().Clear();
  // The message is given once, when the box is left. The text stays and the module keeps its old
  // date; Next does not repeat the message.
  Type(w.BooksClosedEdit(), QStringLiteral("13/45/2025"));
  EXPECT_EQ(f.Prompts().Texts(),
            std::vector<std::string>{
                "Books Closed Date: '13/45/2025' is not a valid date (mm/dd/yyyy)."});
  EXPECT_EQ(w.BooksClosedEdit()->text(), QStringLiteral("13/45/2025"));
  EXPECT_EQ(w.Module().BooksClosedDate(), before);
  w.NextButton()->click();  // said once; the page stays
  EXPECT_EQ(f.Prompts().Texts().size(), 1u);
  EXPECT_EQ(w.Module().CurrentPage(), company::kAccountParametersPage);
  Type(w.BooksClosedEdit(), QStringLiteral("12/31/2025"));
  w.NextButton()->click();
  EXPECT_EQ(w.Module().CurrentPage(), company::kReservedAccountsPage);
  EXPECT_EQ(w.Module().BooksClosedDate(), Date::Ymd(2025, 12, 31));
}

}  // namespace
}  // namespace mb::test
