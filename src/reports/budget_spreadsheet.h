// The "Monthly Budget Spreadsheet": a year's budget with one line per account, its twelve
// months (titled "mmm yy") and its total, on landscape pages, with the grand totals at the
// end. The same lines make its comma-separated export (budget/budget_csv.h).
//
// Filters: an account range ("From Acct:", "Through Acct:", used when "Use Acct Filter:"
// is set; shown account numbers, either end may be open), one object code ("For Object
// Code:") and "Print only those accounts that have at least one monthly amount.". Sorted
// by account number and name, or by object code and its name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "budget/dm_budgets.h"
#include "company/company_services.h"
#include "reports/report.h"

namespace mb::reports {

struct BudgetSpreadsheetOptions {
  int year = 0;
  bool useAccountFilter = false;
  std::string fromAccount, throughAccount;
  std::optional<int64_t> objectCode;
  bool onlyWithAmounts = false;
  enum class Sort { AccountNumber, ObjectCode } sort = Sort::AccountNumber;
};

struct BudgetSpreadsheet {
  int year = 0;
  std::vector<std::string> monthTitles;
  std::vector<budget::BudgetLine> lines;
};

// The year's lines through the filters, in the chosen order.
BudgetSpreadsheet BuildBudgetSpreadsheet(company::CompanyServices& services,
                                         const BudgetSpreadsheetOptions& options);
// Rows: AccountNumber, AccountName, ObjectCode, OCAcctName, Jan..Dec, Total.
std::shared_ptr<store::MemTable> BudgetSpreadsheetRows(const BudgetSpreadsheet& sheet);
ReportDefinition BudgetSpreadsheetLayout(const std::vector<std::string>& monthTitles);
// The report ready for the preview or an export; labels lCompanyName and BudgetYear.
std::shared_ptr<Report> BudgetSpreadsheetReport(company::CompanyServices& services,
                                                const BudgetSpreadsheetOptions& options);
// Writes the comma-separated export whole or not at all; returns "The file: <name> has
// been created.".
std::string WriteBudgetSpreadsheetCsv(const BudgetSpreadsheet& sheet,
                                      const std::filesystem::path& file);

}  // namespace mb::reports
