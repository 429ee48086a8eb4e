// The payables and receivables launch windows, offscreen: opened from the Reports and Lists
// menus (once each), Print into the preview with the header as the fields read, a date
// that is not one, and an empty report.
#include "ui/reports/name_reports_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>

#include <sstream>

#include "journal/src_jrnl.h"
#include "names/vendor.h"
#include "reports/report_export.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

// Adds vendors and bills in the fixture books, reaches menu commands by their text and reads
// reports back as text.
class NameReportsWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // Saves through the vendor module. The key is returned as the module set it on save, and a
  // refusal prints the module's prompt.
  int64_t AddVendor(const std::string& number, const std::string& name) {
    names::TdmVendor dm(Services());
    auto v = names::TdmVendor::NewVendor();
    v.name.number = number;
    v.name.name = name;
    v.apAccount = Account("01-100-2010");
    v.terms = 4;
    EXPECT_TRUE(dm.Save(v)) << Prompts().LastText();
    return v.name.key;
  }
  // Writes one journal row inside a write scope. Commit makes it visible to the reports; without
  // it the scope does not commit.
  void AddBill(int64_t vendor, Date date, const char* amount) {
    journal::TqxSrcJrnl engine(Services());
    engine.OpenJournal();
    store::WriteScope w(Books());
    journal::JournalRow r;
    // Each row takes a new transaction handle and one new row key from the journal store.
    r.Key_Transaction = engine.Store().NewTransactionHandle();
    r.Pkey_Journal = engine.Store().NewRowKeys(1);
    // Parse returns an optional; the amounts passed in are assumed to parse.
    r.Amount = *Money::Parse(amount);
    r.FKey_AccountNumber_Debit = Account("01-100-6100");
    r.FKey_AccountNumber_Credit = Account("01-100-2010");
    r.Fkey_Name = vendor;
    r.DateOfTransaction = date;
    r.Reference = "B1";
    r.Hkey_JournalClass = 501000;
    engine.Store().Insert(r);
    w.Commit();
  }
  // Walks the menu bar step by step, matching action text exactly, '&' included, and descending
  // into each submenu. Returns null when a step is missing; if two actions share a text, the later
  // one wins.
  static QAction* Command(ui::TfrmMirabookMain& w, const QStringList& path) {
    QList<QAction*> actions = w.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& step : path) {
      found = nullptr;
      for (QAction* a : actions)
        if (a->text() == step) found = a;
      if (!found) return nullptr;
      if (found->menu()) actions = found->menu()->actions();
    }
    return found;
  }
  static std::string TextOf(const reports::Report& r) {
    std::ostringstream out;
    reports::WriteTextExport(r, out);
    return out.str();
  }
};

TEST_F(NameReportsWindowTest, AgingAndListingFromTheMenus) {
  // V1 gets one 75.00 bill dated 2026-05-01; V2 has no activity but still appears in the range.
  AddBill(AddVendor("V1", "Acme Supply"), Date::Ymd(2026, 5, 1), "75.00");
  AddVendor("V2", "Best Paper");
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");

  QAction* aging = Command(w, {"&Reports", "Accounts Payable", "AP &Aging"});
  ASSERT_NE(aging, nullptr);
  aging->trigger();
  aging->trigger();  // shown again, not made twice
  QApplication::processEvents();
  // Counts launch windows across the workspace, so a second one opened by the repeated trigger
  // would show up.
  int launches = 0;
  for (QMdiSubWindow* s : w.Workspace()->subWindowList())
    if (qobject_cast<ui::TfrmNameReportLaunch*>(s->widget())) ++launches;
  EXPECT_EQ(launches, 1);
  QMdiSubWindow* sub = w.Workspace()->activeSubWindow();
  ASSERT_NE(sub, nullptr);
  auto* form = qobject_cast<ui::TfrmNameReportLaunch*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Launch AP Aging Report"));
  // The range lists both vendors, and the end defaults to the last one, V2.
  EXPECT_EQ(form->StartRange()->count(), 2);
  EXPECT_EQ(form->EndRange()->currentData().toString(), QStringLiteral("V2"));
  EXPECT_EQ(form->Account()->currentText(), QStringLiteral("01-100-2010 Accounts Payable"));

  // Month 13, day 45 is not a date, so Print refuses with a prompt naming the field.
  form->ThroughDate()->setText(QStringLiteral("13/45/2026"));
  EXPECT_EQ(form->Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), "Through Date: '13/45/2026' is not a date (mm/dd/yyyy).");

  form->ThroughDate()->setText(QStringLiteral("06/30/2026"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*sub, "ap_aging_launch.png"));
  ui::TfrmReportPreview* preview = form->Print();
  ASSERT_NE(preview, nullptr);
  const std::string text = TextOf(preview->GetReport());
  // The aging row shows 75.00 in one column and in the total, with " " for empty cells.
  for (const char* part : {"\"Accounts Payable Aging Report\",\"Through Date: 06/30/2026\"",
                           "\"From Vendor: V1 To Vendor: V2\"",
                           "\"V1\",\"Acme Supply\",\" \",\"75.00\",\" \",\" \",\"75.00\""})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // After printing, the Print button is enabled again and no override cursor is left set.
  EXPECT_TRUE(form->PrintButton()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*w.Workspace()->activeSubWindow(), "ap_aging.png"));
  // Closes the preview so the launch window is the one left to use.
  w.Workspace()->activeSubWindow()->close();

  // Through a date before the bill: nothing to print.
  form->ThroughDate()->setText(QStringLiteral("01/31/2026"));
  EXPECT_EQ(form->Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), "There is nothing to print.");

  QAction* list = Command(w, {"&Lists", "Vendor S&ummary List"});
  ASSERT_NE(list, nullptr);
  list->trigger();
  QApplication::processEvents();
  auto* listForm =
      qobject_cast<ui::TfrmNameReportLaunch*>(w.Workspace()->activeSubWindow()->widget());
  ASSERT_NE(listForm, nullptr);
  // With sort by name, Acme Supply must appear before Best Paper in the listing.
  listForm->SortByName()->setChecked(true);
  preview = listForm->Print();
  ASSERT_NE(preview, nullptr);
  const std::string listing = TextOf(preview->GetReport());
  EXPECT_NE(listing.find("\"Sorted by Vendor Name\""), std::string::npos) << listing;
  EXPECT_LT(listing.find("Acme Supply"), listing.find("Best Paper")) << listing;
}

}  // namespace
}  // namespace mb::test
