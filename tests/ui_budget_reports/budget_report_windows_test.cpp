// The budget report screens, offscreen: the fund balance screen in budget mode, the second
// budget reports screen with its print-group tree, the budget report window's table and
// chart (saved as PNG and SVG, screenshots to look at) and the two commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTreeWidget>

#include <fstream>
#include <sstream>

#include "../budget_reports/budget_fixture.h"
#include "reports/report_export.h"
#include "ui/reports/budget_reports_panel.h"
#include "ui/reports/budget_reports_view.h"
#include "ui/reports/budget_reports_window.h"
#include "ui/reports/fund_balance_window.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

bool Shot(QWidget& w, const std::string& name) { return WindowFixture::SaveScreenshot(w, name); }

// The table's row of a caption (leading blanks ignored), -1 when none.
int RowOf(QTableWidget& t, const QString& caption) {
  for (int r = 0; r < t.rowCount(); ++r)
    if (t.item(r, 0) && t.item(r, 0)->text().trimmed() == caption) return r;
  return -1;
}

class BudgetWindows : public ::testing::Test, public BudgetBooks {
 protected:
  // Fill runs before Budgets2026, so each test sees the filled books with the 2026 budgets on top.
  void SetUp() override {
    Fill();
    Budgets2026();
  }
};

TEST_F(BudgetWindows, FundBalanceScreenInBudgetModeOpensTheTableAndChart) {
  ui::TfrmFinancialReports form(Services(), Prompts(), ui::TfrmFinancialReports::Mode::Budget);
  form.resize(751, 391);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Budget Reports"));
  ui::BudgetReportsPanel* panel = form.BudgetPanel();
  ASSERT_NE(panel, nullptr);
  // Option 2 shows the start date and option 1 hides it again, so the report below runs with
  // option 1 and the end date 03/31/2026.
  panel->EndDateEdit()->setDate(QDate(2026, 3, 31));
  panel->PrintOptions()->item(1)->setCheckState(Qt::Checked);
  EXPECT_TRUE(panel->StartDateEdit()->isHidden());
  panel->SelectOption(2);
  EXPECT_FALSE(panel->StartDateEdit()->isHidden());
  panel->SelectOption(1);
  ASSERT_TRUE(Shot(form, "budget_mode_window.png"));

  ui::TfrmBudgetReportView* view = panel->Print();
  ASSERT_NE(view, nullptr) << Prompts().LastText();
  // Print returns a view the caller owns, so it is wrapped for deletion.
  std::unique_ptr<ui::TfrmBudgetReportView> owned(view);
  EXPECT_EQ(view->Report().reportType, 4);
  ASSERT_EQ(view->GroupChoice()->count(), 3);
  QTableWidget& table = *view->Table();
  const int salaries = RowOf(table, QStringLiteral("Salaries"));
  ASSERT_GE(salaries, 0);
  EXPECT_EQ(table.item(salaries, 1)->text(), QStringLiteral("1,200.00"));  // period actual
  // The Salaries row is expected to show an actual of 1,200.00 and a negative variance of 200.00,
  // written in parentheses.
  EXPECT_EQ(table.item(salaries, 3)->text(), QStringLiteral("(200.00)"));  // period variance
  ASSERT_NE(view->ChartView()->chart(), nullptr);
  EXPECT_EQ(view->ChartView()->chart()->series().size(), 3);
  view->resize(1100, 520);
  view->show();
  ASSERT_TRUE(Shot(*view, "budget_report_view.png"));

  // Fund 02's chart of its expenses, saved as both kinds of picture.
  view->GroupChoice()->setCurrentIndex(2);
  EXPECT_EQ(RowOf(table, QStringLiteral("Supplies")), -1);
  const auto png = WindowFixture::ScreenshotDir() / "budget_chart.png";
  const auto svg = WindowFixture::ScreenshotDir() / "budget_chart.svg";
  // The picture type comes from the file extension: .png and .svg are saved, and a .gif is refused
  // with a message naming both.
  EXPECT_TRUE(view->SaveChartTo(QString::fromStdString(png.string())));
  EXPECT_TRUE(view->SaveChartTo(QString::fromStdString(svg.string())));
  // The saved SVG is read back to confirm it holds SVG markup and not a raster image.
  std::ifstream in(svg);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("<svg"), std::string::npos);
  EXPECT_FALSE(view->SaveChartTo(QStringLiteral("/tmp/chart.gif")));
  EXPECT_NE(Prompts().LastText().find("saved as .png or .svg"), std::string::npos);

  ui::TfrmReportPreview* preview = view->Preview();
  ASSERT_NE(preview, nullptr);
  std::unique_ptr<ui::TfrmReportPreview> ownedPreview(preview);
  std::ostringstream out;
  reports::WriteTextExport(preview->GetReport(), out);
  // January through March up to 03/31/2026 makes the period line read "For the 3 months ending".
  EXPECT_NE(out.str().find("\"Budget Comparison\",\"For the 3 months ending 03/31/2026\""),
            std::string::npos)
      << out.str();
}

