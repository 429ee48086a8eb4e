// "Trial Balance Report": the as-of date (today to begin with), Print and Close. Print builds
// the trial balance as of the date with the busy cursor showing and opens it in the report
// preview; the window refuses to close while a report is being built. The main window keeps
// one such window ("&Trial Balance" in the Reports menu).
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "company/company_services.h"
#include "core/date.h"
#include "core/prompts.h"
#include "reports/report.h"

class QDateEdit;
class QPushButton;

namespace mb::ui {

class CommandRegistry;
class TfrmReportPreview;

class TfrmTrialBalance : public QWidget {
  Q_OBJECT

 public:
  // Builds the report as of a date; the default is the trial balance of the reports layer.
  using Builder =
      std::function<std::shared_ptr<reports::Report>(company::CompanyServices&, Date asOf)>;

  TfrmTrialBalance(company::CompanyServices& services, Prompts& prompts, QWidget* parent = nullptr);

  QDateEdit* AsOfEdit() const { return asOf_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  QPushButton* CloseButton() const { return btnClose_; }
  Date AsOf() const;
  // True while Print is building the report.
  bool Building() const { return building_; }
  void SetBuilder(Builder builder) { build_ = std::move(builder); }

  // "Print": builds the report and shows the preview; the preview, or nullptr when there
  // was nothing to show or the build failed (the reason is shown).
  TfrmReportPreview* Print();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  company::CompanyServices& services_;
  Prompts& prompts_;
  Builder build_;
  bool building_ = false;
  QDateEdit* asOf_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

// "&Trial Balance" in the Reports menu: opens the one "Trial Balance Report" window.
void RegisterTrialBalanceCommand(CommandRegistry& registry);

}  // namespace mb::ui
