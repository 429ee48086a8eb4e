// The two statement screens, offscreen: the commands in Reports / Financial Statements,
// the fund balance screen's balance sheet and fund balance report, the financial
// statements screen's print groups, its messages and a preview saved as PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include <sstream>

#include "../statements/statement_fixture.h"
#include "reports/report_export.h"
#include "reports/sets/segment_sets.h"
#include "ui/reports/financial_statements_window.h"
#include "ui/reports/fund_balance_window.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

// Drives the two financial statement screens offscreen and checks what they print.
// StatementWindows builds each screen directly on filled books, sets its dates, print groups and
// options, and reads the preview's report through the text export, where fields appear quoted and
// comma-separated. Each Print() either returns a preview that the test deletes, or returns null
// and leaves its message in Prompts().LastText(). StatementCommands instead starts the main window
// and reaches both screens through the Reports menu. Screenshots and a PDF go to the shared
// screenshot folder.
bool Shot(QWidget& w, const std::string& name) { return WindowFixture::SaveScreenshot(w, name); }

// Renders the whole report through the text export into a string, so a test can search for one
// exact quoted row such as "Total Revenue" followed by its amounts.
std::string Text(const reports::Report& r) {
  std::ostringstream out;
  reports::WriteTextExport(r, out);
  return out.str();
}

// SetUp runs Fill() before every test, so each test starts with the same books, whatever an
// earlier test printed.
class StatementWindows : public ::testing::Test, public StatementBooks {
 protected:
  void SetUp() override { Fill(); }
};

TEST_F(StatementWindows, FundBalanceScreenPrintsTheBalanceSheetAndTheFundBalanceReport) {
  // Built on its own, without a main window, so its widgets can be reached and set directly.
  ui::TfrmFinancialReports form(Services(), Prompts());
  form.resize(751, 391);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Financial Reports"));
  // Index 1 is the funds group and index 2 is "Department"; the later steps rely on these
  // positions.
  ASSERT_EQ(form.PrintOptions()->count(), 3);  // organisation, funds, "Department"
  EXPECT_EQ(form.PrintOptions()->item(2)->text(), QStringLiteral("Department"));
  form.EndDateEdit()->setDate(QDate(2026, 12, 31));
  form.PrintOptions()->item(1)->setCheckState(Qt::Checked);
  form.ShowNumbers()->setChecked(true);
  ASSERT_TRUE(Shot(form, "fund_balance_window.png"));

  // A null preview means the screen refused, and the last prompt says why.
  ui::TfrmReportPreview* preview = form.Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  const std::string text = Text(preview->GetReport());
  EXPECT_NE(text.find("\"Fund: 02 Restricted Fund\",\"Balance\""), std::string::npos);
  EXPECT_NE(text.find("\"Total Liabilities and Net Assets\",\"23,799.50\""), std::string::npos);
  EXPECT_EQ(preview->PageCount(), 3);
  preview->resize(900, 700);
  ASSERT_TRUE(Shot(*preview, "balance_sheet_preview.png"));
  // The PDF is written into the screenshot folder, next to the PNG files.
  const auto pdf = WindowFixture::ScreenshotDir() / "balance_sheet.pdf";
  EXPECT_TRUE(
      preview->SaveTo(QString::fromStdString(pdf.string()), ui::TfrmReportPreview::SaveKind::Pdf));
  delete preview;

  // A custom date range shows the from date and counts the activity from it on: the
  // second half of 2026 gives other amounts.
  EXPECT_TRUE(form.StartDateEdit()->isHidden());
  // The start date edit stays hidden until a custom range is chosen.
  form.CustomRange()->setChecked(true);
  EXPECT_FALSE(form.StartDateEdit()->isHidden());
  form.StartDateEdit()->setDate(QDate(2026, 7, 1));
  // The screen's options take the from date straight from the start date edit.
  EXPECT_EQ(form.Options().from, Date::Ymd(2026, 7, 1));
  preview = form.Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  const std::string custom = Text(preview->GetReport());
  // Without the first half of the year, the full-year total must not appear.
  EXPECT_EQ(custom.find("\"Total Liabilities and Net Assets\",\"23,799.50\""), std::string::npos)
      << custom;
  delete preview;
  // A start date after the end date gives no preview and this message.
  form.StartDateEdit()->setDate(QDate(2027, 1, 1));
  EXPECT_EQ(form.Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), "Start Date must be less than or equal to End Date");

  // The fund balance report always prints by fund; a set name shows in the caption.
  form.PrintOptions()->item(1)->setCheckState(Qt::Unchecked);
  // Choosing the fund balance report checks the funds group again, even though it was just
  // unchecked, and clears the custom range, so from is empty.
  form.SelectReport(1);
  EXPECT_EQ(form.PrintOptions()->item(1)->checkState(), Qt::Checked);
  EXPECT_FALSE(form.CustomRange()->isChecked());  // it runs from the first fiscal year
  EXPECT_TRUE(form.Options().from.IsEmpty());
  form.EndDateEdit()->setDate(QDate(2027, 3, 31));
  preview = form.Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  EXPECT_NE(Text(preview->GetReport())
                .find("\"Total\",\"20,799.50\",\"400.00\",\"150.00\",\"0.00\",\"21,049.50\""),
            std::string::npos)
      << Text(preview->GetReport());
  delete preview;

  // No print group: the message, and nothing opens.
  for (int i = 0; i < form.PrintOptions()->count(); ++i)
    form.PrintOptions()->item(i)->setCheckState(Qt::Unchecked);
  // With every group unchecked, switching back to the balance sheet must still refuse.
  form.SelectReport(0);
  EXPECT_EQ(form.Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(),
            "You must check at least one of the Print Group items or nothing will print.");
}

