// The parameters of one account-model run: which report, which dates, which company
// dates, which options and which segments.
//
// Report types and what each accepts:
//
//   type  class                         account types   closing off       copies current year
//   0     TBalanceSheetParams           0-6             with option 0     yes
//   1     TRevenueParams                7, 8            with option 0     no
//   2     TSFEParams                    8               with option 0     no
//   3-8   TBudgetParams                 7, 8            with option 0     no
//   9     TTrialBalanceParams           all             never             no
//   10    TSOCNetAssetsParams           6               never             yes
//   11    TSolvaneSOCNetAssetsParams    6, 7, 8         never             no
//
// "Closing off" means revenue and expense of earlier fiscal years stay in their own
// accounts; otherwise they are closed into the fund's prior-years result account as they
// arrive. "Copies current year" hands the current year's revenue and expense also to the
// fund's current-year result account, so a balance sheet balances without a closing entry.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"

namespace mb::company {
class CompanyServices;
}

namespace mb::reports::model {

class TAbstractMirabookAccount;

// The option flags of a run.
enum RunOption : int {
  kExplicitDateRange = 0,
  kPrintOrganisationTotals = 5,
  kPrintByFund = 6,
  kPrintByCostCenter1 = 7,  // by cost-centre group in the allocation reports
  kPrintByCostCenter2 = 8,
  kPrintByCostCenter3 = 9,
  kShowZeroLines = 10,
};

// The company dates a run needs.
struct RunCompany {
  int fiscalStartMonth = 1;
  Date booksClosed;  // the day before the books begin
  static RunCompany Of(const company::CompanyServices& services);
  // The start of the fiscal year that holds d (a start month outside 1-12 counts as 1).
  Date FiscalYearStartOf(Date d) const;
};

// Names of the segment selections.
inline constexpr std::string_view kFundSelection = "Fund";
inline constexpr std::string_view kObjectCodeSelection = "Object Codes";

class TAbstractFinancialParams {
 public:
  virtual ~TAbstractFinancialParams() = default;

  // Throws "Unknown report type" for a type outside 0-11.
  static std::unique_ptr<TAbstractFinancialParams> MakeNew(int reportType);

  int ReportType() const { return reportType_; }
  virtual std::string ClassName() const = 0;
  virtual bool IncludesAccountType(int accountType) const = 0;
  virtual std::string Title() const = 0;
  virtual std::string PeriodCaption() const = 0;
  virtual bool ClosingSwitchedOff() const = 0;
  virtual bool CopiesCurrentYearResults() const = 0;

  Date startDate;
  Date endDate;
  RunCompany company;
  std::string setName;
  // Selections of segment handles by name: "Fund", "Object Codes" and the company's
  // cost-centre level names. An empty selection accepts every handle; -1 in a selection
  // accepts every handle too.
  void SetSelection(std::string_view name, std::vector<int64_t> handles);
  const std::vector<int64_t>& Selection(std::string_view name) const;
  // The names of the three cost-centre levels, under which their selections are kept.
  std::vector<std::string> costCenterNames{"Cost Center 1", "Cost Center 2", "Cost Center 3"};
  std::vector<int64_t> excluded;          // segment handles left out of every line
  std::vector<int64_t> costCenterGroups;  // group handles the allocation reports use
  std::function<bool(const TAbstractMirabookAccount&)> accountFilter;

  // Flags 0-15; any other flag reads as clear.
  bool Option(int flag) const { return flag >= 0 && flag < 16 && options_.test(flag); }
  void SetOption(int flag, bool on = true);

  // The first day a run counts: its start date, or the day after the books-closed date.
  Date EffectiveStart() const;
  // "mm/dd/yyyy to mm/dd/yyyy".
  std::string DateRangeText() const;
  // "Report using set: %s" when a set is in use, else "".
  std::string SetText() const;

 protected:
  explicit TAbstractFinancialParams(int reportType) : reportType_(reportType) {}
  // The caption of the statements of a period (types 1-8).
  std::string PeriodOfStatement() const;

 private:
  int reportType_;
  std::bitset<16> options_;
  std::vector<std::pair<std::string, std::vector<int64_t>>> selections_;
};

class TBalanceSheetParams : public TAbstractFinancialParams {
 public:
  TBalanceSheetParams() : TAbstractFinancialParams(0) {}
  std::string ClassName() const override { return "TBalanceSheetParams"; }
  bool IncludesAccountType(int t) const override { return t >= 0 && t <= 6; }
  std::string Title() const override { return "Balance Sheet"; }
  std::string PeriodCaption() const override { return "As of " + endDate.ToUs(); }
  bool ClosingSwitchedOff() const override { return Option(kExplicitDateRange); }
  bool CopiesCurrentYearResults() const override { return true; }
};

class TRevenueParams : public TAbstractFinancialParams {
 public:
  TRevenueParams() : TAbstractFinancialParams(1) {}
  std::string ClassName() const override { return "TRevenueParams"; }
  bool IncludesAccountType(int t) const override { return t == 7 || t == 8; }
  std::string Title() const override { return "Statement of Revenue and Expenditures"; }
  std::string PeriodCaption() const override { return PeriodOfStatement(); }
  bool ClosingSwitchedOff() const override { return Option(kExplicitDateRange); }
  bool CopiesCurrentYearResults() const override { return false; }

 protected:
  explicit TRevenueParams(int type) : TAbstractFinancialParams(type) {}
};

class TSFEParams : public TRevenueParams {
 public:
  TSFEParams() : TRevenueParams(2) {}
  std::string ClassName() const override { return "TSFEParams"; }
  bool IncludesAccountType(int t) const override { return t == 8; }
  std::string Title() const override { return "Statement of Functional Expeditures"; }
};

// The budget reports (types 3-8); their titles are set by the budget reports.
class TBudgetParams : public TRevenueParams {
 public:
  explicit TBudgetParams(int type) : TRevenueParams(type) {}
  std::string ClassName() const override { return "TBudgetParams"; }
  std::string Title() const override { return title; }
  std::string title;
};

class TTrialBalanceParams : public TAbstractFinancialParams {
 public:
  TTrialBalanceParams() : TAbstractFinancialParams(9) {}
  std::string ClassName() const override { return "TTrialBalanceParams"; }
  bool IncludesAccountType(int) const override { return true; }
  std::string Title() const override { return "Trial Balance"; }
  std::string PeriodCaption() const override;
  bool ClosingSwitchedOff() const override { return false; }
  bool CopiesCurrentYearResults() const override { return false; }
};

class TSOCNetAssetsParams : public TAbstractFinancialParams {
 public:
  TSOCNetAssetsParams() : TAbstractFinancialParams(10) {}
  std::string ClassName() const override { return "TSOCNetAssetsParams"; }
  bool IncludesAccountType(int t) const override { return t == 6; }
  std::string Title() const override { return "Statement of Changes in Net Assets"; }
  std::string PeriodCaption() const override;
  bool ClosingSwitchedOff() const override { return false; }
  bool CopiesCurrentYearResults() const override { return true; }
};

class TSolvaneSOCNetAssetsParams : public TAbstractFinancialParams {
 public:
  TSolvaneSOCNetAssetsParams() : TAbstractFinancialParams(11) {}
  std::string ClassName() const override { return "TSolvaneSOCNetAssetsParams"; }
  bool IncludesAccountType(int t) const override { return t >= 6 && t <= 8; }
  std::string Title() const override { return "Statement of Changes in Net Assets"; }
  std::string PeriodCaption() const override;
  bool ClosingSwitchedOff() const override { return false; }
  bool CopiesCurrentYearResults() const override { return false; }
};

}  // namespace mb::reports::model
