/*
 * ChartCache reads the chart-of-accounts view into ChartEntry records. While the database name,
 * file and name style stay the same and it is not marked stale, it keeps the records. Each entry
 * is joined with its segment rows, with the set of object codes that have sub-accounts, and with
 * the receivable types. TqxAccountListing filters those entries by its public flags and
 * object-code bounds, then sorts them by their list text. In Refresh it copies them into a memory
 * table: the first three fields are filled by position, the later ones by name. Two helpers map
 * receivable types to and from letters.
 */
#include "accounts/account_listing.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "accounts/control_account_types.h"
#include "core/format.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::accounts {

namespace {

using namespace system_accounts;

// Handle ranges of the list filters (bounds excluded).
bool Between(int64_t h, int64_t low, int64_t high) { return h > low && h < high; }

}  // namespace

// Types outside the four receivable kinds give "". The reverse map trims the letter, ignores case,
// and returns 0 for anything else.
std::string ReceivableTypeLetter(int type) {
  switch (type) {
    case rtRec:
      return "R";
    case rtEdu:
      return "E";
    case rtCandM:
      return "C";
    case rtMedi:
      return "M";
    default:
      return "";
  }
}

int ReceivableTypeOfLetter(std::string_view letter) {
  const std::string l = ToUpper(Trim(letter));
  if (l == "R") return rtRec;
  if (l == "E") return rtEdu;
  if (l == "C") return rtCandM;
  if (l == "M") return rtMedi;
  return 0;
}

// ---------------------------------------------------------------------------------------
// ChartCache

const std::vector<ChartEntry>& ChartCache::Entries(store::Database& books,
                                                   const StaticAccountDefinitions& defs,
                                                   bool useShortName,
                                                   std::string_view databaseName) {
  // Rebuilds when the database name, the file path or the short/long name choice changes, or when
  // marked stale. `generation_` is incremented on each rebuild.
  const std::string key = std::string(databaseName) + "|" + books.FilePath().string() + "|" +
                          (useShortName ? "short" : "long");
  if (stale_ || key != key_) {
    Build(books, defs, useShortName);
    key_ = key;
    stale_ = false;
    ++generation_;
  }
  return entries_;
}

void ChartCache::Build(store::Database& books, const StaticAccountDefinitions& defs,
                       bool useShortName) {
  entries_.clear();
  // With no open books or no chart table, the list is left empty. The key is still stored, so
  // nothing is retried until the key changes or the cache is marked stale.
  if (!books.IsOpen() || !books.TableExists(schema::kCoa)) return;
  SegmentLookup segments;
  segments.Load(books);
  std::unordered_map<int64_t, int> receivableTypes;
  std::unordered_set<int64_t> withSubAccounts;
  // Collects the parent object codes of every segment row at the sub-account level.
  if (books.TableExists(schema::kSegments)) {
    store::Query subs(
        books, "SELECT DISTINCT \"FKey_Parent\" FROM \"Segments\" WHERE \"Segment\" = :level");
    subs.SetParam("level", Value(kSubAccountLevel));
    for (subs.Open(); !subs.Eof(); subs.Next()) withSubAccounts.insert(subs.FieldAt(0).AsInteger());
  }
  if (books.TableExists(schema::kReceivableType)) {
    store::Query types(books, "SELECT \"hSegment\", \"hReceivableType\" FROM \"qxReceivableType\"");
    for (types.Open(); !types.Eof(); types.Next())
      receivableTypes[types.FieldAt(0).AsInteger()] =
          static_cast<int>(types.FieldAt(1).AsInteger());
  }
  store::Query q(books,
                 "SELECT \"KAccountNumber\", \"AccountNumber\", \"Fund\", \"Cost Center 1\", "
                 "\"Cost Center 2\", \"Cost Center 3\", \"Object Code\", \"Sub Account\", "
                 "\"Short Name\", \"Beginning Balance\", \"IsInActive\" FROM \"qxCOAInfo_V1\"");
  for (q.Open(); !q.Eof(); q.Next()) {
    ChartEntry e;
    e.handle = q.FieldAt(0).AsInteger();
    e.accountNumber = q.FieldAt(1).AsString();
    for (int i = 0; i < 6; ++i) {
      const store::Field& f = q.FieldAt(2 + i);
      // A null segment column is stored as -1.
      e.segments.handles[i] = f.IsNull() ? -1 : f.AsInteger();
    }
    e.shortName = q.FieldAt(8).AsString();
    e.beginningBalance = q.FieldAt(9).AsMoney();
    e.inactive = q.FieldAt(10).AsBool();
    e.accountNumberStr = DisplayedAccountNumber(e.segments, segments, defs);
    e.name = AccountNameInList(e.handle, e.segments, segments, useShortName);
    e.objectCodeNumber = SegmentNumberOf(e.segments.ObjectCode(), segments, defs);
    if (const SegmentRow* oc = segments.Find(e.segments.ObjectCode())) {
      e.controlsJournal = oc->controlsJournal;
      auto rt = receivableTypes.find(oc->handle);
      if (rt != receivableTypes.end()) e.receivableType = rt->second;
      // An account is a super account when its object code has sub-accounts and it has none of its
      // own itself (SubAccount() of 0 or less, which includes -1 for null).
      e.superAccount = withSubAccounts.count(oc->handle) > 0 && e.segments.SubAccount() <= 0;
    }
    // The undeposited funds account always counts as a bank-register account, whatever its object
    // code says.
    if (IsUndepositedFundsAccount(e.handle)) e.controlsJournal = kBankRegister;
    entries_.push_back(std::move(e));
  }
}

