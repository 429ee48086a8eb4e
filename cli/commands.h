// The command groups of mirabook-cli; each lives in its own cmd_<group>.cpp.
#pragma once

#include "cli/cli.h"

namespace mb::cli {

void RegisterCompanyCommands(CommandTable& table);
void RegisterJournalCommands(CommandTable& table);

inline void RegisterAllCommands(CommandTable& table) {
  RegisterCompanyCommands(table);
  RegisterJournalCommands(table);
}

}  // namespace mb::cli
