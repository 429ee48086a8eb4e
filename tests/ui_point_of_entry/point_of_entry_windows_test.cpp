// The "Point of Entry Allocations" screen offscreen: the maintenance form opened from the
// Cost Allocations menu, a set typed from the keyboard and saved, a second set refused for
// its name; and the selection form opened by "Cost Allocations" of the check window, whose
// chosen set's shares replace the check's lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "entry/dm_write_checks.h"
#include "entry/point_of_entry_sets.h"
#include "journal/entry/dm_ancestor.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/entry/entry_host.h"
#include "ui/entry/point_of_entry_window.h"
#include "ui/entry/write_checks_window.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace text = entry::poe_text;

Money M(const char* t) { return *Money::Parse(t); }

void Press(QWidget* w, int key, const QString& chars = {},
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent down(QEvent::KeyPress, key, mods, chars);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, mods, chars);
  QApplication::sendEvent(w, &up);
}

// The window keys go to (offscreen, a window need not be the active one).
QWidget* keyWindow = nullptr;

QWidget* Focused() {
  if (keyWindow && keyWindow->focusWidget()) return keyWindow->focusWidget();
  return QApplication::focusWidget();
}

// Types text key by key into the widget that has the focus.
void Keys(const QString& typed) {
  for (QChar c : typed) {
    QWidget* target = Focused();
    ASSERT_NE(target, nullptr);
    const int key = c.isLetter()            ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                    : c.isDigit()           ? Qt::Key_0 + (c.unicode() - '0')
                    : c == QLatin1Char('.') ? Qt::Key_Period
                                            : Qt::Key_Space;
    Press(target, key, QString(c));
  }
}

void Key(int key) {
  ASSERT_NE(Focused(), nullptr);
  Press(Focused(), key);
  QApplication::processEvents();
}

class PointOfEntryWindowsTest : public ::testing::Test, public WindowFixture {
 protected:
  // A set saved through the module; its handle.
  int64_t SaveSet(const std::string& name,
                  const std::vector<std::pair<const char*, const char*>>& lines) {
    entry::TdmPreCostAllocations dm(Services());
    dm.NewSet();
    dm.SetSetName(name);
    for (const auto& [account, pct] : lines) dm.AddLine(Account(account), M(pct));
    EXPECT_TRUE(dm.Save()) << Prompts().LastText();
    return dm.CurrentSet();
  }
  // A line typed into the focused grid: Insert, the account by number, the percentage.
  void TypeLine(ui::DatasetGrid* grid, const QString& account, const QString& percentage) {
    grid->setFocus();
    Key(Qt::Key_Insert);
    Keys(account);
    Key(Qt::Key_Return);
    grid->setFocus();
    Key(Qt::Key_Right);
    Keys(percentage);
    Key(Qt::Key_Return);
  }
};

TEST_F(PointOfEntryWindowsTest, ASetIsTypedAndSavedInTheMaintenanceForm) {
  auto& w = Start("alice", "alice-pw");
  QAction* command = w.CommandAction("PointofEntrySetup1");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->text(), QStringLiteral("&Point of Entry Setup"));
  command->trigger();
  QApplication::processEvents();
  QMdiSubWindow* sub = w.FindChild(QStringLiteral("PointofEntrySetup1"));
  ASSERT_NE(sub, nullptr);
  auto* form = qobject_cast<ui::TfrmPreCostAllocations*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Point of Entry Allocations"));
  EXPECT_FALSE(form->SelectButton()->isVisible());
  EXPECT_EQ(form->NameEdit()->text(), QStringLiteral("New Allocation"));
  keyWindow = form;

  form->NameEdit()->setFocus();
  form->NameEdit()->selectAll();
  Keys(QStringLiteral("Shared Office"));
  TypeLine(form->LinesGrid(), QStringLiteral("011006100"), QStringLiteral("60"));
  TypeLine(form->LinesGrid(), QStringLiteral("012006100"), QStringLiteral("30"));
  ASSERT_EQ(form->LinesGrid()->Model()->rowCount(), 2);
  EXPECT_EQ(form->LinesGrid()->Model()->index(0, 0).data().toString(),
            QStringLiteral("01-100-6100 Supplies"));
  EXPECT_EQ(form->TotalLabel()->text(), QStringLiteral("Total: 90.0000 %"));

  // 90 % is refused; with the second line at 40 % the set saves.
  form->SaveButton()->click();
  EXPECT_EQ(Prompts().LastText(), text::kNotHundred);
  EXPECT_FALSE(form->Module().FindSet("Shared Office"));
  // Ctrl+Delete removes the second line; it comes again at 40 %.
  form->LinesGrid()->setFocus();
  form->LinesGrid()->setCurrentIndex(form->LinesGrid()->Model()->index(1, 0));
  Press(form->LinesGrid(), Qt::Key_Delete, {}, Qt::ControlModifier);
  ASSERT_EQ(form->LinesGrid()->Model()->rowCount(), 1);
  TypeLine(form->LinesGrid(), QStringLiteral("012006100"), QStringLiteral("40"));
  EXPECT_EQ(form->TotalLabel()->text(), QStringLiteral("Total: 100.0000 %"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*form, "point_of_entry_maintenance.png"));
  form->SaveButton()->click();
  const auto saved = form->Module().FindSet("Shared Office");
  ASSERT_TRUE(saved) << Prompts().LastText();
  const auto lines = form->Module().StoredLines(*saved);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].hAccount, Account("01-100-6100"));
  EXPECT_EQ(lines[1].percentage, M("40"));
  EXPECT_EQ(form->SetBox()->currentText(), QStringLiteral("Shared Office"));

  // A new set under the same name is refused with its message.
  form->NewButton()->click();
  form->NameEdit()->setFocus();
  form->NameEdit()->selectAll();
  Keys(QStringLiteral("shared office"));
  TypeLine(form->LinesGrid(), QStringLiteral("021006100"), QStringLiteral("100"));
  form->SaveButton()->click();
  EXPECT_EQ(Prompts().LastText(), text::kNameUsed);

  // Closing with the unsaved set asks; No drops it and the window goes.
  Prompts().AnswerNo();
  form->CloseButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Prompts().LastText(), text::kSaveChanges);
  EXPECT_EQ(w.FindChild(QStringLiteral("PointofEntrySetup1")), nullptr);
}

