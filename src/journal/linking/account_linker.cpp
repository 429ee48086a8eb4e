/*
 * Builds the linking tools' view of one company. Prepare reads the Segments table into lists of
 * funds, cost centres and object codes, with sub accounts attached to their object codes, and
 * LoadLinks reads the existing accounts into a map keyed by six segment handles. Targets and
 * ItemsOfType produce the fund and cost-centre combinations and the items a run offers. KeyOf
 * turns a target and item into the same six-handle key, which Linked, Add, DeleteIfUnused and
 * Inactivate use to find or update the map. Prepare must run before MakeAccount, ItemsOfType or
 * Add, because they look up the lists it fills.
 */
#include "journal/linking/account_linker.h"

#include <algorithm>

#include "accounts/account_numbers.h"
#include "core/errors.h"
#include "core/format.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::journal {

namespace {
// Add cuts the object code's short name to this many characters.
constexpr int kShortNameWidth = 10;  // qxCOAInfo_V1."Short Name"
}  // namespace

std::string LinkItem::Text() const {
  // A sub account's text takes precedence; with neither part set the text is empty.
  if (subAccount) return subAccount->DisplayText();
  return objectCode ? objectCode->DisplayText() : std::string();
}

TAccountLinker::TAccountLinker(company::CompanyServices& services) : services_(services) {}

// Only clears the cached lists and links; they stay empty until Prepare and LoadLinks run again.
void TAccountLinker::SetCompany(int64_t companyHandle) {
  company_ = companyHandle;
  funds_.Clear();
  for (auto& l : costCenters_) l.Clear();
  objectCodes_.Clear();
  links_.clear();
}

bool TAccountLinker::CostCenterUsed(int ccLevel) const {
  // ccLevel indexes SegmentDefs directly (0 is the fund, 1 to 3 the cost centres, 5 the sub
  // account) and is not range-checked.
  return services_.Definitions().SegmentDefs()[ccLevel].used;
}

bool TAccountLinker::UsesSubAccounts() const {
  return services_.Definitions().SegmentDefs()[5].used;
}

void TAccountLinker::Prepare() {
  // The services' company is used only when no company was set.
  if (company_ == 0) company_ = services_.CompanyHandle();
  funds_.Clear();
  for (auto& l : costCenters_) l.Clear();
  objectCodes_.Clear();
  store::Database& books = services_.CompanyDb();
  const auto& defs = services_.Definitions().SegmentDefs();
  // Lets each sub account find its parent object code once every row has been read.
  std::map<int64_t, std::shared_ptr<TObjectCode>> byHandle;
  std::vector<accounts::SegmentRow> subs;
  store::Query q(books, "SELECT * FROM \"Segments\" ORDER BY \"Segment\", \"SegmentNumber\"");
  for (q.Open(); !q.Eof(); q.Next()) {
    const accounts::SegmentRow r = accounts::ReadSegmentRow(q);
    // Rows outside the fund to sub-account levels are skipped.
    if (r.level < accounts::kFundLevel || r.level > accounts::kSubAccountLevel) continue;
    // Levels are 1-based, so the definition sits at level minus one.
    const std::string number = defs[r.level - 1].Format(r.number);
    switch (r.level) {
      case accounts::kFundLevel:
        funds_.Add(std::make_shared<TLinkSegment>(r.level, r.handle, r.number, number, r.name,
                                                  r.shortName));
        break;
      case accounts::kObjectCodeLevel: {
        auto oc =
            std::make_shared<TObjectCode>(r.level, r.handle, r.number, number, r.name, r.shortName);
        byHandle[r.handle] = oc;
        objectCodes_.Add(oc);
        break;
      }
      case accounts::kSubAccountLevel:
        subs.push_back(r);
        break;
      // The remaining levels are cost centres 1 to 3, placed by their offset from
      // kCostCenter1Level.
      default:
        costCenters_[r.level - accounts::kCostCenter1Level].Add(std::make_shared<TLinkSegment>(
            r.level, r.handle, r.number, number, r.name, r.shortName));
    }
  }
  // Sub accounts are attached after the loop, so a parent is found whatever the row order.
  for (const auto& r : subs) {
    auto it = byHandle.find(r.parent);
    // A sub account whose parent is not a loaded object code is dropped.
    if (it == byHandle.end()) continue;
    it->second->AddSubAccount(std::make_shared<TSubAccount>(
        r.handle, r.number, defs[5].Format(r.number), r.name, r.shortName, it->second));
  }
}

