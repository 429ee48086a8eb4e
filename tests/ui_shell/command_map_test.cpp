// Every command of the menus and the Tasks bar, run the way a user runs it: each opens its
// screen (a child window, once, brought forward when chosen again), a modal dialog, or shows
// the message of its precondition; none is a placeholder. The loops go over the registry, so
// a screen added later is covered without touching this file.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <fstream>
#include <set>

#include "banking/intf_forms.h"
#include "core/format.h"
#include "shell/preconditions.h"
#include "support/temp_dir.h"
#include "ui/banking/register_commands.h"
#include "window_fixture.h"

namespace mb::test {
namespace {

using shell::CommandDef;

// The frame's own commands (they open no screen of the books) and the debug tools.
const std::set<std::string> kFrameCommands = {
    "ChangeCompany1", "PrinterSetup1", "LogonDifferentUser1", "Exit1", "Cascade1", "ArrangeIcons1",
    "HelpTopics1",    "About1",        "Calculator1"};

// Runs the event loop until `done` or `ms` have passed; true when done.
bool WaitFor(const std::function<bool()>& done, int ms) {
  // Spins the event loop in slices of at most 20 ms, so queued timers such as the ModalCloser's
  // keep firing while it waits.
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Checked once more after the loop, so a condition met during the last slice of events still
  // counts as done even when the time has run out.
  return done();
}

// A command is skipped when its id is one of the frame's own commands, or when its menu path
// begins with the debug menu; rfind from position 0 can only match at the start, so it is a prefix
// test.
bool FrameOrDebug(const CommandDef& d) {
  return kFrameCommands.count(d.id) > 0 || d.menu.rfind(std::string(shell::kMenuDebug), 0) == 0;
}

// Closes every modal dialog that opens while it watches and counts them. A dialog that asks
// before it goes (the setup wizard's "quit now?") is answered Yes.
class ModalCloser {
 public:
  // Polls every 20 ms for as long as the closer lives, and stops when it is destroyed because the
  // timer is a member. The lambda keeps a reference to prompts, so the prompts must outlive the
  // closer.
  explicit ModalCloser(ScriptedPrompts& prompts) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, &prompts] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      // A widget is counted only when it differs from the one handled last, so a dialog that is
      // still up on the next tick is not counted twice.
      if (modal != last_) ++seen;
      last_ = modal;
      // Yes is the default only while the dialog is being dismissed, so a question it asks on the
      // way out is answered Yes. Every other prompt falls back to No, which is the default that
      // Open sets.
      prompts.SetDefaultAnswer(Answer::Yes);
      // A QDialog is rejected, so its exec() returns and the command that opened it carries on;
      // any other modal widget is simply closed.
      if (auto* d = qobject_cast<QDialog*>(modal))
        d->reject();
      else
        modal->close();
      prompts.SetDefaultAnswer(Answer::No);
    });
    timer_.start();
  }
  // The number of distinct modal widgets dismissed so far. Tests read it before and after a
  // command to tell whether that command opened a dialog.
  int seen = 0;

 private:
  QTimer timer_;
  // A QPointer becomes null once the dialog is deleted, so a later dialog is never mistaken for
  // the one handled last.
  QPointer<QWidget> last_;
};

class CommandMapTest : public WindowFixture, public ::testing::Test {
 protected:
  // No becomes the default before Start runs, so any question asked while the window comes up is
  // refused.
  ui::TfrmMirabookMain& Open() {
    Prompts().SetDefaultAnswer(Answer::No);
    ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
    // Nothing is ever started from here.
    w.startProgram = [this](const QString& program, const QStringList& args) {
      // Records the program and its arguments joined by spaces; for example, qxutility with args
      // {"--data-root","R","--company","C"} is stored as "qxutility --data-root R --company C".
      // UtilityLaunch then checks this string with startsWith and endsWith.
      started.push_back(program + QStringLiteral(" ") + args.join(QLatin1Char(' ')));
      return startSucceeds;
    };
    return w;
  }

  // Processing events lets the closed windows go before the next count. Clearing the prompts means
  // each command is judged only on its own messages.
  void CloseAll(ui::TfrmMirabookMain& w) {
    w.Workspace()->closeAllSubWindows();
    QApplication::processEvents();
    Prompts().Clear();
  }

