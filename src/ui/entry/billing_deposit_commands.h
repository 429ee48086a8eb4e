// The client-billing and deposit commands of the main window ("Client &Billing", "&Make
// Deposit") and their rows of the screen dispatcher: an invoice opened from a register shows
// in the one "Revenue Journal" window, a deposit in the "Deposits" window.
#pragma once

namespace mb::ui {

class CommandRegistry;
class TfrmMirabookMain;
class TfrmRevenueJournal;
class TfrmDepositHistory;

inline constexpr const char* kClientBillingId = "Revenue1";
inline constexpr const char* kMakeDepositId = "DepositCash1";
inline constexpr const char* kDepositWindowId = "DepositHistory";
inline constexpr const char* kNeedClients =
    "You must create some clients to enter revenue journal entries";

void RegisterBillingDepositCommands(CommandRegistry& registry);
// The open "Revenue Journal" window of the main window, if any.
TfrmRevenueJournal* OpenClientBillingWindow(TfrmMirabookMain& w);
// The open "Deposits" window of the main window, if any.
TfrmDepositHistory* OpenDepositWindow(TfrmMirabookMain& w);

}  // namespace mb::ui
