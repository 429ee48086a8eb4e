// The "1099 Reporting" window, offscreen: opened from Reports / Accounts Payable, the year
// loaded on leaving the year box, the error list with "Update all", the over-600 box and the
// 1099s through the preview to a PDF file.
#include "ui/names/form1099_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "form1099/check_writer.h"
#include "names/vendor.h"
#include "store/schema.h"
#include "support/temp_dir.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

class Form1099WindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // Saves a vendor marked for 1099 printing with the given box, a federal tax ID and the AP
  // account, and returns the name key that Save assigned.
  int64_t Vendor1099(const std::string& number, const std::string& name, const std::string& box) {
    names::TdmVendor vendors(Services());
    auto v = names::TdmVendor::NewVendor();
    v.name.number = number;
    v.name.name = name;
    v.name.address = "1 Main St\nSpringfield, IL 62701";
    v.apAccount = Account("01-100-2010");
    v.terms = 4;
    v.print1099 = true;
    v.box1099 = box;
    v.fedTaxId = "123456789";
    EXPECT_TRUE(vendors.Save(v)) << Prompts().LastText();
    return v.name.key;
  }
  // Walks &Reports, then the named submenu, then the caption, and returns nullptr if any level is
  // missing.
  QAction* MenuCommand(ui::TfrmMirabookMain& w, const QString& sub, const QString& caption) {
    for (QAction* top : w.menuBar()->actions())
      if (top->text() == QStringLiteral("&Reports") && top->menu())
        for (QAction* s : top->menu()->actions())
          if (s->text() == sub && s->menu())
            for (QAction* a : s->menu()->actions())
              if (a->text() == caption) return a;
    return nullptr;
  }
};

