// The due to / due from audit windows, offscreen: both commands of the Reports menu, the
// default range, the preview of a cross-fund check, an empty range, a failed build and Close.
#include "ui/reports/fund_audit_window.h"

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
#include "journal/posting.h"
#include "journal/src_jrnl.h"
#include "reports/report_export.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

class FundAuditWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // A check on fund 02's bank paying supplies of fund 01, written through the posting engine
  // the way the check screen binds it.
  void CrossFundCheck() {
    journal::TqxSrcJrnl e(Services());
    store::MemTable header("Control"), lines("Detail");
    header.AddField("hThisTransaction", store::FieldType::Integer);
    header.AddField("DateOfTransaction", store::FieldType::Date);
    header.AddField("Reference", store::FieldType::Text, 15);
    header.AddField("hName", store::FieldType::Integer);
    header.AddField("hBank", store::FieldType::Integer);
    header.AddField("Amount", store::FieldType::Money);
    header.AddField("Memo", store::FieldType::Memo);
    lines.AddField("hAccount", store::FieldType::Integer);
    lines.AddField("Amount", store::FieldType::Money);
    lines.AddField("Description", store::FieldType::Text, 50);
    lines.AddField("hThisEntry", store::FieldType::Integer);
    // Both tables and the journal are opened before BindCommonFields links them.
    header.Open();
    lines.Open();
    e.OpenJournal();
    journal::BindCommonFields(e, header, lines);
    e.ControlFields.AccountNumber = "hBank";
    e.ControlFields.AccountNumberType = journal::TisDBCR::isCredit;
    e.DetailFields.AccountNumber = "hAccount";
    e.ControlFields.SetJournalClass(journal::TJrnlEnum::jeCDCHECK);
    // The transaction is started before any record is appended.
    e.NewTransaction();
    const Money amount = *Money::Parse("125.50");
    // Values by position: the supplies account of fund 01, the amount, the description, and 0 for
    // hThisEntry.
    lines.AppendRecord({Value(Account("01-200-6100")), Value(amount), Value(std::string("Paper")),
                        Value(int64_t{0})});
    // Values by position: transaction 0, the date, reference 1001, no name, fund 02's bank, the
    // amount and an empty memo.
    header.AppendRecord({Value(int64_t{0}), Value(Date::Ymd(2026, 3, 5)),
                         Value(std::string("1001")), Value(int64_t{0}),
                         Value(Account("02-100-1010")), Value(amount), Value(std::string())});
    ASSERT_TRUE(e.SaveTransaction()) << Prompts().LastText();
  }

  // Walks &Reports, then "D&ue To/Due From Audit", then the caption, and returns nullptr if any
  // level is missing.
  QAction* MenuCommand(ui::TfrmMirabookMain& w, const QString& caption) {
    for (QAction* top : w.menuBar()->actions())
      if (top->text() == QStringLiteral("&Reports") && top->menu())
        for (QAction* sub : top->menu()->actions())
          if (sub->text() == QStringLiteral("D&ue To/Due From Audit") && sub->menu())
            for (QAction* a : sub->menu()->actions())
              if (a->text() == caption) return a;
    return nullptr;
  }
};

// Renders the report through the text export so its lines can be searched as substrings.
std::string TextOf(const reports::Report& r) {
  std::ostringstream out;
  reports::WriteTextExport(r, out);
  return out.str();
}

