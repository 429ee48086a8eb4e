// The allocation worksheet window, offscreen: opened from the Reports menu, a set built by
// clicks and saved, the fixed-percentage refusal, the grid laid out by method, and the
// open dialog listing the company's sets by name.
#include "ui/allocations/allocation_worksheet_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

// Each test logs in and opens the worksheet through its menu command.
class AllocationWorksheetWindow : public ::testing::Test, public WindowFixture {
 protected:
  ui::TfrmPostCostAllocsWorksheet* Open() {
    auto& w = Start("alice", "alice-pw");
    w.Invoke("AllocationWorksheet1");
    QMdiSubWindow* sub = w.FindChild(QStringLiteral("AllocationWorksheet1"));
    // Null if the command opened no window or its widget is of another type.
    return sub ? qobject_cast<ui::TfrmPostCostAllocsWorksheet*>(sub->widget()) : nullptr;
  }
  // Sets the cell text directly, as typing would leave it; the cell must already have an item.
  void Edit(QTableWidget* grid, int row, int column, const QString& text) {
    grid->item(row, column)->setText(text);
  }
};

TEST_F(AllocationWorksheetWindow, BuildsAndSavesASetByClicks) {
  // The last check expects watch.seen to still be 0.
  ModalWatch watch;
  auto* f = Open();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Cost Allocation Worksheet");
  EXPECT_EQ(f->SetNameEdit()->text(), "<New Allocation Set>");
  // A save under the placeholder name is refused.
  f->Button("btnSave")->click();
  EXPECT_EQ(Prompts().LastText(), "You must assign a set name before saving");

  f->SetNameEdit()->setText("Shares");
  // setText does not emit textEdited, which Qt sends only for user edits, so the test emits it in
  // place of typing.
  emit f->SetNameEdit()->textEdited("Shares");
  f->Button("btnAddParameter")->click();
  ASSERT_EQ(f->ParameterList()->count(), 1);
  EXPECT_EQ(f->ParameterList()->item(0)->text(), "New Parameter");
  // Direct cost: no value column, no designator.
  EXPECT_TRUE(f->Grid()->isColumnHidden(1));
  EXPECT_FALSE(f->DesignatorBox()->isVisibleTo(f));

  f->ParameterName()->setText("Rent");
  emit f->ParameterName()->textEdited("Rent");
  EXPECT_EQ(f->ParameterList()->item(0)->text(), "Rent");
  // Fixed Percentage shows the value column as Percentage and hides column 2.
  f->MethodBox()->setCurrentText("Fixed Percentage");
  EXPECT_FALSE(f->Grid()->isColumnHidden(1));
  EXPECT_TRUE(f->Grid()->isColumnHidden(2));
  EXPECT_EQ(f->Grid()->horizontalHeaderItem(1)->text(), "Percentage");
  f->PoolBox()->setCurrentIndex(f->PoolBox()->findData("100"));
  f->Button("btnAddCenter")->click();
  f->Button("btnAddCenter")->click();
  ASSERT_EQ(f->Grid()->rowCount(), 2);
  // The second row's centre box moves to its second entry.
  qobject_cast<QComboBox*>(f->Grid()->cellWidget(1, 0))->setCurrentIndex(1);
  Edit(f->Grid(), 0, 1, "60");
  Edit(f->Grid(), 1, 1, "30");
  // 60 + 30 = 90.00%, short of 100, so the save below is refused and no file is written.
  EXPECT_EQ(f->TotalLabel()->text(), "90.00%");
  f->Button("btnSave")->click();
  EXPECT_EQ(Prompts().LastText(), "This parameter is a fixed percentage and must total 100%.");
  EXPECT_FALSE(std::filesystem::exists(Services().CompanyDirectory() / "Shares.cai"));

  Edit(f->Grid(), 1, 1, "40");
  EXPECT_EQ(f->TotalLabel()->text(), "100.00%");
  // At 60 + 40 = 100% the save writes a file named after the set, and the title takes the set
  // name.
  f->Button("btnSave")->click();
  EXPECT_TRUE(std::filesystem::exists(Services().CompanyDirectory() / "Shares.cai"));
  EXPECT_EQ(f->windowTitle(), "Cost Allocation Worksheet - Shares");

  f->MethodBox()->setCurrentText("Total by Specific Account");
  EXPECT_TRUE(f->DesignatorBox()->isVisibleTo(f));
  // Weighted Average shows column 2 and renames column 1 to Amount.
  f->MethodBox()->setCurrentText("Weighted Average");
  EXPECT_FALSE(f->Grid()->isColumnHidden(2));
  EXPECT_EQ(f->Grid()->horizontalHeaderItem(1)->text(), "Amount");
  Edit(f->Grid(), 1, 2, "2");
  // Replaced grid widgets go when the event loop next runs.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  // The entered 2 reads back with two decimals.
  EXPECT_EQ(f->Grid()->item(1, 2)->text(), "2.00");
  EXPECT_TRUE(WindowFixture::SaveScreenshot(*f, "allocation_worksheet.png"));
  EXPECT_EQ(watch.seen, 0);
}

TEST_F(AllocationWorksheetWindow, OpenListsTheSetsByName) {
  auto* f = Open();
  ASSERT_NE(f, nullptr);
  // Two saved sets, written by the worksheet itself.
  for (const char* name : {"Zeta", "Alpha"}) {
    // Each set is started with New, named, given one parameter and saved.
    f->Worksheet().New();
    f->Worksheet().SetSetName(name);
    f->Worksheet().AddParameter();
    ASSERT_TRUE(f->Worksheet().Save());
  }
  // Started fresh before Open, so the name and list checked below come from the opened file.
  f->Worksheet().New();
  std::vector<std::string> offered;
  f->SetChooser([&](const std::vector<allocations::SetFileEntry>& sets) {
    for (const auto& s : sets) offered.push_back(s.setName);
    // Records the names offered and picks the second; Zeta was saved first but comes second by
    // name.
    return std::optional(sets[1].file);
  });
  f->Button("btnOpen")->click();
  EXPECT_EQ(offered, (std::vector<std::string>{"Alpha", "Zeta"}));
  EXPECT_EQ(f->SetNameEdit()->text(), "Zeta");
  EXPECT_EQ(f->ParameterList()->count(), 1);

  // The dialog built straight from ListSetFiles shows the same order by name.
  ui::TfrmOpenCostAllocationSet dialog(allocations::ListSetFiles(Services().CompanyDirectory()), f);
  ASSERT_EQ(dialog.List()->count(), 2);
  EXPECT_EQ(dialog.List()->item(0)->text(), "Alpha");
  dialog.List()->setCurrentRow(1);
  // Row 1 chooses Zeta's file, named after its set.
  EXPECT_EQ(dialog.Chosen()->filename(), "Zeta.cai");
  dialog.resize(300, 200);
  EXPECT_TRUE(WindowFixture::SaveScreenshot(dialog, "open_cost_allocation_set.png"));
}

}  // namespace
}  // namespace mb::test
