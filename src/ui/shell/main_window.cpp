/*
 * Builds the program's main window: an action panel above a workspace of child windows, a Tasks
 * dock, a status bar, and menus built from the command registry. Every menu action and task item
 * goes through Invoke. Invoke looks up the command's definition and handler, asks the frame form
 * whether the command may run, shows its task in the action panel and calls the handler with this
 * window. OpenChild keeps at most one open child for each string key, and each child keeps the
 * task that was current when it was first activated. The frame form runs log-on, access and
 * closing, and calls back through the MainFrame methods here. The constructor sets the services'
 * company-chooser and exit hooks, and the destructor clears them.
 */
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/format.h"
#include "shell/security_admin.h"
#include "ui/common/qt_prompts.h"
#include "ui/shell/calculator_window.h"
#include "ui/shell/company_information_dialog.h"
#include "ui/shell/debug_windows.h"
#include "ui/shell/help_window.h"
#include "ui/shell/open_organization_dialog.h"
#include "ui/shell/security_dialog.h"

namespace mb::ui {

namespace {

// Shown when a task item is double-clicked, since tasks run on a single click.
constexpr std::string_view kSingleClickMessage =
    "Please use a Single Click with the mouse to open this item.";

// The property of a child window that holds its task for the action panel.
constexpr char kTaskProperty[] = "actionPanelTask";

}  // namespace

void NameApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("Mirabook"));
  QGuiApplication::setApplicationDisplayName(QString());
}

// The status bar and menus are built before the registry's steps run, because those steps act on
// this window. Startup steps are queued on the form to run later, and creation steps run at once.
TfrmMirabookMain::TfrmMirabookMain(company::CompanyServices& services, shell::Security& security,
                                   const CommandRegistry& commands, shell::LogonPrompt& logon,
                                   QWidget* parent)
    : QMainWindow(parent),
      services_(services),
      security_(security),
      commands_(commands),
      logon_(logon),
      form_(services, security, commands.Map(), *this) {
  setObjectName(QStringLiteral("frmMirabookMain"));
  setWindowTitle(ToQt(services_.Context().applicationTitle));

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The panel shows the task caption, followed by the current task when there is one.
  actionPanel_ = new QLabel(ToQt(kTaskCaption), central);
  actionPanel_->setObjectName(QStringLiteral("pnlAction"));
  actionPanel_->setStyleSheet(QStringLiteral(
      "QLabel { background: #1f4e79; color: white; font-weight: bold; padding: 6px 10px; }"));
  layout->addWidget(actionPanel_);
  mdi_ = new QMdiArea(central);
  mdi_->setObjectName(QStringLiteral("Workspace"));
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(mdi_, 1);
  setCentralWidget(central);
  // Each change of active child updates the action panel's task.
  connect(mdi_, &QMdiArea::subWindowActivated, this, &TfrmMirabookMain::ChildActivated);

  tasksDock_ = new QDockWidget(QStringLiteral("Tasks"), this);
  tasksDock_->setObjectName(QStringLiteral("TasksBar"));
  tasksDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
  tasks_ = new QListWidget(tasksDock_);
  tasks_->setObjectName(QStringLiteral("lstTasks"));
  tasks_->setMinimumWidth(170);
  connect(tasks_, &QListWidget::itemClicked, this, &TfrmMirabookMain::TasksClicked);
  connect(tasks_, &QListWidget::itemDoubleClicked, this, &TfrmMirabookMain::TasksDoubleClicked);
  tasksDock_->setWidget(tasks_);
  addDockWidget(Qt::LeftDockWidgetArea, tasksDock_);
  // The dock stays hidden until an access plan with tasks arrives.
  tasksDock_->hide();

  BuildStatusBar();
  BuildMenus();

  // These hooks let the services ask this window to pick a company or to quit the program. They
  // capture this window, so the destructor resets them.
  services_.chooseCompany = [this](const std::vector<company::CompanyListEntry>& companies) {
    return TfrmOpenOrganization::Choose(this, companies);
  };
  services_.requestExit = [this] { ForceQuit(); };
  // Each startup step is copied into the queued lambda, so the step stays valid after this loop
  // ends.
  for (const auto& step : commands_.StartupSteps())
    form_.AddStartupStep([this, step] { step(*this); });
  for (const auto& step : commands_.CreationSteps()) step(*this);
  resize(1100, 720);
}

