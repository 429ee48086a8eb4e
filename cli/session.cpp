/*
 * Holds one command's state. It builds the company services over the resolved data root and the
 * configuration directory's registry, and it logs the user on. Security is created on first use.
 * Log-on runs either at once or, after DeferLogOn, on the first call to Services, OpenCompany or
 * GetSecurity. RequireAccess and RequireAdministrator log on first, then check rights; a refusal
 * is told through the prompts and then thrown as Refused. The destructor logs off any Security
 * that was created.
 */
#include "cli/session.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "cli/errors.h"
#include "cli/password_input.h"
#include "core/format.h"
#include "shell/access_table.h"
#include "shell/command_map.h"
#include "shell/password_hash.h"
#include "shell/security.h"
#include "shell/security_admin.h"
#include "store/database.h"

namespace mb::cli {

// `registry_` is built from `configDir_`, which is declared before it, so the member order matters
// here.
Session::Session(GlobalOptions options)
    : options_(std::move(options)),
      configDir_(ConfigDirectory()),
      registry_(configDir_),
      prompts_(options_.assumeYes) {
  company::ProgramContext ctx{configDir_, ResolveDataRoot(options_.dataRoot, configDir_),
                              registry_,  prompts_,
                              progress_,  log_};
  services_ = std::make_unique<company::CompanyServices>(std::move(ctx));
}

Session::~Session() {
  if (security_) security_->LogOff();
}

// The flag is cleared before LogOn, so the GetSecurity call inside LogOn does not come back here.
void Session::LogOnIfDeferred() {
  if (!logOnDeferred_) return;
  logOnDeferred_ = false;
  LogOn();
}

// The company is chosen by --company (subdirectory, case ignored), else the only company, else the
// handle stored as LastCompany (default 1). Each failed choice throws an Error naming the remedy.
void Session::OpenCompany() {
  LogOnIfDeferred();
  auto& s = *services_;
  const auto companies = s.ListCompanies();
  if (companies.empty())
    throw Error("There is no organization yet; create one with 'mirabook-cli company create'.");
  std::string sub;
  if (options_.company) {
    for (const auto& c : companies)
      if (EqualsNoCase(c.subDirectory, *options_.company)) sub = c.subDirectory;
    if (sub.empty())
      throw Error("No organization has the subdirectory '" + *options_.company + "'.");
  } else if (companies.size() == 1) {
    sub = companies.front().subDirectory;
  } else {
    const int64_t last =
        s.Context().registry.ReadInteger(reg::kAccountingKey, "UserInfo", "LastCompany", 1);
    for (const auto& c : companies)
      if (c.handle == last) sub = c.subDirectory;
    if (sub.empty()) throw Error("Several organizations exist; choose one with --company SUBDIR.");
  }
  if (!s.OpenCompanyBySubdirectory(sub)) throw Refused();
}

// Security is built once. Its database accessor asks the services for the system database at each
// call, not at construction.
shell::Security& Session::GetSecurity() {
  LogOnIfDeferred();
  if (!security_) {
    shell::InitCrypto();
    security_ = std::make_unique<shell::Security>(
        [this]() -> store::Database& { return services_->SystemDb(); }, prompts_, "mirabook-cli");
    security_->SetMinPasswordLength(shell::MinPasswordLength(registry_));
  }
  return *security_;
}

bool Session::LoggedOn() const { return security_ && security_->LoggedOn(); }

// Returns quietly when someone is already logged on, when the data root has no system file, or
// when no user exists. Commands then run without a logged-on user.
void Session::LogOn() {
  logOnDeferred_ = false;
  shell::Security& security = GetSecurity();
  if (security.LoggedOn()) return;
  // A data root without a system database has no users; looking must not make one (a
  // refused first command leaves a fresh data root empty).
  std::error_code ec;
  if (!std::filesystem::exists(services_->Context().dataRoot / store::kSystemFile, ec)) return;
  bool anyUser = false;
  try {
    anyUser = security.AnyUser();
  } catch (const Error&) {
    prompts_.Error(shell::kSecurityFilesMessage);
    throw Refused();
  }
  if (!anyUser) return;
  std::string name = options_.user.value_or("");
  // The name is asked only when stdin is a terminal, and it is trimmed.
  if (name.empty() && ::isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "User name: ");
    std::getline(std::cin, name);
    name = Trim(name);
  }
  if (name.empty()) {
    prompts_.Error("This data root has users: log on with --user NAME.");
    throw Refused();
  }
  std::string password;
  if (options_.passwordFile) {
    password = ReadPasswordFile(*options_.passwordFile);
  } else if (auto typed = ReadSecretFromTerminal("Password for " + name + ": ")) {
    password = std::move(*typed);
  } else {
    prompts_.Error("A password is needed: give --password-file FILE or run on a terminal.");
    throw Refused();
  }
  // The password is wiped right after the attempt, whatever the result.
  const shell::LogonResult result = security.LogOn(name, password);
  shell::WipeString(password);
  // Every result other than Ok is told with its own message and then ends in Refused.
  switch (result) {
    case shell::LogonResult::Ok:
      return;
    case shell::LogonResult::Refused:
      prompts_.Error(shell::kLogonRefused);
      break;
    case shell::LogonResult::Disabled:
      prompts_.Error(shell::kUserDisabled);
      break;
    case shell::LogonResult::NoSecurityFiles:
      prompts_.Error(shell::kSecurityFilesMessage);
      break;
  }
  throw Refused();
}

void Session::RequireAccess(char label) {
  LogOn();
  // With no one logged on (no users), every label is open.
  if (!LoggedOn() || security_->MayUse(label)) return;
  const shell::AccessEntry* entry = shell::FindAccessEntry(label);
  prompts_.Error(Sprintf("User %s does not have the right '%c' (%s) that this command needs.",
                         security_->Current().name, label,
                         entry ? shell::PlainCaption(entry->caption) : std::string()));
  throw Refused();
}

void Session::RequireAdministrator() {
  LogOn();
  if (!LoggedOn() || security_->Current().administrator) return;
  prompts_.Error("Only a user with administrative rights can do this.");
  throw Refused();
}

}  // namespace mb::cli