  // Returns the first command whose caption matches exactly, including its & accelerator and any
  // trailing space; nullptr lets callers skip a caption that is not registered.
  const CommandDef* ByCaption(std::string_view caption) {
    for (const auto& d : commands.Map().All())
      if (d.caption == caption) return &d;
    return nullptr;
  }

  // Counts every sub window of the MDI area.
  int Children(ui::TfrmMirabookMain& w) {
    return static_cast<int>(w.Workspace()->subWindowList().size());
  }

  std::vector<QString> started;
  // When false, every launch the frame attempts is reported to it as failed.
  bool startSucceeds = true;
};

TEST_F(CommandMapTest, EveryCommandOpensItsScreenOnceOrSaysWhyNot) {
  ui::TfrmMirabookMain& w = Open();
  ModalCloser modal(Prompts());
  int checked = 0;
  for (const CommandDef& d : commands.Map().All()) {
    // Frame and debug commands open no screen of the books, so none of the checks below apply to
    // them.
    if (FrameOrDebug(d)) continue;
    SCOPED_TRACE(d.id + " \"" + d.caption + "\"");
    CloseAll(w);
    const int modalsBefore = modal.seen;
    w.Invoke(d.id);
    QApplication::processEvents();
    const int opened = Children(w);
    // A rise in the closer's count means this command opened at least one modal dialog.
    const bool dialog = modal.seen > modalsBefore;
    const auto texts = Prompts().Texts();
    // No prompt may carry the placeholder text "not available yet".
    for (const auto& t : texts) EXPECT_EQ(t.find("not available yet"), std::string::npos) << t;
    // Each command must show at least one effect: a child window, a modal dialog, or a prompt
    // explaining its precondition.
    EXPECT_TRUE(opened > 0 || dialog || !texts.empty()) << "nothing happened";
    EXPECT_TRUE(started.empty());
    ++checked;
    // Only commands that opened a child window are checked for being brought forward when chosen
    // again.
    if (opened == 0) continue;

    // Chosen again: no second window; the screen is brought forward.
    QMdiSubWindow* first = w.Workspace()->activeSubWindow();
    ASSERT_NE(first, nullptr);
    // A command with a task name must show it in the action panel, prefixed with the program name.
    if (!d.task.empty())
      EXPECT_EQ(w.ActionPanelText(),
                QStringLiteral("Mirabook Accounting - %1").arg(QString::fromStdString(d.task)));
    // Opening another screen first makes the final check meaningful: the first window must come
    // back to the front, not merely stay in front.
    w.Invoke("ChartofAccounts1");  // something else in front first
    QApplication::processEvents();
    const int withOther = Children(w);
    w.Invoke(d.id);
    QApplication::processEvents();
    EXPECT_EQ(Children(w), withOther);
    EXPECT_EQ(w.Workspace()->activeSubWindow(), first);
  }
  // A floor on coverage, so an empty or shrunken registry cannot pass silently.
  EXPECT_GT(checked, 30);
}

// What a screen itself says when it opens on books that give it nothing to do; the command
// reached it.
const std::set<std::string> kScreenRefusals = {"You must create a vendor before using this module.",
                                               "You must create a client before using this module.",
                                               "There are no bills to pay.",
                                               "There are no checks to be printed"};

