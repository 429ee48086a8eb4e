// The segment "Set Manager" of the fund balance reports, offscreen: a segment dragged under
// another, a fund unchecked, the set saved with its exclusion and opened again; Copy and
// Delete.
#include "ui/reports/set_manager_segments_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "ui/reports/set_manager_window.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

class SegmentSetWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  int64_t Rows(const char* table) {
    return Books().ScalarValue(std::string("SELECT count(*) FROM \"") + table + "\"").AsInteger();
  }
};

TEST_F(SegmentSetWindowTest, GroupsExcludesSavesAndOpensASet) {
  {
    ui::TfrmSegmentSetManager f(Services(), Prompts());
    f.resize(560, 480);
    QTreeWidgetItem* supplies = f.FindItem(QStringLiteral("6100 Supplies"));
    QTreeWidgetItem* salaries = f.FindItem(QStringLiteral("6010 Salaries"));
    ASSERT_TRUE(supplies && salaries);
    f.Tree()->setCurrentItem(supplies);
    EXPECT_EQ(f.SelectedNameLabel()->text(), QStringLiteral("6100 Supplies"));
    ASSERT_TRUE(f.Tree()->canDrop(salaries));
    f.Tree()->drop(salaries);
    salaries = f.FindItem(QStringLiteral("6010 Salaries"));
    ASSERT_EQ(salaries->childCount(), 1) << "6100 now sits under 6010";
    f.FindItem(QStringLiteral("02 Restricted Fund"))->setCheckState(0, Qt::Unchecked);

    f.NameEdit()->setText(QStringLiteral("Program"));
    ASSERT_TRUE(f.Save()) << Prompts().LastText();
    EXPECT_EQ(Rows("SetManager"), 1);
    EXPECT_EQ(Rows("ExclusionList"), 1);
    ASSERT_TRUE(SaveScreenshot(f, "segment_set_window.png"));

    // Copy keeps the arrangement as a new set; a name in use is refused.
    f.Copy();
    f.NameEdit()->setText(QStringLiteral("PROGRAM"));
    EXPECT_FALSE(f.Save());
    EXPECT_EQ(Prompts().LastText(), "You have already used this name.");
    f.NameEdit()->setText(QStringLiteral("Program copy"));
    ASSERT_TRUE(f.Save());
    EXPECT_EQ(Rows("ExclusionList"), 2);
  }

  ui::TfrmSegmentSetManager f(Services(), Prompts());
  ASSERT_TRUE(f.OpenSet("program"));
  EXPECT_EQ(f.NameEdit()->text(), QStringLiteral("Program"));
  EXPECT_EQ(f.FindItem(QStringLiteral("6010 Salaries"))->childCount(), 1);
  EXPECT_EQ(f.FindItem(QStringLiteral("02 Restricted Fund"))->checkState(0), Qt::Unchecked);

  Prompts().Answer(mb::Answer::Yes);
  f.Delete();
  EXPECT_EQ(Rows("SetManager"), 1);
  EXPECT_EQ(Rows("ExclusionList"), 1) << "the copy's exclusion stays";
  EXPECT_TRUE(f.NameEdit()->text().isEmpty());
}

}  // namespace
}  // namespace mb::test