// ---------------------------------------------------------------------------------------
// TqxAccountListing

TqxAccountListing::TqxAccountListing(ChartCache& cache, store::Database& books,
                                     const StaticAccountDefinitions& defs)
    : cache_(cache), books_(books), defs_(defs) {}

std::string TqxAccountListing::EditMask() const { return defs_.AccountMask() + ";0;_"; }

bool TqxAccountListing::HasSubAccounts() const { return defs_.SegmentDefs()[5].used; }

// The inactive filters apply first. A super account then passes only through IncludeSuperAccounts;
// any other account passes when any included category matches it. Between excludes its bounds, so
// the lower bound kUndepositedFundsBase - 1 includes kUndepositedFundsBase itself.
bool TqxAccountListing::Passes(const ChartEntry& e) const {
  if (e.inactive && !IncludeInactive) return false;
  if (InactiveOnly && !e.inactive) return false;
  bool pass = false;
  if (e.superAccount) {
    pass = IncludeSuperAccounts;
  } else {
    const int64_t h = e.handle;
    const int reg = e.controlsJournal;
    pass = (IncludeUndeposited && Between(h, kExcessBase, kUndepositedFundsBase)) ||
           (IncludeNetAsset && Between(h, kUndepositedFundsBase - 1, kNetAssetClosingBase)) ||
           (IncludeFundBalancing && Between(h, kNetAssetClosingBase + 1, kDueToDueFromBase)) ||
           (IncludeBankControlAccounts && reg == kBankRegister && h > kUndepositedFundsBase) ||
           (IncludeReceivableControlAccounts && e.receivableType >= rtRec &&
            e.receivableType <= rtMedi &&
            ReceivableTypes.count(static_cast<ReceivableType>(e.receivableType)) > 0) ||
           (IncludePayableControlAccounts && reg == kPayablesRegister) ||
           (IncludeInKindControlAccounts && reg == kInKindRegister) ||
           (IncludeNonControlAccounts && reg == kNoRegister && h > kToBePrinted);
  }
  if (!pass) return false;
  // A bound below 1 means no bound. Min 4000 and Max 4999 keep object-code numbers 4000 to 4999.
  if (MinObjectCode >= 1 && e.objectCodeNumber < MinObjectCode) return false;
  if (MaxObjectCode >= 1 && e.objectCodeNumber > MaxObjectCode) return false;
  return true;
}

std::string TqxAccountListing::ListText(const ChartEntry& e) {
  return Sprintf("%s %s", e.accountNumberStr, e.name);
}

