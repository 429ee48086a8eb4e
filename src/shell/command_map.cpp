/*
 * Keeps every command definition in a vector in the order added and answers the menu and Tasks-bar
 * queries by scanning it. Add checks each definition against the access table before storing it.
 * TopMenus, SubMenus and InMenu build the menu tree from each command's slash-separated menu path,
 * where an escaped "\/" is not a separator. PlanAccess starts from each command's designed state,
 * then applies the table's labels through the caller's present and mayUse callbacks, enables
 * debug-tagged commands in debug mode, and lays out the Tasks bar with separators for hidden
 * commands.
 */
#include "shell/command_map.h"

#include <algorithm>
#include <array>

#include "core/format.h"

namespace mb::shell {

namespace {

// MenuRank gives ten times the index here, so File ranks 0, Reports 50 and Window 60.
constexpr std::array<std::string_view, 9> kMenuOrder = {
    kMenuFile,    kMenuLists,  kMenuTransactions, kMenuActivities, kMenuCostAllocations,
    kMenuReports, kMenuWindow, kMenuHelp,         kMenuDebug};

// Takes the path up to its first unescaped '/', or the whole path when there is none, because
// substr with npos takes the rest.
std::string TopOf(std::string_view path) {
  return std::string(path.substr(0, MenuPathSeparator(path)));
}

int MenuRank(std::string_view top) {
  for (size_t i = 0; i < kMenuOrder.size(); ++i)
    if (kMenuOrder[i] == top) return static_cast<int>(i) * 10;
  // 55 sits between Reports (50) and Window (60). Several unlisted menus keep their
  // first-appearance order because TopMenus sorts stably.
  return 55;  // after Reports, before Window
}

}  // namespace

AccessTableError::AccessTableError(std::string_view menuCommand)
    : Error(Sprintf("[%s]", std::string(menuCommand))) {}

const CommandDef& CommandMap::Add(CommandDef def) {
  // Refuses an empty id or one already in the map, and the error names the id.
  if (def.id.empty() || Find(def.id)) throw AccessTableError(def.id);
  const AccessEntry* byId = FindAccessEntryByCommand(def.id);
  if (def.accessLabel) {
    // A given label must exist in the table and be the label the table assigns to this id.
    // Otherwise the error names the command that owns the label.
    const AccessEntry* byLabel = FindAccessEntry(*def.accessLabel);
    if (!byLabel) throw AccessTableError(def.id);
    if (byLabel->menuCommand != def.id) throw AccessTableError(byLabel->menuCommand);
  }
  if (byId) {
    if (!def.accessLabel) def.accessLabel = byId->label;
    // A negative tasksEntry in the table means the command has no Tasks entry, so nothing is
    // filled in that case.
    if (!def.tasksEntry && byId->tasksEntry >= 0) def.tasksEntry = byId->tasksEntry;
    // A given entry must equal the table's. This also refuses an entry given when the table's
    // value is negative.
    if (def.tasksEntry && *def.tasksEntry != byId->tasksEntry) throw AccessTableError(def.id);
    if (def.tasksEntry && def.tasksCaption.empty())
      def.tasksCaption = std::string(byId->tasksCaption);
  } else if (def.tasksEntry) {
    // Tasks entries belong to labelled commands only.
    throw AccessTableError(def.id);
  }
  // The returned reference points into commands_, and a later Add may reallocate the vector and
  // invalidate it.
  commands_.push_back(std::move(def));
  return commands_.back();
}

const CommandDef* CommandMap::Find(std::string_view id) const {
  for (const auto& c : commands_)
    if (c.id == id) return &c;
  return nullptr;
}

std::vector<std::string> CommandMap::TopMenus() const {
  std::vector<std::string> tops;
  for (const auto& c : commands_) {
    const std::string top = TopOf(c.menu);
    // Removes duplicates while keeping first-appearance order, and the stable sort then preserves
    // that order among menus of equal rank.
    if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
  }
  std::stable_sort(tops.begin(), tops.end(), [](const std::string& a, const std::string& b) {
    return MenuRank(a) < MenuRank(b);
  });
  return tops;
}

std::vector<const CommandDef*> CommandMap::InMenu(std::string_view menuPath) const {
  std::vector<const CommandDef*> out;
  for (const auto& c : commands_)
    if (c.menu == menuPath) out.push_back(&c);
  std::stable_sort(out.begin(), out.end(),
                   [](const CommandDef* a, const CommandDef* b) { return a->order < b->order; });
  return out;
}

size_t MenuPathSeparator(std::string_view path) {
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/' && (i == 0 || path[i - 1] != '\\')) return i;
  return std::string_view::npos;
}

size_t LastMenuPathSeparator(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;)
    if (path[i] == '/' && (i == 0 || path[i - 1] != '\\')) return i;
  return std::string_view::npos;
}

