// The statements of the financial statements screen, from journal totals per account for
// one or two date ranges: revenue and expenses, functional expenditures, cash flow, and
// activities and changes in net assets.
//
// Each range's amount of an account is the sum of its journal rows dated in the range and
// after the books-closed date (rows against the checks-to-print and vendor opening-balance
// accounts left out), in the account's normal sign; when the books-closed date is on or
// after the range's start, the account's beginning balance is added. "Beginning Balances
// Only" reads no journal row at all. Columns are print groups (organisation totals, funds,
// cost centres): 4 per page in portrait, 6 in landscape, one fewer with percentages; with
// a second range each print group prints both ranges and the dollar and percent change.
//
// Net assets at the beginning (activities) and cash at the beginning (cash flow) are the
// positions on the day before the range starts, so the statement's change in net assets
// (or in cash) is the difference of the positions at the range's two ends.
#pragma once

#include "company/company_services.h"
#include "reports/statements/statement.h"

namespace mb::reports::statements {

// The journal statement of one range (for plan checks): parameters :from, :to, :closed.
const char* JournalTotalsSql();

// Options: kind (RevenueExpenses, FunctionalExpenses, CashFlow or Activities), from, to,
// compare, print groups, objectCodes, showZero, showNumbers, round, percentages,
// beginningOnly, landscape, setName, cashFlow. Throws StatementMessage with the screen's
// message when nothing can print.
Statement BuildFinancialStatement(company::CompanyServices& services, const StatementOptions& o);

// Either screen's statement by kind.
Statement BuildStatement(company::CompanyServices& services, const StatementOptions& o);

}  // namespace mb::reports::statements
