// The fund balance screen in allocation mode, offscreen: choosing a set, a parameter's
// date range, printing the allocated statement with its worksheet, and the run stopped
// for a parameter without a range.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QListWidget>
#include <QMdiSubWindow>

#include "allocations/allocation_set.h"
#include "ui/reports/allocation_reports_panel.h"
#include "ui/reports/fund_balance_window.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

class AllocatedReportsWindow : public ::testing::Test, public WindowFixture {};

TEST_F(AllocatedReportsWindow, PrintsTheAllocatedStatementAndItsWorksheet) {
  // Builds one allocation set in code: a single fixed-numeric-value parameter named Admin that
  // takes its pool from group 100 and gives value 1 to group 200.
  allocations::TPostCostsSet set;
  set.setName = "Overhead";
  set.fundName = "General Fund";
  allocations::TAllocationParameter p;
  p.oid = 1;
  p.method = allocations::TMethodFactory::Make(allocations::kFixedNumericValue);
  p.method->description = "Admin";
  p.method->poolGroup = set.HandleOf("100");
  allocations::TAbstractAllocationInstruction i;
  i.benefittingGroup = set.HandleOf("200");
  i.value = Money::FromUnits(1);
  p.method->instructions.push_back(i);
  set.parameters.push_back(std::move(p));
  // Saved in the company directory, where SelectSet later finds it; the chooser below takes the
  // first set listed.
  set.SaveToFile(Services().CompanyDirectory() / "overhead.cai");
  // One journal row written straight into the table: 250.00 debited to 01-100-6010 and credited to
  // 01-100-1010 on March 1, 2026, inside the range stored later.
  Books().Execute(
      "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
      "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"DateOfTransaction\") VALUES "
      "(1, 1, :a, :d, :c, '2026-03-01')",
      {{"a", Value(*Money::Parse("250.00"))},
       {"d", Value(Account("01-100-6010"))},
       {"c", Value(Account("01-100-1010"))}});

  // Logs in as alice and opens the allocation mode of the financial reports through its menu
  // command.
  auto& w = Start("alice", "alice-pw");
  w.Invoke("AllocatedReports1");
  QMdiSubWindow* sub = w.FindChild(QStringLiteral("AllocatedReports1"));
  ASSERT_NE(sub, nullptr);
  auto* f = qobject_cast<ui::TfrmFinancialReports*>(sub->widget());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Allocated Financial Reports");
  EXPECT_EQ(f->PrintOptions()->item(2)->text(), "Cost Center Groups");
  ui::AllocationReportsPanel* panel = f->Allocation();
  ASSERT_NE(panel, nullptr);
  // Replaces the file dialog, so SelectSet chooses without user input.
  panel->SetChooser([](const std::vector<allocations::SetFileEntry>& sets) {
    return std::optional(sets.front().file);
  });
  ASSERT_TRUE(panel->SelectSet());
  EXPECT_EQ(panel->Parameters()->item(0)->text(), "Admin");
  // Turns on the Cost Center Groups print option.
  f->PrintOptions()->item(2)->setCheckState(Qt::Checked);

  // No range for the parameter yet.
  EXPECT_EQ(f->Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(),
            "You have not set an accumulator rule for one of your parameters");

  panel->StartDate()->setDate(QDate(2026, 1, 1));
  // End before start is refused: January 1, 2026 falls after December 31, 2025.
  panel->EndDate()->setDate(QDate(2025, 12, 31));
  EXPECT_FALSE(panel->StoreRange());
  EXPECT_EQ(Prompts().LastText(), "Start Date must be less than or equal to End Date");
  panel->EndDate()->setDate(QDate(2026, 12, 31));
  // Print gives a preview only with a valid range stored, and the panel keeps the worksheet
  // preview it made alongside.
  ASSERT_TRUE(panel->StoreRange());
  ui::TfrmReportPreview* preview = f->Print();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  EXPECT_NE(panel->LastWorksheetPreview(), nullptr);
  EXPECT_TRUE(WindowFixture::SaveScreenshot(*f, "allocated_reports.png"));
  // Resized before the screenshot so that the image has a set size.
  preview->resize(700, 800);
  EXPECT_TRUE(WindowFixture::SaveScreenshot(*preview, "allocated_statement_preview.png"));
}

}  // namespace
}  // namespace mb::test