void TAccountLinker::LoadLinks() {
  links_.clear();
  store::Database& books = services_.CompanyDb();
  // Without the chart table the links stay empty.
  if (!books.TableExists(schema::kCoa)) return;
  store::Query q(books,
                 "SELECT \"KAccountNumber\", \"AccountNumber\", \"Fund\", \"Cost Center 1\", "
                 "\"Cost Center 2\", \"Cost Center 3\", \"Object Code\", \"Sub Account\", "
                 "\"IsInActive\" FROM \"qxCOAInfo_V1\"");
  for (q.Open(); !q.Eof(); q.Next()) {
    Key key;
    // Fields 2 to 7 are fund, cost centres 1 to 3, object code and sub account; NULL becomes -1,
    // the same value KeyOf uses for an unused level.
    for (int i = 0; i < 6; ++i)
      key[i] = q.FieldAt(2 + i).IsNull() ? -1 : q.FieldAt(2 + i).AsInteger();
    // A later row with the same key overwrites an earlier one.
    links_[key] = {q.FieldAt(0).AsInteger(), q.FieldAt(1).AsString(), q.FieldAt(8).AsBool()};
  }
}

bool TAccountLinker::SegmentsDefined() {
  store::Database& books = services_.CompanyDb();
  if (!books.TableExists(schema::kSegments)) return false;
  auto has = [&](int level) {
    return !books
                .ScalarValue("SELECT 1 FROM \"Segments\" WHERE \"Segment\" = :l LIMIT 1",
                             {{"l", Value(level)}})
                .IsEmpty();
  };
  if (!has(accounts::kFundLevel) || !has(accounts::kCostCenter1Level) ||
      !has(accounts::kObjectCodeLevel))
    return false;
  // Cost-centre levels 2 and 3 need rows only when the company uses them.
  if (CostCenterUsed(2) && !has(accounts::kCostCenter2Level)) return false;
  if (CostCenterUsed(3) && !has(accounts::kCostCenter3Level)) return false;
  return true;
}

AccountType TAccountLinker::TypeOf(const TObjectCode& oc) const {
  // An object code numbered below the start of the income range is balance sheet; every other one
  // is revenue/expense.
  return oc.SegmentNumber() < services_.Definitions().Range(accounts::kIncome).start
             ? AccountType::BalanceSheet
             : AccountType::RevenueExpense;
}

std::vector<LinkItem> TAccountLinker::ItemsOfType(AccountType type) const {
  std::vector<LinkItem> out;
  const bool subs = UsesSubAccounts();
  for (const auto& item : objectCodes_.Items()) {
    auto oc = std::static_pointer_cast<TObjectCode>(item);
    if (TypeOf(*oc) != type) continue;
    out.push_back({oc, nullptr});
    // Each object code's sub accounts directly follow it.
    if (subs)
      for (const auto& sub : oc->SubAccounts()) out.push_back({oc, sub});
  }
  return out;
}

std::vector<LinkTarget> TAccountLinker::Targets(
    const std::vector<int64_t>& funds,
    const std::array<std::vector<int64_t>, 3>& costCenters) const {
  std::array<std::vector<int64_t>, 3> levels;
  for (int i = 0; i < 3; ++i) {
    // For example, funds {1, 2}, cost centre 1 chosen as {5, 6}, level 2 unused and nothing chosen
    // at level 3 give 2×2×1×1 = 4 targets, each with -1 and 0 in the last two slots; no funds give
    // no targets.
    if (!CostCenterUsed(i + 1))
      levels[i] = {-1};
    else if (costCenters[i].empty())
      levels[i] = {0};
    else
      levels[i] = costCenters[i];
  }
  std::vector<LinkTarget> out;
  for (int64_t f : funds)
    for (int64_t c1 : levels[0])
      for (int64_t c2 : levels[1])
        for (int64_t c3 : levels[2]) out.push_back({f, {c1, c2, c3}});
  return out;
}

TAccountLinker::Key TAccountLinker::KeyOf(const LinkTarget& t, const LinkItem& item) const {
  const bool subs = UsesSubAccounts();
  return {t.fund,
          t.costCenters[0],
          t.costCenters[1],
          t.costCenters[2],
          item.objectCode ? item.objectCode->Handle() : 0,
          !subs ? -1 : (item.subAccount ? item.subAccount->Handle() : 0)};
}

