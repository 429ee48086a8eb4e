/*
 * Loads segments and the chart of accounts from the company database into accounts keyed by their
 * six segment handles, then posts accumulator messages to them and reads balances back as sums,
 * listings, report lines and allocations. LoadSegments must run before LoadAccounts, because
 * accounts hold pointers to segments and LoadAccounts returns 0 while there are no segments. Each
 * account is reachable three ways: through accounts_ (insertion order, which drives every scan),
 * bySegments_ (by key) and locator_ (by handle, kept sorted lazily). FindOrCreateAccount and
 * Distribute can add accounts after loading, so those maps and maxHandle_ are updated by
 * AddAccount alone.
 */
#include "reports/model/account_list.h"

#include <algorithm>
#include <set>

#include "accounts/account_designators.h"
#include "accounts/account_numbers.h"
#include "company/company_services.h"
#include "core/errors.h"
#include "core/format.h"
#include "reports/model/message_sources.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports::model {

namespace {

namespace sa = accounts::system_accounts;

// -1 on either side matches anything.
bool Matches(int64_t wanted, int64_t actual) {
  // With -1 on either side it matches, so wanted 5 against actual -1 is true and wanted 5 against
  // actual 7 is false.
  return wanted == -1 || actual == -1 || wanted == actual;
}

// An empty selection, a handle of -1, or a -1 anywhere in the selection selects everything, so {3,
// -1} selects handle 9.
bool Selected(const std::vector<int64_t>& selection, int64_t handle) {
  if (selection.empty() || handle == -1) return true;
  for (int64_t h : selection)
    if (h == -1 || h == handle) return true;
  return false;
}

bool Contains(const std::vector<int64_t>& list, int64_t handle) {
  return std::find(list.begin(), list.end(), handle) != list.end();
}

// Stable, so entries whose upper-cased texts are equal keep their accounts_ order.
void SortEntries(std::vector<ListingEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ListingEntry& a, const ListingEntry& b) {
                     return ToUpper(a.text) < ToUpper(b.text);
                   });
}

// Kinds other than the five listed give 0; FindOrCreateAccount derives a fund as this base minus
// the handle.
int64_t BaseOf(int kind) {
  switch (kind) {
    case sa::kNetAssetClosing:
      return sa::kNetAssetClosingBase;
    case sa::kDueToDueFrom:
      return sa::kDueToDueFromBase;
    case sa::kUndepositedFunds:
      return sa::kUndepositedFundsBase;
    case sa::kExcess:
      return sa::kExcessBase;
    case sa::kExcessCurrentYear:
      return sa::kExcessCurrentYearBase;
    default:
      return 0;
  }
}

// A null segment field becomes -1, the value keys use for a segment that is absent and that
// Matches and Selected treat as matching anything.
int64_t HandleOr(const store::Field& f) { return f.IsNull() ? -1 : f.AsInteger(); }

// Only types 0 to 5 pass; checked before any account is scanned.
void CheckSegmentType(int type) {
  if (type < 0 || type > 5)
    throw Error("Unknown segment type in TAbstractMirabookAccount.GetHandleOfCOA_Type");
}

}  // namespace

// An account without an object code shows its number and name; otherwise the object code's text
// wins, and with neither the text is empty. Without numbers everything up to the first blank is
// dropped, so "1010 Checking" becomes "Checking", and a text with no blank is returned whole.
std::string TObjectCodeOutput::Caption(bool showNumbers) const {
  std::string text = account && !objectCode
                         ? account->AccountNumberText() + " " + account->AccountName()
                         : (objectCode ? objectCode->NumberNameText() : std::string());
  if (showNumbers) return text;
  const size_t blank = text.find(' ');
  return blank == std::string::npos ? text : text.substr(blank + 1);
}

// Filter 1 takes income and expense, 2 income only, 3 expense only; any other filter, 0 included,
// passes no account, so SumOfBalances and Distribute then find nothing.
bool PassesTypeFilter(const TAbstractMirabookAccount& a, int typeFilter) {
  const int t = a.TypeCode();
  switch (typeFilter) {
    case 1:
      return t == accounts::kIncome || t == accounts::kExpense;
    case 2:
      return t == accounts::kIncome;
    case 3:
      return t == accounts::kExpense;
    default:
      return false;
  }
}

