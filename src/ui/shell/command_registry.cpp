/*
 * Keeps command handlers and availability tests as lists of id/value pairs that are searched in
 * order, next to the command map that holds the definitions.
 */
#include "ui/shell/command_registry.h"

namespace mb::ui {

void CommandRegistry::Add(shell::CommandDef def, CommandHandler handler) {
  // The id is copied first because def is moved into the map on the next line.
  const std::string id = def.id;
  map_.Add(std::move(def));
  handlers_.emplace_back(id, std::move(handler));
}

const CommandHandler* CommandRegistry::Handler(std::string_view id) const {
  for (const auto& [name, handler] : handlers_)
    if (name == id) return &handler;
  return nullptr;
}

void CommandRegistry::SetAvailability(std::string_view id, CommandAvailability available) {
  availability_.emplace_back(std::string(id), std::move(available));
}

bool CommandRegistry::Available(std::string_view id, const TfrmMirabookMain& window) const {
  // Every test registered for the id must pass, so an id with no tests counts as available.
  for (const auto& [name, test] : availability_)
    if (name == id && !test(window)) return false;
  return true;
}

}  // namespace mb::ui
