// Writing a report of the report engine from a command: the format from --format, else
// from the output file's extension (.pdf, .xlsx, .csv), else text (a table on a terminal,
// the quoted text export elsewhere). PDF and workbooks need -o FILE. Defined with the
// report commands (cmd_report.cpp).
#pragma once

#include <string>

#include "cli/args.h"
#include "reports/report.h"

namespace mb::cli {

// Refuses a format it does not know and a PDF or workbook without -o FILE (UsageError), so
// that a command can check before it does any work.
void CheckReportOutput(const Args& args, const std::string& output);
void WriteReportAs(const reports::Report& report, const Args& args, const std::string& output);

}  // namespace mb::cli
