// The statement "Set Manager" window, offscreen: opened from Reports / Financial Statements,
// an accumulator added, renamed and filled by dragging, a fund unchecked, the set saved and
// loaded back, the cash-flow tree, and leaving a changed set.
#include "ui/reports/set_manager_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace rs = reports::sets;

class SetManagerWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // Invokes SetManager1 and returns the workspace child of that name as a set manager, or null
  // when there is none.
  ui::TfrmSetManager* Open(ui::TfrmMirabookMain& w) {
    w.Invoke("SetManager1");
    QMdiSubWindow* sub = w.FindChild(QStringLiteral("SetManager1"));
    return sub ? qobject_cast<ui::TfrmSetManager*>(sub->widget()) : nullptr;
  }
  // Clicks the push button with that object name, and fails if no such button exists.
  static void Click(ui::TfrmSetManager& f, const char* name) {
    auto* b = f.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(b) << name;
    b->click();
  }
  // Finds a tree item by its text. A missing item is recorded as a failure without stopping the
  // test, so callers may receive null.
  static QTreeWidgetItem* Item(ui::TfrmSetManager& f, const char* text) {
    QTreeWidgetItem* i = f.FindItem(QString::fromUtf8(text));
    EXPECT_TRUE(i) << text;
    return i;
  }
  // Clears the selection, then selects each named item, because drop and canDrop work on the
  // selected items.
  static void SelectOnly(ui::TfrmSetManager& f, std::initializer_list<const char*> texts) {
    f.Tree()->clearSelection();
    for (const char* t : texts) Item(f, t)->setSelected(true);
  }
  // Lists the first-column texts of an item's direct children, in order.
  static QStringList Children(QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
    return out;
  }
};

TEST_F(SetManagerWindowTest, BuildsSavesAndLoadsAStatementSet) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  QAction* command = nullptr;
  // Walks the menu bar to Reports / Financial Statements / &Set Manager only to prove the command
  // is on the menu. The window itself is opened by its id below.
  for (QAction* top : w.menuBar()->actions())
    if (top->text() == QStringLiteral("&Reports") && top->menu())
      for (QAction* sub : top->menu()->actions())
        if (sub->menu() && sub->text() == QStringLiteral("Financial Statements"))
          for (QAction* a : sub->menu()->actions())
            if (a->text() == QStringLiteral("&Set Manager")) command = a;
  ASSERT_TRUE(command) << "Reports / Financial Statements / &Set Manager";

  ui::TfrmSetManager* f = Open(w);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Set Manager: <New Set>"));
  EXPECT_EQ(f->DescriptionLabel()->text(), QStringLiteral("New Set"));
  EXPECT_EQ(f->LastUpdateLabel()->text(), QStringLiteral("New"));
  EXPECT_EQ(f->ReportTypeBox()->currentText(), QStringLiteral("Revenue and Expenses"));
  // A new Revenue and Expenses set has three top-level branches, one of them object codes with
  // Revenue and Expense under it.
  ASSERT_EQ(f->Tree()->topLevelItemCount(), 3);
  EXPECT_EQ(Children(Item(*f, "Object Codes")), (QStringList{"Revenue", "Expense"}));

  // An accumulator at the head of the expense group, renamed, with both expenses dragged in.
  SelectOnly(*f, {"Expense"});
  EXPECT_TRUE(f->AddAccumulatorButton()->isEnabled());
  EXPECT_FALSE(f->DeleteAccumulatorButton()->isEnabled());
  f->SubTotalRadio()->setChecked(true);
  f->AddAccumulator();
  ASSERT_TRUE(f->DisplayEdit()->isEnabled());
  EXPECT_EQ(f->DisplayEdit()->text(), QStringLiteral("New Accumulator"));
  f->DisplayEdit()->setText(QStringLiteral("Personnel"));
  // setText does not emit editingFinished, so the signal is emitted by hand; this is what renames
  // the accumulator to Personnel.
  emit f->DisplayEdit()->editingFinished();
  SelectOnly(*f, {"6010 Salaries", "6100 Supplies"});
  QTreeWidgetItem* personnel = Item(*f, "Personnel");
  ASSERT_TRUE(f->Tree()->canDrop(personnel));
  // Drops are accepted only inside the branch the selected accounts come from.
  EXPECT_FALSE(f->Tree()->canDrop(Item(*f, "01 General Fund"))) << "another branch";
  f->Tree()->drop(personnel);
  personnel = Item(*f, "Personnel");
  EXPECT_EQ(Children(personnel), (QStringList{"6010 Salaries", "6100 Supplies"}));
  SelectOnly(*f, {"6100 Supplies"});
  EXPECT_TRUE(f->UnlinkButton()->isEnabled());
  // A linked account can be unlinked but cannot take an accumulator.
  EXPECT_FALSE(f->AddAccumulatorButton()->isEnabled());

  // Unchecking a fund leaves "Funds" partly checked.
  Item(*f, "02 Restricted Fund")->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(Item(*f, "Funds")->checkState(0), Qt::PartiallyChecked);

  // Save takes the name and description from this callback instead of a dialog: Board Set and Q3.
  f->SetAskNameAndDescription([] {
    return std::make_optional(std::make_pair(std::string("Board Set"), std::string("Q3")));
  });
  ASSERT_TRUE(f->Save());
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Set Manager:   <Board Set>"));
  EXPECT_EQ(Books().ScalarValue("SELECT count(*) FROM \"qxSetList\"").AsInteger(), 1);
  ASSERT_TRUE(SaveScreenshot(*f, "set_manager_window.png"));

  // Another type starts a new set of that type: the cash-flow accumulators.
  f->ReportTypeBox()->setCurrentIndex(rs::kCashFlow);
  f->ReportTypeChosen(rs::kCashFlow);
  // A cash-flow set starts with 14 accumulators.
  EXPECT_EQ(Item(*f, "Cash Flow Accumulators")->childCount(), 14);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Set Manager: <New Set>"));

  // Loading the saved set brings its tree back.
  f->SetChooseSet([](int type) -> std::optional<std::string> {
    EXPECT_EQ(type, rs::kCashFlow);
    return "board set";
  });
  f->LoadExisting();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Set Manager:   <Board Set>"));
  EXPECT_EQ(Children(Item(*f, "Personnel")), (QStringList{"6010 Salaries", "6100 Supplies"}));
  EXPECT_EQ(Item(*f, "02 Restricted Fund")->checkState(0), Qt::Unchecked);
  EXPECT_EQ(f->DescriptionLabel()->text(), QStringLiteral("Q3"));

  // Leaving a changed set asks first; Cancel stays.
  SelectOnly(*f, {"Personnel"});
  // Deleting the accumulator keeps its accounts in the tree and leaves the set changed.
  f->DeleteAccumulator();
  EXPECT_TRUE(Item(*f, "6010 Salaries"));
  // Cancel keeps the window open. No on the second close discards the change and lets the window
  // close.
  Prompts().Answer(mb::Answer::Cancel);
  EXPECT_FALSE(f->close());
  EXPECT_EQ(Prompts().LastText(),
            "You have made changes to the current set and those changes haven't been saved "
            "yet.  Save them now?");
  Prompts().Answer(mb::Answer::No);
  EXPECT_TRUE(f->close());
}

}  // namespace
}  // namespace mb::test
