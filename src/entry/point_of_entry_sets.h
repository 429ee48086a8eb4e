// Point-of-entry allocation sets: named lists of accounts with a percentage each, kept in
// qxPreAllocationHeader / qxPreAllocationDistribution, over which an entry screen spreads
// one amount while a transaction is entered.
//
// TdmPreCostAllocations is the data module of the "Point of Entry Allocations" screen in
// both its forms: the maintenance form edits one set at a time in an editing copy
// (mdDistribution) and writes it back whole on Save; the selection form picks a set and
// hands its shares to the entry module (journal::PointOfEntryRequest). The command line
// reaches the same operations.
//
// Distribution of an amount A over the n lines of a set, in hLine order: lines 1 .. n-1
// receive Percentage x A rounded to whole cents (ties to even); the last line receives A
// less what the others received. The set's lines always add up to A exactly, whatever
// their percentages total, so a rounding difference or a missing percentage lands on the
// last line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "company/company_services.h"
#include "core/money.h"
#include "journal/entry/dm_ancestor.h"
#include "store/mem_table.h"

namespace mb::entry {

namespace poe_text {
inline constexpr std::string_view kCaption = "Point of Entry Allocations";
inline constexpr std::string_view kNewSetName = "New Allocation";
inline constexpr std::string_view kConfirmDelete = "Are you certain you want to delete this set?";
inline constexpr std::string_view kSaveChanges = "Do you wish to save your changes?";
inline constexpr std::string_view kNameUsed = "You have already used this segment name.";
inline constexpr std::string_view kNotHundred =
    "You cannot save a cost allocation set until you have allocated 100%.";
inline constexpr std::string_view kUseNotHundred =
    "This cost allocation set does not total 100%.  Using it will cause your \r\n"
    "distribution to not balance with the total amount.  Are you sure you want \r\n"
    "to continue?";
// Refusals of input the screen can be given.
inline constexpr std::string_view kFieldSetName = "Set Name";
inline constexpr std::string_view kFieldAccount = "Account";
inline constexpr std::string_view kFieldPercentage = "Percentage";
inline constexpr std::string_view kNameEmpty = "The Set Name cannot be empty.";
inline constexpr std::string_view kNoLines = "A set needs at least one account.";
inline constexpr std::string_view kLineWithoutAccount = "Every line of the set needs an Account.";
inline constexpr std::string_view kPercentageRange =
    "The Percentage must be greater than 0 and at most 100.";
inline constexpr std::string_view kPercentageDecimals =
    "The Percentage can have at most 4 decimals.";
inline constexpr std::string_view kNoSetChosen = "Choose a cost allocation set first.";
inline constexpr std::string_view kSetGone = "This cost allocation set no longer exists.";
}  // namespace poe_text

// One line of a stored set.
struct PointOfEntryLine {
  int64_t hLine = 0;
  int64_t hAccount = 0;
  Money percentage;  // percent, four decimals (33.3333)
};

// One line of a distribution: the account and its share.
struct PointOfEntryShare {
  int64_t hAccount = 0;
  Money amount;
};

// The shares of `amount` for lines with these percentages, in order (see the file comment).
// Empty for no lines.
std::vector<Money> DistributeAmount(const std::vector<Money>& percentages, Money amount);

// A set's percentages total 100% once rounded to whole hundredths of a percent: a set of
// three lines of 33.3333 % does (99.9999), one of 90 % does not.
bool TotalsHundred(Money percentageTotal);

// A percentage typed by the user or given on the command line: more than 0, at most 100,
// at most four decimals. The refusal names the field.
struct ParsedPercentage {
  std::optional<Money> value;
  std::string problem;  // set when value is empty
};
ParsedPercentage ParsePercentage(std::string_view text);

class TdmPreCostAllocations {
 public:
  explicit TdmPreCostAllocations(company::CompanyServices& services);
  ~TdmPreCostAllocations();
  TdmPreCostAllocations(const TdmPreCostAllocations&) = delete;
  TdmPreCostAllocations& operator=(const TdmPreCostAllocations&) = delete;

