// The trial balance: every account of the company with its balance as of a date, debit
// balances in one column and credit balances in the other, grouped by fund and first cost
// centre with subtotals and a grand total.
//
// The balances come from the account model: one accumulator "Actual Activity" counts the
// opening positions (rows of no date) and every journal row from the day after the books-
// closed date to the as-of date, both included. An as-of date on or before the books-closed
// date leaves the activity range empty, so only the opening positions count.
//
// A separate, smaller component (TdmGenerateTrialBalance) serves the name reports: one row
// per account with its amount, beginning balance, object-code and fund numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/money.h"
#include "reports/report.h"
#include "store/mem_table.h"

namespace mb::reports {

inline constexpr const char* kActualActivity = "Actual Activity";

// One account of the trial balance.
struct TrialBalanceLine {
  int64_t handle = 0;
  std::string storedNumber;  // as the chart stores it
  std::string shownNumber;   // "01-100-1010"
  std::string name;          // the object code's (and sub account's) name
  std::string lineText;      // the report's account column
  std::string fundNumber, fundName;
  std::string costCenterNumber, costCenterName;  // first level; empty when none
  Money balance;                                 // debit-positive
  Money Debit() const { return balance.IsNegative() || balance.IsZero() ? Money() : balance; }
  Money Credit() const { return balance.IsNegative() ? balance.Abs() : Money(); }
};

struct TrialBalance {
  Date asOf;
  std::string dateRange;                // "mm/dd/yyyy to mm/dd/yyyy"
  std::vector<TrialBalanceLine> lines;  // fund, first cost centre, account number order
  Money TotalDebit() const;
  Money TotalCredit() const;
};

// Runs the account model for the open company as of a date.
TrialBalance BuildTrialBalance(company::CompanyServices& services, Date asOf);

// The report's rows: AccountNumber (line text), DebitAmount and CreditAmount (empty
// unless on that side), FundNumber, FundName, CostCenter1Number, CostCenter1Name.
std::shared_ptr<store::MemTable> TrialBalanceRows(const TrialBalance& tb);
ReportDefinition TrialBalanceLayout();
// The report ready for the preview or an export; labels lCompanyName and DateRange.
std::shared_ptr<Report> TrialBalanceReport(company::CompanyServices& services, Date asOf);

// The trial balance of the name reports (TTrialBalance with its data module
// TdmGenerateTrialBalance): one row per account (sub accounts when the company uses them)
// with hAccount, AccountNumber, Account Name, Amount, BeginningBalance, ObjectCodeNumber,
// FundNumber and hFund. Amount is the account's debit-positive journal total up to the
// as-of date; while the beginning-balance switch is on (the default) it is the beginning
// balance instead.
class TdmGenerateTrialBalance {
 public:
  explicit TdmGenerateTrialBalance(company::CompanyServices& services);
  void SetUseBeginningBalance(bool on) { useBeginningBalance_ = on; }
  bool UseBeginningBalance() const { return useBeginningBalance_; }
  // Fills the rows; Date() (empty) counts every row.
  std::shared_ptr<store::MemTable> Generate(Date asOf = {});

 private:
  company::CompanyServices& services_;
  bool useBeginningBalance_ = true;
};
using TTrialBalance = TdmGenerateTrialBalance;

}  // namespace mb::reports
