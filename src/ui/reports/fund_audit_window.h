// The due to / due from audit window, one per mode: the date range (from the day after the
// books-closed date to today to begin with), Print and Close. Print builds the audit with the
// busy cursor showing and opens it in the report preview; the window refuses to close while
// a report is being built. An account the audit cannot find stops it: the reason and the row
// are shown as an error and written to "AuditError.RIP" in the working directory.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "company/company_services.h"
#include "core/date.h"
#include "core/prompts.h"
#include "reports/fund_audit.h"
#include "reports/report.h"

class QDateEdit;
class QPushButton;

namespace mb::ui {

class CommandRegistry;
class TfrmReportPreview;

class TfrmDueToDueFromAudit : public QWidget {
  Q_OBJECT

 public:
  using Builder = std::function<std::shared_ptr<reports::Report>(
      company::CompanyServices&, reports::FundAuditMode, Date from, Date to)>;

  TfrmDueToDueFromAudit(company::CompanyServices& services, Prompts& prompts,
                        reports::FundAuditMode mode, QWidget* parent = nullptr);

  reports::FundAuditMode Mode() const { return mode_; }
  QDateEdit* FromEdit() const { return from_; }
  QDateEdit* ToEdit() const { return to_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  QPushButton* CloseButton() const { return btnClose_; }
  Date From() const;
  Date To() const;
  bool Building() const { return building_; }
  void SetBuilder(Builder builder) { build_ = std::move(builder); }

  // "Print": the preview, or nullptr when there was nothing to show or the build failed.
  TfrmReportPreview* Print();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  company::CompanyServices& services_;
  Prompts& prompts_;
  reports::FundAuditMode mode_;
  Builder build_;
  bool building_ = false;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

// "D&ue To/Due From Audit" in the Reports menu: "Due To/Due From &Journal Entries" and
// "Due To/Due From &Other Funds Source Entries", each opening its one window.
void RegisterFundAuditCommands(CommandRegistry& registry);

}  // namespace mb::ui
