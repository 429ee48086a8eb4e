// Every window from the keyboard alone: each window (in each of its tabs and pages) is opened
// offscreen on a small company, Tab is pressed until the focus comes back to where it
// started, and every enabled, visible input must have been reached on the way; the
// mnemonics (&-letters) shown at one time in a window must differ.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <map>
#include <set>

#include "company/to_do_manager.h"
#include "journal/linking/account_linker.h"
#include "ui/accounts/chart_of_accounts_window.h"
#include "ui/accounts/coa_setup_window.h"
#include "ui/accounts/coa_wizard_window.h"
#include "ui/accounts/copy_links_window.h"
#include "ui/accounts/new_linker_window.h"
#include "ui/accounts/segment_edit_dialog.h"
#include "ui/company/company_wizard_window.h"
#include "ui/shell/calculator_window.h"
#include "ui/shell/company_information_dialog.h"
#include "ui/shell/debug_windows.h"
#include "ui/shell/error_message_window.h"
#include "ui/shell/journal_windows.h"
#include "ui/shell/logon_dialog.h"
#include "ui/shell/open_organization_dialog.h"
#include "ui/shell/security_dialog.h"
#include "ui/shell/to_do_windows.h"
#include "window_fixture.h"

namespace mb::test {
namespace {

// Follows focus proxies to the widget that really takes focus. A widget with a proxy is therefore
// never counted itself, because IsInput requires Target(w) == w.
QWidget* Target(QWidget* w) {
  while (w && w->focusProxy()) w = w->focusProxy();
  return w;
}

// Builds a readable name for failure messages from the class name, then "#objectName", a button's
// text in quotes and a line edit's placeholder in brackets, each added only when present.
QString Describe(QWidget* w) {
  QString d = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) d += QLatin1Char('#') + w->objectName();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) d += QStringLiteral(" \"%1\"").arg(b->text());
  if (auto* l = qobject_cast<QLineEdit*>(w); l && !l->placeholderText().isEmpty())
    d += QStringLiteral(" [%1]").arg(l->placeholderText());
  return d;
}

// An input the user can reach with Tab: takes Tab focus, shown, enabled, in this window.
bool IsInput(QWidget* w, QWidget* window) {
  // Scroll bars are left out even when they take Tab focus, and widgets that belong to another
  // top-level window, such as an open child dialog, do not count for this one.
  if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus)) return false;
  if (!w->isVisible() || !w->isEnabled() || qobject_cast<QScrollBar*>(w)) return false;
  return Target(w) == w;
}

// Presses Tab from the window's first input until the focus is back there; the inputs
// reached, in order. Sets `trapped` when Tab stops moving the focus.
std::vector<QWidget*> WalkTabs(QWidget* window, QString& trapped) {
  // Pending show and layout events are handled first, so visibility and the focus chain are
  // settled before they are read.
  QApplication::processEvents();
  QWidget* first = nullptr;
  // The first input is found by going round the focus chain from the window back to itself, so tab
  // order, not child order, decides where the walk starts.
  for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
    if (IsInput(w, window)) {
      first = w;
      break;
    }
  if (!first) return {};
  first->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> reached;
  // At most 300 presses are made, so a window with more inputs stops early and reports the rest as
  // unreached.
  for (int i = 0; i < 300; ++i) {
    QWidget* at = Target(window->focusWidget());
    if (!at) break;
    // Coming back to first ends a full round; the i > 0 guard lets the first pass record first
    // itself.
    if (i > 0 && at == first) break;
    // Reaching an input already seen, other than first, means Tab cycles round a subset of the
    // window.
    if (std::find(reached.begin(), reached.end(), at) != reached.end()) {
      trapped = Describe(at);  // Tab goes round a part of the window only
      break;
    }
    reached.push_back(at);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent delivers the key to the focused widget synchronously, then processEvents lets any
    // deferred focus change land before the next read.
    QApplication::sendEvent(at, &tab);
    QApplication::processEvents();
    // If the focus has not moved, the widget handled Tab itself, and the walk stops there.
    if (Target(window->focusWidget()) == at) {
      trapped = Describe(at);
      break;
    }
  }
  return reached;
}

