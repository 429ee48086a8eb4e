// The "Copy Linked Segments" data module (TdmCopyLinks): copies the links of one fund and
// cost-centre combination to another, for balance-sheet or revenue/expense object codes.
#pragma once

#include <optional>
#include <string>

#include "core/prompts.h"
#include "journal/linking/account_linker.h"

namespace mb::journal {

class TdmCopyLinks {
 public:
  TdmCopyLinks(TAccountLinker& linker, Prompts& prompts);

  // Re-reads the segments and links (when the window opens).
  void Reload();

  // Steps 1 and 2: the source; 3: the type; 4 and 5: the target. Cost centres: a segment
  // handle or 0 (default); levels not in use are ignored.
  LinkTarget from;
  AccountType type = AccountType::BalanceSheet;
  LinkTarget to;

  // The refusal when source and target are the same.
  static std::string SameCombinationText();
  // Adds every linked item of the source that the target lacks; shows and returns the
  // number of accounts added, or nullopt when refused.
  std::optional<int> Copy();

  TAccountLinker& Linker() { return linker_; }

 private:
  LinkTarget Normalised(const LinkTarget& t) const;
  TAccountLinker& linker_;
  Prompts& prompts_;
};

}  // namespace mb::journal