TfrmMirabookMain::~TfrmMirabookMain() {
  // The workspace's children go after this window's own parts; their last activation
  // signal must not reach a half-destroyed window.
  disconnect(mdi_, nullptr, this, nullptr);
  // The hooks point at this window.
  services_.chooseCompany = nullptr;
  services_.requestExit = nullptr;
}

// The user name, progress bar and message sit on the left, and the message stretches. The version
// is a permanent widget on the right. progress_ drives the bar and the message together.
void TfrmMirabookMain::BuildStatusBar() {
  userName_ = new QLabel(this);
  userName_->setObjectName(QStringLiteral("eUserName"));
  userName_->setMinimumWidth(120);
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("eApplicationProgress"));
  progressBar_->setMaximumWidth(200);
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  progressMessage_ = new QLabel(this);
  progressMessage_->setObjectName(QStringLiteral("eApplicationMessage"));
  version_ =
      new QLabel(QStringLiteral("Version %1").arg(ToQt(services_.Context().programVersion)), this);
  version_->setObjectName(QStringLiteral("eVersionInfo"));
  statusBar()->addWidget(userName_);
  statusBar()->addWidget(progressBar_);
  statusBar()->addWidget(progressMessage_, 1);
  statusBar()->addPermanentWidget(version_);
  progress_ = std::make_unique<ui::StatusProgress>(progressBar_, progressMessage_);
}

// Finds a menu by path or makes it. A path with no separator becomes a menu-bar menu. Otherwise
// the parent path's menu is found or made first, and the last part's caption is added under it.
// Each path is made once, cached in menus_, and given the path as its object name.
QMenu* TfrmMirabookMain::MenuFor(const std::string& path) {
  auto it = menus_.find(path);
  if (it != menus_.end()) return it->second;
  QMenu* menu = nullptr;
  const auto slash = shell::LastMenuPathSeparator(path);
  if (slash == std::string::npos) {
    menu = menuBar()->addMenu(ToQt(path));
  } else {
    menu = MenuFor(path.substr(0, slash))
               ->addMenu(ToQt(shell::MenuPartCaption(path.substr(slash + 1))));
  }
  menu->setObjectName(ToQt(path));
  menus_[path] = menu;
  return menu;
}

void TfrmMirabookMain::BuildMenus() {
  const shell::CommandMap& map = commands_.Map();
  // Builds one menu and, through recursion, its submenus. The lambda is a std::function so that it
  // can call itself.
  std::function<void(const std::string&)> fill = [&](const std::string& path) {
    QMenu* menu = MenuFor(path);
    // Submenus sit where their first command's order places them.
    auto subs = map.SubMenus(path);
    size_t nextSub = 0;
    auto commands = map.InMenu(path);
    // Returns the lowest order of any command in the submenu or below it, and INT32_MAX when there
    // is none. Example: for commands at 10 and 30 and a submenu whose lowest is 20, the submenu is
    // filled after 10 and before 30.
    auto subOrder = [&](const std::string& sub) {
      int least = INT32_MAX;
      for (const auto& c : map.All())
        if (c.menu == sub || c.menu.rfind(sub + "/", 0) == 0) least = std::min(least, c.order);
      return least;
    };
    for (const shell::CommandDef* c : commands) {
      while (nextSub < subs.size() && subOrder(subs[nextSub]) < c->order) fill(subs[nextSub++]);
      // No separator opens an empty menu.
      if (c->separatorBefore && !menu->isEmpty()) menu->addSeparator();
      QAction* action = menu->addAction(ToQt(c->caption));
      action->setObjectName(ToQt(c->id));
      if (!c->shortcut.empty()) action->setShortcut(QKeySequence(ToQt(c->shortcut)));
      action->setEnabled(c->enabled);
      if (c->tag) action->setProperty("tag", c->tag);
      const std::string id = c->id;
      // The id is captured by value, and the trigger goes through Invoke, so rights are checked
      // each time the command is chosen.
      connect(action, &QAction::triggered, this, [this, id] { Invoke(id); });
      actions_[c->id] = action;
    }
    while (nextSub < subs.size()) fill(subs[nextSub++]);
  };
  for (const std::string& top : map.TopMenus()) fill(top);
  auto window = menus_.find(std::string(shell::kMenuWindow));
  if (window != menus_.end()) {
    QMenu* menu = window->second;
    // The list of open windows is rebuilt every time the Window menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { ListChildWindows(menu); });
  }
  auto debug = menus_.find(std::string(shell::kMenuDebug));
  if (debug != menus_.end()) {
    debugMenu_ = debug->second;
    // The Debug menu starts hidden. Only ShowDebugMenu shows it, and UpdateMenuVisibility leaves
    // it alone.
    debugMenu_->menuAction()->setVisible(false);
  }
}

