/*
 * Copies links from one fund and cost-centre combination to another. Copy normalises both
 * combinations, refuses a missing fund or identical combinations, then adds an account for each
 * item linked at the source but not at the target. The constructor reloads the linker first.
 */
#include "journal/linking/copy_links.h"

#include <algorithm>

#include "journal/linking/new_linker.h"

namespace mb::journal {

TdmCopyLinks::TdmCopyLinks(TAccountLinker& linker, Prompts& prompts)
    : linker_(linker), prompts_(prompts) {
  Reload();
}

void TdmCopyLinks::Reload() {
  linker_.Prepare();
  linker_.LoadLinks();
}

std::string TdmCopyLinks::SameCombinationText() {
  return "You cannot copy from one set of cost centers and fund to the same cost centers and "
         "fund.  \nYou must make at least one item different.";
}

LinkTarget TdmCopyLinks::Normalised(const LinkTarget& t) const {
  LinkTarget n = t;
  // Unused levels become -1 to match the keys LoadLinks builds, so differing choices at an unused
  // level (say 5 and 7) still count as the same combination.
  for (int i = 0; i < 3; ++i)
    if (!linker_.CostCenterUsed(i + 1)) n.costCenters[i] = -1;
  return n;
}

std::optional<int> TdmCopyLinks::Copy() {
  const LinkTarget source = Normalised(from);
  const LinkTarget target = Normalised(to);
  if (source.fund <= 0) {
    prompts_.Information("You must choose the fund to copy from.");
    return std::nullopt;
  }
  if (target.fund <= 0) {
    prompts_.Information("You must choose the fund to copy to.");
    return std::nullopt;
  }
  if (source == target) {
    prompts_.Error(SameCombinationText());
    return std::nullopt;
  }
  // Links are reread so both Linked checks see the current chart.
  linker_.LoadLinks();
  std::vector<LinkItem> items;
  for (const auto& item : linker_.ItemsOfType(type))
    if (linker_.Linked(source, item)) items.push_back(item);
  // Items are added in display-text order; the stable sort keeps object-code order for equal
  // texts.
  std::stable_sort(items.begin(), items.end(),
                   [](const LinkItem& a, const LinkItem& b) { return a.Text() < b.Text(); });
  int added = 0;
  for (const auto& item : items)
    if (!linker_.Linked(target, item) && linker_.Add(target, item, prompts_) != 0) ++added;
  linker_.ChartChanged();
  prompts_.Information(std::to_string(added) + linker_messages::kAdded);
  return added;
}

}  // namespace mb::journal