TEST_F(CommandMapTest, EveryTasksEntryNamesItsTaskAndOpensItsScreenOnASingleClick) {
  ui::TfrmMirabookMain& w = Open();
  ModalCloser modal(Prompts());
  QListWidget* tasks = w.TasksBar();
  ASSERT_GT(tasks->count(), 10);
  for (int i = 0; i < tasks->count(); ++i) {
    QListWidgetItem* item = tasks->item(i);
    // Each entry carries its command id in Qt::UserRole; entries without an id are skipped.
    const std::string id = item->data(Qt::UserRole).toString().toStdString();
    if (id.empty()) continue;
    const CommandDef* d = commands.Map().Find(id);
    ASSERT_NE(d, nullptr);
    SCOPED_TRACE(id);
    EXPECT_FALSE(d->task.empty()) << "a Tasks entry names its task in the action panel";
    CloseAll(w);
    const int modalsBefore = modal.seen;
    emit tasks->itemClicked(item);
    QApplication::processEvents();
    // The Data Utilities entry only asks its question. The default answer set in Open is No, so
    // nothing is started and the loop moves on.
    const bool launcher = id == "Backup1";
    if (launcher) {
      // Answered No: nothing is started and the window stays.
      EXPECT_EQ(
          Prompts().LastText(),
          "In order to launch Data Utilities, Mirabook Accounting must be closed. Close now?");
      continue;
    }
    // Besides a window or a dialog, one of the screen's own refusals also counts as having reached
    // the screen.
    EXPECT_TRUE(Children(w) > 0 || modal.seen > modalsBefore ||
                kScreenRefusals.count(Prompts().LastText()) > 0)
        << Prompts().LastText();

    // A double click opens nothing more and says how to use the bar.
    const int before = Children(w);
    Prompts().Clear();
    // The double click comes after the single click and must not add a window.
    emit tasks->itemDoubleClicked(item);
    EXPECT_EQ(Prompts().LastText(), "Please use a Single Click with the mouse to open this item.");
    EXPECT_EQ(Children(w), before);
  }
}

// The precondition of each command and its message, by caption; commands not registered yet
// are left out (see CommandsOfTheMapAreAllThere).
struct Precondition {
  // Either "empty chart", meaning the chart table is emptied, or the name of a table that is
  // dropped.
  const char* setup;  // "empty chart", or the table that is missing
  const char* caption;
  const char* message;
};

constexpr const char* kChart =
    "You must create a chart of accounts before you can use this section.";
constexpr const char* kNoActivity = "There is no activity to report";
// Captions must match the registry exactly, trailing spaces included; a caption that is not
// registered is skipped by ByCaption.
const Precondition kPreconditions[] = {
    {"empty chart", "Cash &Disbursements ", kChart},
    {"empty chart", "&Cash Receipts ", kChart},
    {"empty chart", "&Make Deposit", kChart},
    {"empty chart", "&Journal Entries", kChart},
    {"empty chart", "&Vendor Invoices", kChart},
    {"empty chart", "Client &Billing", kChart},
    {"empty chart", "Pa&y Bills", kChart},
    {"empty chart", "&Print Checks", kChart},
    {"empty chart", "&Budgets", kChart},
    {"empty chart", "Control &Registers", kChart},
    {"empty chart", "&Journal Register", kChart},
    {"empty chart", "&Recurring Entries", kChart},
    {"empty chart", "&Vendors", kChart},
    {"empty chart", "&Clients", kChart},
    {"qxVendor_V1", "&Vendor Invoices",
     "You must create some vendors before entering vendor invoices."},
    {"qxReceivable_V1", "Client &Billing",
     "You must create some clients to enter revenue journal entries"},
    {"BillInfo_V1", "AP &Aging", kNoActivity},
    {"BillInfo_V1", "AP &Detail By Selected Vendor", kNoActivity},
    {"BillInfo_V1", "AP &Subsidiary", kNoActivity},
    {"BillInfo_V1", "&1099s", kNoActivity},
    {"BillInfo_V1", "&Vendor Invoices Journal", kNoActivity},
    {"RevenueInfo", "AR &Aging", kNoActivity},
    {"RevenueInfo", "AR &Billing", kNoActivity},
    {"RevenueInfo", "AR &Detail By Selected Client", kNoActivity},
    {"RevenueInfo", "AR &Subsidiary", kNoActivity},
    {"RevenueInfo", "Revenue &Journal", kNoActivity},
    {"qxBudgets_V1", "&Budget Reports", "You must set up budgets before opening this report."},
    {"qxCOAInfo_V1", "Fund Balance Reports", "There is no activity to report."},
    {"qxReceivable_V1", "Client &Detail List", "You must add clients before running this report"},
    {"qxReceivable_V1", "Client &Summary List", "You must add clients before running this report"},
    {"qxVendor_V1", "Vendor D&etail List", "You must add vendors before running this report"},
    {"qxVendor_V1", "Vendor S&ummary List", "You must add vendors before running this report"},
};