std::shared_ptr<TJournalAccount> TAccountLinker::MakeAccount(const LinkTarget& t,
                                                             const LinkItem& item) const {
  TJournalAccount::Parts parts;
  // Throws when the target's fund is not among the prepared funds.
  parts.fund = std::static_pointer_cast<TLinkSegment>(funds_.Find(t.fund));
  if (!parts.fund) throw Error(Sprintf("Fund %d is not a segment of this company", t.fund));
  for (int i = 0; i < 3; ++i) {
    // A cost centre of 0 or -1 stays empty, so the account's display text shows that level's mask.
    if (t.costCenters[i] <= 0) continue;
    parts.costCenters[i] =
        std::static_pointer_cast<TLinkSegment>(costCenters_[i].Find(t.costCenters[i]));
    if (!parts.costCenters[i])
      throw Error(Sprintf("Cost center %d is not a segment of this company", t.costCenters[i]));
  }
  parts.objectCode = item.objectCode;
  parts.subAccount = item.subAccount;
  // Handle 0: the account is not yet stored.
  return std::make_shared<TJournalAccount>(0, std::move(parts),
                                           services_.Definitions().SegmentDefs());
}

const LinkedAccount* TAccountLinker::Linked(const LinkTarget& t, const LinkItem& item) const {
  auto it = links_.find(KeyOf(t, item));
  return it == links_.end() ? nullptr : &it->second;
}

int64_t TAccountLinker::Add(const LinkTarget& t, const LinkItem& item, Prompts& prompts) {
  const auto account = MakeAccount(t, item);
  accounts::NewAccount a;
  const Key key = KeyOf(t, item);
  // The same key is stored in links_ when the writer succeeds.
  a.segments.handles = key;
  a.number = account->StoredNumber();
  a.name = account->Name();
  const std::string& shortName = item.objectCode->ShortName();
  // item.objectCode must be set here; it is dereferenced without a check.
  a.shortName = shortName.substr(0, std::min<size_t>(shortName.size(), kShortNameWidth));
  accounts::ChartWriter writer(services_.CompanyDb(), services_.Definitions(), prompts);
  const int64_t handle = writer.AddAccount(a);
  // A return of 0 (a refused duplicate) leaves links_ unchanged.
  if (handle != 0) links_[key] = {handle, a.number, false};
  return handle;
}

bool TAccountLinker::CanDelete(const LinkTarget& t, const LinkItem& item, Prompts& prompts) {
  accounts::ChartWriter writer(services_.CompanyDb(), services_.Definitions(), prompts);
  accounts::AccountSegments segments;
  segments.handles = KeyOf(t, item);
  return writer.CanDeleteAccount(segments);
}

bool TAccountLinker::DeleteIfUnused(const LinkTarget& t, const LinkItem& item, Prompts& prompts) {
  const LinkedAccount* linked = Linked(t, item);
  if (!linked) return false;
  store::Database& books = services_.CompanyDb();
  // The scope opens before CanDelete, so the check and the delete share one write scope.
  store::WriteScope w(books);
  // Returns before Commit when the account may not be deleted.
  if (!CanDelete(t, item, prompts)) return false;
  books.Execute("DELETE FROM \"qxCOAInfo_V1\" WHERE \"AccountNumber\" = :n",
                {{"n", Value(linked->number)}});
  w.Commit();
  // The map entry is removed only after the commit.
  links_.erase(KeyOf(t, item));
  return true;
}

void TAccountLinker::Inactivate(const LinkTarget& t, const LinkItem& item) {
  auto it = links_.find(KeyOf(t, item));
  if (it == links_.end()) return;
  store::Database& books = services_.CompanyDb();
  store::WriteScope w(books);
  // Finds the row by handle, whereas DeleteIfUnused finds it by stored number.
  books.Execute("UPDATE \"qxCOAInfo_V1\" SET \"IsInActive\" = 1 WHERE \"KAccountNumber\" = :h",
                {{"h", Value(it->second.handle)}});
  w.Commit();
  // The cached flag changes only after the commit.
  it->second.inactive = true;
}

// Marks the shared chart cache stale without reloading this linker's links.
void TAccountLinker::ChartChanged() { services_.ChartOfAccountsCache().MarkStale(); }

}  // namespace mb::journal
