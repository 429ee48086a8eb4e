// The commands of the program. Each module that brings a screen adds its commands here
// (see command_registry.h); the order of the lines does not matter, each command's menu
// path and order place it.
#include "ui/banking/books_closing_window.h"
#include "ui/shell/command_registry.h"

namespace mb::ui {

// These functions are declared here rather than through module headers. A signature that differs
// from the module's definition shows up only as a link error.
void RegisterChartCommands(CommandRegistry& registry);
void RegisterToDoCommands(CommandRegistry& registry);
void RegisterJournalCommands(CommandRegistry& registry);
void RegisterRegisterCommands(CommandRegistry& registry);
void RegisterTrialBalanceCommand(CommandRegistry& registry);
void RegisterOpeningBalanceCommands(CommandRegistry& registry);
void RegisterNameCommands(CommandRegistry& registry);
void RegisterJournalEntryCommands(CommandRegistry& registry);
void RegisterVendorInvoiceCommands(CommandRegistry& registry);
void RegisterCashReceiptCommands(CommandRegistry& registry);
void RegisterBillingDepositCommands(CommandRegistry& registry);
void RegisterFinancialStatementsCommand(CommandRegistry& registry);
void RegisterFundBalanceCommand(CommandRegistry& registry);
void RegisterSetManagerCommand(CommandRegistry& registry);
void RegisterWriteChecksCommands(CommandRegistry& registry);
void RegisterPayBillsCommand(CommandRegistry& registry);
void RegisterReconciliationCommands(CommandRegistry& registry);
void RegisterPrintCheckCommands(CommandRegistry& registry);
void Register1099Command(CommandRegistry& registry);
void RegisterFundAuditCommands(CommandRegistry& registry);
void RegisterGlActivityCommand(CommandRegistry& registry);
void RegisterJournalReportCommands(CommandRegistry& registry);
void RegisterBudgetCommands(CommandRegistry& registry);
void RegisterPointOfEntryCommand(CommandRegistry& registry);

// Fills one registry with the frame's commands and every module's commands.
// CommandRegistry::Handler returns the first handler stored for an id, so if the same id were ever
// accepted twice, the call order here would decide which handler runs.
void RegisterProgramCommands(CommandRegistry& registry) {
  RegisterFrameCommands(registry);
  RegisterChartCommands(registry);
  RegisterToDoCommands(registry);
  RegisterJournalCommands(registry);
  // Books closing is declared in its module's included header, not among the declarations above.
  RegisterBooksClosingCommand(registry);
  RegisterRegisterCommands(registry);
  RegisterTrialBalanceCommand(registry);
  RegisterOpeningBalanceCommands(registry);
  RegisterNameCommands(registry);
  RegisterJournalEntryCommands(registry);
  RegisterVendorInvoiceCommands(registry);
  RegisterCashReceiptCommands(registry);
  RegisterBillingDepositCommands(registry);
  RegisterFinancialStatementsCommand(registry);
  RegisterFundBalanceCommand(registry);
  RegisterSetManagerCommand(registry);
  RegisterWriteChecksCommands(registry);
  RegisterPayBillsCommand(registry);
  RegisterReconciliationCommands(registry);
  RegisterPrintCheckCommands(registry);
  Register1099Command(registry);
  RegisterFundAuditCommands(registry);
  RegisterGlActivityCommand(registry);
  RegisterJournalReportCommands(registry);
  RegisterBudgetCommands(registry);
  RegisterPointOfEntryCommand(registry);
}

}  // namespace mb::ui