// Entries from the last listing, including their separator, carry a marker property and are
// removed first. Then every child is listed in workspace order, and the first nine get a digit
// accelerator. The QPointer makes a click on the entry of a child deleted since the listing do
// nothing.
void TfrmMirabookMain::ListChildWindows(QMenu* menu) {
  static const char* const kListed = "childWindowEntry";
  for (QAction* a : menu->actions())
    if (a->property(kListed).toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  int n = 0;
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (n == 0) menu->addSeparator()->setProperty(kListed, true);
    ++n;
    const QString title =
        sub->windowTitle().isEmpty() ? sub->widget()->windowTitle() : sub->windowTitle();
    QAction* a = menu->addAction(n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(title)
                                        : QStringLiteral("%1 %2").arg(n).arg(title));
    a->setProperty(kListed, true);
    a->setCheckable(true);
    a->setChecked(sub == mdi_->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(sub)] {
      if (!target) return;
      if (target->isMinimized()) target->showNormal();
      mdi_->setActiveSubWindow(target);
    });
  }
}

void TfrmMirabookMain::UpdateMenuVisibility() {
  // A menu whose every command is hidden disappears too.
  for (auto& [path, menu] : menus_) {
    if (menu == debugMenu_) continue;
    bool any = false;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible()) any = true;
    menu->menuAction()->setVisible(any);
  }
}

bool TfrmMirabookMain::LogOnAtStart() { return form_.LogOnAtStart(logon_); }

bool TfrmMirabookMain::FirstShowing() { return form_.FirstShowing(); }

QPrinter& TfrmMirabookMain::Printer() {
  // The printer is made on first use and kept. Settings chosen in Printer Setup therefore carry
  // over to later printing.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void TfrmMirabookMain::ShowTask(std::string_view task) {
  currentTask_ = ToQt(task);
  ShowPanelTask(currentTask_);
}

void TfrmMirabookMain::ShowPanelTask(const QString& task) {
  actionPanel_->setText(task.isEmpty() ? ToQt(kTaskCaption)
                                       : ToQt(kTaskCaption) + QStringLiteral(" - ") + task);
}

void TfrmMirabookMain::ChildActivated(QMdiSubWindow* sub) {
  if (!sub) {
    // The workspace also loses its active child while the frame is inactive (a dialog is
    // up); only an empty workspace clears the panel.
    bool anyOpen = false;
    for (QMdiSubWindow* s : mdi_->subWindowList())
      if (s->isVisible()) anyOpen = true;
    if (!anyOpen) {
      currentTask_.clear();
      ShowPanelTask(currentTask_);
    }
    return;
  }
  // A window opened by a command, or from another window (a preview from its report's
  // window), carries on the task that opened it.
  if (!sub->property(kTaskProperty).isValid()) sub->setProperty(kTaskProperty, currentTask_);
  currentTask_ = sub->property(kTaskProperty).toString();
  ShowPanelTask(currentTask_);
}

QString TfrmMirabookMain::ActionPanelText() const { return actionPanel_->text(); }

QMdiSubWindow* TfrmMirabookMain::FindChild(const QString& key) const {
  auto it = children_.find(key);
  if (it == children_.end()) return nullptr;
  // A closed child waits for its deferred delete outside the workspace: it is gone already.
  QMdiSubWindow* sub = it->second.data();
  // A known key counts only while its child is still in the workspace's list.
  return sub && mdi_->subWindowList().contains(sub) ? sub : nullptr;
}

