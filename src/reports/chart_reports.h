// The printouts of the chart of accounts screen: the chart of accounts and the segment list.
//
// Chart of accounts: every account of the chart, grouped by fund, in account-number order,
// with its name as account lists show it, its class, the register it controls, whether it
// is inactive and its beginning balance; per fund and in all the number of accounts and
// the sum of the beginning balances. The label lCompanyName carries the company name.
//
// Segment list: every segment value (funds, cost centres, object codes, sub accounts) and
// three lines for the company's system object codes ("Net Asset Closing", "Due To/Due From
// Other Funds", "Undeposited Funds"), grouped by level and sorted by number; numbers are
// written with the level's mask; object codes show their class and register, receivables
// object codes their receivable type letter (R, E, C, M); sub accounts name their object
// code.
#pragma once

#include <memory>
#include <string>

#include "accounts/account_numbers.h"
#include "accounts/account_structure.h"
#include "company/company_services.h"
#include "reports/report.h"
#include "store/database.h"
#include "store/mem_table.h"

namespace mb::reports {

// The class of an object code as the object-code form names it ("Current Asset", "Other
// Liability", "Revenue"...); "" outside every range.
std::string ObjectCodeClassCaption(const accounts::StaticAccountDefinitions& defs, int64_t number);
// "Bank", "Receivable", "Payable", "In Kind Transfer" for Controls Journal 1-4, else "".
std::string RegisterName(int controlsJournal);
// "R", "E", "C", "M" for receivable types 1-4, else "".
std::string ReceivableTypeLetter(int64_t type);

// One row per account, sorted by account number: KAccountNumber, AccountNumber (shown
// form), AccountName, FundNumber, FundName, ClassName, Register, IsInActive,
// BeginningBalance.
std::shared_ptr<store::MemTable> ChartOfAccountsRows(
    store::Database& books, const accounts::StaticAccountDefinitions& defs);
// One row per segment value and system object code, sorted by level, number and object
// code: Level, LevelName, Number (masked), NumberValue, Name, ShortName, ClassName,
// Register, ReceivableType, ObjectCode (the parent object code of a sub account).
std::shared_ptr<store::MemTable> SegmentListRows(store::Database& books,
                                                 const accounts::StaticAccountDefinitions& defs);

ReportDefinition ChartOfAccountsLayout();
ReportDefinition SegmentListLayout();

// The reports of the open company, ready for the preview or an export.
std::shared_ptr<Report> ChartOfAccountsReport(company::CompanyServices& services);
std::shared_ptr<Report> SegmentListReport(company::CompanyServices& services);

}  // namespace mb::reports
