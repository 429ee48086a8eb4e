// The fund balance screen's allocation page ("After the Fact Allocations"): the allocation
// set, each parameter's date range, the fund that receives the allocation, and printing
// the allocated statement with the worksheet report of what moved.
#pragma once

#include <QGroupBox>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "allocations/allocated_reports.h"
#include "company/company_services.h"
#include "core/prompts.h"
#include "reports/statements/statement.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;

namespace mb::ui {

class TfrmReportPreview;

class AllocationReportsPanel : public QGroupBox {
  Q_OBJECT
 public:
  using ChooseSet = std::function<std::optional<std::filesystem::path>(
      const std::vector<allocations::SetFileEntry>&)>;
  AllocationReportsPanel(company::CompanyServices& services, Prompts& prompts, QWidget* parent);

  void SetChooser(ChooseSet c) { choose_ = std::move(c); }
  // "&Select Set": loads the chosen set; false when none was loaded.
  bool SelectSet();
  QListWidget* Parameters() const { return parameters_; }
  QDateEdit* StartDate() const { return start_; }
  QDateEdit* EndDate() const { return end_; }
  QComboBox* Funds() const { return funds_; }
  // Leaves the date fields: checks the range and keeps it under the parameter's name.
  bool StoreRange();
  // Builds the allocated statement; the worksheet report of the last print.
  TfrmReportPreview* Print(const reports::statements::StatementOptions& o);
  const allocations::WorksheetReport& LastWorksheet() const { return worksheet_; }
  TfrmReportPreview* LastWorksheetPreview() const { return worksheetPreview_; }

 private:
  company::CompanyServices& services_;
  Prompts& prompts_;
  ChooseSet choose_;
  std::optional<allocations::TPostCostsSet> set_;
  std::filesystem::path setFile_;
  reports::model::TAccumRuleList rules_;
  allocations::WorksheetReport worksheet_;
  TfrmReportPreview* worksheetPreview_ = nullptr;
  QLabel* setName_ = nullptr;
  QListWidget* parameters_ = nullptr;
  QDateEdit *start_ = nullptr, *end_ = nullptr;
  QComboBox* funds_ = nullptr;
};

class CommandRegistry;
// "&Reports" in the Reports menu's Cost Allocations: the fund balance screen in allocation
// mode.
void RegisterAllocatedReportsCommand(CommandRegistry& registry);

}  // namespace mb::ui
