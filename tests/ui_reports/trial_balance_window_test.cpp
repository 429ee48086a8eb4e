// The "Trial Balance Report" window, offscreen: opened once from the Reports menu, Print with
// the busy cursor and the window held open while the report is built, the preview with its
// groups and totals, a failed build, and Close.
#include "ui/reports/trial_balance_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <sstream>

#include "core/errors.h"
#include "reports/report_export.h"
#include "reports/trial_balance.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

class TrialBalanceWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  void SetBalance(const std::string& account, int64_t raw) {
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :k",
        {{"b", Value(raw)}, {"k", Value(Account(account))}});
  }
  ui::TfrmTrialBalance* Open(ui::TfrmMirabookMain& w) {
    w.Invoke("TrialBalance1");
    QMdiSubWindow* sub = w.FindChild(QStringLiteral("TrialBalance1"));
    return sub ? qobject_cast<ui::TfrmTrialBalance*>(sub->widget()) : nullptr;
  }
};

int SubWindowsShowing(ui::TfrmMirabookMain& w, const QString& title) {
  int n = 0;
  for (QMdiSubWindow* s : w.Workspace()->subWindowList())
    if (s->windowTitle() == title && !s->isHidden()) ++n;
  return n;
}

TEST_F(TrialBalanceWindowTest, PrintBuildsThePreviewOnceAndHoldsTheWindowWhileBuilding) {
  SetBalance("01-100-1010", 10000000);  // 1,000.00 debit
  SetBalance("01-100-2010", -4000000);  // 400.00 credit
  SetBalance("01-200-6100", -6000000);  // 600.00 credit
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");

  // "&Trial Balance" sits in the Reports menu.
  QAction* command = nullptr;
  for (QAction* top : w.menuBar()->actions())
    if (top->text() == QStringLiteral("&Reports") && top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->text() == QStringLiteral("&Trial Balance")) command = a;
  ASSERT_NE(command, nullptr);
  command->trigger();
  QApplication::processEvents();
  QMdiSubWindow* sub = w.FindChild(QStringLiteral("TrialBalance1"));
  ASSERT_NE(sub, nullptr);
  auto* form = qobject_cast<ui::TfrmTrialBalance*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(sub->windowTitle(), QStringLiteral("Trial Balance Report"));
  EXPECT_EQ(form->AsOf(), Date::Today());
  // A second choice of the command brings the same window forward.
  EXPECT_EQ(Open(w), form);
  EXPECT_EQ(SubWindowsShowing(w, QStringLiteral("Trial Balance Report")), 1);
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*sub, "trial_balance_window.png"));

  // While the report is built the cursor is busy and the window refuses to close.
  bool busy = false, closed = true;
  form->SetBuilder([&](company::CompanyServices& services, Date asOf) {
    busy = form->Building() && QApplication::overrideCursor() &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    closed = sub->close();
    return reports::TrialBalanceReport(services, asOf);
  });
  form->AsOfEdit()->setDate(QDate(2026, 3, 31));
  form->PrintButton()->click();
  EXPECT_TRUE(busy);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(sub->isHidden());
  EXPECT_FALSE(form->Building());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  QMdiSubWindow* previewSub = w.Workspace()->activeSubWindow();
  ASSERT_NE(previewSub, nullptr);
  auto* preview = qobject_cast<ui::TfrmReportPreview*>(previewSub->widget());
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(previewSub->isMaximized());
  EXPECT_EQ(preview->GetReport().Name(), "Trial Balance");
  std::ostringstream text;
  reports::WriteTextExport(preview->GetReport(), text);
  const std::string t = text.str();
  for (const char* part :
       {"\"Test Org\",\"Trial Balance\",\"01/01/2026 to 03/31/2026\"",
        "\"Fund Number: 01   Fund Name: General Fund\"", "\"Cost Center: 100 Administration\"",
        "\"01-100-1010     Administration\",\"1,000.00\",\"\"",
        "\"01-200-6100     Programs\",\"\",\"600.00\"", "\"Subtotal:\",\"1,000.00\",\"400.00\"",
        "\"Total:\",\"$1,000.00\",\"$1,000.00\""})
    EXPECT_NE(t.find(part), std::string::npos) << part << "\n" << t;
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*previewSub, "trial_balance_report.png"));

  // A build that fails says why and opens nothing; the cursor comes back.
  form->SetBuilder([](company::CompanyServices&, Date) -> std::shared_ptr<reports::Report> {
    throw Error("The journal cannot be read.");
  });
  EXPECT_EQ(form->Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), "The journal cannot be read.");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form->PrintButton()->isEnabled());

  // Close, once nothing is being built.
  const QPointer<QMdiSubWindow> closing(sub);
  form->CloseButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closing.isNull());
}

}  // namespace
}  // namespace mb::test
