// The account structure of a company: its six segment levels, how account numbers are
// written, the account classes by object-code range, the system accounts every fund has,
// the reserved pseudo accounts and the fiscal-year arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/company_row.h"
#include "core/date.h"
#include "store/database.h"

namespace mb::accounts {

// Segment levels, as stored in Segments.Segment.
enum SegmentLevel : int {
  kFundLevel = 1,
  kCostCenter1Level = 2,
  kCostCenter2Level = 3,
  kCostCenter3Level = 4,
  kObjectCodeLevel = 5,
  kSubAccountLevel = 6,
};

// Kinds of level: 0 fund, 1 cost centre, 2 object code, 3 sub account.
int SegmentKind(int level);

struct SegmentDef {
  int size = 0;      // digits, 0 = not used
  std::string mask;  // first `size` characters of "000000"
  int level = 0;     // 1-6
  bool used = false;
  std::string name;
  int kind = 0;
  std::string format;  // "%.4d"

  // The number zero-padded to the level's size ("0042").
  std::string Format(int64_t number) const;
};

SegmentDef MakeSegmentDef(int level, int size, std::string name);
// The six definitions of a company row.
std::array<SegmentDef, 6> SegmentDefsOf(const CompanyRow& row);

// The segment definitions of one company (TAccountDefs).
class AccountDefs {
 public:
  // Loads the row of the given company, or the first row when companyHandle is 0.
  void Load(store::Database& system, int64_t companyHandle);
  void LoadFromRow(const CompanyRow& row);
  bool IsOpen() const { return open_; }

  // Levels 1-6; nullptr for any other index.
  const SegmentDef* SegmentByIndex(int level) const;
  // By name without regard to case, in level order.
  const SegmentDef& SegmentByName(std::string_view name) const;
  // Fund, cost centre 1, cost centres 2 and 3 if used, object code, sub account if used and
  // asked for.
  std::vector<std::string> SegmentNames(bool includeSubAccount) const;
  // "Fund-Department-Object Code"; unused levels leave no doubled or trailing "-".
  std::string SegmentTitleLine() const;
  // "00-000-0000" in the same way.
  std::string AccountMask() const;
  // The mask for account number entry: AccountMask() + ";0;_".
  std::string EditMask() const;
  const std::string& CompanyName() const { return companyName_; }
  int64_t CompanyHandle() const { return companyHandle_; }
  const std::array<SegmentDef, 6>& Segments() const;

 private:
  void CheckOpen() const;
  bool open_ = false;
  int64_t companyHandle_ = 0;
  std::string companyName_;
  std::array<SegmentDef, 6> defs_{};
};

// Account classes: indexes of the class ranges, plus the due-to / due-from class and
// "none".
enum AccountClass : int {
  kCurrentAssets = 0,
  kFixedAssets = 1,
  kOtherAssets = 2,
  kCurrentLiabilities = 3,
  kLongTermLiabilities = 4,
  kOtherLiabilities = 5,
  kNetAssets = 6,
  kIncome = 7,
  kExpense = 8,
  kDueToDueFromClass = 9,
  kNoClass = 11,
};
std::string AccountClassName(int accountClass);

struct ClassRange {
  int64_t start = 0;
  int64_t end = 0;
  bool Contains(int64_t n) const { return n >= start && n <= end; }
};

inline constexpr int64_t kEndOfRanges = 999999;

// System accounts and reserved pseudo accounts.
namespace system_accounts {
inline constexpr int kOrdinary = 0;
inline constexpr int kNetAssetClosing = 1;
inline constexpr int kDueToDueFrom = 2;
inline constexpr int kUndepositedFunds = 3;
inline constexpr int kExcess = 4;
inline constexpr int kExcessCurrentYear = 5;

inline constexpr int64_t kNetAssetClosingBase = 907999995;
inline constexpr int64_t kDueToDueFromBase = 908999996;
inline constexpr int64_t kUndepositedFundsBase = 906999996;
inline constexpr int64_t kExcessBase = 905999996;
inline constexpr int64_t kExcessCurrentYearBase = 904999996;

inline constexpr int64_t kToBePrinted = 909999999;
inline constexpr int64_t kVendorOpeningBalances = 909999996;
inline constexpr int64_t kClientOpeningBalances = 909999995;

// The type of an account handle (0 for an ordinary account).
int TypeOf(int64_t handle);
// "Net Asset Closing", "Due To/Due From", ...; "" for type 0.
std::string TypeName(int type);
// The row name pattern of a stored system account ("%s - Net Asset Closing").
std::string RowNamePattern(int type);
// The handle of a fund's system account: -1 for type 0; throws "Unknown System Account
// Type" for an unknown type.
int64_t HandleFor(int64_t fundHandle, int type);
// The handles of one type for a comma-separated list of fund handles.
std::vector<int64_t> HandlesForFunds(std::string_view fundList, int type);
// Undepositied-funds accounts count as bank accounts in account lists.
bool IsUndepositedFundsAccount(int64_t handle);
bool IsPseudoAccount(int64_t handle);
// The accounts the names' opening balances are written against (no fund, no fund balancing).
inline bool IsOpeningBalanceAccount(int64_t handle) {
  return handle == kVendorOpeningBalances || handle == kClientOpeningBalances;
}
}  // namespace system_accounts

struct SystemAccountInfo {
  std::string name;
  int64_t objectCode = 0;
};

struct SegmentSetupInfo {
  int size = 0;
  std::string name;
};

// The read-only view of one company's structure that posting and reporting use.
class StaticAccountDefinitions {
 public:
  // Built from the company row; nullopt when its CurrentAssets is empty.
  static std::optional<StaticAccountDefinitions> FromRow(const CompanyRow& row);
  static std::optional<StaticAccountDefinitions> Load(store::Database& system,
                                                      int64_t companyHandle);