TEST_F(Form1099WindowTest, LoadsTheYearFixesBoxesAndPrintsTheForms) {
  const int64_t acme = Vendor1099("V1", "Acme Supplies", "7");
  const int64_t old = Vendor1099("V2", "Old Box", "7");
  // Both vendors are saved with box 7; the second is then changed to box 9 straight in the table,
  // so the load lists it as an error.
  Books().Execute("UPDATE \"qxVendor_V1\" SET \"BoxNo_1099\" = '9' WHERE \"Fkey_Names\" = :k",
                  {{"k", Value(old)}});
  CheckWriter checks(Services());
  const int64_t bank = Account("01-100-1010"), ap = Account("01-100-2010");
  // Both payments fall in 2026: 700.00 to Acme and 50.00 to the other vendor.
  checks.Write(acme, bank, ap, Date::Ymd(2026, 3, 2), "700.00");
  checks.Write(old, bank, ap, Date::Ymd(2026, 4, 2), "50.00");

  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  QAction* command = MenuCommand(w, QStringLiteral("Accounts Payable"), QStringLiteral("&1099s"));
  ASSERT_NE(command, nullptr);

  // Without the bills table there is nothing to report.
  Books().DropTable("BillInfo_V1");
  command->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Prompts().LastText(), "There is no activity to report");
  EXPECT_EQ(w.FindChild(QStringLiteral("N1099s1")), nullptr);
  Books().CreateTableIfNeeded(*schema::FindTable("BillInfo_V1"));

  // It opens on the year before this one: nothing was paid then.
  command->trigger();
  QApplication::processEvents();
  QMdiSubWindow* sub = w.FindChild(QStringLiteral("N1099s1"));
  ASSERT_NE(sub, nullptr);
  auto* form = qobject_cast<ui::Tfrm1099Reporting*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(sub->windowTitle(), QStringLiteral("1099 Reporting"));
  EXPECT_EQ(sub->size(), QSize(623, 402));
  // The year box starts at last year, which has no payments, so the grid is hidden.
  EXPECT_EQ(form->YearEdit()->value(), Date::Today().Year() - 1);
  EXPECT_EQ(form->StatusLabel()->text(),
            QStringLiteral("There is no 1099 information for the selected year."));
  EXPECT_TRUE(form->Grid()->isHidden());

  // Leaving the year box with 2026 loads it; the vendor with box 9 is listed, and "Update
  // all" gives it box 7.
  QString errorTitle;
  int errorRows = 0;
  // The errors dialog is modal, so this zero-delay timer runs inside its event loop. It records
  // the title and row count, checks the box column shows 9, scripts Yes and clicks "Update all";
  // if no modal dialog is up, it returns and the title expectation fails.
  QTimer::singleShot(0, [&] {
    auto* errors = qobject_cast<ui::Tfrm1099Errors*>(QApplication::activeModalWidget());
    if (!errors) return;
    errorTitle = errors->windowTitle();
    errorRows = errors->Grid()->rowCount();
    if (errorRows > 0) {
      EXPECT_EQ(errors->Grid()->item(0, 2)->text(), QStringLiteral("9"));
    }
    WindowFixture::SaveScreenshot(*errors, "form1099_errors.png");
    Prompts().AnswerYes();
    errors->UpdateAllButton()->click();
  });
  // setValue alone does not load the year; editingFinished is emitted as leaving the box would.
  form->YearEdit()->setValue(2026);
  emit form->YearEdit()->editingFinished();
  QApplication::processEvents();
  EXPECT_EQ(errorTitle,
            QStringLiteral("The following vendors do not have appropriate 1099 boxes assigned"));
  EXPECT_EQ(errorRows, 1);
  EXPECT_EQ(Prompts().LastText(),
            "All vendors updated to Box 7 (Non-employee compensation).\n"
            "1099 information will now be reloaded.");
  // Two vendors were paid, but only the 700.00 payment is over 600, so 2 1099s and 1 form needed.
  EXPECT_EQ(form->StatusLabel()->text(), QStringLiteral("2 1099's.  1 Forms Needed."));
  EXPECT_FALSE(form->Grid()->isHidden());
  EXPECT_EQ(form->Grid()->model()->rowCount(), 2);
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*sub, "form1099_window.png"));

  // Ticking the over-600 box drops the 50.00 vendor: 1 row left.
  form->OverSixHundredBox()->setChecked(true);
  EXPECT_EQ(form->Grid()->model()->rowCount(), 1);
  EXPECT_EQ(form->StatusLabel()->text(), QStringLiteral("1 1099's.  1 Forms Needed."));

  // "109&9s" under Print: the forms in the preview, saved there as PDF.
  QAction* forms = nullptr;
  // The 1099s command is found by its menu text, accelerator included.
  for (QAction* a : form->PrintButton()->menu()->actions())
    if (a->text() == QStringLiteral("109&9s")) forms = a;
  ASSERT_NE(forms, nullptr);
  forms->trigger();
  QApplication::processEvents();
  // The preview opens as the active subwindow of the workspace.
  auto* preview = qobject_cast<ui::TfrmReportPreview*>(w.Workspace()->activeSubWindow()->widget());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetReport().Name(), "1099-MISC");
  EXPECT_EQ(preview->PageCount(), 1);
  EXPECT_EQ(preview->GetReport().Source().RowCount(), 1);
  TempDir dir;
  const QString pdf = QString::fromStdString((dir / "1099.pdf").string());
  ASSERT_TRUE(preview->SaveTo(pdf, ui::TfrmReportPreview::SaveKind::Pdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A PDF file starts with the bytes "%PDF".
  EXPECT_TRUE(file.read(4) == "%PDF");
  ASSERT_TRUE(
      WindowFixture::SaveScreenshot(*w.Workspace()->activeSubWindow(), "form1099_forms.png"));

  // The alignment 1096 fills the transmittal with the test rows.
  auto* transmittal = form->Align1096();
  ASSERT_NE(transmittal, nullptr);
  EXPECT_EQ(transmittal->GetReport().Name(), "1096");
}

}  // namespace
}  // namespace mb::test
