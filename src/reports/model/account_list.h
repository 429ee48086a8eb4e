// The account list of the account model (TMirabookAccountList): the chart of accounts in
// memory for one report screen, with its segments, a locator by handle, the run's
// accumulators in every account and the report lines built from them.
//
// A run:
//   1. registry.Clear(); list.ClearAccumulators(); register the run's accumulators
//   2. list.PostOpeningBalances(params); JournalRowSource(books).Run(list, params)
//   3. budget reports: BudgetSource(books).Run(list, params)
//   4. optionally allocations (Distribute)
//   5. registry.SetCurrentAccumulator(...); BuildLines(params, ...)
// Nothing of it is written back to the books. Loaded accounts and segments are kept
// between runs; system accounts a run asks for are created in memory on demand.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/account_structure.h"
#include "core/money.h"
#include "core/progress.h"
#include "reports/model/accumulators.h"
#include "reports/model/financial_params.h"
#include "reports/model/model_accounts.h"
#include "reports/model/model_segments.h"
#include "store/database.h"

namespace mb::company {
class CompanyServices;
}

namespace mb::reports::model {

class MessageSource;

// One entry of a listing: its text and what it stands for.
struct ListingEntry {
  std::string text;
  const TAbstractMirabookAccount* account = nullptr;
  const TMirabookSegment* segment = nullptr;
  const TqxCostCenterGroup* group = nullptr;
};

// A report line (TObjectCodeOutput): one object code, or one account where a report lists
// accounts, with the summed accumulators of the accounts that passed the run's filters.
struct TObjectCodeOutput {
  std::string key;
  const TMirabookSegment* objectCode = nullptr;
  const TAbstractMirabookAccount* account = nullptr;  // the key's first account
  bool debitNormal = true;
  bool printable = false;  // some account of the key passed the filters
  TNewAccumulators accumulators;

  Money Amount(const TNewAccumulatorController& registry, std::string_view name) const {
    return accumulators.ValueByName(registry, name);
  }
  // Negated unless the object code's accounts are debit-normal.
  Money AmountForDisplay(const TNewAccumulatorController& registry, std::string_view name) const {
    const Money a = Amount(registry, name);
    return debitNormal ? a : -a;
  }
  // The object code's number-name text; without numbers, everything up to and including
  // the first blank is dropped.
  std::string Caption(bool showNumbers) const;
};

enum class LineKey { ObjectCode, Account };

// Type filters of the sums and of distributing: 1 revenue or expense, 2 revenue, 3 expense.
bool PassesTypeFilter(const TAbstractMirabookAccount& a, int typeFilter);

class TMirabookAccountList final : public IAccountListSystemAccounts {
 public:
  TMirabookAccountList(store::Database& books, const accounts::StaticAccountDefinitions& defs,
                       std::filesystem::path companyDirectory, TNewAccumulatorController& registry,
                       Progress& progress);
  // The open company's books.
  TMirabookAccountList(company::CompanyServices& services, TNewAccumulatorController& registry);
  ~TMirabookAccountList() override;

  // One segment per Segments row; returns how many.
  int LoadSegments();
  // One account per qxCOAInfo_V1 row when segments are loaded; returns how many.
  int LoadAccounts();

  TAbstractMirabookAccount* FindAccount(int64_t handle);
  // Finds the account, creating a fund's system account (kinds 1-5) when it is not loaded;
  // nullptr for another handle that is not loaded. Stops with "Account handles do not
  // match" when the chart holds another account with the system account's segments.
  TAbstractMirabookAccount* FindOrCreateAccount(int64_t handle) override;
  // The account of these segment handles, created with the next free handle when missing.
  TAbstractMirabookAccount& FindOrCreateAccount(int64_t fund, int64_t cc1, int64_t cc2, int64_t cc3,
                                                int64_t objectCode, int64_t subAccount);

  // Hands a message to the account of a handle; messages for missing handles are dropped.
  void Post(int64_t handle, TAccumulatorMessage& msg);
  void ClearAccumulators();
  // One message per account whose opening balance (normal sign) is not 0, except due to /
  // due from accounts: its side, the amount, no date.
  void PostOpeningBalances(const TAbstractFinancialParams& params);
  void Run(MessageSource& source, const TAbstractFinancialParams& params);