  // Nine ranges: current assets, fixed assets, other assets, current liabilities,
  // long-term liabilities, other liabilities (always empty), net assets, income, expense.
  const std::array<ClassRange, 9>& Ranges() const { return ranges_; }
  const ClassRange& Range(int accountClass) const { return ranges_.at(accountClass); }
  int64_t NetAssetClosingCode() const { return netAssetClosing_; }
  int64_t UndepositedFundsCode() const { return undeposited_; }
  int64_t DueToDueFromCode() const { return dueToDueFrom_; }
  // Types 1 to 3.
  SystemAccountInfo SystemAccount(int type) const;
  // Levels 1 to 6.
  SegmentSetupInfo Segment(int level) const { return segments_.at(level - 1); }
  const std::array<SegmentDef, 6>& SegmentDefs() const { return defs_; }

  // Used levels' masks joined by "-": "00-000-0000".
  std::string AccountMask() const;
  // 9 for the due-to / due-from code, else the first range holding the number, else 11.
  int ClassOf(int64_t objectCodeNumber) const;
  bool IsSystemObjectCode(int64_t number) const;
  // The object code number of a system account handle; -1 for an ordinary account.
  int64_t SystemObjectCode(int64_t accountHandle) const;
  // The object code number of a system account type; throws "%d is undefined in
  // TStaticAccountDefinitions.GetSystemObjectCode" for an unknown type.
  int64_t SystemObjectCodeOfType(int type) const;

 private:
  std::array<ClassRange, 9> ranges_{};
  int64_t netAssetClosing_ = 0, undeposited_ = 0, dueToDueFrom_ = 0;
  std::array<SegmentSetupInfo, 6> segments_{};
  std::array<SegmentDef, 6> defs_{};
};

// What the program knows of the open company (TStaticCompanyInfo).
struct StaticCompanyInfo {
  std::string companyName;
  std::optional<StaticAccountDefinitions> definitions;
  int fiscalStartMonth = 1;
  Date booksClosed;
};

// Fiscal-year arithmetic with the company's start month S.
Date FiscalYearStart(Date d, int startMonth);
// Named after the calendar year in which the fiscal year ends.
int FiscalYearNumber(Date d, int startMonth);
struct FiscalPeriod {
  int period = 0;     // 1-12
  int yearBegan = 0;  // calendar year in which the fiscal year began
};
FiscalPeriod FiscalPeriodOf(Date d, int startMonth);
// The first day of fiscal year Y (day 1 of the start month in year Y - 1, or in Y when the
// start month is 1).
Date FirstDayOfFiscalYear(int fiscalYear, int startMonth);

}  // namespace mb::accounts
