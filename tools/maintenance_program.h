// What the maintenance programs share: their command line (--data-root DIR, --company
// SUBDIR, --no-window), the company services on the data root, the choice of organization
// (the one named, else the only one, else the one opened last) and the path of the desktop
// program to start again, which lies in the same folder.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "company/company_services.h"
#include "core/diagnostic_log.h"
#include "core/progress.h"
#include "core/settings.h"

namespace mb::tools {

struct ProgramOptions {
  std::optional<std::filesystem::path> dataRoot;
  std::optional<std::string> company;
  bool window = true;
};

// Parses the command line; nullopt after printing the help or an error (exit code in
// `exitCode`).
std::optional<ProgramOptions> ParseProgramOptions(int argc, char** argv, const char* program,
                                                  int& exitCode);

// A window can be shown: a display, and no platform that shows nothing.
bool HaveDisplay();

class MaintenanceProgram {
 public:
  MaintenanceProgram(const ProgramOptions& options, Prompts& prompts);
  company::CompanyServices& Services() { return *services_; }
  // Opens the chosen organization; false when there is none to choose (the message says
  // which option to give) or it does not open.
  bool OpenCompany(std::string& message);
  // The desktop program and its arguments.
  QString MirabookProgram() const;
  QStringList MirabookArguments() const;

 private:
  ProgramOptions options_;
  std::filesystem::path configDir_;
  std::unique_ptr<Registry> registry_;
  NullProgress progress_;
  NullLog log_;
  std::unique_ptr<company::CompanyServices> services_;
};

}  // namespace mb::tools