// The character after a single '&', lower-cased, or 0.
QChar Mnemonic(const QString& text) {
  // Example: "&&Save &As" skips the escaped "&&" and returns 'a'. "Save&" has nothing after its
  // '&', so it gives a null QChar.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

// Mnemonics active now in the window, each with the texts that carry it.
std::map<QChar, QStringList> Mnemonics(QWidget* window) {
  std::map<QChar, QStringList> out;
  const auto add = [&](const QString& text) {
    if (const QChar m = Mnemonic(text); !m.isNull()) out[m] << text;
  };
  // Only visible widgets of this top-level window count, so hidden pages and other windows cannot
  // clash. A label counts only when it has a buddy, the widget its mnemonic moves to.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisible()) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
    if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) add(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
    // Every tab title of a visible tab bar is collected, not only the current tab's.
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
  }
  return out;
}

// Checks the window as it is shown now; `state` names the tab or page in messages.
void CheckKeyboard(QWidget* window, const QString& state) {
  SCOPED_TRACE(state.toStdString());
  // The window is shown first, because IsInput skips hidden widgets and the walk needs a shown
  // window to give focus to.
  window->show();
  QApplication::processEvents();
  QString trapped;
  const auto reached = WalkTabs(window, trapped);
  const std::set<QWidget*> seen(reached.begin(), reached.end());
  // Any input the walk missed fails with its description, plus the widget where Tab got stuck when
  // the walk ended early.
  for (QWidget* w : window->findChildren<QWidget*>())
    if (IsInput(w, window) && !seen.count(w))
      ADD_FAILURE() << "Tab never reaches " << Describe(w).toStdString()
                    << (trapped.isEmpty() ? "" : ", it stays in " + trapped.toStdString());
  // Each mnemonic letter must be carried by exactly one text.
  for (const auto& [m, texts] : Mnemonics(window))
    EXPECT_EQ(texts.size(), 1) << "Alt+" << QString(m).toStdString() << " is shared by "
                               << texts.join(QStringLiteral(", ")).toStdString();
}

// Each page is made current in turn, because the inputs of a hidden page are not visible and so
// are only checked while their tab is current.
void CheckEachTab(QWidget* window, QTabWidget* tabs, const QString& name) {
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    CheckKeyboard(window, name + QStringLiteral(" / ") + tabs->tabText(i));
  }
}

class KeyboardTest : public WindowFixture, public ::testing::Test {};

TEST_F(KeyboardTest, ShellDialogs) {
  ui::TfrmLogon logon(
      [](const std::string&, const std::string&) { return shell::LogonVerdict::GiveUp; },
      QStringLiteral("alice"));
  CheckKeyboard(&logon, QStringLiteral("Log On"));
  ui::TfrmNewPassword password(
      QStringLiteral("Add User"), QStringLiteral("intro"), QString(), Prompts(),
      [](const std::string&, const std::string&) { return shell::LogonVerdict::GiveUp; });
  CheckKeyboard(&password, QStringLiteral("Add User"));

  ASSERT_EQ(security.LogOn("alice", "alice-pw"), shell::LogonResult::Ok);
  ui::TfrmSecurity sec(security, Prompts(), false);
  CheckEachTab(&sec, sec.Tabs(), QStringLiteral("Security"));

  ui::TfrmCompanyInformation info(Services(), [] {});
  CheckEachTab(&info, info.Tabs(), QStringLiteral("Company Information"));

  Create("River Trust");
  ui::TfrmOpenOrganization open(Services().ListCompanies());
  CheckKeyboard(&open, QStringLiteral("Open Organization"));

  company::TdmToDoManager manager(Services(), {});
  ui::TfrmToDoList list(manager, Prompts());
  CheckKeyboard(&list, QStringLiteral("To Do List"));
  // The item window works on the loaded list, so a row is appended before it is built and
  // cancelled once it has been checked.
  manager.LoadList();
  manager.List().Append();
  ui::TfrmToDoItem item(manager.List(), Prompts());
  CheckKeyboard(&item, QStringLiteral("To Do Item"));
  manager.List().Cancel();

  ui::TfrmCalculator calculator;
  CheckKeyboard(&calculator, QStringLiteral("Calculator"));
  ui::TfrmErrorMessage errors("Mirabook Accounting", "1.0", "help@example.org", Prompts(),
                              [](const QUrl&) { return true; });
  errors.Add("Disk full", "btnSave");
  CheckKeyboard(&errors, QStringLiteral("Error"));
  ui::TfrmSql sql(Services().CompanyDirectory(), Prompts());
  CheckKeyboard(&sql, QStringLiteral("SQL"));
  ui::TfrmJrnlClassTranslator translator;
  CheckKeyboard(&translator, QStringLiteral("Journal Class Translator"));
  ui::TfrmRebuildFundBalancing rebuild(Services());
  CheckKeyboard(&rebuild, QStringLiteral("Rebuild Fund Balancing"));
}