TEST_F(PointOfEntryWindowsTest, CostAllocationsOnACheckReplacesItsLinesWithTheChosenSet) {
  SaveSet("Admin Only", {{"01-100-6010", "100"}});
  SaveSet("Thirds",
          {{"01-100-6100", "33.3333"}, {"01-200-6100", "33.3333"}, {"02-100-6100", "33.3333"}});
  Books().Execute(
      "INSERT INTO \"qxName_V1\" (\"Pkey_Names\", \"Name\", \"Number\", \"Fkey_NameType\") "
      "VALUES (1, 'Office Depot', '1', 0)");
  auto& w = Start("alice", "alice-pw");
  auto check = std::make_unique<ui::TfrmWriteChecks>(Services(), &ui::EntryHostOf(w));
  check->Module().SetClock([] { return Date::Ymd(2026, 6, 15); });
  ASSERT_TRUE(check->ShowForTransaction(0));
  check->show();
  check->activateWindow();
  QApplication::processEvents();
  ASSERT_TRUE(check->CostAllocationsMenu()->menuAction()->isVisible());
  QAction* select = check->CostAllocationsMenu()->actions().value(0);
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->text(), QStringLiteral("Select &Point of Entry Set"));

  auto& m = check->Module();
  m.SetDate(Date::Ymd(2026, 3, 10));
  ASSERT_TRUE(m.SetPayee(1));
  m.SetAmount(M("100"));
  m.AddLine(Account("01-100-6010"));
  ASSERT_EQ(check->LinesModel()->rowCount(), 1);

  // The dialog is modal: it is driven from the event loop once it shows.
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<ui::TfrmPreCostAllocations*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    keyWindow = form;
    seen = true;
    EXPECT_TRUE(form->Selecting());
    EXPECT_FALSE(form->SaveButton()->isVisible());
    // The sets by name: Admin Only first; Down in the box chooses Thirds.
    EXPECT_EQ(form->SetBox()->currentText(), QStringLiteral("Admin Only"));
    form->SetBox()->setFocus();
    Key(Qt::Key_Down);
    EXPECT_EQ(form->SetBox()->currentText(), QStringLiteral("Thirds"));
    EXPECT_EQ(form->Module().mdDistribution().RecordCount(), 3);
    ASSERT_TRUE(WindowFixture::SaveScreenshot(*form, "point_of_entry_selection.png"));
    // Advanced shows the maintenance view, Standard goes back.
    form->AdvancedButton()->click();
    EXPECT_TRUE(form->SaveButton()->isVisible());
    EXPECT_EQ(form->AdvancedButton()->text(), QStringLiteral("S&tandard..."));
    ASSERT_TRUE(WindowFixture::SaveScreenshot(*form, "point_of_entry_selection_advanced.png"));
    form->AdvancedButton()->click();
    EXPECT_FALSE(form->SaveButton()->isVisible());
    form->SelectButton()->click();
  });
  Prompts().AnswerYes();  // the existing line goes
  select->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(seen);
  EXPECT_TRUE(Prompts().Saw(journal::entry_text::kRemoveDistribution));

  ui::DatasetModel* lines = check->LinesModel();
  ASSERT_EQ(lines->rowCount(), 3);
  EXPECT_EQ(lines->index(0, 0).data().toString(), QStringLiteral("01-100-6100 Supplies"));
  EXPECT_EQ(lines->index(0, 1).data().toString(), QStringLiteral("33.33"));
  EXPECT_EQ(lines->index(1, 1).data().toString(), QStringLiteral("33.33"));
  EXPECT_EQ(lines->index(2, 0).data().toString(), QStringLiteral("02-100-6100 Supplies"));
  EXPECT_EQ(lines->index(2, 1).data().toString(), QStringLiteral("33.34"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*check, "point_of_entry_check_lines.png"));
  ASSERT_TRUE(m.Save()) << Prompts().LastText();
  EXPECT_GT(m.LastSaved(), 0);
}

}  // namespace
}  // namespace mb::test