std::vector<ChartEntry> TqxAccountListing::Accounts() {
  std::vector<ChartEntry> out;
  for (const auto& e : cache_.Entries(books_, defs_, UseShortName, DatabaseName))
    if (Passes(e)) out.push_back(e);
  // Sorting compares bytes, so it is case-sensitive. Being stable, equal texts keep the cache's
  // order.
  std::stable_sort(out.begin(), out.end(), [](const ChartEntry& a, const ChartEntry& b) {
    return ListText(a) < ListText(b);
  });
  return out;
}

void TqxAccountListing::DefineTarget(store::MemTable& t) {
  t.AddField("hAccount", store::FieldType::Integer);
  t.AddField("AccountNumberName", store::FieldType::Text, 200);
  t.AddField("AccountName", store::FieldType::Text, 200);
  t.AddField("AccountNumberStr", store::FieldType::Text, 60);
  t.AddField("AccountNumber", store::FieldType::Text, 36);
  t.AddField("ObjectCodeNumber", store::FieldType::Integer);
  t.AddField("IsInActive", store::FieldType::Boolean);
}

int TqxAccountListing::Refresh() {
  const auto accounts = Accounts();
  // Without a target table, only the count is returned.
  if (!TargetMemoryData) return static_cast<int>(accounts.size());
  store::MemTable& t = *TargetMemoryData;
  if (!t.Active()) t.Open();
  store::ControlsDisabler quiet(t);
  t.EmptyTable();
  // These are the optional named columns. A field is filled only when the table has it, its index
  // is 3 or more, and it is a data field, so the three positional fields below are never
  // overwritten by name.
  const std::vector<std::pair<std::string, std::function<Value(const ChartEntry&)>>> copies = {
      {"KAccountNumber", [](const ChartEntry& e) { return Value(e.handle); }},
      {"AccountNumber", [](const ChartEntry& e) { return Value(e.accountNumber); }},
      {"AccountNumberStr", [](const ChartEntry& e) { return Value(e.accountNumberStr); }},
      {"Fund", [](const ChartEntry& e) { return Value(e.segments.handles[0]); }},
      {"Cost Center 1", [](const ChartEntry& e) { return Value(e.segments.handles[1]); }},
      {"Cost Center 2", [](const ChartEntry& e) { return Value(e.segments.handles[2]); }},
      {"Cost Center 3", [](const ChartEntry& e) { return Value(e.segments.handles[3]); }},
      {"Object Code", [](const ChartEntry& e) { return Value(e.segments.handles[4]); }},
      {"Sub Account", [](const ChartEntry& e) { return Value(e.segments.handles[5]); }},
      {"Short Name", [](const ChartEntry& e) { return Value(e.shortName); }},
      {"Beginning Balance", [](const ChartEntry& e) { return Value(e.beginningBalance); }},
      {"IsInActive", [](const ChartEntry& e) { return Value(e.inactive); }},
      {"Controls Journal", [](const ChartEntry& e) { return Value(e.controlsJournal); }},
      {"ObjectCodeNumber", [](const ChartEntry& e) { return Value(e.objectCodeNumber); }},
  };
  std::vector<std::pair<store::Field*, const std::function<Value(const ChartEntry&)>*>> extra;
  for (const auto& [name, get] : copies) {
    store::Field* f = t.FindField(name);
    if (f && f->Index() >= 3 && f->IsData()) extra.emplace_back(f, &get);
  }
  for (const auto& e : accounts) {
    t.Append();
    // The first three fields take the handle, the list text and the name by position, whatever
    // their names.
    if (t.FieldCount() > 0) t.FieldAt(0).Set(Value(e.handle));
    if (t.FieldCount() > 1) t.FieldAt(1).Set(Value(ListText(e)));
    if (t.FieldCount() > 2) t.FieldAt(2).Set(Value(e.name));
    for (auto& [f, get] : extra) f->Set((*get)(e));
    t.Post();
  }
  // Sorting on the list-text field gives the same order as Accounts, and First leaves the cursor
  // on the first row.
  if (t.FieldCount() > 1) t.SortOn(t.FieldAt(1).Name());
  t.First();
  return static_cast<int>(accounts.size());
}

}  // namespace mb::accounts
