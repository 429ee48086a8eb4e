// Pictures of the main screens for the user guide, taken on small books filled through
// mirabook-cli. Every run saves them under build/screenshots/guide/; with
// MIRABOOK_GUIDE_SHOTS=1 they are also written to docs/images/, where the guide links them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "ui/shell/help_window.h"
#include "ui/shell/main_window.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

// Before each test, fills the books with a small set of names and entries through the command-line
// runner, then photographs screens that show them.
class GuideScreenshotsTest : public ::testing::Test, public WindowFixture {
 protected:
  void SetUp() override {
    // The runner uses the same data root and config directory as the window fixture, so the rows
    // it writes are the ones the windows read.
    cli_ = std::make_unique<CliRunner>(DataRoot(), ConfigDir());
    // The password goes through a scratch file. The inner block closes the stream before any run
    // reads the file.
    const auto pw = cli_->Scratch("alice.pw");
    { std::ofstream(pw) << "alice-pw\n"; }
    const std::vector<std::string> logon{"--user", "alice", "--password-file", pw.string()};
    // Order matters: vendors and the client come first because later steps name them. Check 1001
    // pays bill 500, and receipt R-1 applies 400.00 of the 1200.00 on INV-1.
    const std::vector<std::vector<std::string>> steps = {
        {"vendor", "add", "--number", "V100", "--name", "Office Supply Co", "--ap-account",
         "01-100-2010", "--terms", "Net 30", "--default-account", "01-100-6100", "--address",
         "12 Main Street"},
        {"vendor", "add", "--number", "V200", "--name", "City Power", "--ap-account", "01-100-2010",
         "--terms", "Net 30", "--default-account", "01-200-6100"},
        {"client", "add", "--number", "C1", "--name", "Acme School", "--receivable-account",
         "01-100-1200", "--terms", "Net 30", "--default-account", "01-100-5010"},
        {"enter", "journal", "--date", "01/02/2026", "--memo", "Opening gift", "--line",
         "01-100-1010:5000.00:Gift", "--line", "01-100-5010:-5000.00"},
        {"enter", "bill", "--vendor", "V100", "--date", "01/05/2026", "--invoice", "500", "--line",
         "01-100-6100:120.00:Paper", "--line", "01-200-6100:80.00:Toner"},
        {"enter", "bill", "--vendor", "V200", "--date", "01/08/2026", "--invoice", "E-0126",
         "--line", "01-200-6100:310.45:Electricity"},
        {"enter", "check", "--bank", "01-100-1010", "--date", "01/12/2026", "--number", "1001",
         "--payee", "Office Supply Co", "--pay-bill", "500"},
        {"enter", "check", "--bank", "01-100-1010", "--date", "01/15/2026", "--number", "1002",
         "--payee", "Pat Lee", "--line", "01-100-6010:750.00:January wages"},
        {"enter", "invoice", "--client", "C1", "--date", "01/10/2026", "--ref", "INV-1", "--line",
         "01-100-5010:1200.00:Tuition"},
        {"enter", "receipt", "--date", "01/20/2026", "--client", "C1", "--apply", "INV-1:400.00",
         "--ref", "R-1"},
    };
    for (const auto& step : steps) {
      // Each command line is built as "--yes", then the logon words, then the step, for example:
      // --yes --user alice --password-file <pw> vendor add --number V100 ...
      std::vector<std::string> args = logon;
      args.insert(args.begin(), "--yes");
      args.insert(args.end(), step.begin(), step.end());
      const CliResult r = cli_->Run(args);
      // On failure the message names the step by its first two words, such as "enter bill",
      // followed by the runner's error output.
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
    // The books changed outside this process, so the chart of accounts cache is marked stale and
    // the windows read the accounts again.
    Services().ChartOfAccountsCache().MarkStale();
  }

  // Opens a screen by its command and saves its picture; fails when it does not open.
  // With `previous` an entry window shows the last entry saved instead of a blank one.
  void Shoot(ui::TfrmMirabookMain& w, const char* command, const std::string& file, bool previous,
             const std::function<void(QWidget&)>& prepare) {
    SCOPED_TRACE(command);
    // Records any dialog shown while the screen opens. Its titles explain an assertion failure,
    // and its count must stay zero for the picture.
    ModalWatch watch;
    w.Invoke(command);
    // Lets queued events run so the window opened by Invoke is in the workspace before it is
    // counted.
    QApplication::processEvents();
    // Exactly one window must be open. This depends on every earlier Shoot closing all of its
    // windows at the end.
    ASSERT_EQ(w.Workspace()->subWindowList().size(), 1)
        << "dialogs seen: " << watch.titles.join(", ").toStdString();
    QMdiSubWindow* sub = w.Workspace()->activeSubWindow();
    ASSERT_NE(sub, nullptr) << "dialogs seen: " << watch.titles.join(", ").toStdString();
    // btnPrev loads the most recently saved entry, so the picture shows data rather than an empty
    // form.
    if (previous) {
      auto* prev = sub->widget()->findChild<QPushButton*>(QStringLiteral("btnPrev"));
      ASSERT_NE(prev, nullptr);
      prev->click();
    }
    // A prepare callback, when given, sets up the form before events are flushed and the picture
    // is taken.
    if (prepare) prepare(*sub->widget());
    QApplication::processEvents();
    EXPECT_EQ(watch.seen, 0) << watch.titles.join(", ").toStdString();
    ASSERT_TRUE(Save(*sub, file, /*captionStrip=*/false));
    // Closes everything, previews included, so the next screen again finds exactly one window.
    for (QMdiSubWindow* open : w.Workspace()->subWindowList()) open->close();
    QApplication::processEvents();
    ASSERT_TRUE(w.Workspace()->subWindowList().isEmpty());
  }

  // The main window has no frame offscreen, so its caption is drawn above it; a window
  // inside it carries its own title bar.
  static bool Save(QWidget& w, const std::string& file, bool captionStrip) {
    // The guide folder is created before either way of saving writes into it.
    std::filesystem::create_directories(ScreenshotDir() / "guide");
    if (captionStrip) {
      // The fixture's screenshot draws the caption strip above the main window.
      if (!SaveScreenshot(w, "guide/" + file)) return false;
    } else if (!w.grab().save(
                   QString::fromStdString((ScreenshotDir() / "guide" / file).string()))) {
      return false;
    }
    const char* publish = std::getenv("MIRABOOK_GUIDE_SHOTS");
    // Only the exact value "1" publishes. Unset or any other value keeps the build copy alone and
    // counts as success.
    if (publish == nullptr || std::string(publish) != "1") return true;
    const auto target = std::filesystem::path(MIRABOOK_SOURCE_DIR) / "docs" / "images" / file;
    std::filesystem::create_directories(target.parent_path());
    std::error_code ec;
    // overwrite_existing replaces the picture from an earlier run. This overload reports failure
    // through ec instead of throwing, and ec becomes the result.
    std::filesystem::copy_file(ScreenshotDir() / "guide" / file, target,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
  }

  std::unique_ptr<CliRunner> cli_;
};

TEST_F(GuideScreenshotsTest, MainScreensOpenOnBooksWithActivity) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  // A fixed size keeps the pictures the same from run to run.
  w.resize(1024, 720);
  QApplication::processEvents();
  ASSERT_TRUE(Save(w, "main_window.png", /*captionStrip=*/true));

  // previous defaults to false and prepare to empty, so each table row gives only the fields it
  // needs.
  struct Screen {
    const char* command;
    const char* file;
    bool previous = false;
    std::function<void(QWidget&)> prepare = {};
  };
  // The register shows the checking account, chosen as a user does: its number, Enter.
  const auto checking = [](QWidget& form) {
    auto* box = form.findChild<QComboBox*>(QStringLiteral("cbAccount"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->setEditText(QStringLiteral("01-100-1010"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return is sent to the box that has focus, as a key press, so the typed number is taken the
    // way a user's Enter would take it.
    QApplication::sendEvent(box, &enter);
  };
  const Screen screens[] = {
      {"ChartofAccounts1", "chart_of_accounts.png"},
      {"Vendors1", "vendors.png"},
      {"CashDisbursements1", "cash_disbursements.png", true},
      {"Purchase1", "vendor_invoices.png", true},
      {"PayBills1", "pay_bills.png"},
      {"Revenue1", "client_billing.png", true},
      {"CashReceipts1", "cash_receipts.png", true},
      {"General1", "journal_entry.png", true},
      {"ControlAccountsRegister1", "control_register.png", false, checking},
      {"BankReconciliation1", "bank_reconciliation.png"},
  };
  // Each screen is opened, photographed and closed in turn. A failed ASSERT inside Shoot ends only
  // that call, so the later screens are still tried.
  for (const Screen& s : screens) Shoot(w, s.command, s.file, s.previous, s.prepare);
}

// Every picture the guide shows is built into the program and loads in the Help window.
TEST(GuideHelpTest, EveryPictureOfTheGuideLoadsInHelp) {
  ui::TfrmHelp help;
  const QString guide = ui::TfrmHelp::GuideText();
  ASSERT_TRUE(guide.startsWith(QStringLiteral("# Mirabook Accounting")));
  QStringList pictures;
  // Group 1 captures the target of a Markdown image link. For example,
  // ![Main](images/main_window.png) gives images/main_window.png.
  QRegularExpression link(QStringLiteral(R"(!\[[^\]]*\]\(([^)]+)\))"));
  for (auto it = link.globalMatch(guide); it.hasNext();) pictures << it.next().captured(1);
  ASSERT_GE(pictures.size(), 8);
  for (const QString& picture : pictures) {
    SCOPED_TRACE(picture.toStdString());
    EXPECT_TRUE(picture.startsWith(QStringLiteral("images/")));
    const QVariant image =
        help.Browser()->loadResource(QTextDocument::ImageResource, QUrl(picture));
    EXPECT_TRUE(image.isValid() && !image.toByteArray().isEmpty());
  }
}

}  // namespace
}  // namespace mb::test
