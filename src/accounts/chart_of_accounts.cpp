/*
 * Backs the chart-of-accounts screen. Refresh fills accounts_ from a TqxAccountListing that asks
 * for every kind of account, and inactiveOnly_ chooses between active and inactive accounts. The
 * same flag chooses the command: RunCommand deactivates while the list shows active accounts and
 * activates while it shows inactive ones, after the user confirms through Prompts. SetInactive
 * writes the flag in one write scope, then Rebuild marks the shared ChartCache stale before
 * re-reading, so other lists built from that cache also see the change.
 */
#include "accounts/chart_of_accounts.h"

#include "store/database.h"

namespace mb::accounts {

TdmChartOfAccounts::TdmChartOfAccounts(ChartCache& cache, store::Database& books,
                                       const StaticAccountDefinitions& defs, Prompts& prompts)
    : cache_(cache), books_(books), defs_(defs), prompts_(prompts) {
  // The list is filled at once, so Accounts() holds data right after construction.
  Refresh();
}

void TdmChartOfAccounts::SetInactiveOnly(bool on) {
  inactiveOnly_ = on;
  Refresh();
}

void TdmChartOfAccounts::Refresh() {
  TqxAccountListing list(cache_, books_, defs_);
  // With the flag off, neither inactive option is set, so only active accounts are listed. With it
  // on, only inactive accounts are listed.
  list.IncludeInactive = inactiveOnly_;
  list.InactiveOnly = inactiveOnly_;
  list.IncludeBankControlAccounts = true;
  list.IncludeNonControlAccounts = true;
  list.IncludePayableControlAccounts = true;
  list.IncludeInKindControlAccounts = true;
  list.IncludeReceivableControlAccounts = true;
  list.IncludeSuperAccounts = true;
  list.IncludeUndeposited = true;
  list.IncludeNetAsset = true;
  list.IncludeFundBalancing = true;
  accounts_ = list.Accounts();
}

void TdmChartOfAccounts::Rebuild() {
  cache_.MarkStale();
  Refresh();
}

std::string TdmChartOfAccounts::NothingSelectedText(const std::string& command) {
  return "You have not selected any accounts to " + command +
         ".  Please click on the account or accounts first and then click on the " + command +
         " button.";
}

std::string TdmChartOfAccounts::ConfirmationText(bool deactivate, size_t count) {
  // Singular wording is used only for a count of exactly 1. Any other count, including 0, gets the
  // plural.
  const std::string what = count == 1 ? "this account" : "these accounts";
  const std::string pronoun = count == 1 ? "it" : "they";
  if (deactivate)
    return "If you deactivate " + what + " " + pronoun +
           " cannot be used in any future postings, however, any amounts currently posted will "
           "remain and will be shown on your financial statements.  Do you wish to deactivate " +
           what + "?";
  return "If you activate " + what + " " + pronoun +
         " can be used in any future postings.  Do you wish to activate " + what + "?";
}

bool TdmChartOfAccounts::RunCommand(const std::vector<int64_t>& selected) {
  // The flag sets the direction: the active list offers Deactivate and the inactive list offers
  // Activate, which matches CommandCaption.
  const bool deactivate = !inactiveOnly_;
  if (selected.empty()) {
    prompts_.Information(NothingSelectedText(CommandCaption()));
    return false;
  }
  // Nothing is written unless the user answers Yes.
  if (!prompts_.YesNo(ConfirmationText(deactivate, selected.size()))) return false;
  SetInactive(selected, deactivate);
  return true;
}

int TdmChartOfAccounts::SetInactive(const std::vector<int64_t>& accounts, bool inactive) {
  int changed = 0;
  {
    store::WriteScope w(books_);
    // The COALESCE condition skips accounts already in the wanted state, so only real changes are
    // counted. Three accounts with one already inactive return 2, and a handle listed twice counts
    // once.
    for (int64_t h : accounts)
      changed += static_cast<int>(books_.Execute(
          "UPDATE \"qxCOAInfo_V1\" SET \"IsInActive\" = :v WHERE \"KAccountNumber\" = :h AND "
          "COALESCE(\"IsInActive\", 0) <> :v",
          {{"v", Value(inactive)}, {"h", Value(h)}}));
    w.Commit();
  }
  // Runs after the scope has committed, so the re-read list shows the new flags.
  Rebuild();
  return changed;
}

}  // namespace mb::accounts