TEST_F(StatementWindows, FinancialStatementsScreenPrintsByItsPrintGroupTree) {
  // The screen that prints through a tree of print groups, with a set name label and a report
  // choice.
  ui::TfrmFinRptsNew form(Services(), Prompts());
  form.resize(751, 391);
  form.show();
  EXPECT_EQ(form.SetName()->text(), QStringLiteral("Print using: Default Set"));
  ASSERT_NE(form.Node(QStringLiteral("Funds")), nullptr);
  ASSERT_NE(form.Node(QStringLiteral("Department")), nullptr);
  ASSERT_NE(form.Node(QStringLiteral("Revenue")), nullptr);
  // The "Net Assets" node is offered only for reports that include the statement-of-position
  // classes, so it is absent at this report choice.
  EXPECT_EQ(form.Node(QStringLiteral("Net Assets")), nullptr);  // not for revenue and expenses
  form.StartDate()->setDate(QDate(2026, 1, 1));
  form.EndDate()->setDate(QDate(2026, 12, 31));
  // Checking only "02 Restricted Fund" limits the report to that fund, so the 01 fund must not
  // appear in it.
  form.Node(QStringLiteral("02 Restricted Fund"))->setCheckState(0, Qt::Checked);
  form.Percentages()->setChecked(true);
  ASSERT_TRUE(Shot(form, "financial_statements_window.png"));

  ui::TfrmReportPreview* preview = form.Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  const std::string text = Text(preview->GetReport());
  // With percentages on, each amount is followed by its percentage column.
  EXPECT_NE(text.find("\"Total Revenue\",\"8,500.00\",\"100.00\",\"3,500.00\",\"100.00\""),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("01 Unrestricted Fund"), std::string::npos);
  preview->resize(900, 700);
  ASSERT_TRUE(Shot(*preview, "revenue_expenses_preview.png"));
  delete preview;

  // Activities: the tree offers the statement-of-position classes too.
  form.ReportChoice()->setCurrentIndex(3);
  // Report choice 3, which the test's comment calls Activities, adds the Net Assets node to the
  // tree.
  ASSERT_NE(form.Node(QStringLiteral("Net Assets")), nullptr);
  form.Percentages()->setChecked(false);
  preview = form.Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  EXPECT_NE(Text(preview->GetReport()).find("\"Net Assets, Ending Balance\",\"20,799.50\""),
            std::string::npos);
  delete preview;

  // The messages.
  form.ReportChoice()->setCurrentIndex(2);
  // Cash flow, choice 2, needs a set, and the default set does not count.
  EXPECT_EQ(form.Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), "You must use a Set here to print the Cash Flow report.");
  form.ReportChoice()->setCurrentIndex(0);
  // Unchecking Object Codes blocks every report, whichever choice is selected.
  form.Node(QStringLiteral("Object Codes"))->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(form.Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(),
            "If the Object Codes group is unchecked you will not be able to print any reports.");
  form.Node(QStringLiteral("Object Codes"))->setCheckState(0, Qt::Checked);
  // A range with no journal records gives this message, with its dates written month/day/year.
  form.StartDate()->setDate(QDate(2030, 1, 1));
  form.EndDate()->setDate(QDate(2030, 1, 31));
  EXPECT_EQ(form.Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(),
            "There are no journal records within the date range of: 01/01/2030 through "
            "01/31/2030");
}