// An open child with the key is restored if minimised, activated and returned, and create is not
// called. When create returns null, nothing is added and null is returned. The key also becomes
// the child's object name, and the child is deleted when it closes.
QMdiSubWindow* TfrmMirabookMain::OpenChild(const QString& key,
                                           const std::function<QWidget*()>& create) {
  if (QMdiSubWindow* existing = FindChild(key)) {
    if (existing->isMinimized()) existing->showNormal();
    mdi_->setActiveSubWindow(existing);
    existing->raise();
    return existing;
  }
  QWidget* widget = create();
  if (!widget) return nullptr;
  // A screen that chose its size keeps it inside the child window's frame.
  const bool sized = widget->testAttribute(Qt::WA_Resized);
  const QSize wanted = widget->size();
  QMdiSubWindow* sub = mdi_->addSubWindow(widget);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setObjectName(key);
  children_[key] = sub;
  sub->show();
  if (sized) {
    // Next to a maximised child the new one opens maximised too; its own size is then the
    // size it takes when restored (resizing it maximised would leave it small but marked
    // maximised).
    const bool maximised = sub->isMaximized();
    if (maximised) sub->showNormal();
    // The frame grows by the gap between the widget's chosen size and its size inside the frame.
    // Example: chosen 600×400, now 500×300, so the frame grows by 100×100.
    sub->resize(sub->size() + (wanted - widget->size()));
    if (maximised) sub->showMaximized();
  }
  mdi_->setActiveSubWindow(sub);
  return sub;
}

// Only children whose widget is a RefreshableWindow are refreshed.
void TfrmMirabookMain::RefreshRegisters() {
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* r = dynamic_cast<RefreshableWindow*>(sub->widget())) r->Refresh();
}

// An id with no definition or no handler does nothing.
void TfrmMirabookMain::Invoke(std::string_view id) {
  const shell::CommandDef* def = commands_.Map().Find(id);
  const CommandHandler* handler = commands_.Handler(id);
  if (!def || !handler) return;
  if (!form_.MayRun(*def)) {
    // Hidden or disabled commands can still be reached by a shortcut; they stay refused.
    if (def->enabled || form_.DebugMode()) GetPrompts().Information(shell::kNoRightMessage);
    return;
  }
  // Commands without a task of their own (viewers, frame commands) name none, so a window
  // they open does not take over the previous window's task.
  ShowTask(def->task);
  (*handler)(*this);
  // Back to the active child's task once a dialog of the command has closed.
  if (QMdiSubWindow* active = mdi_->currentSubWindow()) {
    // Passing the current child restores its stamped task. Passing null clears the panel when no
    // child is visible.
    ChildActivated(active);
  } else {
    ChildActivated(nullptr);
  }
}