  // Sum of the balances of the named accumulator over the accounts of a fund and cost-
  // centre group (-1 matches any) that pass the type filter and, when designator is not
  // empty, whose object code carries that designator text.
  Money SumOfBalances(std::string_view accumulator, int64_t fund, int64_t group, int typeFilter,
                      std::string_view designator = {});
  // Sum of the current balances of the accounts whose handles at two segment types (0 fund
  // ... 5 sub account) equal two handles.
  Money SumOfBalancesBetween(int typeA, int64_t handleA, int typeB, int64_t handleB) const;
  bool AnyBalanceNonZero() const;
  bool ObjectCodeHasSubAccounts(int64_t objectCode) const;

  // Sorted listings (case ignored).
  std::vector<ListingEntry> ListByObjectCode() const;
  // "%d %s %s": handle, account number text, account name.
  std::vector<ListingEntry> ListByAccount() const;
  std::vector<ListingEntry> ListByCostCenterGroup() const;
  // level 2-4.
  std::vector<ListingEntry> ListByCostCenter(int level) const;
  // Accounts whose balance is not 0 (and, when asked, those whose object code has sub
  // accounts).
  std::vector<ListingEntry> ListWithBalances(bool keepObjectCodesWithSubAccounts) const;

  // Whether an account passes every filter of the run.
  bool PassesFilters(const TAbstractFinancialParams& params,
                     const TAbstractMirabookAccount& a) const;
  // The lines of a run in key order.
  std::vector<TObjectCodeOutput> BuildLines(const TAbstractFinancialParams& params,
                                            LineKey key = LineKey::ObjectCode) const;
  // A line prints when printable and either zero lines are shown or one amount is not 0.
  static bool LinePrints(const TAbstractFinancialParams& params, const TObjectCodeOutput& line);

  // Moves percent (25.0000 = 25 %) of every accumulator of source into target.
  void MovePercentage(TAbstractMirabookAccount& source, TAbstractMirabookAccount& target,
                      Money percent, bool enabledOnly,
                      const std::function<void(const MoveRecord&)>& report = {});
  // Starts an allocation step in every account: the moves that follow take their shares of
  // the values as they stand now (one allocation parameter is one step).
  void BeginAllocationStep();
  using DistributeReport =
      std::function<void(const TAbstractMirabookAccount& source,
                         const TAbstractMirabookAccount& target, const MoveRecord&)>;
  // Applies MovePercentage to every account of fund and group (-1 any) passing the type
  // filter whose object code is not excluded from allocations; the target is the account of
  // the target fund and cost centres with the same object code and sub account (created
  // when missing), which remembers the source and callerData. Returns the accounts moved.
  int Distribute(int64_t fund, int64_t group, int typeFilter, int64_t targetFund,
                 std::array<int64_t, 3> targetCostCenters, Money percent, bool enabledOnly,
                 const std::any& callerData = {}, const DistributeReport& report = {});

  const TNewAccumulatorController& Registry() const override { return registry_; }
  TNewAccumulatorController& Registry() { return registry_; }
  const std::vector<std::unique_ptr<TAbstractMirabookAccount>>& Accounts() const {
    return accounts_;
  }
  SegmentList& Segments() { return segments_; }
  const SegmentList& Segments() const { return segments_; }
  int64_t NextFreeHandle() const { return maxHandle_ + 1; }
  // The break-code translator.
  static std::string BreakCaption(int code) { return model::BreakCaption(code); }
  store::Database& Books() { return books_; }
  Progress& GetProgress() { return progress_; }

 private:
  using SegmentKey = std::array<int64_t, 6>;
  TAbstractMirabookAccount& AddAccount(int64_t handle, const SegmentKey& key, bool active,
                                       Money beginningBalance);
  AccountSegments SegmentsOf(const SegmentKey& key, int64_t accountHandle);
  const TMirabookSegment* SystemObjectCode(int64_t accountHandle, int64_t objectCodeHandle);
  void SortLocator();

  store::Database& books_;
  const accounts::StaticAccountDefinitions& defs_;
  std::filesystem::path companyDir_;
  TNewAccumulatorController& registry_;
  Progress& progress_;
  SegmentList segments_;
  std::vector<std::unique_ptr<TAbstractMirabookAccount>> accounts_;  // load order
  std::map<SegmentKey, TAbstractMirabookAccount*> bySegments_;
  std::map<int64_t, SegmentKey> keyOf_;
  // The locator: accounts sorted by handle, with the last position found.
  std::vector<TAbstractMirabookAccount*> locator_;
  bool locatorSorted_ = true;
  size_t lastFound_ = 0;
  int64_t maxHandle_ = 0;
};

}  // namespace mb::reports::model