// A segment set chosen on either screen prints its cost-centre groups as one print group.
TEST_F(StatementWindows, BothScreensPrintASegmentSetsCostCenterGroups) {
  // Saves a set named "Departments" whose grouping labels cost centres "All Departments"; both
  // screens must then print that label.
  reports::sets::TdmSetManager manager(Books(), Prompts());
  manager.State().name = "Departments";
  manager.State().text = reports::sets::WriteGroupingText(
      {{"[100", "[100", "All Departments", ""}, {"[200", "[100", "", ""}});
  ASSERT_TRUE(manager.Save()) << Prompts().LastText();

  ui::TfrmFinancialReports balance(Services(), Prompts());
  balance.EndDateEdit()->setDate(QDate(2026, 12, 31));
  balance.PrintOptions()->item(2)->setCheckState(Qt::Checked);
  // The ASSERT confirms that the saved set is now listed in the choice, since the text only
  // becomes current if it is there.
  balance.SetChoice()->setCurrentText(QStringLiteral("Departments"));
  ASSERT_EQ(balance.SetChoice()->currentText(), QStringLiteral("Departments"));
  ui::TfrmReportPreview* preview = balance.Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  EXPECT_NE(Text(preview->GetReport()).find("All Departments"), std::string::npos);
  delete preview;

  ui::TfrmFinRptsNew statements(Services(), Prompts());
  statements.StartDate()->setDate(QDate(2026, 1, 1));
  statements.EndDate()->setDate(QDate(2026, 12, 31));
  statements.Node(QStringLiteral("100 Administration"))->setCheckState(0, Qt::Checked);
  statements.SetChoice()->setCurrentText(QStringLiteral("Departments"));
  // Choosing a set updates the "Print using:" label.
  ASSERT_EQ(statements.SetName()->text(), QStringLiteral("Print using: Departments"));
  preview = statements.Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  EXPECT_NE(Text(preview->GetReport()).find("All Departments"), std::string::npos);
  delete preview;
}

// Needs the main window, its menus and its workspace, so it takes WindowFixture as well as the
// test base.
class StatementCommands : public ::testing::Test, public WindowFixture {};

TEST_F(StatementCommands, OpenFromReportsFinancialStatementsOnce) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  QMenu* sub = nullptr;
  // Walks the menu bar by caption text to find the "Financial Statements" submenu under
  // "&Reports".
  for (QAction* top : w.menuBar()->actions())
    if (top->text() == QStringLiteral("&Reports") && top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->text() == QStringLiteral("Financial Statements") && a->menu()) sub = a->menu();
  ASSERT_NE(sub, nullptr);
  for (const auto& [caption, id] :
       {std::pair{QStringLiteral("Financial Statements"), QStringLiteral("FinancialStatements1")},
        std::pair{QStringLiteral("Fund Balance Reports"), QStringLiteral("FundBalanceReports1")}}) {
    QAction* command = nullptr;
    for (QAction* a : sub->actions())
      if (a->text() == caption) command = a;
    ASSERT_NE(command, nullptr) << caption.toStdString();
    // Triggered twice: the second trigger must reuse the open child and not add another.
    command->trigger();
    command->trigger();
    QApplication::processEvents();
    QMdiSubWindow* window = w.FindChild(id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Financial Reports"));
    // Counts the workspace children whose screen has this screen's object name; a duplicate window
    // would give 2.
    int showing = 0;
    for (QMdiSubWindow* s : w.Workspace()->subWindowList())
      if (s->widget() && s->widget()->objectName() == window->widget()->objectName()) ++showing;
    EXPECT_EQ(showing, 1);
  }
}

}  // namespace
}  // namespace mb::test
