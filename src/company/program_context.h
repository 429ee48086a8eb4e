// What the running program hands to the company services: where things are, how to ask
// the user, where progress and diagnostics go. Owned by main() of each program.
#pragma once

#include <filesystem>
#include <string>

#include "core/diagnostic_log.h"
#include "core/progress.h"
#include "core/prompts.h"
#include "core/settings.h"

namespace mb::company {

struct ProgramContext {
  std::filesystem::path configDir;  // registry.ini, qxdata.ini
  std::filesystem::path dataRoot;   // system.sqlite and the company subdirectories
  Registry& registry;
  Prompts& prompts;
  Progress& progress;
  DiagnosticLog& log;
  std::string programVersion = MIRABOOK_VERSION;
  std::string applicationTitle = "Mirabook Accounting";
};

}  // namespace mb::company
