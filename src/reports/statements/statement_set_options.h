// What a saved statement set changes in a statement's options: the funds and cost centres
// it prints, the object codes it takes and, for the cash flow, its fourteen accumulators.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "reports/statements/statement.h"

namespace mb::reports::statements {

// Loads the named statement set (case ignored), reconciled with the chart, into o. Throws
// StatementMessage when there is no such set, when it has no "Object Codes" group, when
// that group is unchecked, when it selects no object code, and, for the cash flow, when its
// accumulators cannot be read.
void ApplyStatementSet(company::CompanyServices& services, const std::string& name,
                       StatementOptions& o);

// Applies the report sets of a name (case ignored) as the statement takes them: the
// statement set (the journal-total kinds; the balance sheet takes its class lines and
// accumulators) and the segment set (the account-model kinds load it when they run; the
// journal-total kinds print its cost-centre groups). Throws StatementMessage when there is
// neither, and as ApplyStatementSet does.
void ApplyReportSet(company::CompanyServices& services, const std::string& name,
                    StatementOptions& o);

// The segment sets' and the statement sets' names, sorted, each once (case ignored).
std::vector<std::string> ReportSetNames(company::CompanyServices& services,
                                        std::optional<int> statementSetType = std::nullopt);

}  // namespace mb::reports::statements