TEST_F(KeyboardTest, ChartWindows) {
  journal::TAccountLinker linker(Services());
  ui::TfrmChartOfAccounts chart(Services(), linker, Prompts());
  CheckKeyboard(&chart, QStringLiteral("Chart of Accounts"));

  ui::TfrmCOASetup setup(Services(), Prompts());
  CheckKeyboard(&setup, QStringLiteral("Segment Setup"));
  bool edited = false;
  // NewSegment hands its segment edit dialog to runDialog. Replacing it lets the test check the
  // dialog while it exists and return Rejected instead of blocking in a modal loop; edited proves
  // the hook ran.
  setup.runDialog = [&](ui::TfrmSegmentEdit& d) {
    CheckKeyboard(&d, QStringLiteral("Segment Edit"));
    edited = true;
    return int(QDialog::Rejected);
  };
  setup.NewSegment();
  EXPECT_TRUE(edited);

  ui::TfrmNewLinker link(linker, Prompts());
  CheckKeyboard(&link, QStringLiteral("Link Accounts"));
  ui::TfrmCopyLinks copy(linker, Prompts());
  CheckKeyboard(&copy, QStringLiteral("Copy Linked Segments"));

  ui::TfrmCOAWizard builder(Services(), linker, Prompts());
  CheckKeyboard(&builder, QStringLiteral("Builder"));
  for (auto task :
       {journal::BuilderTask::Define, journal::BuilderTask::Link, journal::BuilderTask::Copy}) {
    // Each task button opens a tool inside the builder, checked under the window's title. done is
    // invoked by name to close the tool before the next task.
    builder.TaskButton(task)->click();
    ASSERT_NE(builder.Tool(), nullptr);
    CheckKeyboard(&builder, builder.windowTitle());
    QMetaObject::invokeMethod(builder.Tool(), "done");
    QApplication::processEvents();
  }
}

TEST_F(KeyboardTest, SetupWizardPages) {
  CompanyFixture fresh;
  ui::TfrmCompanyWizard w(fresh.Services(), {});
  w.show();
  // The company name is typed first and textEdited emitted by hand, since setText alone does not
  // emit it.
  w.CompanyNameEdit()->setText(QStringLiteral("Hope House"));
  emit w.CompanyNameEdit()->textEdited(w.CompanyNameEdit()->text());
  for (int page = 0; page < company::kWizardPageCount; ++page) {
    // The page index must follow the loop, so a Next that did not advance stops the test here.
    ASSERT_EQ(w.Module().CurrentPage(), page);
    CheckKeyboard(&w, QString::fromStdString(company::TdmCompanyWizard::PageCaptions()[page]));
    if (page == company::kDefineAccountNumbersPage) {
      // With a second cost center in use, its name box joins the walk.
      w.SizeEdit(3)->setText(QStringLiteral("00"));
      emit w.SizeEdit(3)->textEdited(QStringLiteral("00"));
      CheckKeyboard(&w, QStringLiteral("Define Account Numbers, two cost centers"));
    }
    // There is no Next on the last page; the walk ends there.
    if (page + 1 < company::kWizardPageCount) w.NextButton()->click();
  }
  // Yes is queued for any question Cancel asks before the wizard closes.
  fresh.Prompts().AnswerYes();
  w.CancelButton()->click();
}

}  // namespace
}  // namespace mb::test
