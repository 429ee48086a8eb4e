// What a saved statement set changes in a statement's options: the funds and cost centres
// it prints, the object codes it takes and, for the cash flow, its fourteen accumulators.
#pragma once

#include <string>

#include "company/company_services.h"
#include "reports/statements/statement.h"

namespace mb::reports::statements {

// Loads the named statement set (case ignored), reconciled with the chart, into o. Throws
// StatementMessage when there is no such set, when it has no "Object Codes" group, when
// that group is unchecked, when it selects no object code, and, for the cash flow, when its
// accumulators cannot be read.
void ApplyStatementSet(company::CompanyServices& services, const std::string& name,
                       StatementOptions& o);

}  // namespace mb::reports::statements