std::string MenuPartCaption(std::string_view part) {
  std::string out;
  for (size_t i = 0; i < part.size(); ++i)
    if (!(part[i] == '\\' && i + 1 < part.size() && part[i + 1] == '/')) out += part[i];
  return out;
}

std::vector<std::string> CommandMap::SubMenus(std::string_view menuPath) const {
  const std::string prefix = std::string(menuPath) + "/";
  std::vector<std::pair<int, std::string>> found;
  for (const auto& c : commands_) {
    if (c.menu.rfind(prefix, 0) != 0) continue;
    const std::string rest = c.menu.substr(prefix.size());
    // For menuPath "&Reports" and a command under "&Reports/Fin/Detail", sub is "&Reports/Fin".
    const std::string sub = prefix + rest.substr(0, MenuPathSeparator(rest));
    auto it =
        std::find_if(found.begin(), found.end(), [&](const auto& p) { return p.second == sub; });
    if (it == found.end())
      found.emplace_back(c.order, sub);
    else
      it->first = std::min(it->first, c.order);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& [order, sub] : found) out.push_back(std::move(sub));
  return out;
}

std::vector<const CommandDef*> CommandMap::TasksEntries() const {
  std::vector<const CommandDef*> out;
  for (const auto& c : commands_)
    if (c.tasksEntry) out.push_back(&c);
  std::stable_sort(out.begin(), out.end(), [](const CommandDef* a, const CommandDef* b) {
    return *a->tasksEntry < *b->tasksEntry;
  });
  return out;
}

const CommandAccess* AccessPlan::Find(std::string_view id) const {
  for (const auto& c : commands)
    if (c.id == id) return &c;
  return nullptr;
}

AccessPlan PlanAccess(const CommandMap& map, std::span<const AccessEntry> table,
                      const std::function<bool(std::string_view id)>& present,
                      const std::function<bool(char label)>& mayUse, bool debugMode) {
  AccessPlan plan;
  // Every command starts visible with its designed enabled state. Commands no table entry touches
  // keep this state.
  for (const auto& c : map.All()) plan.commands.push_back({c.id, true, c.enabled});
  auto stateOf = [&](std::string_view id) -> CommandAccess& {
    for (auto& s : plan.commands)
      if (s.id == id) return s;
    throw AccessTableError(id);
  };
  for (const auto& entry : table) {
    const CommandDef* def = map.Find(entry.menuCommand);
    if (!def) continue;  // the screen is not part of this program
    // Presence is checked before the design state, so a disabled command that the window lacks
    // still throws.
    if (!present(entry.menuCommand)) throw AccessTableError(entry.menuCommand);
    if (!def->enabled) continue;
    CommandAccess& s = stateOf(def->id);
    // When several entries name the same command, the last one processed decides.
    const bool allowed = mayUse(entry.label);
    s.visible = allowed;
    s.enabled = allowed;
  }
  if (debugMode)
    for (const auto& c : map.All())
      if (c.tag == kDebugTag) stateOf(c.id).enabled = true;
  for (const CommandDef* c : map.TasksEntries()) {
    const CommandAccess& s = stateOf(c->id);
    TasksSlot slot{*c->tasksEntry, c->id,
                   c->tasksCaption.empty() ? PlainCaption(c->caption) : c->tasksCaption, false};
    // A hidden command keeps its slot number and id but shows as a "-" separator.
    if (!s.visible) {
      slot.separator = true;
      slot.caption = "-";
    }
    plan.tasks.push_back(std::move(slot));
  }
  return plan;
}

std::string PlainCaption(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // "&&" gives a literal '&'; a single '&', including a trailing one, is dropped. For example,
      // "A && &B" becomes "A & B".
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return Trim(out);
}

}  // namespace mb::shell
