// The budget windows offscreen: opening "Budget" from the main window once, creating a year
// through "New Budget Year", typing amounts and totals, saving, leaving with changes, and
// the monthly budget spreadsheet's preview and export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <set>

#include "budget/budget_messages.h"
#include "store/query.h"
#include "ui/budget/budget_window.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace msg = budget::messages;

// Dereferences the parse result without checking, so each literal given must be a valid amount.
Money M(const char* text) { return *Money::Parse(text); }

class BudgetWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // Returns one budget column for an account and year, or an empty Money when no row exists. The
  // field name is pasted into the SQL as a quoted identifier, so it must be a real column name.
  Money Stored(int64_t account, const char* field, int year) {
    store::Query q(Books(), std::string("SELECT \"") + field +
                                "\" FROM \"qxBudgets_V1\" WHERE \"hAccountNumber\" = :a AND "
                                "\"Year\" = :y");
    q.SetParam("a", Value(account));
    q.SetParam("y", Value(year));
    q.Open();
    return q.Eof() ? Money() : q.FieldAt(0).AsMoney();
  }
  // Types text into an account's row, column 2 (Total) or 3.. (the months).
  void Type(ui::TfrmBudgets& w, int64_t account, int column, const char* text) {
    // Locate makes the account's row current, so setData on CurrentRow goes through the same model
    // path as an edit in the grid.
    ASSERT_TRUE(w.Module().Budgets().Locate("hAccountNumber", {Value(account)}));
    ui::DatasetModel* m = w.Grid()->Model();
    m->setData(m->index(m->CurrentRow(), column), QString::fromLatin1(text));
    QApplication::processEvents();
  }
};

// The command is triggered twice; only one Budget window may exist afterwards.
TEST_F(BudgetWindowTest, ListsOpensOneBudgetWindow) {
  ui::TfrmMirabookMain& main = Start("alice", "alice-pw");
  QAction* action = main.CommandAction("Budgets1");
  ASSERT_TRUE(action);
  EXPECT_EQ(action->text(), QStringLiteral("&Budgets"));
  EXPECT_FALSE(main.TasksBar()->findItems(QStringLiteral("Budgets"), Qt::MatchContains).isEmpty());
  action->trigger();
  action->trigger();
  QApplication::processEvents();
  int budgets = 0;
  for (QMdiSubWindow* sub : main.Workspace()->subWindowList())
    if (qobject_cast<ui::TfrmBudgets*>(sub->widget())) ++budgets;
  EXPECT_EQ(budgets, 1);
}

TEST_F(BudgetWindowTest, AYearIsCreatedTypedSavedAndPrinted) {
  ui::TfrmBudgets w(Services());
  w.show();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Budget"));
  EXPECT_EQ(w.YearBox()->count(), 0);
  EXPECT_FALSE(w.Grid()->isEnabled());

  // Every button has its own Alt key.
  std::set<int> keys;
  // Each button's mnemonic must exist and must not be used by any earlier button.
  // insert(...).second is false for a repeat.
  for (QPushButton* b : w.findChildren<QPushButton*>()) {
    const QKeySequence k = QKeySequence::mnemonic(b->text());
    ASSERT_FALSE(k.isEmpty()) << b->text().toStdString();
    EXPECT_TRUE(keys.insert(k[0].toCombined()).second) << b->text().toStdString();
  }

  {
    // The dialog starts on 2027, the last year it offers. 2030 is refused with the range message
    // and the dialog stays rejected. 2026 is accepted once its confirmation is answered Yes.
    ui::TfrmNewBudgetYear dialog(w.Module(), Prompts(), &w);
    EXPECT_EQ(dialog.YearBox()->value(), 2027);  // the last year offered
    dialog.YearBox()->setValue(2030);
    dialog.accept();
    EXPECT_EQ(Prompts().LastText(), "Year must be between 2026 and 2027");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.YearBox()->setValue(2026);
    Prompts().AnswerYes();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  ASSERT_TRUE(w.ShowYear(2026));
  EXPECT_EQ(w.YearBox()->currentText(), QStringLiteral("2026"));
  // Column 3 is the first month, so its header is Jan 26.
  EXPECT_EQ(w.Grid()->Model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Jan 26"));

  const int64_t salaries = Account("01-100-6010");
  const int64_t gifts = Account("01-100-5010");
  // Typing a yearly total spreads it evenly: 1,200.00 over 12 months gives 100 each, as the Dec
  // check below shows.
  Type(w, salaries, 2, "1,200.00");  // a total spreads
  Type(w, gifts, 4, "500");
  Prompts().Clear();
  // Column 5 is March (3 = Jan, 4 = Feb). The bad text is reported with the month's header and
  // left out, so the total stays 500.
  Type(w, gifts, 5, "5x");
  EXPECT_EQ(Prompts().LastText(), "Mar 26: \"5x\" is not an amount.");
  ASSERT_TRUE(w.Module().Budgets().Locate("hAccountNumber", {Value(gifts)}));
  EXPECT_EQ(w.Module().Budgets().FieldByName("Total").AsMoney(), M("500"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(w, "budget.png"));

  w.SaveButton()->click();
  EXPECT_EQ(Stored(salaries, "Dec", 2026), M("100"));
  EXPECT_EQ(Stored(gifts, "Feb", 2026), M("500"));
  EXPECT_FALSE(w.Module().Modified());

  // Leaving with changes asks; Cancel keeps the window open.
  Type(w, salaries, 3, "99");
  Prompts().Answer(Answer::Cancel);
  EXPECT_FALSE(w.close());
  EXPECT_EQ(Prompts().LastText(), msg::kSaveChanges);
  EXPECT_EQ(Stored(salaries, "Jan", 2026), M("100"));

  // The print: the changes are dropped first (No), then the preview of the stored year.
  ui::TfrmBudgetsPrint print(Services(), 2026, &w);
  print.OnlyWithAmounts()->setChecked(true);
  EXPECT_EQ(print.Options().year, 2026);
  ui::TfrmReportPreview* preview = print.PrintPreview();
  ASSERT_TRUE(preview);
  // With only rows that have amounts, just the two edited accounts are printed.
  EXPECT_EQ(preview->GetReport().Source().RowCount(), 2);
  preview->resize(1000, 700);
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*preview, "budget_spreadsheet.png"));
  const auto file = DataRoot() / "budget.csv";
  EXPECT_TRUE(print.ExportTo(QString::fromStdString(file.string())));
  // The export reports the full path of the file it created.
  EXPECT_EQ(Prompts().LastText(), "The file: " + file.string() + " has been created.");

  // No discards the unsaved 99, so close succeeds and Jan stays at the saved 100.
  Prompts().Answer(Answer::No);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(Stored(salaries, "Jan", 2026), M("100"));
}

}  // namespace
}  // namespace mb::test