// Keeps references to books, definitions, registry and progress, which must outlive the list.
TMirabookAccountList::TMirabookAccountList(store::Database& books,
                                           const accounts::StaticAccountDefinitions& defs,
                                           std::filesystem::path companyDirectory,
                                           TNewAccumulatorController& registry, Progress& progress)
    : books_(books),
      defs_(defs),
      companyDir_(std::move(companyDirectory)),
      registry_(registry),
      progress_(progress) {}

// Takes the database, definitions, directory and progress from the services.
TMirabookAccountList::TMirabookAccountList(company::CompanyServices& services,
                                           TNewAccumulatorController& registry)
    : TMirabookAccountList(services.CompanyDb(), services.Definitions(),
                           services.CompanyDirectory(), registry, services.Context().progress) {}

TMirabookAccountList::~TMirabookAccountList() = default;

// --- loading ------------------------------------------------------------------------------

int TMirabookAccountList::LoadSegments() {
  // Account state is cleared together with the segments because accounts point into segments_;
  // after a reload LoadAccounts must run again.
  accounts_.clear();
  bySegments_.clear();
  keyOf_.clear();
  locator_.clear();
  maxHandle_ = 0;
  segments_.Clear();
  // Without a Segments table the list stays empty and LoadAccounts will also return 0.
  if (!books_.TableExists(schema::kSegments)) return 0;

  const accounts::AccountDesignators designators(companyDir_);
  // Receivable types by segment handle; segments missing from it keep their default
  // receivableType.
  std::map<int64_t, int64_t> receivableTypes;
  if (books_.TableExists(schema::kReceivableType)) {
    store::Query r(books_, "SELECT \"hSegment\", \"hReceivableType\" FROM \"qxReceivableType\"");
    for (r.Open(); !r.Eof(); r.Next())
      receivableTypes[r.FieldAt(0).AsInteger()] = r.FieldAt(1).AsInteger();
  }
  const auto& levels = defs_.SegmentDefs();
  store::Query q(books_, "SELECT * FROM \"Segments\" ORDER BY \"PKey_Segment\"");
  for (q.Open(); !q.Eof(); q.Next()) {
    const accounts::SegmentRow r = accounts::ReadSegmentRow(q);
    SegmentData d;
    d.handle = r.handle;
    d.level = r.level;
    d.number = r.number;
    // Levels outside 1 to 6 get width 0, which ListByCostCenter leaves out.
    d.width = r.level >= 1 && r.level <= 6 ? levels[r.level - 1].size : 0;
    d.name = r.name;
    d.shortName = r.shortName;
    d.controlsJournal = r.controlsJournal;
    d.suppressDetail = r.suppressDetail;
    d.excludeFromAllocations = r.excludeFromAllocations;
    d.fasb117 = r.fasb117;
    d.designator = r.designator;
    if (r.designator != 0) d.designatorText = designators.NameOf(r.designator);
    if (auto it = receivableTypes.find(r.handle); it != receivableTypes.end())
      d.receivableType = it->second;
    // Only object-code segments get a class, derived from their number; every other level gets 0.
    const int type = r.level == accounts::kObjectCodeLevel ? defs_.ClassOf(r.number) : 0;
    segments_.Add(TMirabookSegment::MakeNew(std::move(d), type));
  }
  return segments_.Count();
}

