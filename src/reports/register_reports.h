// The printouts of the registers: the control register's activity report (one account's
// lines of a date range with the running balance) and the journal register's activity list.
// The data modules of the registers fill the rows; these give the layout and the labels.
#pragma once

#include <memory>
#include <string>

#include "reports/report.h"
#include "store/mem_table.h"

namespace mb::reports {

// Rows: DateOfTransaction, Reference, TransType, DisplayName, OffsetAccount, DebitAmount,
// CreditAmount, RunningBalance, IsCleared, Split, Memo.
ReportDefinition ControlRegisterLayout(const std::string& title);
// The company name, the account ("01-100-1010 Checking"), the title ("Activity Report") and
// the date line ("From 01/01/2026 to 01/31/2026").
std::shared_ptr<Report> ControlRegisterReport(std::shared_ptr<store::MemTable> rows,
                                              const std::string& companyName,
                                              const std::string& account, const std::string& title,
                                              const std::string& dateLine);

// Rows: DateOfTransaction, Reference, DebitAmount, CreditAmount, Memo.
ReportDefinition JournalRegisterLayout(const std::string& caption);
std::shared_ptr<Report> JournalRegisterReport(std::shared_ptr<store::MemTable> rows,
                                              const std::string& companyName,
                                              const std::string& caption);

}  // namespace mb::reports
