// The journal reports window offscreen: the five Reports commands switching one window, the
// account and reference rules on leaving the start fields, Print into the preview, and the
// window an entry screen opens filled in from its entry.
#include "ui/reports/journal_reports_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <sstream>

#include "reports/report_export.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

// Writes journal rows straight into the books, then reads printed reports back as text.
class JournalReportsWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // Amount is given in whole units and scaled by 10000 to raw money, so 40 is stored as 400000 and
  // prints as "40.00". The name and source keys are fixed at 0.
  void Row(int64_t pkey, int64_t transaction, const char* date, const char* ref, int64_t debit,
           int64_t credit, int64_t amount, int64_t cls) {
    Books().Execute(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"DateOfTransaction\", "
        "\"Reference\", \"Fkey_Name\", \"Hkey_JournalClass\", \"FKey_Trans\") "
        "VALUES (:p, :t, :a, :d, :c, :dt, :r, 0, :cls, 0)",
        {{"p", Value(pkey)},
         {"t", Value(transaction)},
         {"a", Value(Money::FromRaw(amount * 10000))},
         {"d", Value(debit)},
         {"c", Value(credit)},
         {"dt", Value(std::string(date))},
         {"r", Value(std::string(ref))},
         {"cls", Value(cls)}});
  }

  // Renders the preview's report as quoted text cells so the checks can search it.
  static std::string Text(ui::TfrmReportPreview* preview) {
    std::ostringstream out;
    reports::WriteTextExport(preview->GetReport(), out);
    return out.str();
  }
};

TEST_F(JournalReportsWindowTest, ReportsCommandsSwitchOneWindowAndPrintTheJournal) {
  const int64_t bank = Account("01-100-1010"), bank2 = Account("02-100-1010");
  // Rows 1 and 2 form transaction 10, reference 1001, both crediting the checking account. Row 3
  // is a separate class with reference "je-1" between two expense accounts.
  Row(1, 10, "2026-03-05", "1001", Account("01-100-6100"), bank, 40, 811000);
  Row(2, 10, "2026-03-05", "1001", Account("01-100-6010"), bank, 60, 811000);
  Row(3, 11, "2026-03-06", "je-1", Account("01-100-6100"), Account("01-100-6010"), 9, 901000);

  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("CashDisbursementsJournal1");
  QMdiSubWindow* sub = w.FindChild(QStringLiteral("JournalReports1"));
  ASSERT_NE(sub, nullptr);
  auto* form = qobject_cast<ui::TfmJournalRpts*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(sub->windowTitle(), QStringLiteral("Cash Disbursements Journal"));
  EXPECT_FALSE(form->AccountPanel()->isHidden());
  EXPECT_TRUE(form->ReferencePanel()->isHidden());
  EXPECT_EQ(form->StartAccount()->itemText(0), QStringLiteral("01-100-1010 Checking"));

  // Leaving the start account with the end account sorting before it moves the end
  // account; a later end account stays.
  form->StartAccount()->setCurrentIndex(form->StartAccount()->findData(QVariant::fromValue(bank2)));
  form->EndAccount()->setCurrentIndex(form->EndAccount()->findData(QVariant::fromValue(bank)));
  form->StartAccountLeft();
  EXPECT_EQ(form->EndAccount()->currentData().value<int64_t>(), bank2);
  // The start goes back to the first item, 01-100-1010. The end, 02-100-1010, already sorts after
  // it, so leaving the start keeps it.
  form->StartAccount()->setCurrentIndex(0);
  form->StartAccountLeft();
  EXPECT_EQ(form->EndAccount()->currentData().value<int64_t>(), bank2);

  form->StartDate()->setDate(QDate(2026, 1, 1));
  form->EndDate()->setDate(QDate(2026, 12, 31));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*sub, "journal_reports_window.png"));
  ui::TfrmReportPreview* preview = form->Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  const std::string text = Text(preview);
  // Expects 40.00 beside 100.00, the two rows of transaction 10 adding to 40 + 60 = 100.
  EXPECT_NE(text.find("\"40.00\",\"100.00\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"From Account: 01-100-1010 Checking To Account: 02-100-1010 Checking\""),
            std::string::npos)
      << text;
  ASSERT_TRUE(
      WindowFixture::SaveScreenshot(*preview->parentWidget(), "journal_reports_report.png"));

  // The same window in the general journal: references instead of accounts.
  w.Invoke("GeneralJournal1");
  EXPECT_EQ(w.FindChild(QStringLiteral("JournalReports1")), sub);
  EXPECT_EQ(sub->windowTitle(), QStringLiteral("General Journal"));
  EXPECT_TRUE(form->AccountPanel()->isHidden());
  EXPECT_FALSE(form->ReferencePanel()->isHidden());
  // "A" sorts before "JE-1", so leaving the start reference moves the end reference to "JE-1".
  form->EndReference()->setText(QStringLiteral("A"));
  form->StartReference()->setText(QStringLiteral("JE-1"));
  form->StartReferenceLeft();
  EXPECT_EQ(form->EndReference()->text(), QStringLiteral("JE-1"));
  preview = form->Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  // Row 3 is stored as "je-1" but is still printed for the range JE-1 to JE-1, with 9.00 on both
  // sides of the totals.
  EXPECT_NE(Text(preview).find("\"Totals\",\"9.00\",\"9.00\""), std::string::npos) << Text(preview);

  // Nothing in the range.
  form->StartReference()->setText(QStringLiteral("NONE"));
  form->EndReference()->clear();
  EXPECT_EQ(form->Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), "There is nothing to print.");
}

TEST_F(JournalReportsWindowTest, AnEntryOpensItsJournalFilledInFromTheEntry) {
  const int64_t bank2 = Account("02-100-1010");
  // Both rows fall on 2026-03-05; only row 2 uses 02-100-1010 with reference 2001.
  Row(1, 10, "2026-03-05", "1001", Account("01-100-6100"), Account("01-100-1010"), 40, 811000);
  Row(2, 12, "2026-03-05", "2001", Account("02-100-6100"), bank2, 15, 811000);
  QWidget entry;
  // Builds the report window from an entry: its journal kind, its date, its bank account and its
  // reference.
  ui::TfmJournalRpts* form = ui::OpenJournalReportForEntry(&entry, Services(), Prompts(),
                                                           reports::JournalKind::CashDisbursements,
                                                           Date::Ymd(2026, 3, 5), bank2, "2001");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Cash Disbursements Journal"));
  EXPECT_EQ(form->StartDate()->date(), QDate(2026, 3, 5));
  EXPECT_EQ(form->EndDate()->date(), QDate(2026, 3, 5));
  EXPECT_EQ(form->StartAccount()->currentData().value<int64_t>(), bank2);
  EXPECT_EQ(form->EndAccount()->currentData().value<int64_t>(), bank2);
  ui::TfrmReportPreview* preview = form->Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  // The window is narrowed to the entry's day and bank, so only row 2 is printed and row 1 in the
  // other bank is left out.
  EXPECT_EQ(preview->GetReport().Source().RowCount(), 1);

  // Opened again from a journal entry: the same window, its reference filled in.
  EXPECT_EQ(
      ui::OpenJournalReportForEntry(&entry, Services(), Prompts(), reports::JournalKind::General,
                                    Date::Ymd(2026, 3, 6), 0, "je-1"),
      form);
  EXPECT_EQ(form->StartReference()->text(), QStringLiteral("JE-1"));
  EXPECT_TRUE(form->EndReference()->text().isEmpty());
}

}  // namespace
}  // namespace mb::test
