// Small tables and a finder over laid-out pages for the report tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reports/report_layout.h"
#include "store/mem_table.h"

namespace mb::test {

// An open in-memory table with the given fields and rows.
std::shared_ptr<store::MemTable> MakeTable(const std::vector<store::FieldDef>& fields,
                                           const std::vector<std::vector<Value>>& rows);

// The text items of a page that came from an element or band kind.
std::vector<const reports::PlacedItem*> ItemsNamed(const reports::LaidOutPage& page,
                                                   const std::string& name);
std::vector<const reports::PlacedItem*> ItemsOf(const reports::LaidOutPage& page,
                                                reports::BandKind band);

}  // namespace mb::test
