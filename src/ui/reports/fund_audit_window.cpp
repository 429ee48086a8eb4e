/*
 * Builds the due to / due from audit window: a from and to date edit, Print and Close buttons, and
 * the two menu commands that open it. The constructor sets build_ to a lambda that calls
 * reports::FundAuditReport, and SetBuilder can replace it. Print runs build_ on the chosen range
 * and hands the report to ShowReportPreview. Print and closeEvent share building_, which a
 * BuildingScope holds true while build_ runs. During that time a second Print returns nullptr and
 * close requests are ignored.
 */
#include "ui/reports/fund_audit_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace {

// Each id is both the command id and the key passed to OpenChild for that mode's window.
constexpr const char* kJournalEntriesId = "DueToDueFromJournalEntries1";
constexpr const char* kSourceEntriesId = "DueToDueFromSourceEntries1";
// The submenu's caption holds a slash, escaped in the menu path.
constexpr const char* kAuditMenu = "/D&ue To\\/Due From Audit";

// Field-by-field conversion between the program's Date and QDate, used to seed the date edits and
// to read them back in From and To.
QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) { return Date::Ymd(d.year(), d.month(), d.day()); }

// Shared setup for both date edits: an object name to find them by, a month/day/year display and a
// calendar drop-down.
QDateEdit* NewDateEdit(QWidget* parent, const char* name, Date d) {
  auto* e = new QDateEdit(ToQDate(d), parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  e->setCalendarPopup(true);
  return e;
}

// RAII guard around a build. It raises the flag and the wait cursor on entry, and drops both on
// leaving scope, including the early returns from Print's catch blocks. Copying is deleted because
// a copy would restore the cursor a second time and clear the window's flag early.
class BuildingScope {
 public:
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
  bool& building_;
};

}  // namespace

TfrmDueToDueFromAudit::TfrmDueToDueFromAudit(company::CompanyServices& services, Prompts& prompts,
                                             reports::FundAuditMode mode, QWidget* parent)
    : QWidget(parent),
      services_(services),
      prompts_(prompts),
      mode_(mode),
      build_([](company::CompanyServices& s, reports::FundAuditMode m, Date from, Date to) {
        return reports::FundAuditReport(s, m, from, to);
      }) {
  setObjectName(QStringLiteral("TfrmDueToDueFromAudit"));
  setWindowTitle(QString::fromStdString(reports::FundAuditCaption(mode)));

  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // When the default start is empty or later than today, today is used instead, so the range never
  // opens with its start after its end.
  Date start = reports::FundAuditDefaultStart(services);
  if (start.IsEmpty() || start > Date::Today()) start = Date::Today();
  from_ = NewDateEdit(this, "deFrom", start);
  to_ = NewDateEdit(this, "deTo", Date::Today());
  auto* fromLabel = new QLabel(QStringLiteral("&From:"), this);
  fromLabel->setBuddy(from_);
  auto* toLabel = new QLabel(QStringLiteral("&To:"), this);
  toLabel->setBuddy(to_);
  form->addRow(fromLabel, from_);
  form->addRow(toLabel, to_);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
  btnPrint_->setObjectName(QStringLiteral("btnPrint"));
  // Default button, so Enter in a date edit runs Print.
  btnPrint_->setDefault(true);
  btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnClose_);
  layout->addLayout(buttons);
  layout->addStretch();

  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseScreen(this); });
  // Focus starts on the end date.
  to_->setFocus();
}

Date TfrmDueToDueFromAudit::From() const { return FromQDate(from_->date()); }
Date TfrmDueToDueFromAudit::To() const { return FromQDate(to_->date()); }

TfrmReportPreview* TfrmDueToDueFromAudit::Print() {
  // A Print call that arrives while a build is running builds nothing and returns nullptr.
  if (building_) return nullptr;
  std::shared_ptr<reports::Report> report;
  {
    BuildingScope scope(building_);
    // Disabled for the length of the build; each path out of the block below re-enables it before
    // the scope ends.
    btnPrint_->setEnabled(false);
    try {
      report = build_(services_, mode_, From(), To());
    } catch (const reports::FundAuditError& e) {
      btnPrint_->setEnabled(true);
      // Writing the error file into the working directory can itself throw. That failure is
      // dropped so that the error box still appears.
      try {
        reports::WriteFundAuditError(e, std::filesystem::current_path().string());
      } catch (const std::exception&) {
        // The box below still tells the user what stopped the audit.
      }
      prompts_.Error(e.what());
      return nullptr;
    } catch (const std::exception& e) {
      btnPrint_->setEnabled(true);
      prompts_.Error(e.what());
      return nullptr;
    }
    btnPrint_->setEnabled(true);
  }
  // The scope has closed here, so building_ is false and the cursor restored before the preview
  // opens.
  return ShowReportPreview(this, std::move(report), prompts_);
}

void TfrmDueToDueFromAudit::closeEvent(QCloseEvent* event) {
  // Closing is refused while building_ is set; otherwise the close goes ahead.
  if (building_)
    event->ignore();
  else
    event->accept();
}

void RegisterFundAuditCommands(CommandRegistry& r) {
  // The Reports menu path plus the escaped submenu caption.
  const std::string menu = std::string(shell::kMenuReports) + kAuditMenu;
  auto open = [](const char* id, reports::FundAuditMode mode) {
    return [id, mode](TfrmMirabookMain& w) {
      // Nothing opens while no company is open.
      if (!w.Services().CompanyOpen()) return;
      // The factory captures w by reference and mode by value; the new window is sized before it
      // is handed back to OpenChild.
      w.OpenChild(QString::fromLatin1(id), [&w, mode]() -> QWidget* {
        auto* form = new TfrmDueToDueFromAudit(w.Services(), w.GetPrompts(), mode);
        form->resize(420, 150);
        return form;
      });
    };
  };
  r.Add({.id = kJournalEntriesId,
         .menu = menu,
         .caption = "Due To/Due From &Journal Entries",
         .order = 10,
         .task = "Due To/Due From Journal Entries"},
        open(kJournalEntriesId, reports::FundAuditMode::JournalEntries));
  r.Add({.id = kSourceEntriesId,
         .menu = menu,
         .caption = "Due To/Due From &Other Funds Source Entries",
         .order = 20,
         .task = "Due To/Due From Other Funds Source Entries"},
        open(kSourceEntriesId, reports::FundAuditMode::SourceEntries));
}

}  // namespace mb::ui