int TMirabookAccountList::LoadAccounts() {
  // Returns the number of accounts added by this call, 0 when segments or the chart table are
  // missing.
  if (segments_.Count() == 0 || !books_.TableExists(schema::kCoa)) return 0;
  // The count serves only to size the progress display.
  const int64_t rows = books_.ScalarValue("SELECT count(*) FROM \"qxCOAInfo_V1\"").AsInteger();
  ProgressScope progress(progress_, "Loading", static_cast<int>(rows));
  store::Query q(books_,
                 "SELECT \"KAccountNumber\", \"Fund\", \"Cost Center 1\", \"Cost Center 2\", "
                 "\"Cost Center 3\", \"Object Code\", \"Sub Account\", \"Beginning Balance\", "
                 "\"IsInActive\" FROM \"qxCOAInfo_V1\"");
  int loaded = 0;
  for (q.Open(); !q.Eof(); q.Next()) {
    progress.Step();
    const int64_t handle = q.FieldAt(0).AsInteger();
    // When a handle repeats, its first row wins and later rows are neither added nor counted.
    if (keyOf_.count(handle)) continue;
    SegmentKey key;
    // Columns 1 to 6 are fund, three cost centres, object code and sub account, matching key
    // positions 0 to 5.
    for (int i = 0; i < 6; ++i) key[i] = HandleOr(q.FieldAt(1 + i));
    // The stored flag is inactive, so it is inverted; column 7 is the beginning balance.
    AddAccount(handle, key, !q.FieldAt(8).AsBool(), q.FieldAt(7).AsMoney());
    ++loaded;
  }
  // One sort after the bulk load, so FindAccount does not sort on its first lookup.
  SortLocator();
  return loaded;
}

const TMirabookSegment* TMirabookAccountList::SystemObjectCode(int64_t accountHandle,
                                                               int64_t objectCodeHandle) {
  const int kind = sa::TypeOf(accountHandle);
  if (kind == sa::kOrdinary) return nullptr;
  if (const TMirabookSegment* s = segments_.Find(accounts::kObjectCodeLevel, objectCodeHandle))
    return s;
  SegmentData d;
  d.handle = objectCodeHandle;
  d.level = accounts::kObjectCodeLevel;
  d.number = defs_.SystemObjectCode(accountHandle);
  d.width = defs_.SegmentDefs()[accounts::kObjectCodeLevel - 1].size;
  d.name = sa::TypeName(kind);
  d.shortName = d.name.substr(0, 15);
  const int type = defs_.ClassOf(d.number);
  return &segments_.Add(TMirabookSegment::MakeNewObjectCodeType(std::move(d), type));
}

AccountSegments TMirabookAccountList::SegmentsOf(const SegmentKey& key, int64_t accountHandle) {
  // Missing fund, cost-centre and sub-account segments get a placeholder of the level's width; the
  // object code is the stored one, a system one, or null. Key position is level minus 1.
  const auto& levels = defs_.SegmentDefs();
  auto segment = [&](int level) -> const TMirabookSegment* {
    if (const TMirabookSegment* s = segments_.Find(level, key[level - 1])) return s;
    return &segments_.Placeholder(level, key[level - 1], levels[level - 1].size);
  };
  AccountSegments s;
  s.fund = segment(accounts::kFundLevel);
  s.group =
      &segments_.Group(segment(accounts::kCostCenter1Level), segment(accounts::kCostCenter2Level),
                       segment(accounts::kCostCenter3Level));
  s.objectCode = segments_.Find(accounts::kObjectCodeLevel, key[4]);
  if (!s.objectCode) s.objectCode = SystemObjectCode(accountHandle, key[4]);
  s.subAccount = segment(accounts::kSubAccountLevel);
  return s;
}

TAbstractMirabookAccount& TMirabookAccountList::AddAccount(int64_t handle, const SegmentKey& key,
                                                           bool active, Money beginningBalance) {
  TAbstractMirabookAccount::Data d;
  d.handle = handle;
  d.segments = SegmentsOf(key, handle);
  d.active = active;
  d.beginningBalance = beginningBalance;
  // Type -1 when there is no object code; the factory picks the account's class from the type and
  // the object-code handle.
  const int type = d.segments.objectCode ? d.segments.objectCode->ObjectCodeType() : -1;
  auto account = TMirabookAccountFactory::CreateAccount(type, key[4], d, *this);
  TAbstractMirabookAccount& ref = *account;
  accounts_.push_back(std::move(account));
  bySegments_.emplace(key, &ref);
  keyOf_[handle] = key;
  // Appending handles in ascending order keeps the locator sorted; only a smaller handle than the
  // last marks it for sorting.
  if (!locator_.empty() && handle < locator_.back()->Handle()) locatorSorted_ = false;
  locator_.push_back(&ref);
  maxHandle_ = std::max(maxHandle_, handle);
  return ref;
}

