/*
 * Shared setup for the maintenance programs: parses their common options, tells whether a window
 * can be shown, builds company services over the resolved data root and opens one organization. It
 * also gives the path and arguments for starting the desktop program again. The constructor builds
 * the registry first because the program context passes *registry_, progress_ and log_ to the
 * services. OpenCompany must succeed before Services() is used for anything that needs an open
 * organization.
 */
#include "maintenance_program.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

#include "core/format.h"
#include "render/qt_string.h"

namespace mb::tools {

std::optional<ProgramOptions> ParseProgramOptions(int argc, char** argv, const char* program,
                                                  int& exitCode) {
  ProgramOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--no-window") {
      o.window = false;
    } else if (a == "--data-root" && i + 1 < argc) {
      o.dataRoot = argv[++i];
    } else if (a == "--company" && i + 1 < argc) {
      o.company = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::printf("Usage: %s [--data-root DIR] [--company SUBDIR] [--no-window]\n", program);
      exitCode = 0;
      return std::nullopt;
    } else {
      std::fprintf(stderr, "%s: unknown argument '%s'\n", program, a.c_str());
      exitCode = 2;
      return std::nullopt;
    }
  }
  return o;
}

bool HaveDisplay() {
  // A platform whose name starts with "offscreen" or "minimal" counts as no display, even when
  // DISPLAY is set.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && (std::string(platform).rfind("offscreen", 0) == 0 ||
                   std::string(platform).rfind("minimal", 0) == 0))
    return false;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  // A display counts only when DISPLAY or WAYLAND_DISPLAY is set and not empty.
  return (x && *x) || (wl && *wl);
}

MaintenanceProgram::MaintenanceProgram(const ProgramOptions& options, Prompts& prompts)
    : options_(options), configDir_(ConfigDirectory()) {
  registry_ = std::make_unique<Registry>(configDir_);
  const std::filesystem::path root = ResolveDataRoot(options_.dataRoot, configDir_);
  company::ProgramContext ctx{configDir_, root, *registry_, prompts, progress_, log_};
  services_ = std::make_unique<company::CompanyServices>(std::move(ctx));
}

bool MaintenanceProgram::OpenCompany(std::string& message) {
  const auto companies = services_->ListCompanies();
  std::string sub;
  if (options_.company) {
    for (const auto& c : companies)
      if (EqualsNoCase(c.subDirectory, *options_.company)) sub = c.subDirectory;
    if (sub.empty())
      message = Sprintf("There is no organization in the folder %s.", *options_.company);
  } else if (companies.size() == 1) {
    sub = companies.front().subDirectory;
  } else {
    // LastCompany reads as 1 when the setting is absent.
    const int64_t last = registry_->ReadInteger(reg::kAccountingKey, "UserInfo", "LastCompany", 1);
    for (const auto& c : companies)
      if (c.handle == last) sub = c.subDirectory;
    if (sub.empty())
      message = companies.empty() ? "There is no organization yet."
                                  : "Choose the organization with --company SUBDIR.";
  }
  // When OpenCompanyBySubdirectory fails, `message` is left as it was.
  if (sub.empty()) return false;
  return services_->OpenCompanyBySubdirectory(sub);
}

QString MaintenanceProgram::MirabookProgram() const {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mirabook"));
}

QStringList MaintenanceProgram::MirabookArguments() const {
  QStringList arguments;
  // Passes the resolved system directory, not the raw option text, and only when --data-root was
  // given.
  if (options_.dataRoot)
    arguments << QStringLiteral("--data-root") << ToQt(services_->SystemDirectory().string());
  return arguments;
}

}  // namespace mb::tools
