// Account lists for choosing accounts: the program's one cached copy of the chart
// (ChartCache) and the list component every screen that offers accounts places
// (TqxAccountListing), which filters the cached chart by kind, activity and object-code
// range into an in-memory table.
//
// The cache is rebuilt when it is marked stale (after linking, unlinking, activating,
// deactivating or changing segments), when another database or display option is asked
// for, and at first use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/account_numbers.h"
#include "accounts/account_structure.h"
#include "core/money.h"
#include "store/database.h"
#include "store/mem_table.h"

namespace mb::accounts {

// One account of the cached chart.
struct ChartEntry {
  int64_t handle = 0;            // KAccountNumber
  std::string accountNumber;     // stored form
  std::string accountNumberStr;  // shown form ("01-100-1010")
  std::string name;              // name in lists (object code's name or short name, sub account)
  std::string shortName;         // the row's Short Name
  AccountSegments segments;
  int64_t objectCodeNumber = 0;  // SegmentNumber of the object code, or the system code
  int controlsJournal = 0;       // register of the object code (1 for undeposited funds)
  int receivableType = 0;        // 1-4 for receivables object codes, else 0
  bool inactive = false;
  bool superAccount = false;  // its object code has sub accounts and it has none
  Money beginningBalance;
};

class ChartCache {
 public:
  // The chart of the books; rebuilt when stale or asked for another database or option.
  const std::vector<ChartEntry>& Entries(store::Database& books,
                                         const StaticAccountDefinitions& defs, bool useShortName,
                                         std::string_view databaseName = "_dbKernel");
  void MarkStale() { stale_ = true; }
  bool Stale() const { return stale_; }
  // Counts rebuilds, so a screen can tell whether its list is older than the cache.
  uint64_t Generation() const { return generation_; }

 private:
  void Build(store::Database& books, const StaticAccountDefinitions& defs, bool useShortName);
  std::vector<ChartEntry> entries_;
  std::string key_;
  bool stale_ = true;
  uint64_t generation_ = 0;
};

// Receivable types of a client's four receivable accounts.
enum ReceivableType : int { rtRec = 1, rtEdu = 2, rtCandM = 3, rtMedi = 4 };
// "R", "E", "C", "M" for 1-4; "" otherwise.
std::string ReceivableTypeLetter(int type);
// 1-4 for "R", "E", "C", "M" (case ignored); 0 otherwise.
int ReceivableTypeOfLetter(std::string_view letter);

class TqxAccountListing {
 public:
  TqxAccountListing(ChartCache& cache, store::Database& books,
                    const StaticAccountDefinitions& defs);

  // Published properties.
  bool IncludeInactive = false;
  bool InactiveOnly = false;
  int64_t MinObjectCode = 0;  // below 1: no bound
  int64_t MaxObjectCode = 0;
  bool UseShortName = false;
  std::string DatabaseName = "_dbKernel";
  std::set<ReceivableType> ReceivableTypes{rtRec, rtEdu, rtCandM, rtMedi};
  bool IncludeBankControlAccounts = false;
  bool IncludeNonControlAccounts = false;
  bool IncludePayableControlAccounts = false;
  bool IncludeInKindControlAccounts = false;
  bool IncludeReceivableControlAccounts = false;
  bool IncludeSuperAccounts = false;
  bool IncludeUndeposited = false;
  bool IncludeNetAsset = false;
  bool IncludeFundBalancing = false;
  store::MemTable* TargetMemoryData = nullptr;

  // The account edit mask of the company (Part of the account structure).
  std::string EditMask() const;
  bool HasSubAccounts() const;

  // Whether one cached account passes the filters.
  bool Passes(const ChartEntry& e) const;
  // The passing accounts, sorted by their "number name" text.
  std::vector<ChartEntry> Accounts();
  // Fills TargetMemoryData (when set): handle, "number name" and name in its first three
  // fields, fields named like the chart's ("AccountNumber", "Fund", "IsInActive", ...)
  // copied; then sorted on the second field. Returns the number of accounts.
  int Refresh();

  // Defines the standard target fields: hAccount, AccountNumberName, AccountName,
  // AccountNumberStr, AccountNumber, ObjectCodeNumber, IsInActive.
  static void DefineTarget(store::MemTable& target);
  // "%s %s" of the shown number and the name.
  static std::string ListText(const ChartEntry& e);

 private:
  ChartCache& cache_;
  store::Database& books_;
  const StaticAccountDefinitions& defs_;
};

}  // namespace mb::accounts
