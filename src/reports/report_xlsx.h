// The report as a spreadsheet workbook (.xlsx).
//
// The printed bands become rows: amounts are stored as numbers with the number format of
// their mask, dates as dates, texts as texts. The page header and title open each sheet,
// the column heads follow (bold, frozen so they stay in view), group footers and the
// summary are bold. A report whose outermost group starts each group on a new page (a
// print group: a fund, a cost centre...) gets one sheet per group, named by the group's
// heading; any other report gets one sheet.
//
// Columns come from the horizontal positions of the column heads and detail cells; an
// amount printed under a column lands in it. Texts that only a computed element gives are
// stored as numbers when they read as one ("(1,234.50)", "-12", "$3.00").
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "reports/report.h"

namespace mb::reports {

// Writes the workbook whole or not at all (through a temporary file next to it). Throws
// mb::Error naming the file on failure.
void WriteXlsxExport(const Report& report, const std::filesystem::path& file);

// The spreadsheet number format of a report mask (",0.00" gives "#,##0.00"); sections
// separated by ";" are kept.
std::string XlsxNumberFormat(std::string_view mask);
// A shown amount read back as a number, or nullopt when the text is not one.
std::optional<double> ReadShownNumber(std::string_view text, int* decimals = nullptr);

}  // namespace mb::reports