TEST_F(FundAuditWindowTest, BothModesOpenFromTheReportsMenuAndPreviewTheAudit) {
  CrossFundCheck();
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");

  // One case per mode. The 125.50 check moves money between funds, so the journal mode shows
  // 02-000-2499 in the first amount column and 01-000-2499 in the second, and the source mode
  // shows the check's supplies line and its totals.
  struct Case {
    const char* caption;
    const char* id;
    const char* windowTitle;
    std::vector<std::string> expected;
  } cases[] = {
      {"Due To/Due From &Journal Entries",
       "DueToDueFromJournalEntries1",
       "DueTo/Due From Other Funds Journal Entries Report",
       {"\"Due To/Due From Journal Entries\",\"From 01/01/2026 to 03/31/2026\"",
        "\"02-000-2499 Due To/Due From\",\"CD: 1001\",\"125.50\",\"\"",
        "\"01-000-2499 Due To/Due From\",\"CD: 1001\",\"\",\"125.50\""}},
      {"Due To/Due From &Other Funds Source Entries",
       "DueToDueFromSourceEntries1",
       "DueTo/Due From Other Funds Source Entries Report",
       {"\"Due To/Due From Other Funds Source Entries\"", "\"[CD: D0326-001]   03/05/2026\"",
        "\"01-200-6100 Supplies\",\"Paper\",\"125.50\",\"\"",
        "\"Total:\",\"$125.50\",\"$125.50\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    QAction* command = MenuCommand(w, QString::fromLatin1(c.caption));
    ASSERT_NE(command, nullptr);
    command->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(c.id));
    ASSERT_NE(sub, nullptr);
    auto* form = qobject_cast<ui::TfrmDueToDueFromAudit*>(sub->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(sub->windowTitle(), QString::fromLatin1(c.windowTitle));
    // The range starts the day after the books were closed.
    EXPECT_EQ(form->From(), Date::Ymd(2026, 1, 1));
    EXPECT_EQ(form->To(), Date::Today());
    ASSERT_TRUE(WindowFixture::SaveScreenshot(*sub, std::string(c.id) + ".png"));

    // The builder records, during the build, whether the form reports Building with an override
    // cursor set, and whether the subwindow would close; the test expects the close to be refused.
    bool busy = false, closed = true;
    form->SetBuilder(
        [&](company::CompanyServices& s, reports::FundAuditMode m, Date from, Date to) {
          busy = form->Building() && QApplication::overrideCursor();
          closed = sub->close();
          return reports::FundAuditReport(s, m, from, to);
        });
    // The end date of 03/31/2026 brings the 03/05/2026 check into the range.
    form->ToEdit()->setDate(QDate(2026, 3, 31));
    form->PrintButton()->click();
    EXPECT_TRUE(busy);
    EXPECT_FALSE(closed);
    QMdiSubWindow* previewSub = w.Workspace()->activeSubWindow();
    ASSERT_NE(previewSub, nullptr);
    auto* preview = qobject_cast<ui::TfrmReportPreview*>(previewSub->widget());
    ASSERT_NE(preview, nullptr);
    const std::string t = TextOf(preview->GetReport());
    for (const auto& part : c.expected)
      EXPECT_NE(t.find(part), std::string::npos) << part << "\n" << t;
    ASSERT_TRUE(WindowFixture::SaveScreenshot(*previewSub, std::string(c.id) + "_report.png"));
    // The preview is closed before the next case, so the next active subwindow is the new case's
    // preview.
    previewSub->close();
  }

  // A range without balancing has nothing to print; a failed build says why.
  auto* form = qobject_cast<ui::TfrmDueToDueFromAudit*>(
      w.FindChild(QStringLiteral("DueToDueFromJournalEntries1"))->widget());
  // This builder only builds the report, without the checks or the close attempt.
  form->SetBuilder(ui::TfrmDueToDueFromAudit::Builder(
      [](company::CompanyServices& s, reports::FundAuditMode m, Date from, Date to) {
        return reports::FundAuditReport(s, m, from, to);
      }));
  // No balancing entries fall in April 2026, so Print returns nullptr with "There is nothing to
  // print."
  form->FromEdit()->setDate(QDate(2026, 4, 1));
  form->ToEdit()->setDate(QDate(2026, 4, 30));
  EXPECT_EQ(form->Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), "There is nothing to print.");
  // An end date before the start date also fails. After both failures the cursor is restored and
  // Print is enabled again.
  form->ToEdit()->setDate(QDate(2026, 3, 1));
  EXPECT_EQ(form->Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), "The end date is before the start date.");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form->PrintButton()->isEnabled());

  // A QPointer is used because closing may delete the subwindow; the test accepts either deleted
  // or hidden.
  const QPointer<QMdiSubWindow> closing(w.FindChild(QStringLiteral("DueToDueFromJournalEntries1")));
  form->CloseButton()->click();
  QApplication::processEvents();
  EXPECT_TRUE(closing.isNull() || closing->isHidden());
}

}  // namespace
}  // namespace mb::test