QAction* TfrmMirabookMain::CommandAction(std::string_view id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QString TfrmMirabookMain::UserNameShown() const { return userName_->text(); }

// A set programDirectory_ takes the place of the executable's own directory.
QString TfrmMirabookMain::ProgramDirectory() const {
  return programDirectory_.isEmpty() ? QCoreApplication::applicationDirPath() : programDirectory_;
}

bool TfrmMirabookMain::StartProgram(const QString& program, const QStringList& arguments) {
  // A set startProgram hook does the launch instead. Otherwise only an executable file is started,
  // detached from this process.
  if (startProgram) return startProgram(program, arguments);
  return QFileInfo(program).isExecutable() && QProcess::startDetached(program, arguments);
}

void TfrmMirabookMain::TasksClicked(QListWidgetItem* item) {
  const QString id = item->data(Qt::UserRole).toString();
  // Separator items carry no command id, so a click on them does nothing.
  if (!id.isEmpty()) Invoke(FromQt(id));
}

void TfrmMirabookMain::TasksDoubleClicked(QListWidgetItem* item) {
  if (!item->data(Qt::UserRole).toString().isEmpty()) GetPrompts().Warning(kSingleClickMessage);
}

// --- shell::MainFrame ------------------------------------------------------------------

int TfrmMirabookMain::ChildWindowCount() const {
  return static_cast<int>(mdi_->subWindowList().size());
}

void TfrmMirabookMain::CloseChildWindows() {
  // A child that refuses to close stays visible, keeps its place in the list and is still counted.
  mdi_->closeAllSubWindows();
  // Windows close with a deferred delete; forget them now so counts are right at once.
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (!sub->isVisible()) mdi_->removeSubWindow(sub);
}

bool TfrmMirabookMain::HasCommand(std::string_view id) const { return actions_.count(id) > 0; }

// A command is enabled only when the plan enables it and the registry reports it available for
// this window. The task list is rebuilt from the plan. Each item keeps its slot's entry under
// Qt::UserRole + 1. Separators cannot be selected, are centred and carry no command id. An empty
// task list hides the dock.
void TfrmMirabookMain::ApplyAccessPlan(const shell::AccessPlan& plan) {
  for (const auto& c : plan.commands) {
    if (QAction* a = CommandAction(c.id)) {
      a->setVisible(c.visible);
      a->setEnabled(c.enabled && commands_.Available(c.id, *this));
    }
  }
  UpdateMenuVisibility();
  tasks_->clear();
  for (const auto& slot : plan.tasks) {
    auto* item = new QListWidgetItem(ToQt(slot.caption), tasks_);
    item->setData(Qt::UserRole + 1, slot.entry);
    if (slot.separator) {
      item->setFlags(Qt::NoItemFlags);
      item->setTextAlignment(Qt::AlignCenter);
    } else {
      item->setData(Qt::UserRole, ToQt(slot.commandId));
    }
  }
  tasksDock_->setVisible(!plan.tasks.empty());
}

void TfrmMirabookMain::ShowUserName(std::string_view name) { userName_->setText(ToQt(name)); }

void TfrmMirabookMain::ShowDebugMenu(bool visible) {
  if (debugMenu_) debugMenu_->menuAction()->setVisible(visible);
}

void TfrmMirabookMain::SetCaption(std::string_view caption) { setWindowTitle(ToQt(caption)); }

void TfrmMirabookMain::ShowMaximised() { showMaximized(); }

// --- closing ---------------------------------------------------------------------------

void TfrmMirabookMain::closeEvent(QCloseEvent* event) {
  // Closing asks the frame form first, then closes the children, then the calculator and help
  // windows, and tells the form last. A forced quit skips both refusals.
  if (!forceQuit_ && !form_.MayClose()) {
    event->ignore();
    return;
  }
  mdi_->closeAllSubWindows();
  if (!forceQuit_ && ChildWindowCount() > 0) {
    // A child window refused to close (its own question was answered No).
    event->ignore();
    return;
  }
  if (calculator_) calculator_->close();
  if (help_) help_->close();
  form_.Closed();
  event->accept();
}

// The flag is set before close so closeEvent accepts. The application then quits.
void TfrmMirabookMain::ForceQuit() {
  forceQuit_ = true;
  close();
  QApplication::quit();
}

void TfrmMirabookMain::BringToFront() {
  // Clears only the minimised state. An open modal dialog is raised above this window so it is not
  // hidden behind it.
  if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  if (!isVisible()) show();
  raise();
  activateWindow();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
  services_.Context().log.Write("Brought to the front by a second start");
}

// --- frame commands --------------------------------------------------------------------

void TfrmMirabookMain::PrinterSetup() {
  QPrintDialog dialog(&Printer(), this);
  dialog.setWindowTitle(QStringLiteral("Printer Setup"));
  // The dialog only chooses the printer and its settings for what is printed later; its
  // "Print" button would promise more.
  for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
      ok->setText(QStringLiteral("&Use These Settings"));
  dialog.exec();
}

void TfrmMirabookMain::LogonDifferentUser() { form_.LogOn(logon_); }

void TfrmMirabookMain::OpenSecurity() {
  // Only an unrestricted user may open the set-up. If the current user can no longer log on and
  // debug mode is off, a new log-on is asked for, and a failed log-on ends the program.
  if (!form_.IsUnrestricted()) {
    GetPrompts().Information(shell::kAdminOnly);
    return;
  }
  TfrmSecurity dialog(security_, GetPrompts(), form_.DebugMode(), this);
  dialog.exec();
  // The set-up may have changed the current user's own rights.
  security_.RefreshCurrent();
  if (!security_.LoggedOn() && !form_.DebugMode()) {
    GetPrompts().Information("Your user account can no longer be used; please log on again.");
    if (!form_.LogOn(logon_)) ForceQuit();
    return;
  }
  form_.ApplyAccess();
}

void TfrmMirabookMain::ChangeCompany() { form_.ChangeCompany(); }

void TfrmMirabookMain::OpenCompanyInformation() {
  if (!services_.CompanyOpen()) return;
  std::function<void()> openingBalances;
  // The opening-balances action is offered only when that hook is set. Afterwards the caption is
  // rebuilt from the form, since the company's details may have changed.
  if (openOpeningBalances) openingBalances = [this] { openOpeningBalances(*this); };
  TfrmCompanyInformation dialog(services_, openingBalances, this);
  dialog.exec();
  SetCaption(form_.Caption());
}

void TfrmMirabookMain::OpenCalculator() {
  // The calculator is made on first use and deleted when it closes. The next call then makes a new
  // one, and until then the same one is raised.
  if (!calculator_) {
    calculator_ = new TfrmCalculator(this);
    calculator_->setAttribute(Qt::WA_DeleteOnClose);
  }
  calculator_->show();
  calculator_->raise();
  calculator_->activateWindow();
}

void TfrmMirabookMain::OpenHelp() {
  // The help window is kept and reused in the same way as the calculator.
  if (!help_) {
    help_ = new TfrmHelp(this);
    help_->setAttribute(Qt::WA_DeleteOnClose);
  }
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void TfrmMirabookMain::ShowAbout() {
  const QString title = ToQt(services_.Context().applicationTitle);
  // The title and version are HTML-escaped because the box shows rich text.
  QMessageBox::about(
      this, QStringLiteral("About %1").arg(title),
      QStringLiteral("<h3>%1</h3><p>Version %2</p><p>Fund accounting for non-profit "
                     "organisations: every fund balances by itself.</p>")
          .arg(title.toHtmlEscaped(), ToQt(services_.Context().programVersion).toHtmlEscaped()));
}

void TfrmMirabookMain::ArrangeIcons() {
  // Minimised child windows line up along the bottom of the workspace.
  int x = 0;
  // Minimised children are placed left to right from the workspace's left edge, each resting on
  // its bottom edge. x starts again at 0 when the next one would pass the right edge.
  const int bottom = mdi_->viewport()->height();
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (!sub->isMinimized()) continue;
    const QSize size = sub->size();
    if (x > 0 && x + size.width() > mdi_->viewport()->width()) x = 0;
    sub->move(x, bottom - size.height());
    x += size.width();
  }
}

void TfrmMirabookMain::OpenTableViewer(const QString& title, std::string_view table,
                                       bool systemDatabase) {
  // System tables open without a company, but the books' tables need one.
  if (!systemDatabase && !services_.CompanyOpen()) return;
  const std::filesystem::path dir =
      systemDatabase ? services_.SystemDirectory() : services_.CompanyDirectory();
  const std::string file(systemDatabase ? store::kSystemFile : store::kBooksFile);
  const std::string name(table);
  // create runs inside OpenChild before it returns, so capturing the locals by reference is
  // enough.
  OpenChild(QStringLiteral("Debug:") + title, [&]() -> QWidget* {
    return new TfrmTableViewer(title, dir, file, name, GetPrompts());
  });
}

void TfrmMirabookMain::OpenSqlWindow() {
  // Like the books' table viewers, the SQL window needs an open company and works in its
  // directory.
  if (!services_.CompanyOpen()) return;
  const std::filesystem::path dir = services_.CompanyDirectory();
  OpenChild(QStringLiteral("Debug:SQL"),
            [&]() -> QWidget* { return new TfrmSql(dir, GetPrompts()); });
}

void TfrmMirabookMain::OpenAccountsViewer() {
  if (!services_.CompanyOpen()) return;
  OpenChild(QStringLiteral("Debug:Accounts"),
            [&]() -> QWidget* { return new TfrmAccountsViewer(services_); });
}

}  // namespace mb::ui
