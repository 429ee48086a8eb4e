/*
 * Defines the items the linking tools work with: segments, object codes with their sub accounts,
 * accounts composed from those parts, and lists that hold items. Each item records the lists
 * holding it, and a list's Remove and Clear erase the list from that record. TJournalAccount
 * formats its numbers from its parts and the six segment definitions, falling back to a level's
 * mask when a part is missing.
 */
#include "journal/linking/journal_items.h"

#include <algorithm>

#include "core/errors.h"
#include "core/format.h"

namespace mb::journal {

TCustomJournalItem::TCustomJournalItem(int64_t handle, std::string number, std::string name)
    : handle_(handle), number_(std::move(number)), name_(std::move(name)) {}

TCustomJournalItem::~TCustomJournalItem() = default;

// Formats as "number name".
std::string TCustomJournalItem::DisplayText() const { return Sprintf("%s %s", number_, name_); }

TLinkSegment::TLinkSegment(int level, int64_t handle, int64_t segmentNumber, std::string number,
                           std::string name, std::string shortName)
    : TCustomJournalItem(handle, std::move(number), std::move(name)),
      level_(level),
      segmentNumber_(segmentNumber),
      shortName_(std::move(shortName)) {}

bool TLinkSegment::CanBeDeletedObjectCode(bool hasPostings) const {
  // Throws for any level other than object code.
  if (level_ != accounts::kObjectCodeLevel)
    throw Error("Call to CanBeDeletedObjectCode with a SegmentType other than Object Code");
  return !hasPostings;
}

void TObjectCode::AddSubAccount(std::shared_ptr<TSubAccount> sub) {
  if (!sub) throw Error("You have attempted to add a nil object to a CustomJournalItemList");
  subAccounts_.push_back(std::move(sub));
}

TSubAccount::TSubAccount(int64_t handle, int64_t segmentNumber, std::string number,
                         std::string name, std::string shortName,
                         const std::shared_ptr<TObjectCode>& objectCode)
    : TLinkSegment(accounts::kSubAccountLevel, handle, segmentNumber, std::move(number),
                   std::move(name), std::move(shortName)),
      objectCode_(objectCode) {}

std::string TSubAccount::DisplayText() const {
  // The parent is held weakly; once it is gone its number and name print as empty strings.
  const auto oc = objectCode_.lock();
  return Sprintf("%s-%s %s %s", oc ? oc->Number() : std::string(), Number(),
                 oc ? oc->Name() : std::string(), Name());
}

// ---------------------------------------------------------------------------------------
// TJournalAccount

namespace {

std::string AccountName(const TJournalAccount::Parts& p) {
  std::string name = p.objectCode ? p.objectCode->Name() : std::string();
  // For example "Cash" with sub account "Petty" gives "Cash - Petty".
  if (p.subAccount) name += " - " + p.subAccount->Name();
  return name;
}

}  // namespace

TJournalAccount::TJournalAccount(int64_t handle, Parts parts,
                                 const std::array<accounts::SegmentDef, 6>& defs)
    : TCustomJournalItem(handle, "", AccountName(parts)), parts_(std::move(parts)), defs_(defs) {}

std::string TJournalAccount::CostCenterGroupNumber() const {
  std::string out;
  for (int i = 0; i < 3; ++i) {
    // Levels 1 to 3 are the cost centres; an unused level is left out and a missing part shows the
    // mask, e.g. "10" then an unused level then mask "00" gives "10-00".
    const accounts::SegmentDef& d = defs_[1 + i];
    if (!d.used) continue;
    if (!out.empty()) out += "-";
    out += parts_.costCenters[i] ? parts_.costCenters[i]->Number() : d.mask;
  }
  return out;
}

std::string TJournalAccount::DisplayText() const {
  // For example fund "1", cost centres "10-00" and object code "4000" give "1-10-00-4000".
  std::string text = Sprintf("%s-%s-%s", parts_.fund ? parts_.fund->Number() : defs_[0].mask,
                             CostCenterGroupNumber(),
                             parts_.objectCode ? parts_.objectCode->Number() : defs_[4].mask);
  if (parts_.subAccount) text += Sprintf("-%s", parts_.subAccount->Number());
  return text;
}

std::string TJournalAccount::StoredNumber() const {
  std::string out;
  // Removes every '-', including any inside segment numbers or masks: "1-10-00-4000" becomes
  // "110004000".
  for (char c : DisplayText())
    if (c != '-') out += c;
  // With sub accounts in use and none chosen, the sub-account mask is appended.
  if (defs_[5].used && !parts_.subAccount) out += defs_[5].mask;
  return out;
}

std::array<int64_t, 6> TJournalAccount::SegmentHandles() const {
  std::array<int64_t, 6> h{};
  h[0] = parts_.fund ? parts_.fund->Handle() : 0;
  for (int i = 0; i < 3; ++i)
    h[1 + i] =
        !defs_[1 + i].used ? -1 : (parts_.costCenters[i] ? parts_.costCenters[i]->Handle() : 0);
  h[4] = parts_.objectCode ? parts_.objectCode->Handle() : 0;
  h[5] = !defs_[5].used ? -1 : (parts_.subAccount ? parts_.subAccount->Handle() : 0);
  return h;
}

// ---------------------------------------------------------------------------------------
// TCustomJournalItemList

TCustomJournalItemList::TCustomJournalItemList(std::string name) : name_(std::move(name)) {}

// Clearing on destruction removes this list from every held item's record.
TCustomJournalItemList::~TCustomJournalItemList() { Clear(); }

void TCustomJournalItemList::Add(std::shared_ptr<TCustomJournalItem> item) {
  if (!item) throw Error("You have attempted to add a nil object to a CustomJournalItemList");
  // Adding the same item twice records this list twice, and Remove then erases just one record.
  item->lists_.push_back(this);
  items_.push_back(std::move(item));
}

void TCustomJournalItemList::AddSegment(TCustomJournalItemList* items,
                                        std::shared_ptr<TCustomJournalItem> item) {
  if (!items) throw Error("Items is not assigned in TCustomJournalItemList.AddSegment");
  items->Add(std::move(item));
}

void TCustomJournalItemList::Remove(const TCustomJournalItem* item) {
  auto it =
      std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; });
  // An item not in the list is ignored.
  if (it == items_.end()) return;
  auto& lists = (*it)->lists_;
  if (auto l = std::find(lists.begin(), lists.end(), this); l != lists.end()) lists.erase(l);
  items_.erase(it);
}

void TCustomJournalItemList::Clear() {
  for (auto& item : items_) {
    auto& lists = item->lists_;
    if (auto l = std::find(lists.begin(), lists.end(), this); l != lists.end()) lists.erase(l);
  }
  items_.clear();
}

std::shared_ptr<TCustomJournalItem> TCustomJournalItemList::Find(int64_t handle) const {
  for (const auto& item : items_)
    if (item->Handle() == handle) return item;
  return nullptr;
}

}  // namespace mb::journal
