// The launch windows of the payables and receivables reports: a range of vendor or client
// numbers ("Start Range:", "End Range:") and the dates, account, type code or sort order
// the report needs, "Print" and "Close". Print stores the header texts as the fields show
// them, computes the report with the busy cursor showing and opens the preview ("There is
// nothing to print." when the report is empty); the window refuses to close meanwhile.
//
// TMirabookReports opens them: one window per report, created on first use and shown
// again while it is open. The computing objects (TdmReportsFm and what it holds) are made
// with the first window and kept until the main window goes.
#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

#include "company/company_services.h"
#include "core/prompts.h"
#include "reports/names/reports_fm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace mb::ui {

class CommandRegistry;
class TfrmMirabookMain;
class TfrmReportPreview;

class TfrmNameReportLaunch : public QWidget {
  Q_OBJECT

 public:
  TfrmNameReportLaunch(company::CompanyServices& services, Prompts& prompts,
                       reports::TdmReportsFm& fm, reports::NameReportKind kind,
                       QWidget* parent = nullptr);

  reports::NameReportKind Kind() const { return kind_; }
  QComboBox* StartRange() const { return start_; }
  QComboBox* EndRange() const { return end_; }
  // Null where the report has no such field.
  QLineEdit* ThroughDate() const { return through_; }
  QLineEdit* StartDate() const { return startDate_; }
  QLineEdit* EndDate() const { return endDate_; }
  QLineEdit* YtdStart() const { return ytdStart_; }
  QLineEdit* YtdEnd() const { return ytdEnd_; }
  QComboBox* Account() const { return account_; }
  QComboBox* TypeCode() const { return typeCode_; }
  QCheckBox* SortByName() const { return sortByName_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  bool Busy() const { return busy_; }

  // "Print": the preview, or nullptr when nothing was shown.
  TfrmReportPreview* Print();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLineEdit* AddDate(class QFormLayout* form, const char* caption, const char* name);
  // Reads a date field into `d`; false (with a message naming the field) when it holds
  // something that is not a date.
  bool ReadDate(QLineEdit* edit, const char* caption, Date& d);

  company::CompanyServices& services_;
  Prompts& prompts_;
  reports::TdmReportsFm& fm_;
  reports::NameReportKind kind_;
  bool busy_ = false;
  QComboBox* start_ = nullptr;
  QComboBox* end_ = nullptr;
  QLineEdit* through_ = nullptr;
  QLineEdit* startDate_ = nullptr;
  QLineEdit* endDate_ = nullptr;
  QLineEdit* ytdStart_ = nullptr;
  QLineEdit* ytdEnd_ = nullptr;
  QComboBox* account_ = nullptr;
  QComboBox* typeCode_ = nullptr;
  QCheckBox* sortByName_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

// The window captions of the kinds ("Launch AP Aging Report").
QString NameReportCaption(reports::NameReportKind kind);

// Opens the launch windows for the main window; made on first use as its child.
class TMirabookReports : public QObject {
  Q_OBJECT

 public:
  static TMirabookReports& Of(TfrmMirabookMain& main);
  // Opens (or shows again) the window of a kind; null when it could not be made.
  TfrmNameReportLaunch* Open(reports::NameReportKind kind);

 private:
  explicit TMirabookReports(TfrmMirabookMain& main);
  TfrmMirabookMain& main_;
  std::unique_ptr<reports::TdmReportsFm> fm_;
};

// The Accounts Payable and Accounts Receivable report commands of the Reports menu and the
// four listings of the Lists menu.
void RegisterNameReportCommands(CommandRegistry& registry);

}  // namespace mb::ui
