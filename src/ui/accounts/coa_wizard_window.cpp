/*
 * Hosts the chart-of-accounts builder as a dialog with a fixed task panel on the left and a host
 * layout on the right that shows either an intro label or one tool widget. StartTask asks the
 * TdmCOABuilder module whether the task may start, creates the matching tool as a child, hides the
 * intro and puts the tool in the host layout. The tool's done signal leads to ToolDone, which
 * removes the tool, tells the module Done and shows the intro again. After each change UpdateTasks
 * takes the button state and the window title from the module.
 */
#include "ui/accounts/coa_wizard_window.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "ui/accounts/coa_setup_window.h"
#include "ui/accounts/copy_links_window.h"
#include "ui/accounts/new_linker_window.h"

namespace mb::ui {

using journal::BuilderTask;

namespace {}  // namespace

TfrmCOAWizard::TfrmCOAWizard(company::CompanyServices& services, journal::TAccountLinker& linker,
                             Prompts& prompts, QWidget* parent)
    : QDialog(parent),
      services_(services),
      linker_(linker),
      prompts_(prompts),
      dm_(linker, prompts) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The module is opened before the title is set, because the title comes from the module's
  // caption.
  dm_.Open();
  QApplication::restoreOverrideCursor();
  setWindowTitle(ToQt(dm_.Caption()));

  auto* layout = new QHBoxLayout(this);
  auto* tasks = new QFrame(this);
  tasks->setFrameShape(QFrame::StyledPanel);
  auto* taskLayout = new QVBoxLayout(tasks);
  auto* title = new QLabel(QStringLiteral("Tasks"), tasks);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  taskLayout->addWidget(title);
  auto* group = new QGroupBox(QStringLiteral("Builder"), tasks);
  auto* groupLayout = new QVBoxLayout(group);
  define_ = new QPushButton(QStringLiteral("Define"), group);
  link_ = new QPushButton(QStringLiteral("Link"), group);
  copy_ = new QPushButton(QStringLiteral("Copy"), group);
  for (auto* b : {define_, link_, copy_}) {
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    groupLayout->addWidget(b);
  }
  taskLayout->addWidget(group);
  taskLayout->addStretch();
  auto* close = new QPushButton(QStringLiteral("Close"), tasks);
  taskLayout->addWidget(close);
  // The fixed width keeps the task panel steady, and the stretch factor 1 given to host_ at
  // addLayout hands all spare width to the tool.
  tasks->setFixedWidth(150);
  layout->addWidget(tasks);

  // host_ is created without a parent and is reparented when it is added to the main layout.
  host_ = new QVBoxLayout;
  intro_ = new QLabel(
      QStringLiteral("Define the funds, cost centers and object codes, then link them into the "
                     "chart of accounts, or copy the links of one fund to another."),
      this);
  // intro_ is stored as a plain QWidget, so the label-only calls need the cast.
  static_cast<QLabel*>(intro_)->setWordWrap(true);
  static_cast<QLabel*>(intro_)->setAlignment(Qt::AlignCenter);
  host_->addWidget(intro_);
  layout->addLayout(host_, 1);

  connect(define_, &QPushButton::clicked, this, [this] { StartTask(BuilderTask::Define); });
  connect(link_, &QPushButton::clicked, this, [this] { StartTask(BuilderTask::Link); });
  connect(copy_, &QPushButton::clicked, this, [this] { StartTask(BuilderTask::Copy); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  resize(1000, 620);
}

TfrmCOAWizard::~TfrmCOAWizard() = default;

// Each task has a case, so nullptr comes back only for a value outside the enum.
QPushButton* TfrmCOAWizard::TaskButton(BuilderTask task) const {
  switch (task) {
    case BuilderTask::Define:
      return define_;
    case BuilderTask::Link:
      return link_;
    case BuilderTask::Copy:
      return copy_;
  }
  return nullptr;
}

bool TfrmCOAWizard::StartTask(BuilderTask task) {
  // When the module refuses, no tool is created, nothing on screen changes and the caller gets
  // false.
  if (!dm_.Start(task)) return false;
  QWidget* tool = nullptr;
  switch (task) {
    case BuilderTask::Define: {
      // Define and Link get doneButton true so they show their own finish button; the Copy tool
      // already emits done from its OK and Cancel.
      auto* w = new TfrmCOASetup(services_, prompts_, this, true);
      connect(w, &TfrmCOASetup::done, this, &TfrmCOAWizard::ToolDone);
      tool = w;
      break;
    }
    case BuilderTask::Link: {
      auto* w = new TfrmNewLinker(linker_, prompts_, this, true);
      connect(w, &TfrmNewLinker::done, this, &TfrmCOAWizard::ToolDone);
      tool = w;
      break;
    }
    case BuilderTask::Copy: {
      auto* w = new TfrmCopyLinks(linker_, prompts_, this);
      connect(w, &TfrmCopyLinks::done, this, &TfrmCOAWizard::ToolDone);
      tool = w;
      break;
    }
  }
  // Borderless, filling the builder.
  tool->setWindowFlags(Qt::Widget);
  intro_->hide();
  host_->addWidget(tool);
  tool_ = tool;
  tool_->show();
  UpdateTasks();
  return true;
}

void TfrmCOAWizard::ToolDone() {
  if (tool_) {
    tool_->hide();
    // deleteLater is used because ToolDone runs inside the tool's own done signal; an immediate
    // delete would destroy the sender while that signal is still being delivered.
    tool_->deleteLater();
    tool_ = nullptr;
  }
  // The module is told the task has ended before UpdateTasks asks it which tasks are enabled.
  dm_.Done();
  intro_->show();
  UpdateTasks();
}

void TfrmCOAWizard::UpdateTasks() {
  // All three buttons get the same enabled state from the module.
  for (auto* b : {define_, link_, copy_}) b->setEnabled(dm_.TasksEnabled());
  setWindowTitle(ToQt(dm_.Caption()));
}

void RunChartOfAccountsBuilder(company::CompanyServices& services, journal::TAccountLinker& linker,
                               Prompts& prompts, QWidget* parent) {
  TfrmCOAWizard builder(services, linker, prompts, parent);
  // exec blocks until Close accepts the dialog; its result is not used.
  builder.exec();
  // The cache is marked stale after every run, whether or not a tool changed anything.
  services.ChartOfAccountsCache().MarkStale();
}

}  // namespace mb::ui