TEST_F(CommandMapTest, EachPreconditionShowsItsMessageAndOpensNothing) {
  ui::TfrmMirabookMain& w = Open();
  ModalCloser modal(Prompts());
  int checked = 0;
  // The damage accumulates and is never restored, so each setup runs on books that have already
  // lost everything removed by the setups before it.
  for (const char* setup : {"qxVendor_V1", "qxReceivable_V1", "BillInfo_V1", "RevenueInfo",
                            "qxBudgets_V1", "empty chart", "qxCOAInfo_V1"}) {
    // Each setup takes away one thing more; the chart goes last, as every other test asks
    // for it first.
    if (std::string_view(setup) == "empty chart") {
      // The chart table is emptied rather than dropped, so it still exists with no rows.
      Books().Execute("DELETE FROM \"qxCOAInfo_V1\"");
    } else if (Books().TableExists(setup)) {
      Books().DropTable(setup);
    }
    for (const Precondition& p : kPreconditions) {
      if (std::string_view(p.setup) != setup) continue;
      const CommandDef* d = ByCaption(p.caption);
      if (!d) continue;
      SCOPED_TRACE(std::string(setup) + ": " + p.caption);
      CloseAll(w);
      const int modalsBefore = modal.seen;
      w.Invoke(d->id);
      QApplication::processEvents();
      EXPECT_TRUE(Prompts().Saw(p.message)) << Prompts().LastText();
      EXPECT_EQ(Children(w), 0);
      // A precondition answers with a prompt only, never with a modal dialog.
      EXPECT_EQ(modal.seen, modalsBefore);
      ++checked;
    }
  }
  // At least 17 precondition rows must have been checked, so the test fails if most captions stop
  // resolving.
  EXPECT_GE(checked, 17);
}

// Each entry-screen kind must be known to the shared form dispatcher; the caption names the
// failing kind.
TEST_F(CommandMapTest, TheScreenDispatcherReachesEveryEntryScreen) {
  ui::TfrmMirabookMain& w = Open();
  using banking::FormKind;
  for (FormKind k : {FormKind::CashDisbursements, FormKind::VendorInvoices, FormKind::ClientBilling,
                     FormKind::CashReceipts, FormKind::GeneralJournal, FormKind::Deposit})
    EXPECT_TRUE(ui::SharedIntfForms(w).HasForm(k)) << banking::FormCaption(k);
}

TEST_F(CommandMapTest, AnEmptyVendorTableStillReachesVendorInvoices) {
  ui::TfrmMirabookMain& w = Open();
  ASSERT_TRUE(Books().TableExists("qxVendor_V1"));
  // The table exists but holds no rows, unlike the dropped table in kPreconditions.
  ASSERT_TRUE(Books().ScalarValue("SELECT 1 FROM \"qxVendor_V1\" LIMIT 1").IsEmpty());
  w.Invoke(ByCaption("&Vendor Invoices")->id);
  QApplication::processEvents();
  // The command lets it through; the screen itself then finds no vendor of its payables
  // account and closes.
  EXPECT_FALSE(Prompts().Saw("You must create some vendors before entering vendor invoices."));
  // The message comes from the screen itself, which proves the command reached it.
  EXPECT_TRUE(Prompts().Saw("You must create a vendor before using this module."));
}

TEST_F(CommandMapTest, RecurringEntriesWaitForTheJournalRegisterToClose) {
  ui::TfrmMirabookMain& w = Open();
  w.Invoke("GeneralJournalRegister1");
  QApplication::processEvents();
  ASSERT_EQ(Children(w), 1);
  Prompts().Clear();
  w.Invoke("RecurringEntries1");
  QApplication::processEvents();
  EXPECT_EQ(Prompts().LastText(), "General Journal Register must be closed.");
  EXPECT_EQ(Children(w), 1);
  // Closing the register clears its mark.
  CloseAll(w);
  w.Invoke("RecurringEntries1");
  QApplication::processEvents();
  EXPECT_FALSE(Prompts().Saw("General Journal Register must be closed."));
}

