// The main window: the frame in which every screen opens as a child window.
//
// It holds the menu and the Tasks bar built from the command map, the action panel that
// names the task in progress, and the status bar (user name, progress bar, progress
// message, version). The rules it follows (log-on, rights, first showing, closing) are
// shell::MainForm's; this class shows what they decide.
//
// Operations for the screens of other modules:
//   ShowTask("Cash Receipts")     "<task caption> - Cash Receipts" in the action panel
//   OpenChild(key, create)        opens a child window once, later brings it forward
//   CloseAllChildWindows()        asks, then closes every child window
//   RefreshRegisters()            refreshes every open child that is a RefreshableWindow
//   StatusProgress()              the status-bar progress (also the program's progress)
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "company/company_services.h"
#include "shell/main_form.h"
#include "shell/security.h"
#include "ui/common/status_progress.h"
#include "ui/shell/command_registry.h"

class QAction;
class QDockWidget;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QProgressBar;

namespace mb::ui {

// A child window that shows stored rows and can re-read them (registers).
class RefreshableWindow {
 public:
  virtual ~RefreshableWindow() = default;
  virtual void Refresh() = 0;
};

inline constexpr std::string_view kTaskCaption = "Mirabook Accounting";

// Names the program for the desktop. The display name stays empty on purpose: the window
// system appends a display name to every top-level title that does not already end with it,
// and the main window's caption ("Mirabook Accounting - <company>") begins with the title.
void NameApplication();

class TfrmMirabookMain : public QMainWindow, private shell::MainFrame {
  Q_OBJECT

 public:
  TfrmMirabookMain(company::CompanyServices& services, shell::Security& security,
                   const CommandRegistry& commands, shell::LogonPrompt& logon,
                   QWidget* parent = nullptr);
  ~TfrmMirabookMain() override;

  // Creation: debug mode or the log-on dialog. False: the program ends.
  bool LogOnAtStart();
  // Rights, company, caption, start-up steps, maximised. False: the program ends.
  bool FirstShowing();

  company::CompanyServices& Services() { return services_; }
  Prompts& GetPrompts() { return services_.GetPrompts(); }
  shell::Security& GetSecurity() { return security_; }
  shell::MainForm& Form() { return form_; }
  QMdiArea* Workspace() const { return mdi_; }
  Progress& StatusProgress() { return *progress_; }
  QPrinter& Printer();

  // Names the task in the action panel. The child window activated next takes the task as
  // its own; the panel then follows the active child and shows only the caption when no
  // child window is open.
  void ShowTask(std::string_view task);
  QString ActionPanelText() const;
  QMdiSubWindow* OpenChild(const QString& key, const std::function<QWidget*()>& create);
  QMdiSubWindow* FindChild(const QString& key) const;
  bool CloseAllChildWindows() { return form_.CloseAllChildWindows(); }
  void RefreshRegisters();

  // Runs a command as the menu does: rights first, then the task, then the handler.
  void Invoke(std::string_view id);
  QAction* CommandAction(std::string_view id) const;
  QListWidget* TasksBar() const { return tasks_; }
  QMenu* DebugMenu() const { return debugMenu_; }
  QString UserNameShown() const;

  // The folder of the program's own files, where the maintenance programs lie (the
  // program's folder unless set).
  QString ProgramDirectory() const;
  void SetProgramDirectory(QString dir) { programDirectory_ = std::move(dir); }
  // Starts a separate program without waiting for it; false when it cannot be started.
  // Tests replace `startProgram` to see what would be started.
  bool StartProgram(const QString& program, const QStringList& arguments);
  std::function<bool(const QString& program, const QStringList& arguments)> startProgram;

  // Frame commands.
  void PrinterSetup();
  void LogonDifferentUser();
  void OpenSecurity();
  void ChangeCompany();
  void OpenCompanyInformation();
  void OpenCalculator();
  void OpenHelp();
  void ShowAbout();
  void ArrangeIcons();
  void OpenTableViewer(const QString& title, std::string_view table, bool systemDatabase);
  void OpenSqlWindow();
  void OpenAccountsViewer();

  // Brings the window forward (a second start of the program): restored when minimised,
  // its modal dialog, if any, on top.
  void BringToFront();
  // Ends the program without questions (the user refused to name a company directory, or
  // the setup wizard closed).
  void ForceQuit();
  // ForceQuit was called; the program must not go on to its event loop.
  bool QuitRequested() const { return forceQuit_; }
  // The dialog that opens the opening balances from Company Information; none yet.
  std::function<void(TfrmMirabookMain&)> openOpeningBalances;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // shell::MainFrame
  int ChildWindowCount() const override;
  void CloseChildWindows() override;
  bool HasCommand(std::string_view id) const override;
  void ApplyAccessPlan(const shell::AccessPlan& plan) override;
  void ShowUserName(std::string_view name) override;
  void ShowDebugMenu(bool visible) override;
  void SetCaption(std::string_view caption) override;
  void ShowMaximised() override;

  void BuildMenus();
  // Lists the open child windows at the foot of the Window menu, the active one ticked.
  void ListChildWindows(QMenu* menu);
  QMenu* MenuFor(const std::string& path);
  void UpdateMenuVisibility();
  void BuildStatusBar();
  void TasksClicked(QListWidgetItem* item);
  void TasksDoubleClicked(QListWidgetItem* item);
  // The action panel after a change of active child (nullptr: none active).
  void ChildActivated(QMdiSubWindow* sub);
  void ShowPanelTask(const QString& task);

  company::CompanyServices& services_;
  shell::Security& security_;
  const CommandRegistry& commands_;
  shell::LogonPrompt& logon_;
  shell::MainForm form_;

  QMdiArea* mdi_ = nullptr;
  QLabel* actionPanel_ = nullptr;
  // The task named last; a child window activated for the first time takes it.
  QString currentTask_;
  QDockWidget* tasksDock_ = nullptr;
  QListWidget* tasks_ = nullptr;
  QLabel* userName_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* progressMessage_ = nullptr;
  QLabel* version_ = nullptr;
  QMenu* debugMenu_ = nullptr;
  std::map<std::string, QMenu*> menus_;
  std::map<std::string, QAction*, std::less<>> actions_;
  std::map<QString, QPointer<QMdiSubWindow>> children_;
  std::unique_ptr<ui::StatusProgress> progress_;
  std::unique_ptr<QPrinter> printer_;
  QPointer<QWidget> calculator_;
  QPointer<QWidget> help_;
  QString programDirectory_;
  bool forceQuit_ = false;
};

}  // namespace mb::ui
