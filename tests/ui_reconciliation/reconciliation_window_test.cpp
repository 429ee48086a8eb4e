// The reconciliation window from the Activities menu: ticking by click and by a statement
// import, the figures, Done with its archive, the statement-date rule, the archive's
// reprint, and the outstanding-items window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableWidget>

#include <fstream>

#include "journal/posting.h"
#include "ui/banking/reconciliation_window.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace msg = banking::reconcile_messages;
using banking::ReconSide;

class ReconciliationWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // Posts one entry against the checking account 01-100-1010. side says whether that account is
  // debited or credited, and there is one line to account for amount. Prepare must return no
  // errors before Post, which returns the new transaction's key.
  int64_t Post(const std::string& cls, const std::string& date, const std::string& ref,
               const std::string& side, const std::string& account, const std::string& amount) {
    journal::JournalPoster poster(Services());
    journal::PostRequest r;
    r.journalClass = cls;
    r.date = date;
    r.reference = ref;
    r.control = "01-100-1010";
    r.side = side;
    r.lines = {{account, amount, ""}};
    journal::PreparedPosting p;
    EXPECT_TRUE(poster.Prepare(r, p).empty());
    return poster.Post(p);
  }
  // Opens the reconciliation window from its command, chooses checking and sets the statement date
  // to 31 January 2026.
  ui::TfrmReconcileBankAccount* Open(ui::TfrmMirabookMain& w) {
    w.Invoke("BankReconciliation1");
    QApplication::processEvents();
    auto* f = w.findChild<ui::TfrmReconcileBankAccount*>();
    EXPECT_NE(f, nullptr);
    f->ChooseAccount(Account("01-100-1010"));
    f->StatementDateEdit()->setDate(QDate(2026, 1, 31));
    return f;
  }
  // Reads the text of a figure label by its object name.
  static QString Text(ui::TfrmReconcileBankAccount* f, const char* name) {
    return f->Figure(name)->text();
  }
  // Holds the statement CSV that the import test writes.
  TempDir temp_;
};

