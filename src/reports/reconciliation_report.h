// The printout of a finished bank reconciliation and its archive.
//
// The printout names the bank account and statement date, shows the bank balance, the
// deposits in transit, the outstanding checks, the adjusted bank balance (bank balance +
// deposits - checks) and the register balance, then lists the items still outstanding.
//
// The archive keeps the laid-out pages exactly as printed, so that a reprint shows what was
// printed on the day even after the books have changed. Its text form:
//
//   MIRABOOK-LAYOUT 1
//   report <name> <width mm> <height mm> <pages>
//   page <number> <items>
//   item <kind> <left> <top> <width> <height> <family> <size pt> <bold> <italic>
//        <underline> <align> <line width pt> <text>          (one line; fields tab-separated)
//   end
//
// Numbers are written so that they read back exactly; text escapes backslash, tab and line
// breaks. Reading checks every line and count: anything else is not an archive.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "reports/report.h"
#include "reports/report_layout.h"

namespace mb::reports {

struct ReconciliationReportLine {
  bool check = false;  // an outstanding check, else a deposit in transit
  Date date;
  std::string reference;
  std::string payee;
  Money amount;
};

struct ReconciliationReportData {
  std::string companyName;
  std::string bankAccount;  // the account's list text
  Date statementDate;
  Money bankBalance;        // the statement balance
  Money depositsInTransit;  // deposits not on the statement
  Money outstandingChecks;  // checks not on the statement
  Money registerBalance;    // the register ending balance
  std::vector<ReconciliationReportLine> lines;
};

ReportDefinition ReconciliationLayout();
std::shared_ptr<Report> ReconciliationReport(const ReconciliationReportData& data);

// The archive of laid-out pages.
void WriteLayoutArchive(const LaidOutReport& report, std::ostream& out);
// Throws mb::Error when the text is not an archive.
LaidOutReport ReadLayoutArchive(std::istream& in);
// Writes the file through a temporary one that replaces it only when complete.
void SaveLayoutArchive(const LaidOutReport& report, const std::filesystem::path& file);
LaidOutReport LoadLayoutArchive(const std::filesystem::path& file);

}  // namespace mb::reports
