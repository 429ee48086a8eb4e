// The access labels and the commands they guard.
//
// Every command of the main window that is subject to the user's rights has one access
// label, a single character. This table is fixed: each entry names the menu command it
// guards (by the command's id in the command map) and, when the command also sits on the
// Tasks bar, the position of its Tasks entry. Labels B, C, J, K, T and U are unassigned.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mb::shell {

struct AccessEntry {
  char label;
  std::string_view menuCommand;  // command id in the command map
  std::string_view caption;      // the command's menu caption
  int tasksEntry;                // -1: not on the Tasks bar
  std::string_view tasksCaption;
};

// The entries in label order.
std::span<const AccessEntry> AccessTable();
const AccessEntry* FindAccessEntry(char label);
const AccessEntry* FindAccessEntryByCommand(std::string_view menuCommand);
// Every assigned label, in order (">?@ADEFGHILMNOPQRSVWXYZ[\]^").
std::string AllAccessLabels();
bool IsAccessLabel(char c);

// Normalises a set of labels: unique, in table order. Returns nullopt when a character is
// not an assigned label; `bad` receives the first such character.
std::optional<std::string> NormaliseLabels(std::string_view labels, char* bad = nullptr);
// Merges two label sets (normalised).
std::string UnionLabels(std::string_view a, std::string_view b);
// Labels of a without those of b.
std::string RemoveLabels(std::string_view a, std::string_view b);

}  // namespace mb::shell