  // --- Lists ---------------------------------------------------------------------------------
  // The stored sets by name: hSet, SetName. Re-read by LoadSets (and after a save or delete).
  store::MemTable& Sets() { return sets_; }
  void LoadSets();
  // The accounts a set may hold (active distribution accounts): the fields of
  // accounts::TqxAccountListing's target. Filled by LoadAccounts.
  store::MemTable& Accounts() { return accounts_; }
  void LoadAccounts();
  // An account by its shown or stored number, or 0.
  int64_t FindAccount(std::string_view number);
  // "01-100-6100 Supplies" for any account of the chart (inactive ones too); "" when unknown.
  std::string AccountText(int64_t hAccount);
  // The shown number of any account of the chart ("01-100-6100"); "" when unknown.
  std::string AccountNumber(int64_t hAccount);

  // --- Stored sets (no editing copy involved) --------------------------------------------
  std::optional<int64_t> FindSet(std::string_view name);  // case ignored
  std::string StoredSetName(int64_t hSet);
  std::vector<PointOfEntryLine> StoredLines(int64_t hSet);  // in hLine order

  // --- The set being edited ----------------------------------------------------------------
  // The lines of the current set: hSet, hLine (0 until saved), hAccount, Percentage,
  // IsChanged, and the calculated AccountName. Edited through the grid or the methods below;
  // a refused account or percentage keeps the old value.
  store::MemTable& mdDistribution() { return distribution_; }
  int64_t CurrentSet() const { return hSet_; }  // 0: a new set not yet saved
  const std::string& SetName() const { return setName_; }
  void SetSetName(const std::string& name);
  // The running total of the current set's percentages (mdSystemInfo's PercentageTotal).
  Money PercentageTotal();
  // The current set differs from what is stored.
  bool Modified();

  // Asks "Do you wish to save your changes?" when the set is modified; Yes saves (false when
  // the save is refused), No drops the changes. True when the set may be left.
  bool CheckSave();
  // Starts a new set named "New Allocation" (after CheckSave); false when it was refused.
  bool NewSet();
  // Loads a stored set into the editing copy (after CheckSave).
  bool OpenSet(int64_t hSet);
  // Appends a line (the account is checked; 0 leaves it to be chosen).
  void AddLine(int64_t hAccount, Money percentage);
  // The current line's fields.
  void SetLineAccount(int64_t hAccount);
  void SetLinePercentage(Money percentage);
  // Removes the current line; a stored line is deleted at the next save.
  void DeleteLine();
  // Writes the set: its name must be new among the other sets and its percentages must
  // total 100 %. All of it lands in one write, or nothing does. False when refused (told).
  bool Save();
  // Asks, then deletes the current set with its lines and starts a new one. A never-saved
  // set is only dropped. True when it went.
  bool DeleteSet();

  // --- Selection ---------------------------------------------------------------------------
  // Whether a stored set may be used: a set whose percentages do not total 100 % is used
  // only after the user agrees. False when the user declines or the set is gone (told).
  bool ConfirmUse(int64_t hSet);
  // The shares of amount over the stored set's lines.
  std::vector<PointOfEntryShare> Shares(int64_t hSet, Money amount);
  // Appends the shares of the request's total to the entry module's lines.
  void Distribute(int64_t hSet, const journal::PointOfEntryRequest& request);

 private:
  void DefineFields();
  void LoadLines(int64_t hSet);
  // Refusal of the account, or "".
  std::string CheckAccount(int64_t hAccount);
  bool Validate();
  void Refuse(std::string_view message);

  company::CompanyServices& services_;
  store::MemTable sets_{"Sets"};
  store::MemTable accounts_{"Accounts"};
  store::MemTable distribution_{"mdDistribution"};
  int64_t hSet_ = 0;
  std::string setName_;
  std::string storedName_;
  std::vector<int64_t> removedLines_;
  bool linesChanged_ = false;
  bool loading_ = false;
};

}  // namespace mb::entry
