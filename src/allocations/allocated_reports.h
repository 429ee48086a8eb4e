// The allocated reports: the statement of revenue and expenditures after an allocation set
// has moved the pools (by organisation, fund and cost-centre group), the two cross-tab
// worksheet reports of what moved, and the print of a set's parameters.
//
// All of them are statements (reports/statements/statement.h), so the preview, PDF, text,
// CSV and spreadsheet exports read the same lines.
#pragma once

#include <optional>
#include <string>

#include "allocations/allocation_run.h"
#include "allocations/allocation_set.h"
#include "company/company_services.h"
#include "reports/statements/statement.h"

namespace mb::allocations {

struct AllocatedStatementOptions {
  Date from;
  Date to;
  bool organizationTotals = true;
  bool byFund = false;
  bool byCostCenterGroup = false;
  bool showZero = false;
  bool showNumbers = false;
  // The fund that receives the allocation: its number text or name; empty takes the fund
  // named in the set file.
  std::string fund;
  // Each parameter's date range by parameter name; a parameter without one stops the run.
  model::TAccumRuleList rules;
};

struct AllocatedReports {
  reports::statements::Statement statement;
  WorksheetReport worksheet;
};

// The statement with the set applied (set may be null: nothing is allocated). Throws
// StatementMessage for what the screen shows as a message, mb::Error for the errors of the
// set and the model.
AllocatedReports BuildAllocatedStatement(company::CompanyServices& services, TPostCostsSet* set,
                                         const AllocatedStatementOptions& o);

// "Allocated From": per pool centre, the object codes by benefitting centre; "Allocated
// To": every move, object codes by benefitting centre. Row, column and grand totals. A
// worksheet without moves gives a statement with one empty page.
enum class CrossTab { AllocatedFrom, AllocatedTo };
reports::statements::Statement WorksheetStatement(const WorksheetReport& w, CrossTab kind);

// The parameters of a set with their benefitting centres, values and factors.
reports::statements::Statement ParameterPrint(const TPostCostsSet& set);

}  // namespace mb::allocations
