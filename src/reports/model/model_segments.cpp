/*
 * Builds segment objects from Segments rows, taking each one's class name and caption from its
 * level or, at level 5, from the object code's account type, and formats their number and key
 * texts. SegmentList owns every segment and cost-centre group. Add registers a loaded segment in
 * load order and in both lookup maps, while Placeholder makes unnamed segments that only the
 * level-and-handle lookup finds. SetGroupParent makes Handle, Number and Name answer the parent's
 * values, so NumberText follows the parent while OwnNumberText keeps the segment's own.
 */
#include "reports/model/model_segments.h"

#include "core/errors.h"
#include "core/format.h"

namespace mb::reports::model {

namespace {

struct ObjectCodeClass {
  const char* className;
  const char* caption;
};

// By account type 0-9; due to / due from (9) prints among the current liabilities.
constexpr ObjectCodeClass kObjectCodeClasses[] = {
    {"TqxCurrentAssets", "Current Assets"},
    {"TqxFixedAssets", "Fixed Assets"},
    {"TqxOtherAssets", "Other Assets"},
    {"TqxCurrentLiabilities", "Current Liabilities"},
    {"TqxLongLiabilities", "Long Term Liabilities"},
    {"TqxOtherLiabilities", "Other Liabilities"},
    {"TqxNetAsset", "Net Assets"},
    {"TqxRevenue", "Revenue"},
    {"TqxExpense", "Expense"},
    {"TqxCurrentLiabilities", "Current Liabilities"},
};

// Indexed by level - 1; the empty level-5 entry is never read because MakeNew sends level 5 to
// MakeNewObjectCodeType.
constexpr const char* kLevelClasses[] = {"TqxFund",    "TqxCenter1", "TqxCenter2",
                                         "TqxCenter3", "",           "TqxSubAccount"};

class LevelSegment final : public TMirabookSegment {
 public:
  LevelSegment(SegmentData d, std::string cls, std::string caption, int ocType)
      : TMirabookSegment(std::move(d), std::move(cls), std::move(caption), ocType) {}
};

}  // namespace

TMirabookSegment::TMirabookSegment(SegmentData data, std::string className, std::string caption,
                                   int ocType)
    : d_(std::move(data)),
      className_(std::move(className)),
      caption_(std::move(caption)),
      objectCodeType_(ocType) {
  // A level whose width is 0 or less forces number -1, so NumberText and OwnNumberText both return
  // "" for it.
  if (d_.width <= 0) d_.number = -1;
}

std::unique_ptr<TMirabookSegment> TMirabookSegment::MakeNew(SegmentData data, int objectCodeType) {
  const int level = data.level;
  if (level < 1 || level > 6)
    throw Error(
        Sprintf("[TMirabookSegment.MakeNew] Invalid level: %d must be in range 1..6", level));
  // Object codes take their class from the account type, which must be 0-9 or
  // MakeNewObjectCodeType throws.
  if (level == 5) return MakeNewObjectCodeType(std::move(data), objectCodeType);
  return std::make_unique<LevelSegment>(std::move(data), kLevelClasses[level - 1], "", -1);
}

std::unique_ptr<TMirabookSegment> TMirabookSegment::MakeNewObjectCodeType(SegmentData data,
                                                                          int type) {
  // The range check keeps the index inside kObjectCodeClasses; type 9 gets the current-liabilities
  // class and caption.
  if (type < 0 || type >= 10)
    throw Error("Unknown ObjectCodeType in TMirabookSegment.MakeNewObjectCodeType");
  // The level is forced to 5, so a segment made through this path is an object code whatever level
  // its row carried.
  data.level = 5;
  const auto& c = kObjectCodeClasses[type];
  return std::make_unique<LevelSegment>(std::move(data), c.className, c.caption, type);
}

std::string TMirabookSegment::NumberText() const {
  // Uses the grouped Handle and Number, so a grouped segment prints its parent's number. Padding
  // only widens: number 42 at width 4 gives "0042", and 12345 at width 4 stays "12345".
  if (Handle() == -1 || d_.width <= 0 || Number() < 0) return {};
  std::string text = std::to_string(Number());
  if (static_cast<int>(text.size()) < d_.width)
    text.insert(0, static_cast<size_t>(d_.width) - text.size(), '0');
  return text;
}

std::string TMirabookSegment::OwnNumberText() const {
  if (d_.handle == -1 || d_.width <= 0 || d_.number < 0) return {};
  std::string text = std::to_string(d_.number);
  if (static_cast<int>(text.size()) < d_.width)
    text.insert(0, static_cast<size_t>(d_.width) - text.size(), '0');
  return text;
}

std::string TMirabookSegment::KeyText() const {
  // Only the low 32 bits are kept, and %.4x pads to at least four digits without truncating, so
  // handle 0x1a2b3 prints "1a2b3".
  return Sprintf("%.4x", static_cast<unsigned>(Handle() & 0xffffffff));
}

std::string TMirabookSegment::NumberNameText() const { return NumberText() + " " + Name(); }

void TMirabookSegment::SetGroupParent(const TMirabookSegment* parent, std::string caption,
                                      std::string note) {
  // Grouping a segment under itself clears the parent instead of storing it, so Handle, Number and
  // Name never call themselves.
  parent_ = parent == this ? nullptr : parent;
  groupCaption_ = std::move(caption);
  groupNote_ = std::move(note);
}

// Handle -1 ("any"), level 1, width 0 and number -1, so its number text is always empty.
TMirabookTotalsSegment::TMirabookTotalsSegment()
    : TMirabookSegment(SegmentData{-1, 1, -1, 0, "", "", 0, false, false, false, 0, "", 0},
                       "TMirabookTotalsSegment", "", -1) {}

// --- TqxCostCenterGroup -----------------------------------------------------------------

TqxCostCenterGroup::TqxCostCenterGroup(int64_t handle,
                                       std::array<const TMirabookSegment*, 3> centers)
    : handle_(handle), centers_(centers) {}

std::string TqxCostCenterGroup::NumberText() const {
  std::string out;
  for (const auto* c : centers_) {
    // Unused cost-centre levels are skipped: with widths 3, 2 and 0 and numbers 100 and 5, the
    // text is "100-05".
    if (c->Width() <= 0) continue;
    if (!out.empty()) out += "-";
    out += c->NumberText();
  }
  return out;
}

std::string TqxCostCenterGroup::Name() const {
  std::string out;
  for (const auto* c : centers_) {
    if (c->Width() <= 0) continue;
    if (!out.empty()) out += "-";
    out += c->Name();
  }
  return out;
}

// --- SegmentList ------------------------------------------------------------------------

SegmentList::SegmentList() = default;

TMirabookSegment& SegmentList::Add(std::unique_ptr<TMirabookSegment> s) {
  TMirabookSegment& ref = *s;
  owned_.push_back(std::move(s));
  order_.push_back(&ref);
  // emplace keeps the first segment of a duplicate own handle, while byLevel_ and order_ also take
  // the later one.
  byHandle_.emplace(ref.OwnHandle(), &ref);
  byLevel_[{ref.Level(), ref.OwnHandle()}] = &ref;
  return ref;
}

const TMirabookSegment* SegmentList::Find(int64_t handle) const {
  auto it = byHandle_.find(handle);
  return it == byHandle_.end() ? nullptr : it->second;
}

TMirabookSegment* SegmentList::FindForGrouping(int64_t handle) {
  // Every segment in the map is owned (non-const) by this list.
  return const_cast<TMirabookSegment*>(Find(handle));
}

const TMirabookSegment* SegmentList::Find(int level, int64_t handle) const {
  auto it = byLevel_.find({level, handle});
  return it == byLevel_.end() ? nullptr : it->second;
}

const TMirabookSegment& SegmentList::Placeholder(int level, int64_t handle, int width) {
  // A loaded segment at that level and handle wins; only otherwise is an unnamed one made. A
  // negative handle gets number -1 and any other gets 0. A level-5 placeholder takes account type
  // 0.
  if (const TMirabookSegment* s = Find(level, handle)) return *s;
  SegmentData d;
  d.handle = handle;
  d.level = level;
  d.number = handle < 0 ? -1 : 0;
  d.width = width;
  auto s = TMirabookSegment::MakeNew(std::move(d), 0);
  const TMirabookSegment& ref = *s;
  byLevel_[{level, handle}] = &ref;
  owned_.push_back(std::move(s));
  return ref;
}

const TqxCostCenterGroup& SegmentList::Group(const TMirabookSegment* c1, const TMirabookSegment* c2,
                                             const TMirabookSegment* c3) {
  // The key is the centres' own handles, so grouping a centre later does not change which group an
  // account shares. Group handles run from 1 in creation order.
  const std::array<int64_t, 3> key{c1->OwnHandle(), c2->OwnHandle(), c3->OwnHandle()};
  auto it = groupByKey_.find(key);
  if (it != groupByKey_.end()) return *it->second;
  groups_.push_back(std::make_unique<TqxCostCenterGroup>(static_cast<int64_t>(groups_.size()) + 1,
                                                         std::array{c1, c2, c3}));
  groupByKey_[key] = groups_.back().get();
  return *groups_.back();
}

// The non-owning maps and lists are emptied before owned_ destroys the segments; totals_ is a
// member and stays.
void SegmentList::Clear() {
  groupByKey_.clear();
  groups_.clear();
  byLevel_.clear();
  byHandle_.clear();
  order_.clear();
  owned_.clear();
}

}  // namespace mb::reports::model
