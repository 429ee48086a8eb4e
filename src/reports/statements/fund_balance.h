// The statements of the fund balance screen, computed on the account model: the balance
// sheet (statement of financial position), the statement of changes in net assets and the
// fund balance report (per fund: beginning balance, revenue, expense, adjustments and
// ending balance).
//
// Balance sheet: one accumulator "Actual Activity" from the day after the books-closed
// date to the as-of date; earlier years' revenue and expense close into each fund's
// prior-years result account and the current year's into its current-year result account
// as the journal is poured in, so every fund balances without a closing entry. Due to /
// due from accounts print among the current liabilities (a due from as a negative one), so
// a fund's statement balances when other funds paid for it.
//
// Changes in net assets and the fund balance report: "Beginning Balance" counts everything
// before the fiscal year of the as-of date, "Actual Activity" that fiscal year up to the
// as-of date; the opening positions count only in the beginning balance.
#pragma once

#include "company/company_services.h"
#include "reports/statements/statement.h"

namespace mb::reports::statements {

inline constexpr const char* kBeginningBalance = "Beginning Balance";

// Options: kind (BalanceSheet, ChangesInNetAssets or FundBalance), to (the as-of date),
// print groups, showZero, showNumbers, round, percentages, setName. The changes in net
// assets always print by fund.
Statement BuildFundBalanceStatement(company::CompanyServices& services, const StatementOptions& o);

}  // namespace mb::reports::statements
