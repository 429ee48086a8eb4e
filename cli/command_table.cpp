/*
 * Looks commands up by a linear scan in registration order: Find returns the first with that group
 * and name, or nullptr; HasGroup tells whether any command has the group.
 */
#include "cli/command_table.h"

#include <algorithm>

namespace mb::cli {

const Command* CommandTable::Find(const std::string& group, const std::string& name) const {
  for (const auto& c : commands_)
    if (c.group == group && c.name == name) return &c;
  return nullptr;
}

bool CommandTable::HasGroup(const std::string& group) const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [&](const Command& c) { return c.group == group; });
}

}  // namespace mb::cli
