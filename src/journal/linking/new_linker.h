// The "Link Accounts" data module (TdmNewLinker): the four steps of choosing what to link
// (type of account, cost centres, funds, objects) and the link or unlink run.
//
//   1. type: balance sheet or revenue/expense object codes
//   2. cost centres of each level in use; none chosen: the default cost centres (0)
//   3. funds
//   4. the list: "Available" (items not yet linked to every chosen combination) or
//      "Linked" (items linked to one of them), ticked one by one or all at once
//
// Linking adds the ticked items for every combination that lacks them; unlinking deletes
// each account that may be deleted and asks about the others (inactivate: Yes, No, No to
// All, Yes to All). After a run the funds are cleared and the lists rebuilt.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/progress.h"
#include "core/prompts.h"
#include "journal/linking/account_linker.h"

namespace mb::journal {

namespace linker_messages {
inline constexpr const char* kNothingTicked =
    "You have not chosen any items to link or unlink so nothing will be processed.";
inline constexpr const char* kNotRemovable =
    "'This account has transactions in the General Journal and cannot be deleted. '";
inline constexpr const char* kAdded = " accounts have been added to the Chart Of Accounts.";
inline constexpr const char* kRemoved = " accounts have been removed from the Chart Of Accounts.";
inline constexpr const char* kDefaultCostCenters = "Using Default Cost Centers";
}  // namespace linker_messages

// The question asked for an account in use that is being unlinked.
std::string InUseQuestion(const std::string& accountNumber);

class TdmNewLinker {
 public:
  enum class View { Available, Linked };

  struct ListItem {
    LinkItem item;
    std::string text;
    bool ticked = false;
    bool removable = true;
  };

  struct RunResult {
    bool ran = false;
    int added = 0;
    int deleted = 0;
    int inactivated = 0;
    // Shown account numbers of what a run did.
    std::vector<std::string> addedAccounts;
    std::vector<std::string> deletedAccounts;
    std::vector<std::string> inactivatedAccounts;
    std::vector<std::string> kept;  // in use, and the answer was No
  };

  TdmNewLinker(TAccountLinker& linker, Prompts& prompts, Progress& progress);

  // Re-reads the segments and links (when the window opens).
  void Reload();

  void SetAccountType(AccountType type);
  AccountType GetAccountType() const { return type_; }

  // Cost-centre levels 1-3 in use, and their values.
  bool CostCenterUsed(int ccLevel) const { return linker_.CostCenterUsed(ccLevel); }
  void SetCostCenterChecked(int ccLevel, int64_t handle, bool on);
  bool CostCenterChecked(int ccLevel, int64_t handle) const;
  // "Using Default Cost Centers" is shown while no cost centre is chosen.
  bool UsingDefaultCostCenters() const;

  void SetFundChecked(int64_t handle, bool on);
  bool FundChecked(int64_t handle) const;
  void ClearFunds();

  void SetView(View view);
  View GetView() const { return view_; }
  // "Link" or "Unlink".
  std::string ButtonCaption() const { return view_ == View::Available ? "Link" : "Unlink"; }

  const std::vector<ListItem>& List() const { return list_; }
  // Ticks or clears an item; an item that is not removable cannot be ticked in the
  // "Linked" view (warned, false).
  bool Tick(size_t index, bool on);
  void SelectAll();
  void DeselectAll();
  size_t TickedCount() const;

  // The chosen funds and cost-centre combinations.
  std::vector<LinkTarget> Targets() const;

  // Links or unlinks the ticked items and reports the count.
  RunResult LinkUnlink();

  TAccountLinker& Linker() { return linker_; }

 private:
  void RebuildList();
  RunResult RunLink();
  RunResult RunUnlink();

  TAccountLinker& linker_;
  Prompts& prompts_;
  Progress& progress_;
  AccountType type_ = AccountType::BalanceSheet;
  View view_ = View::Available;
  std::array<std::set<int64_t>, 3> costCenters_;
  std::set<int64_t> funds_;
  std::vector<ListItem> list_;
};

}  // namespace mb::journal