TEST_F(CommandMapTest, ReportLaunchersTakeTheirSizes) {
  ui::TfrmMirabookMain& w = Open();
  ModalCloser modal(Prompts());
  const std::pair<const char*, QSize> sizes[] = {{"Fund Balance Reports", {751, 391}},
                                                 {"&Budget Reports", {751, 391}},
                                                 {"Financial Statements", {751, 391}},
                                                 {"New Budget Reports", {751, 391}},
                                                 {"&Set Manager", {778, 578}},
                                                 {"General &Ledger Activity", {777, 265}},
                                                 {"&1099s", {623, 402}}};
  // Every table the launchers look for is there.
  for (const char* t : {"BillInfo_V1", "qxBudgets_V1"}) Services().CreateTableIfNeeded(t);
  for (const auto& [caption, size] : sizes) {
    const CommandDef* d = ByCaption(caption);
    if (!d) continue;
    SCOPED_TRACE(caption);
    CloseAll(w);
    w.Invoke(d->id);
    QApplication::processEvents();
    QMdiSubWindow* sub = w.FindChild(QString::fromStdString(d->id));
    ASSERT_NE(sub, nullptr) << Prompts().LastText();
    // Either the sub window or its widget may carry the size, since the sub window's frame makes
    // it larger than its widget.
    EXPECT_TRUE(sub->size() == size || sub->widget()->size() == size)
        << sub->size().width() << "x" << sub->size().height();
  }
}

// The launch of the three maintenance programs from the program's folder.
class UtilityLaunch : public CommandMapTest {
 protected:
  // Writes a small shell script under each program name in the temp folder, so the frame finds a
  // file for each utility.
  void SetUp() override {
    for (const char* p : {"qxutility", "RebalanceFunds", "RebuildIndexes"})
      std::ofstream(programs.Path() / p) << "#!/bin/sh\n";
  }
  TempDir programs;
};