// --- the locator ----------------------------------------------------------------------------

void TMirabookAccountList::SortLocator() {
  std::sort(locator_.begin(), locator_.end(),
            [](const auto* a, const auto* b) { return a->Handle() < b->Handle(); });
  locatorSorted_ = true;
  lastFound_ = 0;
}

TAbstractMirabookAccount* TMirabookAccountList::FindAccount(int64_t handle) {
  // An empty list or a handle above the largest one returns null without sorting or searching.
  if (locator_.empty() || handle > maxHandle_) return nullptr;
  if (!locatorSorted_) SortLocator();
  // Journal rows arrive sorted by account: try the last account found and its neighbours.
  const size_t n = locator_.size();
  // When lastFound_ is 0, lastFound_ - 1 wraps around as size_t and fails pos < n. With lastFound_
  // 4 and the wanted handle at 5, the second probe finds it without a binary search.
  for (size_t pos : {lastFound_, lastFound_ + 1, lastFound_ - 1})
    if (pos < n && locator_[pos]->Handle() == handle) {
      lastFound_ = pos;
      return locator_[pos];
    }
  // Binary search needs the locator sorted by handle, which the lines above ensure.
  auto it = std::lower_bound(locator_.begin(), locator_.end(), handle,
                             [](const auto* a, int64_t h) { return a->Handle() < h; });
  if (it == locator_.end() || (*it)->Handle() != handle) return nullptr;
  lastFound_ = static_cast<size_t>(it - locator_.begin());
  return *it;
}

TAbstractMirabookAccount* TMirabookAccountList::FindOrCreateAccount(int64_t handle) {
  // Unknown ordinary handles give null; a system handle names its fund through its kind's base, so
  // a base of 100 and handle 97 would give fund 3.
  if (TAbstractMirabookAccount* a = FindAccount(handle)) return a;
  const int kind = sa::TypeOf(handle);
  if (kind == sa::kOrdinary) return nullptr;
  const int64_t fund = BaseOf(kind) - handle;
  // The fund's first cost centres: those of its stored system accounts, else of its first
  // account, else none.
  const auto& levels = defs_.SegmentDefs();
  // Cost centres and sub account start at 0 on used levels and -1 on unused ones; the object code
  // position holds the system handle itself.
  SegmentKey key{fund,   levels[1].used ? 0 : -1, levels[2].used ? 0 : -1, levels[3].used ? 0 : -1,
                 handle, levels[5].used ? 0 : -1};
  const SegmentKey* model = nullptr;
  // Only positions 1 to 3, the cost centres, are copied from the model key.
  if (auto it = keyOf_.find(sa::HandleFor(fund, sa::kNetAssetClosing)); it != keyOf_.end())
    model = &it->second;
  for (size_t i = 0; !model && i < accounts_.size(); ++i)
    if (accounts_[i]->Fund().OwnHandle() == fund) model = &keyOf_.at(accounts_[i]->Handle());
  if (model) std::copy(model->begin() + 1, model->begin() + 4, key.begin() + 1);

  TAbstractMirabookAccount* account = nullptr;
  // An account already holding this key is reused, and the check below throws when that account
  // has a different handle.
  if (auto it = bySegments_.find(key); it != bySegments_.end())
    account = it->second;
  else
    account = &AddAccount(handle, key, true, Money());
  if (account->Handle() != handle) throw Error("Account handles do not match");
  return account;
}

TAbstractMirabookAccount& TMirabookAccountList::FindOrCreateAccount(int64_t fund, int64_t cc1,
                                                                    int64_t cc2, int64_t cc3,
                                                                    int64_t objectCode,
                                                                    int64_t subAccount) {
  // A new account gets a fresh handle, is active and opens at zero.
  const SegmentKey key{fund, cc1, cc2, cc3, objectCode, subAccount};
  if (auto it = bySegments_.find(key); it != bySegments_.end()) return *it->second;
  return AddAccount(NextFreeHandle(), key, true, Money());
}

