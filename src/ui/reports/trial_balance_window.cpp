/*
 * Asks for an as-of date, builds the trial balance through the build_ function
 * (reports::TrialBalanceReport by default) and hands the report to the preview. While a build
 * runs, BuildingScope sets building_ and a wait cursor; Print refuses to start again and
 * closeEvent refuses to close during that time. The registered command opens the window only when
 * a company is open.
 */
#include "ui/reports/trial_balance_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/trial_balance.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace {

constexpr const char* kTrialBalanceId = "TrialBalance1";

QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }

// The busy cursor and the building mark for as long as a report is being built, whatever
// way the build ends.
class BuildingScope {
 public:
  // The destructor undoes both steps on every exit from the scope, including an exception or an
  // early return.
  explicit BuildingScope(bool& building) : building_(building) {
    building_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BuildingScope() {
    QApplication::restoreOverrideCursor();
    building_ = false;
  }
  BuildingScope(const BuildingScope&) = delete;
  BuildingScope& operator=(const BuildingScope&) = delete;

 private:
  // A reference to the window's flag, so the window must outlive the scope.
  bool& building_;
};

}  // namespace

TfrmTrialBalance::TfrmTrialBalance(company::CompanyServices& services, Prompts& prompts,
                                   QWidget* parent)
    : QWidget(parent),
      services_(services),
      prompts_(prompts),
      build_(&reports::TrialBalanceReport) {
  setObjectName(QStringLiteral("TfrmTrialBalance"));
  setWindowTitle(QStringLiteral("Trial Balance Report"));

  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  asOf_ = new QDateEdit(ToQDate(Date::Today()), this);
  asOf_->setObjectName(QStringLiteral("deAsOf"));
  asOf_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  asOf_->setCalendarPopup(true);
  auto* label = new QLabel(QStringLiteral("&As of:"), this);
  label->setBuddy(asOf_);
  form->addRow(label, asOf_);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
  btnPrint_->setObjectName(QStringLiteral("btnPrint"));
  btnPrint_->setDefault(true);
  btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnClose_);
  layout->addLayout(buttons);
  layout->addStretch();

  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseScreen(this); });
  asOf_->setFocus();
}

Date TfrmTrialBalance::AsOf() const {
  const QDate d = asOf_->date();
  return Date::Ymd(d.year(), d.month(), d.day());
}

// Returns nullptr when a build is already running or the build throws; the message is shown
// through prompts_. The preview is opened after the scope ends, so the cursor is restored and
// building_ cleared before it appears.
TfrmReportPreview* TfrmTrialBalance::Print() {
  if (building_) return nullptr;
  std::shared_ptr<reports::Report> report;
  {
    BuildingScope scope(building_);
    btnPrint_->setEnabled(false);
    try {
      // AsOf converts the editor's QDate to the report's Date field by field.
      report = build_(services_, AsOf());
    } catch (const std::exception& e) {
      btnPrint_->setEnabled(true);
      prompts_.Error(e.what());
      return nullptr;
    }
    btnPrint_->setEnabled(true);
  }
  return ShowReportPreview(this, std::move(report), prompts_);
}

// Ignoring the close while building_ is set keeps the window alive for the running build.
void TfrmTrialBalance::closeEvent(QCloseEvent* event) {
  if (building_)
    event->ignore();
  else
    event->accept();
}

void RegisterTrialBalanceCommand(CommandRegistry& r) {
  r.Add({.id = kTrialBalanceId,
         .menu = std::string(shell::kMenuReports),
         .caption = "&Trial Balance",
         .order = 10,
         .task = "Trial Balance"},
        [](TfrmMirabookMain& w) {
          // Does nothing while no company is open.
          if (!w.Services().CompanyOpen()) return;
          w.OpenChild(QString::fromLatin1(kTrialBalanceId), [&w]() -> QWidget* {
            auto* form = new TfrmTrialBalance(w.Services(), w.GetPrompts());
            form->resize(320, 120);
            return form;
          });
        });
}

}  // namespace mb::ui
