// The "Launch General Ledger Activity Report" window, offscreen: opened from the Reports
// menu, the date rules, an object-code Print into the preview, nothing to print, Reset.
#include "ui/reports/gl_activity_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>

#include <sstream>

#include "reports/report_export.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

// Joins gtest with WindowFixture, which supplies Books(), Start(), Prompts(), Account() and
// SaveScreenshot() for the test below.
class GlActivityWindowTest : public ::testing::Test, public WindowFixture {};

TEST_F(GlActivityWindowTest, PrintsTheChosenObjectCodeAndKeepsTheDatesInOrder) {
  // Gives 01-100-6100 a beginning balance. Money here carries four implied decimals, so -750000 is
  // -75.00, which the report prints as "(75.00)" in the check further down.
  Books().Execute(
      "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :k",
      {{"b", Value(int64_t{-750000})}, {"k", Value(Account("01-100-6100"))}});
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("GLActivity1");
  QMdiSubWindow* sub = w.FindChild(QStringLiteral("GLActivity1"));
  ASSERT_NE(sub, nullptr);
  auto* form = qobject_cast<ui::TfmAcctActLaunch*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(sub->windowTitle(), QStringLiteral("Launch General Ledger Activity Report"));
  // Account range is the option a fresh window starts with: the start account is usable and the
  // object code list stays disabled until its option is chosen.
  EXPECT_TRUE(form->StartAccount()->isEnabled());
  EXPECT_FALSE(form->ObjectCode()->isEnabled());

  // An end date before the start moves the start to its fiscal year's first day; a start
  // after the end moves the end.
  form->StartDate()->setDate(QDate(2026, 6, 1));
  // The start is 2026-06-01, so an end of 2025-03-15 falls before it; the start is pulled back to
  // 2025-01-01, the first day of the end date's fiscal year in these books.
  form->EndDate()->setDate(QDate(2025, 3, 15));
  EXPECT_EQ(form->StartDate()->date(), QDate(2025, 1, 1));
  // Now the start, 2025-04-01, is after the end, 2025-03-15, so the end is moved forward to match
  // it.
  form->StartDate()->setDate(QDate(2025, 4, 1));
  EXPECT_EQ(form->EndDate()->date(), QDate(2025, 4, 1));

  form->ObjectCodeOption()->setChecked(true);
  EXPECT_FALSE(form->StartAccount()->isEnabled());
  form->ObjectCode()->setCurrentIndex(
      form->ObjectCode()->findText(QStringLiteral("6100 Supplies")));
  // Setting the end first keeps the start before the end at each step, so neither date rule fires
  // and the range stays 2026-01-01 to 2026-12-31.
  form->EndDate()->setDate(QDate(2026, 12, 31));
  form->StartDate()->setDate(QDate(2026, 1, 1));
  // No entry matches this memo, yet the account still prints with its beginning balance and the
  // filter in the header, as the checks below expect.
  form->Memo()->setText(QStringLiteral("nothing like this"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*sub, "gl_activity_window.png"));

  // Guards the earlier selection: if the item is missing, the message shows the first entry so the
  // labels can be compared.
  ASSERT_GE(form->ObjectCode()->findText(QStringLiteral("6100 Supplies")), 0)
      << form->ObjectCode()->itemText(0).toStdString();
  // Print returns the preview, or null after it has shown a prompt; LastText in the message shows
  // that prompt.
  ui::TfrmReportPreview* preview = form->Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  std::ostringstream text;
  // The text export writes every cell in double quotes, so each check searches for the quoted
  // cell.
  reports::WriteTextExport(preview->GetReport(), text);
  EXPECT_NE(text.str().find("\"For Object Code 6100\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\"Memo Filter: nothing like this\""), std::string::npos);
  EXPECT_NE(text.str().find("\"01-100-6100 Supplies\""), std::string::npos);
  EXPECT_NE(text.str().find("\"(75.00)\""), std::string::npos) << text.str();
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*preview->parentWidget(), "gl_activity_report.png"));

  // A mask of the wrong length selects nothing.
  form->Memo()->clear();
  form->AccountRangeOption()->setChecked(true);
  // The length limit is raised first because QLineEdit::setText cuts text at maxLength; the 40 '?'
  // characters would otherwise be shortened.
  form->Mask()->setMaxLength(40);
  form->Mask()->setText(QString(40, QLatin1Char('?')));
  EXPECT_EQ(form->Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), "There is nothing to print.");

  // Reset clears the mask, turns account range back on and returns the journal type to its first
  // choice.
  form->Reset();
  EXPECT_TRUE(form->Mask()->text().isEmpty());
  EXPECT_TRUE(form->AccountRangeOption()->isChecked());
  EXPECT_EQ(form->JournalType()->currentText(), QStringLiteral("All Journal Types"));
}

}  // namespace
}  // namespace mb::test