// --- runs -----------------------------------------------------------------------------------

void TMirabookAccountList::Post(int64_t handle, TAccumulatorMessage& msg) {
  // Messages for handles not in the list are dropped.
  if (TAbstractMirabookAccount* a = FindAccount(handle)) a->Accept(msg);
}

void TMirabookAccountList::ClearAccumulators() {
  for (auto& a : accounts_) a->ClearRun();
}

void TMirabookAccountList::PostOpeningBalances(const TAbstractFinancialParams& params) {
  // Closing may create result accounts; they open at 0, so the loaded ones suffice.
  const size_t count = accounts_.size();
  for (size_t i = 0; i < count; ++i) {
    TAbstractMirabookAccount& a = *accounts_[i];
    const Money opening = a.OpeningBalanceNormal();
    // Zero openings and accounts of the due-to/due-from class are skipped; each message posts on
    // the account's normal side.
    if (opening.IsZero() || a.TypeCode() == accounts::kDueToDueFromClass) continue;
    TAccumulatorMessage msg;
    msg.debit = a.IsDebitNormal();
    msg.amount = opening;
    msg.params = &params;
    a.Accept(msg);
  }
}

void TMirabookAccountList::Run(MessageSource& source, const TAbstractFinancialParams& params) {
  // The source posts back through this list, so accumulators must be cleared and opening balances
  // posted beforehand as the run requires.
  source.Run(*this, params);
}

// --- sums -----------------------------------------------------------------------------------

Money TMirabookAccountList::SumOfBalances(std::string_view accumulator, int64_t fund, int64_t group,
                                          int typeFilter, std::string_view designator) {
  // The accumulator is chosen on the shared registry before balances are read and stays chosen
  // after return.
  registry_.SetCurrentAccumulator(accumulator);
  Money sum;
  for (const auto& a : accounts_) {
    if (!Matches(fund, a->Fund().Handle()) || !Matches(group, a->CostCenterGroup().Handle()) ||
        !PassesTypeFilter(*a, typeFilter))
      continue;
    // An empty designator passes every account; otherwise object-code designators compare without
    // regard to case.
    if (!designator.empty() && !EqualsNoCase(a->ObjectCode().DesignatorText(), designator))
      continue;
    sum += a->Balance();
  }
  return sum;
}

Money TMirabookAccountList::SumOfBalancesBetween(int typeA, int64_t handleA, int typeB,
                                                 int64_t handleB) const {
  // Both types are checked before scanning; handles of -1 match every account.
  CheckSegmentType(typeA);
  CheckSegmentType(typeB);
  Money sum;
  for (const auto& a : accounts_)
    if (Matches(handleA, a->GetHandleOfCOA_Type(typeA)) &&
        Matches(handleB, a->GetHandleOfCOA_Type(typeB)))
      sum += a->Balance();
  return sum;
}

bool TMirabookAccountList::AnyBalanceNonZero() const {
  return std::any_of(accounts_.begin(), accounts_.end(),
                     [](const auto& a) { return !a->Balance().IsZero(); });
}

bool TMirabookAccountList::ObjectCodeHasSubAccounts(int64_t objectCode) const {
  return std::any_of(accounts_.begin(), accounts_.end(), [&](const auto& a) {
    // Only sub-account handles above 0 count, so -1 or 0 means none.
    return a->ObjectCode().Handle() == objectCode && a->SubAccount().Handle() > 0;
  });
}

// --- listings -------------------------------------------------------------------------------

std::vector<ListingEntry> TMirabookAccountList::ListByObjectCode() const {
  // The funds' system accounts each have an object code of their own with the same number
  // and name: they list (and print) as one.
  std::vector<ListingEntry> out;
  // Object codes are merged by upper-cased text, and the first account in accounts_ order
  // represents them.
  std::set<std::string> seen;
  for (const auto& a : accounts_) {
    const TMirabookSegment* oc = &a->ObjectCode();
    if (!seen.insert(ToUpper(oc->NumberNameText())).second) continue;
    out.push_back({oc->NumberNameText(), a.get(), oc, nullptr});
  }
  SortEntries(out);
  return out;
}