TEST_F(UtilityLaunch, NoLeavesEverythingAndYesClosesTheWindowsStartsTheProgramAndQuits) {
  struct Case {
    const char* id;
    const char* program;
    const char* question;
  };
  const Case cases[] = {
      {"Backup1", "qxutility", "In order to launch Data Utilities, %s must be closed. Close now?"},
      {"RebalanceFunds1", "RebalanceFunds",
       "In order to launch Rebalance Funds Utility, %s must be closed. Close now?"},
      {"RebuildIndexes1", "RebuildIndexes",
       "In order to launch Rebuild Indexes Utility, %s must be closed. Close now?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ui::TfrmMirabookMain& w = Open();
    w.SetProgramDirectory(QString::fromStdString(programs.Path().string()));
    // ApplyAccess must run after the folder is set, so the command's enabled state reflects the
    // files found there.
    w.Form().ApplyAccess();
    ASSERT_TRUE(w.CommandAction(c.id)->isEnabled());
    w.Invoke("ChartofAccounts1");
    QApplication::processEvents();
    Prompts().Clear();
    // Refusing the first question must leave the chart window open, start nothing and not ask to
    // quit.
    Prompts().AnswerNo();
    w.Invoke(c.id);
    QApplication::processEvents();
    EXPECT_EQ(Prompts().LastText(), Sprintf(c.question, "Mirabook Accounting"));
    EXPECT_EQ(Children(w), 1);
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(w.QuitRequested());

    // The two queued answers are used in order: the first agrees to the launch, the second to
    // closing the open windows.
    Prompts().AnswerYes();  // launch
    Prompts().AnswerYes();  // close the open windows
    w.Invoke(c.id);
    QApplication::processEvents();
    EXPECT_EQ(Children(w), 0);
    ASSERT_EQ(started.size(), 1u);
    // The recorded command line must start with the program's full path followed by --data-root
    // and end with --company and the company's subfolder.
    EXPECT_TRUE(
        started.front().startsWith(QString::fromStdString((programs.Path() / c.program).string()) +
                                   QStringLiteral(" --data-root ")));
    EXPECT_TRUE(started.front().endsWith(QStringLiteral("--company ") +
                                         QString::fromStdString(Services().SubDirectory())));
    // The quit request can come later than the invoke, so the test waits up to five seconds for
    // it.
    EXPECT_TRUE(WaitFor([&] { return w.QuitRequested(); }, 5000));
    started.clear();
    // Each case starts on a fresh window and a fresh command registry, because the previous window
    // has asked to quit.
    window.reset();
    commands = ui::CommandRegistry();
  }
}

TEST_F(UtilityLaunch, AProgramThatDoesNotStartIsToldAndTheWindowStays) {
  ui::TfrmMirabookMain& w = Open();
  w.SetProgramDirectory(QString::fromStdString(programs.Path().string()));
  // Every launch attempt is now reported as failed.
  startSucceeds = false;
  Prompts().AnswerYes();
  w.Invoke("Backup1");
  // Data Utilities is tried twice.
  EXPECT_EQ(started.size(), 2u);
  EXPECT_EQ(Prompts().LastText(), "Cannot open data utilities.");
  started.clear();
  Prompts().AnswerYes();
  w.Invoke("RebuildIndexes1");
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(Prompts().LastText(), "Cannot open data Rebuild Indexes Utility.");
  // After a failed launch the program must not ask to quit, even after 400 ms.
  EXPECT_FALSE(WaitFor([&] { return w.QuitRequested(); }, 400));
}

TEST_F(UtilityLaunch, DataUtilitiesIsDisabledWithoutItsProgram) {
  ui::TfrmMirabookMain& w = Open();
  // The folder "none" holds no program, so once access is applied Data Utilities is disabled.
  w.SetProgramDirectory(QString::fromStdString((programs.Path() / "none").string()));
  w.Form().ApplyAccess();
  EXPECT_FALSE(w.CommandAction("Backup1")->isEnabled());
  w.SetProgramDirectory(QString::fromStdString(programs.Path().string()));
  w.Form().ApplyAccess();
  EXPECT_TRUE(w.CommandAction("Backup1")->isEnabled());
}

// Every command of the map, by caption.
TEST(CommandMapCatalog, CommandsOfTheMapAreAllThere) {
  // A registry built directly from the program's commands, with no window or fixture involved.
  ui::CommandRegistry registry;
  ui::RegisterProgramCommands(registry);
  const char* const all[] = {"&Change Company ...",
                             "Setup &Wizard",
                             "Company &Information",
                             "&Data Utilities",
                             "Chart of &Accounts",
                             "&Budgets",
                             "Control &Registers",
                             "&Journal Register",
                             "&Vendors",
                             "&Clients",
                             "&Other Names",
                             "Client &Detail List",
                             "Client &Summary List",
                             "Vendor D&etail List",
                             "Vendor S&ummary List",
                             "Cash &Disbursements ",
                             "&Cash Receipts ",
                             "&Make Deposit",
                             "&Journal Entries",
                             "&Vendor Invoices",
                             "Client &Billing",
                             "Pa&y Bills",
                             "&Print Checks",
                             "&Bank Reconciliation",
                             "&Recurring Entries",
                             "Boo&ks Closing",
                             "&Jobs To Do",
                             "&Rebalance Funds",
                             "Rebuild Indexes",
                             "&Point of Entry Setup",
                             "&Allocation Worksheet",
                             "&Reports",
                             "Allocated Budgets",
                             "&Trial Balance",
                             "Cash &Disbursements Journal",
                             "Cash &Receipts Journal",
                             "&General Journal",
                             "&Vendor Invoices Journal",
                             "Revenue &Journal",
                             "General &Ledger Activity",
                             "&Set Manager",
                             "Financial Statements",
                             "Fund Balance Reports",
                             "New Budget Reports",
                             "&Budget Reports",
                             "Due To/Due From &Journal Entries",
                             "Due To/Due From &Other Funds Source Entries",
                             "AP &Aging",
                             "AP &Detail By Selected Vendor",
                             "AP &Subsidiary",
                             "&1099s",
                             "AR &Aging",
                             "AR &Billing",
                             "AR &Detail By Selected Client",
                             "AR &Subsidiary"};
  // Not registered yet: the allocated budgets screen is still being added by its module.
  const std::set<std::string> pending = {"Allocated Budgets"};
  for (const char* caption : all) {
    bool found = false;
    for (const auto& d : registry.Map().All()) found = found || d.caption == caption;
    // Pending captions are still looked up but are not required to be found.
    if (!pending.count(caption)) EXPECT_TRUE(found) << caption;
  }
}

}  // namespace
}  // namespace mb::test
