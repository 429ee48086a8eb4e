// Printing and archiving a finished bank reconciliation: the printout of the outstanding
// items with the real fonts, written to the company directory as a PDF anyone can open and
// as the laid-out pages that "Reprint Archive" shows again exactly as printed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "banking/bank_reconciliation.h"
#include "reports/reconciliation_report.h"

namespace mb::render {

struct ReconciliationArchive {
  std::filesystem::path pdf;     // <stem>.pdf
  std::filesystem::path layout;  // <stem>.RAF
};

// The archive's files for a statement date and account text in a directory.
inline ReconciliationArchive ArchivePaths(const std::filesystem::path& directory,
                                          Date statementDate, const std::string& accountText) {
  const std::string stem = banking::ArchiveStem(statementDate, accountText);
  return {directory / (stem + ".pdf"), directory / (stem + ".RAF")};
}

// The printout of the reconciliation as it stands: its figures and the items not ticked.
inline reports::ReconciliationReportData ReconciliationData(banking::TdmReconcileBankAccount& dm,
                                                            const std::string& companyName) {
  reports::ReconciliationReportData d;
  const banking::ReconFigures f = dm.Figures();
  d.companyName = companyName;
  const banking::ReconAccount* a = dm.CurrentAccount();
  d.bankAccount = a ? a->listText : std::string();
  d.statementDate = dm.StatementDate();
  d.bankBalance = f.statementBalance;
  d.depositsInTransit = f.depositsInTransit;
  d.outstandingChecks = f.outstandingChecks;
  d.registerBalance = f.registerEnding;
  for (const banking::ReconSide side : {banking::ReconSide::Deposits, banking::ReconSide::Checks})
    for (const banking::ReconItem& i : dm.Items(side))
      if (!i.ticked)
        d.lines.push_back(
            {side == banking::ReconSide::Checks, i.date, i.reference, i.payee, i.amount});
  return d;
}

// Lays the report out and writes both files (each through a temporary file). Needs an
// application object. Throws mb::Error when a file cannot be written; none is left then.
ReconciliationArchive WriteReconciliationArchive(const reports::Report& report,
                                                 const ReconciliationArchive& paths);
// Removes the files of an archive (a reconciliation that did not commit).
void RemoveReconciliationArchive(const ReconciliationArchive& archive);

}  // namespace mb::render