std::vector<ListingEntry> TMirabookAccountList::ListByAccount() const {
  std::vector<ListingEntry> out;
  for (const auto& a : accounts_)
    out.push_back({Sprintf("%d %s %s", a->Handle(), a->AccountNumberText(), a->AccountName()),
                   a.get(), nullptr, nullptr});
  SortEntries(out);
  return out;
}

std::vector<ListingEntry> TMirabookAccountList::ListByCostCenterGroup() const {
  std::vector<ListingEntry> out;
  // Groups are merged by identity, not by text as object codes are.
  std::vector<const TqxCostCenterGroup*> seen;
  for (const auto& a : accounts_) {
    const TqxCostCenterGroup* g = &a->CostCenterGroup();
    if (std::find(seen.begin(), seen.end(), g) != seen.end()) continue;
    seen.push_back(g);
    out.push_back({g->NumberNameText(), a.get(), nullptr, g});
  }
  SortEntries(out);
  return out;
}

std::vector<ListingEntry> TMirabookAccountList::ListByCostCenter(int level) const {
  std::vector<ListingEntry> out;
  // A level outside the three cost-centre levels gives an empty list.
  if (level < accounts::kCostCenter1Level || level > accounts::kCostCenter3Level) return out;
  std::vector<const TMirabookSegment*> seen;
  for (const auto& a : accounts_) {
    const TMirabookSegment* c = &a->SegmentOfLevel(level);
    // Segments of zero width, and segments already listed by identity, are left out.
    if (c->Width() <= 0 || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    out.push_back({c->NumberNameText(), a.get(), c, nullptr});
  }
  SortEntries(out);
  return out;
}

std::vector<ListingEntry> TMirabookAccountList::ListWithBalances(
    bool keepObjectCodesWithSubAccounts) const {
  std::vector<ListingEntry> out;
  for (const auto& a : accounts_) {
    // A zero-balance account stays only when asked and its object code has sub accounts.
    if (a->Balance().IsZero() &&
        !(keepObjectCodesWithSubAccounts && ObjectCodeHasSubAccounts(a->ObjectCode().Handle())))
      continue;
    out.push_back({Sprintf("%d %s %s", a->Handle(), a->AccountNumberText(), a->AccountName()),
                   a.get(), nullptr, nullptr});
  }
  SortEntries(out);
  return out;
}

// --- report lines ---------------------------------------------------------------------------

bool TMirabookAccountList::PassesFilters(const TAbstractFinancialParams& params,
                                         const TAbstractMirabookAccount& a) const {
  // Filters run in order: caller filter, fund, object code, each cost centre by its selection name
  // (a missing name looks up ""), exclusions, then account type.
  if (params.accountFilter && !params.accountFilter(a)) return false;
  if (!Selected(params.Selection(kFundSelection), a.Fund().Handle())) return false;
  if (!Selected(params.Selection(kObjectCodeSelection), a.ObjectCode().Handle())) return false;
  const TqxCostCenterGroup& g = a.CostCenterGroup();
  for (int i = 0; i < 3; ++i) {
    const std::string& name =
        i < static_cast<int>(params.costCenterNames.size()) ? params.costCenterNames[i] : "";
    if (!Selected(params.Selection(name), g.Center(i).Handle())) return false;
  }
  if (!params.excluded.empty()) {
    if (Contains(params.excluded, a.Fund().Handle()) ||
        Contains(params.excluded, a.ObjectCode().Handle()))
      return false;
    for (int i = 0; i < 3; ++i)
      if (g.Center(i).Handle() > 0 && Contains(params.excluded, g.Center(i).Handle())) return false;
  }
  return params.IncludesAccountType(a.TypeCode());
}

std::vector<TObjectCodeOutput> TMirabookAccountList::BuildLines(
    const TAbstractFinancialParams& params, LineKey keyKind) const {
  // Keyed by upper-cased text, so lines come out in that order and accounts sharing a key merge;
  // the account key appends the handle so distinct accounts stay apart.
  std::map<std::string, TObjectCodeOutput> lines;  // by upper-cased key
  for (const auto& a : accounts_) {
    std::string key = keyKind == LineKey::ObjectCode
                          ? a->ObjectCode().NumberNameText()
                          : a->AccountNumberText() + " " + Sprintf("%d", a->Handle());
    auto [it, added] = lines.try_emplace(ToUpper(key));
    TObjectCodeOutput& line = it->second;
    // The line takes its key casing, object code, account and normal side from the first account
    // to reach it, whether or not that account passes the filters.
    if (added) {
      line.key = std::move(key);
      line.objectCode = keyKind == LineKey::ObjectCode ? &a->ObjectCode() : nullptr;
      line.account = a.get();
      line.debitNormal = a->IsDebitNormal();
    }
    // Lines exist for every key, but only accounts passing the filters make a line printable and
    // add to its accumulators.
    if (!PassesFilters(params, *a)) continue;
    line.printable = true;
    line.accumulators.CopyAdd(registry_, a->Accumulators());
  }
  std::vector<TObjectCodeOutput> out;
  out.reserve(lines.size());
  for (auto& [k, line] : lines) out.push_back(std::move(line));
  return out;
}

bool TMirabookAccountList::LinePrints(const TAbstractFinancialParams& params,
                                      const TObjectCodeOutput& line) {
  // A printable line prints when zero lines are wanted or any of its accumulators is non-zero.
  return line.printable && (params.Option(kShowZeroLines) || line.accumulators.AnyNonZero());
}

// --- allocations ----------------------------------------------------------------------------

void TMirabookAccountList::MovePercentage(TAbstractMirabookAccount& source,
                                          TAbstractMirabookAccount& target, Money percent,
                                          bool enabledOnly,
                                          const std::function<void(const MoveRecord&)>& report) {
  // Moves the given percent of the source's accumulators into the target's through the registry,
  // reporting each move.
  TNewAccumulators::MovePercentage(registry_, source.Accumulators(), target.Accumulators(), percent,
                                   enabledOnly, report);
}

void TMirabookAccountList::BeginAllocationStep() {
  // Starts an allocation step on every account's accumulators.
  for (const auto& a : accounts_) a->Accumulators().BeginAllocationStep();
}

int TMirabookAccountList::Distribute(int64_t fund, int64_t group, int typeFilter,
                                     int64_t targetFund, std::array<int64_t, 3> targetCostCenters,
                                     Money percent, bool enabledOnly, const std::any& callerData,
                                     const DistributeReport& report) {
  // Sources are gathered before any move because FindOrCreateAccount may append to accounts_,
  // which would disturb a scan of it.
  std::vector<TAbstractMirabookAccount*> sources;
  for (const auto& a : accounts_)
    if (Matches(fund, a->Fund().Handle()) && Matches(group, a->CostCenterGroup().Handle()) &&
        PassesTypeFilter(*a, typeFilter) && !a->ObjectCode().ExcludeFromAllocations())
      sources.push_back(a.get());
  for (TAbstractMirabookAccount* source : sources) {
    // Copied by value because the target lookup may insert into keyOf_. The target keeps the
    // source's object code and sub account and takes the target fund and cost centres.
    const SegmentKey key = keyOf_.at(source->Handle());
    TAbstractMirabookAccount& target =
        FindOrCreateAccount(targetFund, targetCostCenters[0], targetCostCenters[1],
                            targetCostCenters[2], key[4], key[5]);
    MovePercentage(*source, target, percent, enabledOnly, [&](const MoveRecord& r) {
      if (report) report(*source, target, r);
    });
    // The source and caller data are recorded on the target after its move; the return value
    // counts sources, not targets.
    target.RememberSource(source, callerData);
  }
  return static_cast<int>(sources.size());
}

}  // namespace mb::reports::model
