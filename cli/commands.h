// The command groups of mirabook-cli; each lives in its own cmd_<group>.cpp.
#pragma once

#include "cli/cli.h"

namespace mb::cli {

// Each Register function adds its group's commands to the table; they are declared here so
// RegisterAllCommands can call them, and one group may be filled by several of them, as the report
// group is.
void RegisterCompanyCommands(CommandTable& table);
void RegisterSegmentCommands(CommandTable& table);
void RegisterLinkCommands(CommandTable& table);
void RegisterAccountCommands(CommandTable& table);
void RegisterReportCommands(CommandTable& table);
void RegisterUserCommands(CommandTable& table);
void RegisterJournalCommands(CommandTable& table);
void RegisterPeriodCommands(CommandTable& table);
void RegisterNameCommands(CommandTable& table);
void RegisterRegisterCommands(CommandTable& table);
void RegisterOpeningCommands(CommandTable& table);
void RegisterEnterCommands(CommandTable& table);
void RegisterBillCommands(CommandTable& table);
void RegisterReceiptCommands(CommandTable& table);
void RegisterReceivablesCommands(CommandTable& table);
void RegisterStatementCommands(CommandTable& table);
void RegisterReportSetCommands(CommandTable& table);
void RegisterCheckCommands(CommandTable& table);
void RegisterReconcileCommands(CommandTable& table);
void RegisterPrintCheckCommands(CommandTable& table);
void Register1099Commands(CommandTable& table);
void RegisterFundAuditCommands(CommandTable& table);
void RegisterJournalReportCommands(CommandTable& table);
void RegisterBudgetCommands(CommandTable& table);
void RegisterEntrySetCommands(CommandTable& table);
void RegisterMaintenanceCommands(CommandTable& table);
// report aging, ledger, detail, billing-summary, names (cmd_name_reports.cpp).
void RegisterNameReportCommands(CommandTable& table);
void RegisterAllocationCommands(CommandTable& table);
void RegisterBudgetReportCommands(CommandTable& table);
// report gl (cmd_gl.cpp), registered with the other report commands.
int ReportGl(Session& s, const std::vector<std::string>& argv);

// Commands land in the table in this call order, so All() lists them in this order, and should two
// registrations share a group and name, Find returns the earlier one. Several of these calls add
// to the "report" group, so HasGroup("report") holds once any of them has run.
inline void RegisterAllCommands(CommandTable& table) {
  RegisterCompanyCommands(table);
  RegisterSegmentCommands(table);
  RegisterLinkCommands(table);
  RegisterAccountCommands(table);
  RegisterReportCommands(table);
  RegisterUserCommands(table);
  RegisterJournalCommands(table);
  RegisterPeriodCommands(table);
  RegisterNameCommands(table);
  RegisterRegisterCommands(table);
  RegisterOpeningCommands(table);
  RegisterEnterCommands(table);
  RegisterBillCommands(table);
  RegisterReceiptCommands(table);
  RegisterReceivablesCommands(table);
  // Adds "report statement" to the report group from cmd_statements.cpp.
  RegisterStatementCommands(table);
  RegisterReportSetCommands(table);
  RegisterCheckCommands(table);
  RegisterReconcileCommands(table);
  RegisterPrintCheckCommands(table);
  Register1099Commands(table);
  RegisterFundAuditCommands(table);
  RegisterJournalReportCommands(table);
  RegisterBudgetCommands(table);
  RegisterEntrySetCommands(table);
  RegisterMaintenanceCommands(table);
  // Adds the name reports listed above to the report group.
  RegisterNameReportCommands(table);
  RegisterAllocationCommands(table);
  RegisterBudgetReportCommands(table);
}

}  // namespace mb::cli