TEST_F(BudgetWindows, SecondScreenPrintsTheCheckedGroups) {
  ui::TfrmBdgtRptsNew form(Services(), Prompts());
  form.resize(751, 391);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Budget Reports"));
  EXPECT_EQ(form.SetName()->text(), QStringLiteral("Print using: Default Set"));
  ASSERT_NE(form.Node(QStringLiteral("Funds")), nullptr);
  ASSERT_NE(form.Node(QStringLiteral("Department")), nullptr);
  // Option 2 is a custom period, so the start date 03/01/2026 is used, as the Options check below
  // confirms.
  form.EndDate()->setDate(QDate(2026, 4, 30));
  form.SelectOption(2);
  form.StartDate()->setDate(QDate(2026, 3, 1));
  form.ReportChoice()->setCurrentIndex(1);  // budget data
  ASSERT_TRUE(Shot(form, "budget_reports_new_window.png"));

  // Nothing checked: the message, and nothing opens.
  form.Node(QStringLiteral("Organizational Totals"))->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(form.Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(),
            "You must check at least one of the Print Group items or nothing will print.");

  // Only fund 02 is checked, so the view offers that single group. With rounding on, the budget
  // shows as 1,000 without decimals, in a table of just the line and its budget.
  form.Node(QStringLiteral("02 Restricted Fund"))->setCheckState(0, Qt::Checked);
  form.RoundBox()->setChecked(true);
  const reports::budget::BudgetOptions o = form.Options();
  EXPECT_EQ(o.period, reports::budget::BudgetPeriod::Custom);
  EXPECT_EQ(o.from, Date::Ymd(2026, 3, 1));
  ui::TfrmBudgetReportView* view = form.Print();
  ASSERT_NE(view, nullptr) << Prompts().LastText();
  std::unique_ptr<ui::TfrmBudgetReportView> owned(view);
  ASSERT_EQ(view->GroupChoice()->count(), 1);
  EXPECT_EQ(view->GroupChoice()->itemText(0), QStringLiteral("Fund: 02 Restricted Fund"));
  QTableWidget& table = *view->Table();
  const int grants = RowOf(table, QStringLiteral("Grants"));
  ASSERT_GE(grants, 0);
  EXPECT_EQ(table.columnCount(), 2);  // the line and its budget
  EXPECT_EQ(table.item(grants, 1)->text(), QStringLiteral("1,000"));
}

class BudgetCommands : public ::testing::Test, public WindowFixture {};

TEST_F(BudgetCommands, OpenFromReportsFinancialStatementsOnce) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  QMenu* sub = nullptr;
  // Walks the menu bar to Reports, then to Financial Statements, and keeps its submenu.
  for (QAction* top : w.menuBar()->actions())
    if (top->text() == QStringLiteral("&Reports") && top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->text() == QStringLiteral("Financial Statements") && a->menu()) sub = a->menu();
  ASSERT_NE(sub, nullptr);
  // Each caption is paired with the object id its window is registered under. Triggering twice
  // must still leave a single 751×391 "Budget Reports" subwindow for that id.
  for (const auto& [caption, id] :
       {std::pair{QStringLiteral("New Budget Reports"), QStringLiteral("NewBudgetReports1")},
        std::pair{QStringLiteral("&Budget Reports"), QStringLiteral("BudgetReports1")}}) {
    QAction* command = nullptr;
    for (QAction* a : sub->actions())
      if (a->text() == caption) command = a;
    ASSERT_NE(command, nullptr) << caption.toStdString();
    command->trigger();
    command->trigger();
    QApplication::processEvents();
    QMdiSubWindow* window = w.FindChild(id);
    ASSERT_NE(window, nullptr) << caption.toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Budget Reports"));
    EXPECT_EQ(window->widget()->size(), QSize(751, 391));
    int showing = 0;
    for (QMdiSubWindow* s : w.Workspace()->subWindowList())
      if (s->widget() && s->widget()->objectName() == window->widget()->objectName()) ++showing;
    EXPECT_EQ(showing, 1);
  }
}

}  // namespace
}  // namespace mb::test
