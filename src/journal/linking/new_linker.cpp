/*
 * Drives the account-linking screen over a TAccountLinker. It holds the account type, the ticked
 * cost centres of each level, the ticked funds and the view, and every setter rebuilds the shown
 * list from the linker. Each item of the chosen type is listed by whether it is linked for the
 * combinations that Targets() asks the linker for. When anything is ticked, LinkUnlink links or
 * unlinks the ticked rows for every combination, then tells the linker the chart changed, clears
 * the funds, re-reads the links and rebuilds the list.
 */
#include "journal/linking/new_linker.h"

#include <optional>

#include "core/format.h"
#include "store/database.h"

namespace mb::journal {

namespace msg = linker_messages;

std::string InUseQuestion(const std::string& accountNumber) {
  return std::string("The account: ") + accountNumber + " has prior postings and " +
         "cannot be deleted.  However, it can be set to inactive.  " +
         "If you answer Yes here the account will be inactivated and " +
         "you will no longer be able to make postings to this account.  " +
         "Please note, if you choose Yes To All then ALL accounts that " +
         "have prior postings that you have chosen to delete will be set " + "to inactive.";
}

TdmNewLinker::TdmNewLinker(TAccountLinker& linker, Prompts& prompts, Progress& progress)
    : linker_(linker), prompts_(prompts), progress_(progress) {
  Reload();
}

// Prepares the linker and reads its links before the list is rebuilt, since RebuildList asks the
// linker which items are linked.
void TdmNewLinker::Reload() {
  linker_.Prepare();
  linker_.LoadLinks();
  RebuildList();
}

void TdmNewLinker::SetAccountType(AccountType type) {
  type_ = type;
  RebuildList();
}

void TdmNewLinker::SetCostCenterChecked(int ccLevel, int64_t handle, bool on) {
  // Levels 1 to 3 map to indexes 0 to 2; any other level makes at() throw std::out_of_range.
  auto& set = costCenters_.at(ccLevel - 1);
  if (on)
    set.insert(handle);
  else
    set.erase(handle);
  RebuildList();
}

bool TdmNewLinker::CostCenterChecked(int ccLevel, int64_t handle) const {
  return costCenters_.at(ccLevel - 1).count(handle) > 0;
}

bool TdmNewLinker::UsingDefaultCostCenters() const {
  for (const auto& s : costCenters_)
    if (!s.empty()) return false;
  return true;
}

void TdmNewLinker::SetFundChecked(int64_t handle, bool on) {
  if (on)
    funds_.insert(handle);
  else
    funds_.erase(handle);
  RebuildList();
}

bool TdmNewLinker::FundChecked(int64_t handle) const { return funds_.count(handle) > 0; }

void TdmNewLinker::ClearFunds() {
  funds_.clear();
  RebuildList();
}

void TdmNewLinker::SetView(View view) {
  view_ = view;
  RebuildList();
}

// Each std::set is copied out in ascending handle order, and the linker turns the funds and the
// three levels into the combinations.
std::vector<LinkTarget> TdmNewLinker::Targets() const {
  std::array<std::vector<int64_t>, 3> cc;
  for (int i = 0; i < 3; ++i) cc[i].assign(costCenters_[i].begin(), costCenters_[i].end());
  return linker_.Targets(std::vector<int64_t>(funds_.begin(), funds_.end()), cc);
}

void TdmNewLinker::RebuildList() {
  // Keep the ticks of items that stay in the list.
  std::set<std::pair<int64_t, int64_t>> ticked;
  // A row is keyed by its object code handle and its sub account handle (0 when it has none), so a
  // tick survives the rebuild only for the same pair.
  for (const auto& l : list_)
    if (l.ticked)
      ticked.insert(
          {l.item.objectCode->Handle(), l.item.subAccount ? l.item.subAccount->Handle() : 0});
  list_.clear();
  const auto targets = Targets();
  if (targets.empty()) return;
  for (const auto& item : linker_.ItemsOfType(type_)) {
    bool anyLinked = false, anyMissing = false, removable = false;
    for (const auto& t : targets) {
      const LinkedAccount* linked = linker_.Linked(t, item);
      if (!linked) {
        anyMissing = true;
        continue;
      }
      anyLinked = true;
      // A linked account that is in use and already inactive has nothing left to undo.
      if (!linked->inactive || linker_.CanDelete(t, item, prompts_)) removable = true;
    }
    // Example: with two combinations and an item linked only under the first, anyLinked and
    // anyMissing are both true, so the item is listed in both the Available and the Linked view.
    const bool show = view_ == View::Available ? anyMissing : anyLinked;
    if (!show) continue;
    ListItem li;
    li.item = item;
    li.text = item.Text();
    // Every row of the Available view may be ticked; in the Linked view a row may be ticked only
    // when some linked account is active or may be deleted, and a restored tick is dropped from
    // any other row.
    li.removable = view_ == View::Available || removable;
    li.ticked = li.removable && ticked.count({item.objectCode->Handle(),
                                              item.subAccount ? item.subAccount->Handle() : 0}) > 0;
    list_.push_back(std::move(li));
  }
}

bool TdmNewLinker::Tick(size_t index, bool on) {
  ListItem& li = list_.at(index);
  // Only the Linked view refuses a tick, since every Available row is removable; the row is left
  // unticked and the caller gets false.
  if (on && view_ == View::Linked && !li.removable) {
    prompts_.Warning(msg::kNotRemovable);
    li.ticked = false;
    return false;
  }
  li.ticked = on;
  return true;
}

void TdmNewLinker::SelectAll() {
  for (auto& li : list_) li.ticked = li.removable;
}

void TdmNewLinker::DeselectAll() {
  for (auto& li : list_) li.ticked = false;
}

size_t TdmNewLinker::TickedCount() const {
  size_t n = 0;
  for (const auto& li : list_) n += li.ticked ? 1 : 0;
  return n;
}

TdmNewLinker::RunResult TdmNewLinker::LinkUnlink() {
  // With nothing ticked, the returned RunResult keeps ran false and nothing in the linker changes.
  if (TickedCount() == 0) {
    prompts_.Warning(msg::kNothingTicked);
    return {};
  }
  RunResult result = view_ == View::Available ? RunLink() : RunUnlink();
  result.ran = true;
  linker_.ChartChanged();
  // The funds are cleared before the links are re-read, so the funds must be ticked again before
  // the next run.
  funds_.clear();
  linker_.LoadLinks();
  RebuildList();
  return result;
}

TdmNewLinker::RunResult TdmNewLinker::RunLink() {
  RunResult r;
  const auto targets = Targets();
  ProgressScope progress(progress_, "Linking accounts", static_cast<int>(TickedCount()));
  for (const auto& li : list_) {
    if (!li.ticked) continue;
    for (const auto& t : targets) {
      // Add is only called for a combination that lacks the item; an Add that returns 0 is neither
      // counted nor listed.
      if (linker_.Linked(t, li.item) || linker_.Add(t, li.item, prompts_) == 0) continue;
      ++r.added;
      r.addedAccounts.push_back(linker_.MakeAccount(t, li.item)->DisplayText());
    }
    progress.Step();
  }
  prompts_.Information(std::to_string(r.added) + msg::kAdded);
  return r;
}

TdmNewLinker::RunResult TdmNewLinker::RunUnlink() {
  RunResult r;
  const auto targets = Targets();
  // Holds a Yes to All or No to All answer, so later in-use accounts of this run take it without
  // asking.
  std::optional<Answer> toAll;
  ProgressScope progress(progress_, "Unlinking accounts", static_cast<int>(TickedCount()));
  for (const auto& li : list_) {
    if (!li.ticked) continue;
    for (const auto& t : targets) {
      const LinkedAccount* linked = linker_.Linked(t, li.item);
      if (!linked) continue;
      // The shown number is taken before the delete attempt and is listed under whichever outcome
      // follows.
      const std::string shown = linker_.MakeAccount(t, li.item)->DisplayText();
      if (linker_.DeleteIfUnused(t, li.item, prompts_)) {
        ++r.deleted;
        r.deletedAccounts.push_back(shown);
        continue;
      }
      if (linked->inactive) continue;  // in use and inactive already: nothing to do
      // A No or No to All answer leaves the account active and lists it in kept.
      Answer a = toAll ? *toAll : prompts_.YesNoAll(InUseQuestion(shown));
      if (a == Answer::YesToAll || a == Answer::NoToAll) toAll = a;
      if (a == Answer::Yes || a == Answer::YesToAll) {
        linker_.Inactivate(t, li.item);
        ++r.inactivated;
        r.inactivatedAccounts.push_back(shown);
      } else {
        r.kept.push_back(shown);
      }
    }
    progress.Step();
  }
  prompts_.Information(std::to_string(r.deleted + r.inactivated) + msg::kRemoved);
  return r;
}

}  // namespace mb::journal