TEST_F(ReconciliationWindowTest, TickImportFinishAndReprint) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  // A 500 deposit on 5 January and checks of 200 and 45 leave the register at 500 - 200 - 45 =
  // 255.
  const int64_t dep = Post("jeMAKEDEPOSIT", "01/05/2026", "D1", "debit", "01-100-5010", "500");
  const int64_t chk = Post("jeCDCHECK", "01/10/2026", "101", "credit", "01-100-6100", "200");
  Post("jeCDCHECK", "01/20/2026", "102", "credit", "01-100-6100", "45");  // stays outstanding
  ui::TfrmReconcileBankAccount* f = Open(w);
  ASSERT_NE(f, nullptr);
  QTableWidget* deposits = f->Grid(ReconSide::Deposits);
  QTableWidget* checks = f->Grid(ReconSide::Checks);
  ASSERT_EQ(deposits->rowCount(), 1);
  ASSERT_EQ(checks->rowCount(), 2);
  EXPECT_EQ(checks->item(0, 2)->text(), "101");

  // A click ticks the deposit.
  deposits->item(0, 0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(f->DataModule().Find(dep)->ticked);
  // Ticking the deposit shows 500 as marked; the register ending stays at 255.
  EXPECT_EQ(Text(f, "lDepositsMarked"), "$500.00");
  EXPECT_EQ(Text(f, "lRegisterEnding"), "$255.00");

  // The statement ticks the check and names the line it cannot match.
  const auto csv = temp_.Path() / "jan.csv";
  // The first statement line matches check 101 for 200. The 3.00 service charge matches nothing
  // and is named in the prompt.
  std::ofstream(csv) << "Date,Amount,Check Number,Payee\n"
                        "01/12/2026,-200.00,101,Acme\n"
                        "01/31/2026,-3.00,,Service charge\n";
  Prompts().Clear();
  ASSERT_TRUE(f->ImportStatement(csv));
  EXPECT_EQ(Prompts().LastText(),
            "1 statement lines matched and ticked.\n1 lines match nothing in the books:\n"
            "01/31/2026  -3.00  Service charge");
  EXPECT_EQ(checks->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_TRUE(f->DataModule().Find(chk)->ticked);

  // With a 300 statement, the figures fit 300 - 45 outstanding = 255, the same as the register, so
  // the difference is 0. With 290 the adjusted figure is 245, so the difference is -10.
  f->StatementBalanceEdit()->setText("300.00");
  EXPECT_EQ(Text(f, "lOutstandingChecks"), "$45.00");
  EXPECT_EQ(Text(f, "lAdjustedRegister"), "$255.00");
  EXPECT_EQ(Text(f, "lDifference"), "$0.00");
  f->StatementBalanceEdit()->setText("290.00");
  EXPECT_EQ(Text(f, "lDifference"), "-$10.00");
  SaveScreenshot(*f, "reconciliation_window.png");
  // Set back to 300 so that Done finishes with no difference.
  f->StatementBalanceEdit()->setText("300.00");

  Prompts().Clear();
  // Done archives a PDF named from the statement date and the account, writes a .RAF file beside
  // it, and reports the PDF's path.
  ASSERT_TRUE(f->Done());
  const std::filesystem::path pdf = f->LastArchive();
  EXPECT_EQ(Prompts().LastText(), std::string(msg::kArchived) + "\n" + pdf.string());
  EXPECT_EQ(pdf.filename().string(), "QXBR_013126[01-100-1010 Checking].pdf");
  EXPECT_TRUE(std::filesystem::exists(pdf));
  const auto raf = std::filesystem::path(pdf).replace_extension(".RAF");
  EXPECT_TRUE(std::filesystem::exists(raf));
  // Processing events and deferred deletes lets the closed window be destroyed before findChild
  // looks for it.
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.findChild<ui::TfrmReconcileBankAccount*>(), nullptr);
  // The outstanding items were printed.
  EXPECT_NE(w.findChild<ui::TfrmReportPreview*>(), nullptr);

  // The next window starts from the finished statement: an earlier date goes back to it.
  f = Open(w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Grid(ReconSide::Deposits)->rowCount(), 0);
  // The finished statement's 300 becomes the new starting balance, and the ticked deposit is no
  // longer listed.
  EXPECT_EQ(Text(f, "lStartingBalance"), "$300.00");
  f->StatementDateEdit()->setDate(QDate(2026, 1, 15));
  Prompts().Clear();
  // A statement date before the last finished one is refused, and the date goes back to 31
  // January.
  EXPECT_FALSE(f->Done());
  EXPECT_EQ(Prompts().LastText(), "Must be a date after 01/31/2026");
  EXPECT_EQ(f->StatementDateEdit()->date(), QDate(2026, 1, 31));

  // The archive reopens as printed; anything else is refused.
  auto* preview = qobject_cast<ui::TfrmArchivePreview*>(f->ReprintArchive(raf));
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->PageCount(), 1);
  QApplication::processEvents();
  SaveScreenshot(*preview, "reconciliation_archive.png");
  Prompts().Clear();
  // Passing the PDF instead of the .RAF is refused with the invalid-archive message.
  EXPECT_EQ(f->ReprintArchive(pdf), nullptr);
  EXPECT_EQ(Prompts().LastText(), msg::kInvalidArchive);
}

TEST_F(ReconciliationWindowTest, OutstandingItemsWindow) {
  Start("alice", "alice-pw");
  // Builds the outstanding-items window for checking directly, not from a menu.
  ui::TfrmInTransit d(Services(), Account("01-100-1010"));
  EXPECT_EQ(d.Pages()->tabText(0), "&Deposits in Transit");
  // Page 1 holds outstanding checks, the grid read below as kInTransitCheck.
  d.Pages()->setCurrentIndex(1);
  d.DateEdit()->setDate(QDate(2025, 12, 20));
  d.ReferenceEdit()->setText("0999");
  d.PayeeEdit()->setText("Old Vendor");
  // A non-numeric amount is refused with a prompt naming the bad text, and nothing is added.
  d.AmountEdit()->setText("abc");
  Prompts().Clear();
  EXPECT_FALSE(d.AddItem());
  EXPECT_EQ(Prompts().LastText(), "Amount: 'abc' is not an amount.");
  d.AmountEdit()->setText("75.00");
  ASSERT_TRUE(d.AddItem());
  QTableWidget* g = d.Grid(banking::kInTransitCheck);
  ASSERT_EQ(g->rowCount(), 1);
  EXPECT_EQ(g->item(0, 3)->text(), "75.00");
  EXPECT_EQ(d.Grid(banking::kInTransitDeposit)->rowCount(), 0);
  // SaveItem and DeleteItem act on the grid's current row, so that row is selected first each
  // time.
  g->setCurrentCell(0, 0);
  d.AmountEdit()->setText("80.00");
  ASSERT_TRUE(d.SaveItem());
  EXPECT_EQ(g->item(0, 3)->text(), "80.00");
  SaveScreenshot(d, "outstanding_items.png");
  g->setCurrentCell(0, 0);
  ASSERT_TRUE(d.DeleteItem());
  EXPECT_EQ(g->rowCount(), 0);
}

}  // namespace
}  // namespace mb::test
