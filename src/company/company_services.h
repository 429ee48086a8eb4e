// Company services: the one object through which the rest of the program learns which
// company is open, where its books lie, who the user is and what its settings are.
//
// Owned by the program (main window or command line) and handed by reference to whatever
// needs it. It owns the system database handle and the open company's database handle.
//
// Opening a company by subdirectory S runs these steps:
//   1. find the company's handle by S; make it current; write it to LastCompany
//   2. load the company values ("Cannot find hCompany %d in TdmCompanySetup.UpdateSystemInfo")
//   3. write "qxdata.ini" (data root, S, directory, company name)
//   4. a missing directory is created from the template ("Mirabook Accounting company
//      successfully created.")
//   5. point the company database at it; while it cannot be found, ask for another
//      subdirectory ("Select Subdirectory"); refusing ends the program
//   6. record the "Upgrade" step in the version file
//   7. the schema upgrade steps
//   8. drop cached definitions and reload the account definitions
//   9. the "BooksClose" upgrade step
//  10. tell the account linker (hook)
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accounts/account_defs_cache.h"
#include "accounts/account_listing.h"
#include "accounts/account_structure.h"
#include "company/program_context.h"
#include "core/handles.h"
#include "core/ini_file.h"
#include "store/database.h"

namespace mb::company {

struct CompanyListEntry {
  int64_t handle = 0;
  std::string name;
  std::string subDirectory;
  DateTime dateLastBooksClosed;
  Date booksClosed;
  // The setup wizard was left without finishing for this company (RecoveryFlag set).
  bool setupUnfinished = false;
};

// The open company's qxSysInfo row as display texts, by field name, plus EndOfRanges.
class CompanyValues {
 public:
  void Clear() { items_.clear(); }
  void Set(std::string name, std::string value);
  // "" when missing.
  std::string Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

class CompanyServices {
 public:
  explicit CompanyServices(ProgramContext ctx);
  ~CompanyServices();
  CompanyServices(const CompanyServices&) = delete;
  CompanyServices& operator=(const CompanyServices&) = delete;

  // Hooks that later layers and the windows fill.
  // Runs the company setup wizard when no company exists; nullptr: none can be created here.
  std::function<void()> runSetupWizard;
  // Lets the user choose among several companies ("Open Organization"); nullopt = cancelled.
  std::function<std::optional<int64_t>(const std::vector<CompanyListEntry>&)> chooseCompany;
  // Told the handle of every company opened (the account linker).
  std::function<void(int64_t)> companyOpened;
  // Asked to end the program (the user refused to name a subdirectory).
  std::function<void()> requestExit;

  ProgramContext& Context() { return ctx_; }
  Prompts& GetPrompts() { return ctx_.prompts; }

  // Directories and databases.
  std::filesystem::path SystemDirectory() const { return ctx_.dataRoot; }
  std::filesystem::path CompanyDirectory() const { return companyDir_; }
  store::Database& SystemDb();
  store::Database& CompanyDb();
  bool CompanyOpen() const { return companyHandle_ > 0 && companyDb_.IsOpen(); }

  // The open company.
  int64_t CompanyHandle() const { return companyHandle_; }
  // Setting a different handle opens that company.
  bool SetCompanyHandle(int64_t handle);
  std::string CompanyName() const { return values_.Get("Company Name"); }
  std::string SubDirectory() const { return values_.Get("SubDirectory"); }
  // The user logged on (-1 after log-off); travels as a handle of its own kind.
  UserHandle UserId() const { return userId_; }
  void SetUserId(UserHandle id) { userId_ = id; }
  std::string UserName() const { return userName_; }
  void SetUserName(std::string name) { userName_ = std::move(name); }
  // Debug mode: the supervisor's log-on under the debug flag (set by the main window). Only
  // then do the maintenance switches of the settings count.
  bool DebugMode() const { return debugMode_; }
  void SetDebugMode(bool on) { debugMode_ = on; }

  Date BooksClosedDate() const;
  // DateLastBooksClosed, or Books Closed Date when that is empty.
  Date PostingLockDate() const;
  int FiscalStartMonth() const;
  Date FiscalYearStartOf(Date d) const;
  Date FirstDayOfFiscalYear(int fiscalYear) const;
  Date DayBeforeFiscalYear(int fiscalYear) const {
    return FirstDayOfFiscalYear(fiscalYear).AddDays(-1);
  }
  int FiscalYearNumber(Date d) const;
  accounts::FiscalPeriod FiscalPeriodOf(Date d) const;

  // Account structure of the open company.
  const accounts::AccountDefs& AccountDefinitions() const;
  std::string AccountMask() const;
  std::string AccountEditMask() const;
  // Throws when the company has no class ranges yet.
  const accounts::StaticAccountDefinitions& Definitions() const;
  bool HasDefinitions() const { return definitions_.has_value(); }
  const accounts::StaticCompanyInfo& StaticInfo() const { return staticInfo_; }
  accounts::ClassRange ClassRange(int accountClass) const;
  int64_t NetAssetClosingCode() const;
  int64_t UndepositedFundsCode() const;
  int64_t DueToDueFromCode() const;
  bool IsSystemObjectCode(int64_t number) const;
  // The object code formatted with the object-code mask.
  std::string ObjectCodeText(int64_t number) const;
  accounts::AccountDefsCache& AccountDefs2() { return defsCache_; }
  // The program's one cached chart of accounts behind every account list; mark it stale
  // after changing accounts or segments.
  accounts::ChartCache& ChartOfAccountsCache() { return chartCache_; }

  // Tables.
  bool TableExists(store::Database& db, std::string_view name);
  bool CreateTableIfNeeded(std::string_view name);
  // qxCOAInfo_V1 exists and has a row.
  bool ChartOfAccountsNotEmpty();
  // Sets LockOpeningBalances of the open company and reloads the company values.
  void LockOpeningBalances();

  // Company values of the open company.
  const CompanyValues& Values() const { return values_; }
  void ReloadCompanyValues();

  // Companies.
  std::vector<CompanyListEntry> ListCompanies();
  bool AnyCompanyExists();
  // Setting up for use: -1 lets the user choose (one company opens without asking).
  bool SetupForUse(int64_t handle);
  bool OpenCompanyBySubdirectory(const std::string& subDirectory);
  bool OpenCompanyByHandle(int64_t handle);
  void CloseCompany();
  // In silent start-up mode changing company is refused (a programming error).
  void SetSilentStartup(bool silent) { silent_ = silent; }

  // The version file of the open company ("qxavc.vcf").
  IniFile VersionFile() const;
  // Opens the system database on the data root (creating qxSysInfo when missing).
  void OpenSystemDatabase();

 private:
  bool ResolveCompanyDirectory(int64_t handle, std::string& sub);
  void LoadDefinitions();

  ProgramContext ctx_;
  store::Database systemDb_;
  store::Database companyDb_;
  std::filesystem::path companyDir_;
  int64_t companyHandle_ = 0;
  UserHandle userId_;
  std::string userName_;
  bool debugMode_ = false;
  bool silent_ = false;
  CompanyValues values_;
  accounts::AccountDefs accountDefs_;
  std::optional<accounts::StaticAccountDefinitions> definitions_;
  accounts::StaticCompanyInfo staticInfo_;
  std::optional<accounts::CompanyRow> row_;
  accounts::AccountDefsCache defsCache_;
  accounts::ChartCache chartCache_;
};

}  // namespace mb::company
