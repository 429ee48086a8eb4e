// The printout of one journal entry from its screen: the company, "General Journal Entry",
// the entry's number, date and memo, then its lines with their debit and credit totals.
// The journal-entry module fills the rows (Account, Description, Debit, Credit).
#pragma once

#include <memory>
#include <string>

#include "reports/report.h"
#include "store/mem_table.h"

namespace mb::reports {

ReportDefinition JournalEntryLayout();
// entryLine: "Entry J0326-001 of 03/14/2026"; memoLine: the entry's memo (may be empty).
std::shared_ptr<Report> JournalEntryReport(std::shared_ptr<store::MemTable> rows,
                                           const std::string& companyName,
                                           const std::string& entryLine,
                                           const std::string& memoLine);

}  // namespace mb::reports
