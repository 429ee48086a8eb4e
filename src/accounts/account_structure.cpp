/*
 * Describes one company's account structure and gives the arithmetic built on it. MakeSegmentDef
 * turns a level's digit count into padding, mask and "used" data. AccountDefs and
 * StaticAccountDefinitions both build their six definitions from a CompanyRow through
 * SegmentDefsOf. AccountDefs exposes names and masks and throws from every accessor until Load or
 * LoadFromRow has run. StaticAccountDefinitions adds the object-code class ranges and the three
 * system object codes. system_accounts maps each fund to a synthetic handle below a per-type base,
 * and TypeOf reverses that mapping, so a handle alone tells the account type. The fiscal functions
 * count months from the start month S.
 */
#include "accounts/account_structure.h"

#include "core/errors.h"
#include "core/format.h"

namespace mb::accounts {

int SegmentKind(int level) {
  switch (level) {
    // Cost centres 1 to 3 share kind 1. A level outside 1 to 6 gives -1.
    case kFundLevel: return 0;
    case kCostCenter1Level:
    case kCostCenter2Level:
    case kCostCenter3Level: return 1;
    case kObjectCodeLevel: return 2;
    case kSubAccountLevel: return 3;
    default: return -1;
  }
}

std::string SegmentDef::Format(int64_t number) const {
  // The sign is removed before padding and put back in front: with size 4, 42 becomes "0042" and
  // -42 becomes "-0042". A number with more digits than size is not cut.
  std::string digits = std::to_string(number < 0 ? -number : number);
  if (static_cast<int>(digits.size()) < size) digits.insert(0, size - digits.size(), '0');
  return (number < 0 ? "-" : "") + digits;
}

SegmentDef MakeSegmentDef(int level, int size, std::string name) {
  SegmentDef d;
  // A negative size becomes 0, which marks the level unused. The mask is capped at six zeros even
  // when size is larger.
  d.size = size < 0 ? 0 : size;
  d.mask = std::string("000000").substr(0, std::min(d.size, 6));
  d.level = level;
  d.used = d.size > 0;
  d.name = std::move(name);
  d.kind = SegmentKind(level);
  // With size 4 this gives "%.4d".
  d.format = "%." + std::to_string(d.size) + "d";
  return d;
}

std::array<SegmentDef, 6> SegmentDefsOf(const CompanyRow& row) {
  // Fund, object code and sub account have fixed names. Only the three cost centre names come from
  // the row.
  return {MakeSegmentDef(kFundLevel, row.sizes[0], "Fund"),
          MakeSegmentDef(kCostCenter1Level, row.sizes[1], row.costCenterNames[0]),
          MakeSegmentDef(kCostCenter2Level, row.sizes[2], row.costCenterNames[1]),
          MakeSegmentDef(kCostCenter3Level, row.sizes[3], row.costCenterNames[2]),
          MakeSegmentDef(kObjectCodeLevel, row.sizes[4], "Object Code"),
          MakeSegmentDef(kSubAccountLevel, row.sizes[5], "Sub Account")};
}

// ---------------------------------------------------------------------------------------
// AccountDefs

void AccountDefs::Load(store::Database& system, int64_t companyHandle) {
  std::optional<CompanyRow> row;
  try {
    int64_t handle = companyHandle;
    // Handle 0 selects the lowest Pkey_Company in qxSysInfo.
    if (handle == 0) {
      const Value first = system.ScalarValue(
          "SELECT \"Pkey_Company\" FROM \"qxSysInfo\" ORDER BY \"Pkey_Company\" LIMIT 1");
      handle = first.AsInteger();
    }
    row = LoadCompanyRow(system, handle);
  } catch (const std::exception& e) {
    throw Error(std::string("Error ") + e.what() +
                " raised while opening SegmentDefs file in TAccountDefs.LoadFromDataSet");
  }
  if (!row)
    throw Error(Sprintf("Cannot find Company Number %d in TAccountDefs.LoadFromDataSet",
                        companyHandle));
  LoadFromRow(*row);
}

void AccountDefs::LoadFromRow(const CompanyRow& row) {
  defs_ = SegmentDefsOf(row);
  companyName_ = row.name;
  companyHandle_ = row.handle;
  open_ = true;
}

void AccountDefs::CheckOpen() const {
  // Every accessor except IsOpen, CompanyName and CompanyHandle calls this, so nothing else can be
  // read before a load.
  if (!open_) throw Error("Error in TAccountDefs.GetInfoByIndex.  AccountDefs not open");
}

const std::array<SegmentDef, 6>& AccountDefs::Segments() const {
  CheckOpen();
  return defs_;
}

const SegmentDef* AccountDefs::SegmentByIndex(int level) const {
  CheckOpen();
  // Indexes are one-based like the stored levels: 1 is the fund and 6 is the sub account.
  if (level < 1 || level > 6) return nullptr;
  return &defs_[level - 1];
}

const SegmentDef& AccountDefs::SegmentByName(std::string_view name) const {
  CheckOpen();
  // Returns the first match in level order. An unknown name throws instead of returning null.
  for (const auto& d : defs_)
    if (EqualsNoCase(d.name, name)) return d;
  throw Error("Error in TAccountDefs.GetInfoByName " + std::string(name) +
              " is not a defined segment");
}

std::vector<std::string> AccountDefs::SegmentNames(bool includeSubAccount) const {
  CheckOpen();
  // Fund, cost centre 1 and object code are always listed, even when their size is 0.
  std::vector<std::string> out{defs_[0].name, defs_[1].name};
  if (defs_[2].used) out.push_back(defs_[2].name);
  if (defs_[3].used) out.push_back(defs_[3].name);
  out.push_back(defs_[4].name);
  if (includeSubAccount && defs_[5].used) out.push_back(defs_[5].name);
  return out;
}

namespace {

// Joins six parts with "-", then drops doubled and trailing hyphens left by empty parts.
std::string JoinSix(const std::array<std::string, 6>& parts) {
  // Example with sizes 2, 3, 0, 0, 4, 0 for SegmentTitleLine: "Fund-Dept---Object Code-" collapses
  // to "Fund-Dept-Object Code-", then loses the trailing hyphen. Doubled hyphens inside a name
  // collapse too.
  std::string s = Sprintf("%s-%s-%s-%s-%s-%s", parts[0], parts[1], parts[2], parts[3], parts[4],
                          parts[5]);
  std::string out;
  for (char c : s) {
    if (c == '-' && !out.empty() && out.back() == '-') continue;
    out += c;
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  while (!out.empty() && out.front() == '-') out.erase(0, 1);
  return out;
}

}  // namespace

std::string AccountDefs::SegmentTitleLine() const {
  CheckOpen();
  std::array<std::string, 6> parts;
  for (int i = 0; i < 6; ++i) parts[i] = defs_[i].used ? defs_[i].name : "";
  return JoinSix(parts);
}

std::string AccountDefs::AccountMask() const {
  CheckOpen();
  std::array<std::string, 6> parts;
  // Unused levels have empty masks, so the same join gives "00-000-0000" for sizes 2, 3, 0, 0, 4,
  // 0.
  for (int i = 0; i < 6; ++i) parts[i] = defs_[i].mask;
  return JoinSix(parts);
}

std::string AccountDefs::EditMask() const { return AccountMask() + ";0;_"; }

std::string AccountClassName(int c) {
  switch (c) {
    case kCurrentAssets: return "Current Assets";
    case kFixedAssets: return "Fixed Assets";
    case kOtherAssets: return "Other Assets";
    case kCurrentLiabilities: return "Current Liabilities";
    case kLongTermLiabilities: return "Long Term Liabilities";
    case kOtherLiabilities: return "Other Liabilities";
    case kNetAssets: return "Net Assets";
    case kIncome: return "Income";
    case kExpense: return "Expense";
    case kDueToDueFromClass: return "Due To/Due From";
    default: return "";
  }
}

// ---------------------------------------------------------------------------------------
// System accounts

namespace system_accounts {

int TypeOf(int64_t h) {
  // Each type owns the 100000 handles at or below its base. Example: fund 12's net asset closing
  // handle is 907999995 - 12 = 907999983, which lies inside that window.
  auto in = [h](int64_t base) { return h >= base - 100000 && h <= base; };
  if (in(kExcessBase)) return kExcess;
  if (in(kExcessCurrentYearBase)) return kExcessCurrentYear;
  if (in(kUndepositedFundsBase)) return kUndepositedFunds;
  if (in(kNetAssetClosingBase)) return kNetAssetClosing;
  if (in(kDueToDueFromBase)) return kDueToDueFrom;
  return kOrdinary;
}

std::string TypeName(int type) {
  switch (type) {
    case kNetAssetClosing: return "Net Asset Closing";
    case kDueToDueFrom: return "Due To/Due From";
    case kUndepositedFunds: return "Undeposited Funds";
    case kExcess: return "Excess (Deficiency)";
    case kExcessCurrentYear: return "Excess (Deficiency) Current Year";
    default: return "";
  }
}

std::string RowNamePattern(int type) {
  switch (type) {
    case kNetAssetClosing: return "%s - Net Asset Closing";
    case kDueToDueFrom: return "%s - DueTo/DueFrom Other Fund";
    case kUndepositedFunds: return "%s - Undeposited Funds";
    default: return "";
  }
}

int64_t HandleFor(int64_t fund, int type) {
  switch (type) {
    case kOrdinary: return -1;
    case kNetAssetClosing: return kNetAssetClosingBase - fund;
    case kDueToDueFrom: return kDueToDueFromBase - fund;
    case kUndepositedFunds: return kUndepositedFundsBase - fund;
    case kExcess: return kExcessBase - fund;
    case kExcessCurrentYear: return kExcessCurrentYearBase - fund;
    default: throw Error("Unknown System Account Type");
  }
}

// Splits on commas and trims each item; empty items are skipped. "3, 5,," gives the handles for
// funds 3 and 5. The loop runs while start <= size so the text after the last comma is read.
std::vector<int64_t> HandlesForFunds(std::string_view list, int type) {
  std::vector<int64_t> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string item = Trim(list.substr(start, comma - start));
    if (!item.empty()) out.push_back(HandleFor(Value(item).AsInteger(), type));
    start = comma + 1;
  }
  return out;
}

// Tests the whole span strictly between the two bases, which is wider than the 100000 handles
// TypeOf gives each type.
bool IsUndepositedFundsAccount(int64_t h) { return h > kExcessBase && h < kUndepositedFundsBase; }

bool IsPseudoAccount(int64_t h) {
  return h == kToBePrinted || h == kVendorOpeningBalances || h == kClientOpeningBalances;
}

}  // namespace system_accounts

// ---------------------------------------------------------------------------------------
// StaticAccountDefinitions

std::optional<StaticAccountDefinitions> StaticAccountDefinitions::FromRow(const CompanyRow& row) {
  if (row.classStartEmpty) return std::nullopt;
  StaticAccountDefinitions d;
  // Starts: the eight fields with net assets standing for other liabilities too.
  const int64_t starts[9] = {row.classStart[0], row.classStart[1], row.classStart[2],
                             row.classStart[3], row.classStart[4], row.classStart[5],
                             row.classStart[5], row.classStart[6], row.classStart[7]};
  // Each range ends one below the next start, and the last one, expense, runs to kEndOfRanges.
  // Index 5 gets start classStart[5] and end classStart[5] - 1, so other liabilities is empty and
  // numbers from classStart[5] upward go to net assets.
  for (int i = 0; i < 9; ++i) {
    d.ranges_[i].start = starts[i];
    d.ranges_[i].end = i < 8 ? starts[i + 1] - 1 : kEndOfRanges;
  }
  d.netAssetClosing_ = row.netAssetClosing;
  d.undeposited_ = row.undepositedFunds;
  d.dueToDueFrom_ = row.dueToDueFrom;
  d.defs_ = SegmentDefsOf(row);
  // The setup info keeps only the size and name of each definition.
  for (int i = 0; i < 6; ++i) d.segments_[i] = {d.defs_[i].size, d.defs_[i].name};
  return d;
}

std::optional<StaticAccountDefinitions> StaticAccountDefinitions::Load(store::Database& system,
                                                                       int64_t companyHandle) {
  auto row = LoadCompanyRow(system, companyHandle);
  if (!row) return std::nullopt;
  return FromRow(*row);
}

SystemAccountInfo StaticAccountDefinitions::SystemAccount(int type) const {
  return {system_accounts::TypeName(type), SystemObjectCodeOfType(type)};
}

std::string StaticAccountDefinitions::AccountMask() const {
  std::string out;
  for (const auto& d : defs_)
    if (d.used) out += d.mask + "-";
  if (!out.empty()) out.pop_back();
  return out;
}

int StaticAccountDefinitions::ClassOf(int64_t n) const {
  // The due-to / due-from code is tested first, so it gets class 9 even when it lies inside a
  // range. A number below the first start, or in no range, gives 11.
  if (n == dueToDueFrom_) return kDueToDueFromClass;
  for (int i = 0; i < 9; ++i)
    if (ranges_[i].Contains(n)) return i;
  return kNoClass;
}

bool StaticAccountDefinitions::IsSystemObjectCode(int64_t n) const {
  return n == dueToDueFrom_ || n == netAssetClosing_ || n == undeposited_;
}

int64_t StaticAccountDefinitions::SystemObjectCodeOfType(int type) const {
  using namespace system_accounts;
  switch (type) {
    case kOrdinary: return -1;
    case kNetAssetClosing:
    // Both excess types report the net asset closing object code.
    case kExcess:
    case kExcessCurrentYear: return netAssetClosing_;
    case kDueToDueFrom: return dueToDueFrom_;
    case kUndepositedFunds: return undeposited_;
    default:
      throw Error(Sprintf("%d is undefined in TStaticAccountDefinitions.GetSystemObjectCode", type));
  }
}

int64_t StaticAccountDefinitions::SystemObjectCode(int64_t accountHandle) const {
  // The type comes only from the handle's range, so an ordinary handle gives -1 without any
  // lookup.
  return SystemObjectCodeOfType(system_accounts::TypeOf(accountHandle));
}

// ---------------------------------------------------------------------------------------
// Fiscal year

Date FiscalYearStart(Date d, int s) {
  // A month before S belongs to the fiscal year that began the previous calendar year: with S = 7,
  // March of year Y gives July 1 of Y - 1.
  const int year = d.Month() < s ? d.Year() - 1 : d.Year();
  return Date::Ymd(year, s, 1);
}

int FiscalYearNumber(Date d, int s) {
  // With S = 7, March of Y is fiscal year Y and August of Y is fiscal year Y + 1. With S = 1 the
  // fiscal year is the calendar year.
  return (d.Month() < s || s == 1) ? d.Year() : d.Year() + 1;
}

FiscalPeriod FiscalPeriodOf(Date d, int s) {
  // With S = 7, March is period 3 + 13 - 7 = 9 of the year that began in Y - 1, and August is
  // period 8 + 1 - 7 = 2.
  if (d.Month() < s) return {d.Month() + 13 - s, d.Year() - 1};
  return {d.Month() + 1 - s, d.Year()};
}

Date FirstDayOfFiscalYear(int fiscalYear, int s) {
  // Because fiscal years are numbered by their end, fiscal year Y with S = 7 starts July 1 of Y -
  // 1.
  return Date::Ymd(s == 1 ? fiscalYear : fiscalYear - 1, s, 1);
}

}  // namespace mb::accounts
