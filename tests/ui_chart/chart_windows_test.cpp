/*
 * Drives the chart-of-accounts windows offscreen, as a user would: the company setup wizard, the
 * segment setup screen and its add dialog, the account linker, the chart-of-accounts list and the
 * builder wizard. The helpers run the wizard page by page and add segments by setting the setup
 * screen's runDialog hook to a lambda that fills in the dialog and presses OK, instead of letting
 * the dialog wait for a user. Tests that check what the wizard saved reopen the company through
 * fresh services, which need SetupForUse before use. The last test builds one chart through the
 * command-line script and again through the windows, then compares table dumps row by row, so the
 * window steps here must stay in step with that script.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "accounts/segment_setup.h"
#include "core/format.h"
#include "journal/linking/new_linker.h"
#include "store/query.h"
#include "support/books_fixture.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"
#include "ui/accounts/chart_of_accounts_window.h"
#include "ui/accounts/coa_setup_window.h"
#include "ui/accounts/coa_wizard_window.h"
#include "ui/accounts/new_linker_window.h"
#include "ui/accounts/segment_edit_dialog.h"
#include "ui/company/company_wizard_window.h"
#include "ui_helpers.h"

namespace mb::test {
namespace {

using accounts::kCostCenter1Level;
using accounts::kFundLevel;
using accounts::kObjectCodeLevel;

// A fixed "today" for the wizard, so anything it derives from the date is the same on every run.
const Date kToday = Date::Ymd(2026, 6, 15);

// Runs the setup wizard window for Hope House from the first page to "Finish".
void RunWizardWindow(CompanyFixture& f, bool withAddress) {
  // The wizard is given the fixed date instead of reading the clock; the later page checks depend
  // on that.
  ui::TfrmCompanyWizard w(f.Services(), {}, nullptr, kToday);
  w.show();
  ASSERT_EQ(w.ChoiceBox()->count(), 1);  // no company yet: only "Create New Organization"
  EXPECT_EQ(w.focusWidget(), w.CompanyNameEdit());
  EXPECT_FALSE(w.NextButton()->isEnabled());
  EXPECT_FALSE(w.PreviousButton()->isEnabled());
  // The typed name also fills the subdirectory box: the space is dropped, the letters are
  // upper-cased and the result is cut to eight letters, which gives the "HOPEHOUS" checked next
  // and the directory the comparison test opens.
  Type(w.CompanyNameEdit(), "Hope House");
  EXPECT_EQ(w.SubdirectoryEdit()->text(), "HOPEHOUS");
  Shot(&w, "wizard-0-welcome");
  // ASSERT rather than EXPECT on the page, because every later step reaches for widgets that exist
  // only on the expected page.
  w.NextButton()->click();
  ASSERT_EQ(w.Module().CurrentPage(), company::kCompanyInformationPage);
  // The step list marks the current step blue and every other step black.
  EXPECT_EQ(w.StepLabel(1)->styleSheet(), "color: blue;");
  EXPECT_EQ(w.StepLabel(0)->styleSheet(), "color: black;");
  // Without an address the information fields stay empty; the comparison test relies on this so
  // that its system rows match the ones the script writes.
  if (withAddress) Type(w.TextEdit("Address"), "12 Main Street");
  w.NextButton()->click();
  if (withAddress) Type(w.TextEdit("Federal ID Number"), "123456789");
  // The second Next leaves the accounting information page, where the federal ID was typed, and
  // reaches the page that defines the account numbers.
  w.NextButton()->click();
  ASSERT_EQ(w.Module().CurrentPage(), company::kDefineAccountNumbersPage);
  // Sizes are shown as runs of zeros, one zero per digit: "00" is a two-digit segment and "0000" a
  // four-digit one.
  EXPECT_EQ(w.SizeEdit(1)->text(), "00");
  EXPECT_EQ(w.SizeEdit(5)->text(), "0000");
  // The second cost-center name box shows only after cost center 2 is given a size. Naming cost
  // center 1 "Department" produces the "Fund-Department-Object Code" title line that the first
  // test reads back.
  EXPECT_FALSE(w.CostCenterNameBox(2)->isVisible());
  Choose(w.CostCenterNameBox(1), "Department");
  Shot(&w, "wizard-3-define");
  w.NextButton()->click();
  ASSERT_EQ(w.Module().CurrentPage(), company::kAccountParametersPage);
  EXPECT_EQ(w.StartEdit(7)->text(), "6000");
  EXPECT_EQ(w.EndLabel(7)->text(), "9999");
  // The books-closed date typed here is read back from the saved company after Finish.
  Type(w.BooksClosedEdit(), "12/31/2025");
  Shot(&w, "wizard-4-parameters");
  w.NextButton()->click();
  ASSERT_EQ(w.Module().CurrentPage(), company::kReservedAccountsPage);
  // The reserved due-to/due-from code defaults to 2499. The segment test later finds that object
  // code already assigned.
  EXPECT_EQ(w.SystemCodeEdit(company::kDueToDueFromCode)->text(), "2499");
  Shot(&w, "wizard-5-reserved");
  w.NextButton()->click();
  ASSERT_EQ(w.Module().CurrentPage(), company::kFinishPage);
  // On the last page only Finish moves on; Next is disabled.
  EXPECT_TRUE(w.FinishButton()->isEnabled());
  EXPECT_FALSE(w.NextButton()->isEnabled());
  Shot(&w, "wizard-6-finish");
  w.FinishButton()->click();
  // A finished run is accepted without the quit question, which appears only through Cancel, as
  // the cancel test shows.
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_FALSE(
      f.Prompts().Saw(Sprintf(company::wizard_messages::kQuitQuestion, "Mirabook Accounting")));
}

// Adds a segment through the setup screen's "&New" command and the add dialog.
void AddInWindow(ui::TfrmCOASetup& screen, int level, const QString& number, const QString& name,
                 const QString& shortName,
                 const std::function<void(ui::TfrmSegmentEdit&)>& more = {}) {
  // The grid and the New button follow the selected level, so the level is chosen before New is
  // pressed.
  screen.SelectLevel(level);
  bool ran = false;
  // The screen calls this hook with its dialog instead of running the dialog itself. The lambda
  // captures locals by reference, and each call replaces it before those locals go out of scope.
  // The dialog's own result goes back to the screen, so a refused OK leaves it not accepted.
  screen.runDialog = [&](ui::TfrmSegmentEdit& d) {
    ran = true;
    Type(d.NumberEdit(), number);
    Type(d.NameEdit(), name);
    Type(d.ShortNameEdit(), shortName);
    // Extra fields are set after the common three and before OK, so their checks run against a
    // dialog that already has its number.
    if (more) more(d);
    d.OkButton()->click();
    return d.result();
  };
  // If New never reaches the dialog, `ran` stays false and the test fails here instead of at a
  // later row count.
  screen.NewButton()->click();
  EXPECT_TRUE(ran);
}

// Ticks the items of a check list whose text starts with one of the prefixes.
void Check(QListWidget* list, const std::vector<QString>& prefixes) {
  // Every item whose text starts with the prefix is ticked, not only the first, so a short prefix
  // may tick several items. A prefix that matches nothing fails the test and is printed with the
  // failure.
  for (const auto& p : prefixes) {
    bool found = false;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().startsWith(p)) {
        list->item(i)->setCheckState(Qt::Checked);
        found = true;
      }
    EXPECT_TRUE(found) << p.toStdString();
  }
}

// Builds Hope House's chart in the windows, as the command-line script does.
void BuildChartInWindows(company::CompanyServices& services, ScriptedPrompts& prompts) {
  {
    // The braces end the setup screen's life before the linker window is built on the same
    // services.
    ui::TfrmCOASetup screen(services, prompts);
    screen.show();
    AddInWindow(screen, kFundLevel, "1", "General Fund", "General");
    AddInWindow(screen, kFundLevel, "2", "Restricted Fund", "Restricted");
    AddInWindow(screen, kCostCenter1Level, "100", "Administration", "Admin");
    // Choosing the Bank register reveals the last-check box, which is filled in; the Receivables
    // case below checks that the box is hidden again.
    AddInWindow(screen, kObjectCodeLevel, "1010", "Checking", "Checking",
                [](ui::TfrmSegmentEdit& d) {
                  EXPECT_EQ(d.ClassLabel()->text(), "Current Asset");
                  Choose(d.RegisterBox(), "Bank");
                  EXPECT_FALSE(d.LastCheckEdit()->isHidden());
                  Type(d.LastCheckEdit(), "1000");
                });
    AddInWindow(screen, kObjectCodeLevel, "1200", "Accounts Receivable", "AR",
                [](ui::TfrmSegmentEdit& d) {
                  Choose(d.RegisterBox(), "Receivables");
                  EXPECT_TRUE(d.LastCheckEdit()->isHidden());
                  // The chosen receivable type ends up in qxReceivableType, one of the tables the
                  // comparison test dumps.
                  Choose(d.ReceivableTypeBox(), "E - Education");
                });
    AddInWindow(screen, kObjectCodeLevel, "2010", "Accounts Payable", "AP",
                [](ui::TfrmSegmentEdit& d) {
                  EXPECT_EQ(d.ClassLabel()->text(), "Current Liability");
                  Choose(d.RegisterBox(), "Payables");
                });
    AddInWindow(screen, kObjectCodeLevel, "5010", "Contributions", "Contrib",
                [](ui::TfrmSegmentEdit& d) {
                  EXPECT_EQ(d.ClassLabel()->text(), "Revenue");
                  d.Fasb117Box()->setChecked(true);
                });
    AddInWindow(
        screen, kObjectCodeLevel, "6100", "Supplies", "Supplies", [](ui::TfrmSegmentEdit& d) {
          EXPECT_EQ(d.ClassLabel()->text(), "Expense");
          EXPECT_FALSE(d.SubAccountsButton()->isVisible());  // the company has no sub accounts
          // The designation is set by its text, not picked by index.
          d.DesignationBox()->setCurrentText("SALARIES");
        });
    // The grid shows only the selected level. The five object codes added (1010, 1200, 2010, 5010
    // and 6100) give five rows.
    EXPECT_EQ(screen.Grid()->rowCount(), 5);
    Shot(&screen, "segment-setup");
  }
  journal::TAccountLinker linker(services);
  ui::TfrmNewLinker w(linker, prompts);
  w.show();
  // First run: cost center 100 and both funds are ticked, Select All takes the listed object
  // codes, and Link creates the accounts.
  Check(w.CostCenterList(1), {"100"});
  Check(w.FundList(), {"01", "02"});
  w.SelectAllButton()->click();
  w.LinkUnlinkButton()->click();
  // Second run, in the revenue/expense view. The ticks are cleared after each link, so the cost
  // center is ticked again and only fund 01 is linked with 5010 and 6100.
  w.RevenueExpenseButton()->setChecked(true);
  Check(w.CostCenterList(1), {"100"});
  Check(w.FundList(), {"01"});
  Check(w.ObjectList(), {"5010", "6100"});
  w.LinkUnlinkButton()->click();
}

// Turns each row into "name=value|" text, so that two databases can be compared with one EXPECT_EQ
// and a mismatch prints readable rows. The row order is the one the SQL gives, so callers pass
// ORDER BY.
std::vector<std::string> Dump(store::Database& db, const std::string& sql) {
  std::vector<std::string> rows;
  store::Query q(db, sql);
  for (q.Open(); !q.Eof(); q.Next()) {
    std::string row;
    for (int i = 0; i < q.FieldCount(); ++i)
      row += q.FieldAt(i).Name() + "=" + q.FieldAt(i).AsString() + "|";
    rows.push_back(row);
  }
  return rows;
}

// The saved company is reopened through new services, so the checks read what the wizard stored
// rather than what the wizard holds in memory.
TEST(SetupWizardWindow, RunsToTheEndAndLeavesAUsableCompany) {
  CompanyFixture f;
  RunWizardWindow(f, true);
  auto next = f.NewServices();
  ASSERT_TRUE(next->SetupForUse(-1));
  EXPECT_EQ(next->CompanyName(), "Hope House");
  EXPECT_EQ(next->Values().Get("Address"), "12 Main Street");
  EXPECT_EQ(next->Values().Get("Federal ID Number"), "123456789");
  // The segment titles are joined with hyphens: the fund, the cost center named in the wizard,
  // then the object code.
  EXPECT_EQ(next->AccountDefinitions().SegmentTitleLine(), "Fund-Department-Object Code");
  EXPECT_EQ(next->BooksClosedDate(), Date::Ymd(2025, 12, 31));
  // A finished run leaves RecoveryFlag stored as "False".
  EXPECT_EQ(next->Values().Get("RecoveryFlag"), "False");
  // The books take segments and accounts.
  ui::TfrmCOASetup screen(*next, f.Prompts());
  AddInWindow(screen, kFundLevel, "1", "General Fund", "General");
  EXPECT_EQ(screen.Grid()->rowCount(), 1);
  EXPECT_EQ(screen.Grid()->item(0, 0)->text(), "01");
}

// The answer is queued before Cancel is clicked: No keeps the wizard open, then Yes closes it
// rejected.
TEST(SetupWizardWindow, CancelAsksAndKeepsTheWizardOnNo) {
  CompanyFixture f;
  ui::TfrmCompanyWizard w(f.Services(), {}, nullptr, kToday);
  w.show();
  f.Prompts().AnswerNo();
  w.CancelButton()->click();
  EXPECT_TRUE(w.isVisible());
  EXPECT_NE(f.Prompts().LastText().find("Are you sure you want to quit now?"), std::string::npos);
  f.Prompts().AnswerYes();
  w.CancelButton()->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Rejected);
}

// The books fixture has three levels and six object codes, so the grid starts at six rows and
// grows to seven after the add.
TEST(SegmentWindows, DialogShowsTheObjectCodeFormAndRefusesWithTheMessage) {
  BooksFixture f;
  ui::TfrmCOASetup screen(f.Services(), f.Prompts());
  screen.show();
  EXPECT_EQ(screen.LevelList()->count(), 3);  // fund, department, object code
  screen.SelectLevel(kObjectCodeLevel);
  EXPECT_EQ(screen.NewButton()->text(), "&New Object Code");
  EXPECT_EQ(screen.Grid()->rowCount(), 6);
  screen.runDialog = [&](ui::TfrmSegmentEdit& d) {
    EXPECT_EQ(d.windowTitle(), "Segment Setup: Add New Object Code");
    // The number box takes at most four digits, so the fifth digit of "12345" is dropped.
    Type(d.NumberEdit(), "12345");
    EXPECT_EQ(d.NumberEdit()->text(), "1234");  // at most four digits
    // 2499 is classed as a current liability but refused as already assigned; the dialog then
    // stays open or ends not accepted.
    Type(d.NumberEdit(), "2499");
    EXPECT_EQ(d.ClassLabel()->text(), "Current Liability");
    Type(d.NameEdit(), "Due");
    Type(d.ShortNameEdit(), "Due");
    Shot(&d, "segment-edit-refused");
    d.OkButton()->click();
    EXPECT_TRUE(d.isVisible() || d.result() != QDialog::Accepted);
    EXPECT_EQ(f.Prompts().LastText(), accounts::segment_messages::kAlreadyAssigned);
    // 900 falls in no class range, so the class label shows the not-in-chart message instead of a
    // class.
    Type(d.NumberEdit(), "900");
    EXPECT_EQ(d.ClassLabel()->text(), accounts::segment_messages::kNotInChart);
    Type(d.NumberEdit(), "6200");
    // Yes is queued for the question about adding the new designator TRAVEL, which OK asks.
    f.Prompts().AnswerYes();
    d.DesignationBox()->setCurrentText("TRAVEL");
    Shot(&d, "segment-edit-expense");
    d.OkButton()->click();
    EXPECT_EQ(f.Prompts().LastText(), "Add TRAVEL to Account Designators");
    return d.result();
  };
  screen.NewButton()->click();
  EXPECT_EQ(screen.Grid()->rowCount(), 7);
  EXPECT_EQ(screen.Module().FindByNumber(kObjectCodeLevel, 6200)->designator, 2);

  // A fund that is part of accounts keeps its number in the dialog.
  screen.SelectLevel(kFundLevel);
  // A fund used by accounts opens with its number read-only. Returning 0 (QDialog::Rejected)
  // changes nothing.
  screen.runDialog = [&](ui::TfrmSegmentEdit& d) {
    EXPECT_TRUE(d.NumberEdit()->isReadOnly());
    return 0;
  };
  screen.EditButton()->click();
  // Deleting asks first; No keeps it.
  f.Prompts().AnswerNo();
  screen.DeleteButton()->click();
  EXPECT_EQ(f.Prompts().LastText(),
            "Delete Fund 01 General Fund and every account that contains it?");
  EXPECT_EQ(screen.Grid()->rowCount(), 2);
}

TEST(LinkAccountsWindow, LinkingThroughTheWindowCreatesTheAccounts) {
  BooksFixture f;
  // A third fund with no accounts yet gives the linker something new to link.
  const int64_t fund3 = f.AddSegment(kFundLevel, 3, "Building Fund");
  journal::TAccountLinker linker(f.Services());
  ui::TfrmNewLinker w(linker, f.Prompts());
  w.show();
  // The default cost centers note shows while no cost center is ticked, and hides once one is
  // ticked.
  EXPECT_TRUE(w.DefaultCostCentersLabel()->isVisible());
  EXPECT_EQ(w.FundList()->count(), 3);
  // The object list stays empty until a fund is ticked. Ticking fund 03 fills it with three codes.
  EXPECT_EQ(w.ObjectList()->count(), 0);
  Check(w.FundList(), {"03"});
  ASSERT_EQ(w.ObjectList()->count(), 3);  // 1010, 1200 and 2010
  Check(w.CostCenterList(1), {"100"});
  EXPECT_FALSE(w.DefaultCostCentersLabel()->isVisible());
  Check(w.ObjectList(), {"1010"});
  Shot(&w, "link-accounts");
  // The view's row count is taken before linking, because linking one account adds four rows to
  // the view and unlinking it takes away one.
  const int64_t before = f.Books().ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\"").AsInteger();
  w.LinkUnlinkButton()->click();
  EXPECT_EQ(f.Prompts().LastText(), "1 accounts have been added to the Chart Of Accounts.");
  EXPECT_EQ(f.Books().ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\"").AsInteger(), before + 4);
  // The account number joins fund, cost center and object code: 03, 100 and 1010 give "031001010".
  EXPECT_EQ(f.Books()
                .ScalarValue(
                    "SELECT \"Fund\" FROM \"qxCOAInfo_V1\" WHERE \"AccountNumber\" = '031001010'")
                .AsInteger(),
            fund3);
  // After a run the ticks are cleared and the object list empties again.
  EXPECT_EQ(w.FundList()->item(2)->checkState(), Qt::Unchecked);  // cleared after the run
  EXPECT_EQ(w.ObjectList()->count(), 0);

  // Unlinking from the "Linked" view; nothing ticked is refused.
  w.LinkedButton()->click();
  EXPECT_EQ(w.LinkUnlinkButton()->text(), "Unlink");
  Check(w.FundList(), {"03"});
  w.LinkUnlinkButton()->click();
  EXPECT_EQ(f.Prompts().LastText(), journal::linker_messages::kNothingTicked);
  w.SelectAllButton()->click();
  w.LinkUnlinkButton()->click();
  EXPECT_EQ(f.Prompts().LastText(), "1 accounts have been removed from the Chart Of Accounts.");
  EXPECT_EQ(f.Books().ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\"").AsInteger(), before + 3);
}

TEST(ChartOfAccountsWindow, DeactivatesSelectedAccountsAndOffersItsCommands) {
  BooksFixture f;
  journal::TAccountLinker linker(f.Services());
  ui::TfrmChartOfAccounts w(f.Services(), linker, f.Prompts());
  w.show();
  // The books fixture lists 30 accounts.
  EXPECT_EQ(w.AccountList()->count(), 30);
  EXPECT_FALSE(w.BalancesButton()->isEnabled());
  // The Print button shows only once a print handler is set.
  EXPECT_FALSE(w.PrintButton()->isVisible());
  bool printed = false;
  w.SetPrintHandler([&] { printed = true; });
  EXPECT_TRUE(w.PrintButton()->isVisible());
  w.PrintButton()->click();
  EXPECT_TRUE(printed);

  EXPECT_EQ(w.CommandButton()->text(), "Deactivate");
  // Two selected rows are deactivated after Yes: 30 becomes 28. The inactive-only view then shows
  // those 2 and offers Activate instead.
  w.AccountList()->item(3)->setSelected(true);
  w.AccountList()->item(4)->setSelected(true);
  Shot(&w, "chart-of-accounts");
  f.Prompts().AnswerYes();
  w.CommandButton()->click();
  EXPECT_EQ(w.AccountList()->count(), 28);
  w.InactiveOnlyBox()->setChecked(true);
  EXPECT_EQ(w.CommandButton()->text(), "Activate");
  EXPECT_EQ(w.AccountList()->count(), 2);
  w.InactiveOnlyBox()->setChecked(false);

  // After the builder the list is rebuilt from the books.
  bool built = false;
  // This hook stands in for running the builder. It adds object code 6200 and links it for fund 1
  // and cost center 100, so the rebuilt list has 28 active accounts plus 1, which gives 29.
  w.runBuilder = [&] {
    built = true;
    f.AddSegment(kObjectCodeLevel, 6200, "Travel");
    f.Link(1, 100, 6200);
  };
  w.BuilderButton()->click();
  EXPECT_TRUE(built);
  EXPECT_EQ(w.AccountList()->count(), 29);
}

TEST(BuilderWindow, TasksNeedDefinedSegmentsAndWaitForTheirTool) {
  CompanyFixture f;
  company::NewCompanyOptions o;
  o.costCenterNames[0] = "Department";
  f.Create("Builder Org", o);
  journal::TAccountLinker linker(f.Services());
  ui::TfrmCOAWizard w(f.Services(), linker, f.Prompts());
  w.show();
  EXPECT_EQ(w.windowTitle(), "Chart of Accounts Builder Wizard");
  // Link before Define is refused, and no tool window is opened.
  w.TaskButton(journal::BuilderTask::Link)->click();
  EXPECT_EQ(f.Prompts().LastText(),
            "You must complete Define Segments before you link the segments.");
  EXPECT_EQ(w.Tool(), nullptr);
  w.TaskButton(journal::BuilderTask::Define)->click();
  // The Define task opens the setup screen as the builder's tool. The title names the task, and
  // the other tasks such as Copy stay disabled while it is open.
  auto* define = qobject_cast<ui::TfrmCOASetup*>(w.Tool());
  ASSERT_NE(define, nullptr);
  EXPECT_EQ(w.windowTitle(), "Chart of Accounts Builder Wizard - Define Segments");
  EXPECT_FALSE(w.TaskButton(journal::BuilderTask::Copy)->isEnabled());
  AddInWindow(*define, kFundLevel, "1", "General Fund", "General");
  AddInWindow(*define, kCostCenter1Level, "100", "Administration", "Admin");
  AddInWindow(*define, kObjectCodeLevel, "6100", "Supplies", "Supplies");
  Shot(&w, "builder-define");
  // Emitting done ends the tool. processEvents lets the queued work finish before Tool() is
  // checked.
  emit define->done();
  QApplication::processEvents();
  EXPECT_EQ(w.Tool(), nullptr);
  EXPECT_TRUE(w.TaskButton(journal::BuilderTask::Link)->isEnabled());
  w.TaskButton(journal::BuilderTask::Link)->click();
  auto* link = qobject_cast<ui::TfrmNewLinker*>(w.Tool());
  ASSERT_NE(link, nullptr);
  // In the revenue/expense view, fund 01 lists the one object code defined, 6100.
  link->RevenueExpenseButton()->setChecked(true);
  Check(link->FundList(), {"01"});
  EXPECT_EQ(link->ObjectList()->count(), 1);
  Shot(&w, "builder-link");
}

TEST(CommandLineAndWindows, SameSetupGivesTheSameRows) {
  CliRunner cli;
  // Each script step must exit with 0; the failing step's name and error output are printed.
  for (const auto& step : HopeHouseChartScript()) {
    const CliResult r = cli.Run(step);
    ASSERT_EQ(r.exitCode, 0) << step[0] << ": " << r.err;
  }
  CompanyFixture f;
  // The wizard runs without an address, to match the system rows the script writes.
  RunWizardWindow(f, false);
  auto services = f.NewServices();
  ASSERT_TRUE(services->SetupForUse(-1));
  BuildChartInWindows(*services, f.Prompts());

  // The books and the system file are opened for each data root, the script's and the windows', so
  // their tables can be dumped side by side.
  store::Database cliBooks, winBooks, cliSystem, winSystem;
  cliBooks.Open(cli.DataRoot() / "HOPEHOUS");
  winBooks.Open(f.DataRoot() / "HOPEHOUS");
  cliSystem.Open(cli.DataRoot(), store::kSystemFile);
  winSystem.Open(f.DataRoot(), store::kSystemFile);
  for (const char* sql : {"SELECT * FROM \"Segments\" ORDER BY \"PKey_Segment\"",
                          "SELECT * FROM \"qxReceivableType\" ORDER BY \"hSegment\"",
                          "SELECT * FROM \"qxCOAInfo_V1\" ORDER BY \"KAccountNumber\""}) {
    const auto fromCli = Dump(cliBooks, sql);
    // The window rows must equal the script rows, and a query that returns nothing fails too, so
    // two empty tables cannot pass as equal.
    EXPECT_EQ(Dump(winBooks, sql), fromCli) << sql;
    EXPECT_FALSE(fromCli.empty()) << sql;
  }
  EXPECT_EQ(Dump(winSystem, "SELECT * FROM \"qxSysInfo\""),
            Dump(cliSystem, "SELECT * FROM \"qxSysInfo\""));
  // The windows' chart has 8 + 6 rows in the accounts view.
  EXPECT_EQ(Dump(winBooks, "SELECT * FROM \"qxCOAInfo_V1\"").size(), 8u + 6u);
}

}  // namespace
}  // namespace mb::test
