/*
 * Builds the parameters of a report run and derives the dates and captions the reports print from
 * them. MakeNew maps a report type number to its parameter subclass. The base class keeps sixteen
 * option flags in a bitset and keeps segment selections as a list matched by name without regard
 * to case, so setting a name again replaces its handles instead of adding a second entry.
 * RunCompany supplies the fiscal start month and books-closed date that EffectiveStart and
 * PeriodOfStatement both read.
 */
#include "reports/model/financial_params.h"

#include <algorithm>
#include <cmath>

#include "accounts/account_structure.h"
#include "company/company_services.h"
#include "core/errors.h"
#include "core/format.h"

namespace mb::reports::model {

RunCompany RunCompany::Of(const company::CompanyServices& services) {
  return {services.FiscalStartMonth(), services.BooksClosedDate()};
}

Date RunCompany::FiscalYearStartOf(Date d) const {
  // Any stored month outside 1-12, such as 0 or 13, falls back to January, so FiscalYearStart
  // always receives a real month.
  const int month = fiscalStartMonth >= 1 && fiscalStartMonth <= 12 ? fiscalStartMonth : 1;
  return accounts::FiscalYearStart(d, month);
}

// Types 3-8 share one budget class, which keeps the number it was given as its ReportType; every
// type outside 0-11 throws.
std::unique_ptr<TAbstractFinancialParams> TAbstractFinancialParams::MakeNew(int reportType) {
  switch (reportType) {
    case 0:
      return std::make_unique<TBalanceSheetParams>();
    case 1:
      return std::make_unique<TRevenueParams>();
    case 2:
      return std::make_unique<TSFEParams>();
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      return std::make_unique<TBudgetParams>(reportType);
    case 9:
      return std::make_unique<TTrialBalanceParams>();
    case 10:
      return std::make_unique<TSOCNetAssetsParams>();
    case 11:
      return std::make_unique<TSolvaneSOCNetAssetsParams>();
    default:
      throw Error("Unknown report type");
  }
}

void TAbstractFinancialParams::SetOption(int flag, bool on) {
  // Flags outside 0-15 are ignored, which matches Option reading them as clear; std::bitset::set
  // would throw out_of_range for them.
  if (flag >= 0 && flag < 16) options_.set(flag, on);
}

void TAbstractFinancialParams::SetSelection(std::string_view name, std::vector<int64_t> handles) {
  for (auto& [n, list] : selections_)
    if (EqualsNoCase(n, name)) {
      list = std::move(handles);
      return;
    }
  selections_.emplace_back(std::string(name), std::move(handles));
}

const std::vector<int64_t>& TAbstractFinancialParams::Selection(std::string_view name) const {
  // The static empty list lets an unknown name return a reference like any other; callers then see
  // an empty selection, which accepts every handle.
  static const std::vector<int64_t> kNone;
  for (const auto& [n, list] : selections_)
    if (EqualsNoCase(n, name)) return list;
  return kNone;
}

Date TAbstractFinancialParams::EffectiveStart() const {
  if (!startDate.IsEmpty()) return startDate;
  // With neither a start date nor a books-closed date the result is an empty Date.
  return company.booksClosed.IsEmpty() ? Date() : company.booksClosed.AddDays(1);
}

std::string TAbstractFinancialParams::DateRangeText() const {
  return Sprintf("%s to %s", startDate.ToUs(), endDate.ToUs());
}

std::string TAbstractFinancialParams::SetText() const {
  return setName.empty() ? std::string() : Sprintf("Report using set: %s", setName);
}

std::string TAbstractFinancialParams::PeriodOfStatement() const {
  if (Option(kExplicitDateRange))
    return Sprintf("For the period %s to %s", startDate.ToUs(), endDate.ToUs());
  // Months from the start of the fiscal year to the end date, the end month counted by
  // the share of its days that lie in the period.
  const Date fy = company.FiscalYearStartOf(endDate);
  // With a July fiscal start and an end date of 15 March in the next calendar year, whole = 1*12 +
  // (3-7) = 8.
  const int whole = (endDate.Year() - fy.Year()) * 12 + (endDate.Month() - fy.Month());
  const int days = Date::DaysInMonth(endDate.Year(), endDate.Month());
  // Continuing the example, 8 + 15/31 ≈ 8.48 rounds to 8. An end on 31 March gives 8 + 1 = 9,
  // which counts March in full.
  const long months = std::lround(whole + static_cast<double>(endDate.Day()) / days);
  // An end early in the fiscal year's first month rounds to 0, for example day 10 of 30 gives
  // 0.33, so it still reads as a month.
  if (months <= 1) return "For the month ending " + endDate.ToUs();
  if (months == 12) return "For the year ending " + endDate.ToUs();
  return Sprintf("For the %d months ending ", static_cast<int>(months)) + endDate.ToUs();
}

std::string TTrialBalanceParams::PeriodCaption() const {
  return Sprintf("As of %s", endDate.ToUs());
}

std::string TSOCNetAssetsParams::PeriodCaption() const {
  return Sprintf("As of %s", endDate.ToUs());
}

std::string TSolvaneSOCNetAssetsParams::PeriodCaption() const {
  return Sprintf("As of %s", endDate.ToUs());
}

}  // namespace mb::reports::model
