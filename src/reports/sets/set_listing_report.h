// "Set Manager Listing": the statement sets of a name range with what each prints.
//
// One group per set (its name, description and report type), one line per node of its
// print-group tree below the top level: the group it stands in (the path of its parents)
// and the fund, cost-centre group, object code, account or accumulator with its check.
// "Print only those items not set to default values" keeps the lines a new set would not
// have: unchecked nodes, accumulators and what stands in them.
#pragma once

#include <memory>
#include <string>

#include "reports/report.h"
#include "store/database.h"

namespace mb::reports::sets {

struct SetListingOptions {
  std::string startRange;  // first set name (case ignored); "" from the first
  std::string endRange;    // last set name (case ignored); "" to the last
  bool onlyChanged = false;
};

std::shared_ptr<store::MemTable> SetListingRows(store::Database& books,
                                                const SetListingOptions& options);
ReportDefinition SetListingLayout();
std::shared_ptr<Report> SetListingReport(store::Database& books, const std::string& companyName,
                                         const SetListingOptions& options);

}  // namespace mb::reports::sets
