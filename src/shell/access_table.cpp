/*
 * Holds the fixed table of 27 access entries in label order and the lookups over it. Entries are
 * found by label or by menu command with linear scans. Label strings are normalised by marking a
 * flag per table position and then reading the flags back in table order, which removes duplicates
 * and sorts in one pass. UnionLabels and RemoveLabels drop non-label characters first, so their
 * normalisation cannot fail.
 */
#include "shell/access_table.h"

#include <algorithm>
#include <array>

namespace mb::shell {

namespace {

constexpr std::array<AccessEntry, 27> kTable = {{
    {'>', "NewCompany1", "Setup &Wizard", -1, ""},
    {'?', "CompanyInformation1", "Company &Information", -1, ""},
    {'@', "Security1", "Sec&urity", -1, ""},
    {'A', "Backup1", "&Data Utilities", 15, "Data Utilities"},
    {'D', "ChartofAccounts1", "Chart of &Accounts", 0, "Chart of Accounts"},
    {'E', "ControlAccountsRegister1", "Control &Registers", 13, "Control Registers"},
    {'F', "GeneralJournalRegister1", "&Journal Register", 14, "Journal Register"},
    {'G', "Budgets1", "&Budgets", 9, "Budgets"},
    {'H', "Vendors1", "&Vendors", 10, "Vendors"},
    {'I', "Customers1", "&Clients", 11, "Clients"},
    {'L', "CashReceipts1", "&Cash Receipts ", 2, "Cash Receipts"},
    {'M', "CashDisbursements1", "Cash &Disbursements ", 1, "Cash Disbursements"},
    {'N', "General1", "&Journal Entries", 4, "Journal Entries"},
    {'O', "Purchase1", "&Vendor Invoices", 5, "Vendor Invoices"},
    {'P', "Revenue1", "Client &Billing", 6, "Client Billing"},
    {'Q', "DepositCash1", "&Make Deposit", 3, "Make Deposit"},
    {'R', "PayBills1", "Pa&y Bills", 7, "Pay Bills"},
    {'S', "PrintChecks1", "&Print Checks", 8, "Print Checks"},
    {'V', "BankReconciliation1", "&Bank Reconciliation", -1, ""},
    {'W', "RecurringEntries1", "&Recurring Entries", -1, ""},
    {'X', "BooksClosing1", "Boo&ks Closing", -1, ""},
    {'Y', "JobsToDo1", "&Jobs To Do", -1, ""},
    {'Z', "PointofEntrySetup1", "&Point of Entry Setup", -1, ""},
    {'[', "CostAllocations1", "Cost &Allocations", -1, ""},
    {'\\', "OtherNames1", "&Other Names", 12, "Other Names"},
    {']', "RebuildIndexes1", "Rebuild Indexes", -1, ""},
    {'^', "RebalanceFunds1", "&Rebalance Funds", -1, ""},
}};

// Returns the table index of a label, or -1. The index doubles as the label's place in normalised
// order.
int Position(char c) {
  for (size_t i = 0; i < kTable.size(); ++i)
    if (kTable[i].label == c) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The span views the static array, so it stays valid for the life of the program.
std::span<const AccessEntry> AccessTable() { return kTable; }

const AccessEntry* FindAccessEntry(char label) {
  const int i = Position(label);
  return i < 0 ? nullptr : &kTable[static_cast<size_t>(i)];
}

const AccessEntry* FindAccessEntryByCommand(std::string_view menuCommand) {
  for (const auto& e : kTable)
    if (e.menuCommand == menuCommand) return &e;
  return nullptr;
}

std::string AllAccessLabels() {
  std::string out;
  for (const auto& e : kTable) out += e.label;
  return out;
}

bool IsAccessLabel(char c) { return Position(c) >= 0; }

// Duplicates collapse and order follows the table, so "DA>D" gives ">AD". An empty input gives an
// empty string. bad is written only when a character fails.
std::optional<std::string> NormaliseLabels(std::string_view labels, char* bad) {
  std::array<bool, kTable.size()> have{};
  for (char c : labels) {
    const int i = Position(c);
    if (i < 0) {
      if (bad) *bad = c;
      return std::nullopt;
    }
    have[static_cast<size_t>(i)] = true;
  }
  std::string out;
  for (size_t i = 0; i < kTable.size(); ++i)
    if (have[i]) out += kTable[i].label;
  return out;
}

std::string UnionLabels(std::string_view a, std::string_view b) {
  std::string all(a);
  all += b;
  std::string kept;
  for (char c : all)
    if (IsAccessLabel(c)) kept += c;
  // Dereferencing is sound because kept contains only assigned labels.
  return *NormaliseLabels(kept);
}

// Characters of b that are not labels simply match nothing, so RemoveLabels("ADF", "D") gives
// "AF".
std::string RemoveLabels(std::string_view a, std::string_view b) {
  std::string kept;
  for (char c : a)
    if (IsAccessLabel(c) && b.find(c) == std::string_view::npos) kept += c;
  return *NormaliseLabels(kept);
}

}  // namespace mb::shell
