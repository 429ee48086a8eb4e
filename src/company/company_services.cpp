/*
 * Opens the system database on first use and opens one company at a time. The company's qxSysInfo
 * row gives its handle and subdirectory, and that row is loaded into values_ and row_. The
 * directory is then found, made from the template or asked for, the books are opened and upgraded,
 * and the account definitions are rebuilt from row_. Fiscal dates, masks and system codes read
 * this cached state, so a change to qxSysInfo shows only after ReloadCompanyValues and, for
 * definitions, LoadDefinitions. CloseCompany resets every per-company member while the system
 * database stays open.
 */
#include "company/company_services.h"

#include <cctype>

#include "accounts/control_account_types.h"
#include "company/company_template.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/settings.h"
#include "store/query.h"
#include "store/schema.h"
#include "store/upgrade.h"

namespace mb::company {

namespace {

constexpr std::string_view kSelectSubdirectoryText =
    "Mirabook cannot locate this subdirectory.\r\nPlease enter the changed subdirectory "
    "name.\r\nPlease note that the subdirectory must exist in the\r\n'qxadata' folder.";
constexpr std::string_view kExitQuestion =
    "You cannot proceed without specifying this directory.  Do you wish to exit \r\nMirabook?";

// The entry of the data root whose name matches without regard to case, if any.
std::optional<std::string> FindSubdirectory(const std::filesystem::path& root,
                                            const std::string& name) {
  // The error_code overloads keep a missing or unreadable root from throwing; a failed iterator
  // equals the end iterator, so the search simply finds nothing.
  std::error_code ec;
  // An exact match is taken first; otherwise the entry's own spelling on disk is returned, so a
  // request for "ACME" can resolve to an existing "acme".
  if (std::filesystem::is_directory(root / name, ec)) return name;
  for (const auto& e : std::filesystem::directory_iterator(root, ec))
    if (e.is_directory() && EqualsNoCase(e.path().filename().string(), name))
      return e.path().filename().string();
  return std::nullopt;
}

// One to eight characters, each a letter or digit: "books1" passes, while "my co" and "" fail.
bool ValidSubdirectoryName(const std::string& s) {
  if (s.empty() || s.size() > 8) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Keys match without regard to case and keep the spelling of their first Set: setting "company
// name" after "Company Name" replaces the value under "Company Name". No name ever appears twice,
// and insertion order is kept.
void CompanyValues::Set(std::string name, std::string value) {
  for (auto& [n, v] : items_) {
    if (EqualsNoCase(n, name)) {
      v = std::move(value);
      return;
    }
  }
  items_.emplace_back(std::move(name), std::move(value));
}

// Linear search; because Set never adds a duplicate, the first match is the only one.
std::string CompanyValues::Get(std::string_view name) const {
  for (const auto& [n, v] : items_)
    if (EqualsNoCase(n, name)) return v;
  return {};
}

bool CompanyValues::Has(std::string_view name) const {
  for (const auto& [n, v] : items_)
    if (EqualsNoCase(n, name)) return true;
  return false;
}

// defsCache_ is declared after ctx_ and systemDb_, so both are already constructed when it takes
// them; the system database itself is not opened here.
CompanyServices::CompanyServices(ProgramContext ctx)
    : ctx_(std::move(ctx)), defsCache_(systemDb_, ctx_.registry) {
  // The program registers the built-in control-account types each time it starts.
  accounts::ControlAccountTypes(ctx_.registry).WriteBuiltInTypes();
}

CompanyServices::~CompanyServices() = default;

// Opened on first use, so constructing the services touches no database file.
store::Database& CompanyServices::SystemDb() {
  if (!systemDb_.IsOpen()) OpenSystemDatabase();
  return systemDb_;
}

store::Database& CompanyServices::CompanyDb() {
  if (!companyDb_.IsOpen()) throw Error("No company is open");
  return companyDb_;
}

// An error from making the directories is ignored; only whether the data root is a directory
// afterwards decides whether to throw.
void CompanyServices::OpenSystemDatabase() {
  std::error_code ec;
  CreatePrivateDirectories(ctx_.dataRoot, ec);
  if (!std::filesystem::is_directory(ctx_.dataRoot, ec))
    throw Error(Sprintf("Cannot create the data root %s", ctx_.dataRoot.string()));
  systemDb_.Open(ctx_.dataRoot, store::kSystemFile);
  systemDb_.CreateTableIfNeeded(schema::SysInfo());
  ctx_.log.Write("System database opened: " + (ctx_.dataRoot / store::kSystemFile).string());
}

// The same handle with its books open returns true without reopening, even in silent mode; any
// other request in silent mode throws before anything changes.
bool CompanyServices::SetCompanyHandle(int64_t handle) {
  if (handle == companyHandle_ && CompanyOpen()) return true;
  if (silent_)
    throw Error(
        "Program error.  Attempt to change company with RunAtStartupSilent.  Use "
        "SetupForUseByNumber for changing");
  return OpenCompanyByHandle(handle);
}

Date CompanyServices::BooksClosedDate() const { return row_ ? row_->booksClosed : Date(); }

Date CompanyServices::PostingLockDate() const { return row_ ? row_->PostingLockDate() : Date(); }

// Month 1 when no company row is loaded, so the fiscal helpers below then work on calendar years.
int CompanyServices::FiscalStartMonth() const { return row_ ? row_->fiscalStartMonth : 1; }

Date CompanyServices::FiscalYearStartOf(Date d) const {
  return accounts::FiscalYearStart(d, FiscalStartMonth());
}

Date CompanyServices::FirstDayOfFiscalYear(int fiscalYear) const {
  return accounts::FirstDayOfFiscalYear(fiscalYear, FiscalStartMonth());
}

int CompanyServices::FiscalYearNumber(Date d) const {
  return accounts::FiscalYearNumber(d, FiscalStartMonth());
}

accounts::FiscalPeriod CompanyServices::FiscalPeriodOf(Date d) const {
  return accounts::FiscalPeriodOf(d, FiscalStartMonth());
}

const accounts::AccountDefs& CompanyServices::AccountDefinitions() const { return accountDefs_; }

std::string CompanyServices::AccountMask() const { return accountDefs_.AccountMask(); }

std::string CompanyServices::AccountEditMask() const { return accountDefs_.EditMask(); }

const accounts::StaticAccountDefinitions& CompanyServices::Definitions() const {
  if (!definitions_) throw Error("The company has no account classes defined");
  return *definitions_;
}

accounts::ClassRange CompanyServices::ClassRange(int accountClass) const {
  return Definitions().Range(accountClass);
}

int64_t CompanyServices::NetAssetClosingCode() const { return Definitions().NetAssetClosingCode(); }
int64_t CompanyServices::UndepositedFundsCode() const {
  return Definitions().UndepositedFundsCode();
}
int64_t CompanyServices::DueToDueFromCode() const { return Definitions().DueToDueFromCode(); }

// Unlike the code getters above, which throw through Definitions, this answers false when no
// definitions are loaded.
bool CompanyServices::IsSystemObjectCode(int64_t number) const {
  return definitions_ && definitions_->IsSystemObjectCode(number);
}

// Without an object-code segment the number is shown in plain decimal, e.g. 4010 as "4010".
std::string CompanyServices::ObjectCodeText(int64_t number) const {
  const accounts::SegmentDef* oc = accountDefs_.SegmentByIndex(accounts::kObjectCodeLevel);
  return oc ? oc->Format(number) : std::to_string(number);
}

bool CompanyServices::TableExists(store::Database& db, std::string_view name) {
  return db.TableExists(name);
}

bool CompanyServices::CreateTableIfNeeded(std::string_view name) {
  return schema::CreateTableIfNeeded(companyDb_.IsOpen() ? &companyDb_ : nullptr, name);
}

// False, not an error, when no company is open or the chart table was never made.
bool CompanyServices::ChartOfAccountsNotEmpty() {
  if (!companyDb_.IsOpen() || !companyDb_.TableExists(schema::kCoa)) return false;
  return !companyDb_.ScalarValue("SELECT 1 FROM \"qxCOAInfo_V1\" LIMIT 1").IsEmpty();
}

// The flag lives in the system database's row for the current handle; the reload makes values_ and
// row_ show it.
void CompanyServices::LockOpeningBalances() {
  SystemDb().Execute(
      "UPDATE \"qxSysInfo\" SET \"LockOpeningBalances\" = 1 WHERE \"Pkey_Company\" = :h",
      {{"h", Value(companyHandle_)}});
  ReloadCompanyValues();
}

// Both caches are emptied first, so if the row is missing and this throws, no values of an earlier
// company remain.
void CompanyServices::ReloadCompanyValues() {
  values_.Clear();
  row_.reset();
  store::Query q(SystemDb(), "SELECT * FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h");
  q.SetParam("h", Value(companyHandle_));
  q.Open();
  if (q.Eof())
    throw Error(
        Sprintf("Cannot find hCompany %d in TdmCompanySetup.UpdateSystemInfo", companyHandle_));
  for (int i = 0; i < q.FieldCount(); ++i)
    values_.Set(q.FieldAt(i).Name(), q.FieldAt(i).AsString());
  // Added after the row's fields, so it overrides any column of that name.
  values_.Set("EndOfRanges", std::to_string(accounts::kEndOfRanges));
  q.Close();
  // row_ is read by its own query after the text values, and is what the date and definition
  // helpers use.
  row_ = accounts::LoadCompanyRow(SystemDb(), companyHandle_);
}

std::vector<CompanyListEntry> CompanyServices::ListCompanies() {
  std::vector<CompanyListEntry> out;
  store::Database& sys = SystemDb();
  // No qxSysInfo table yet means no companies, not an error.
  if (!sys.TableExists(schema::kSysInfo)) return out;
  // Ordered by name and then handle, so companies sharing a name keep a fixed order.
  store::Query q(sys,
                 "SELECT \"Pkey_Company\", \"Company Name\", \"SubDirectory\", "
                 "\"Books Closed Date\", \"DateLastBooksClosed\", \"RecoveryFlag\" "
                 "FROM \"qxSysInfo\" "
                 "ORDER BY \"Company Name\", \"Pkey_Company\"");
  q.Open();
  for (; !q.Eof(); q.Next()) {
    CompanyListEntry e;
    e.handle = q.FieldByName("Pkey_Company").AsInteger();
    e.name = q.FieldByName("Company Name").AsString();
    e.subDirectory = q.FieldByName("SubDirectory").AsString();
    e.booksClosed = q.FieldByName("Books Closed Date").AsDate();
    e.dateLastBooksClosed = q.FieldByName("DateLastBooksClosed").AsDateTime();
    e.setupUnfinished = q.FieldByName("RecoveryFlag").AsBool();
    out.push_back(std::move(e));
  }
  return out;
}

bool CompanyServices::AnyCompanyExists() {
  store::Database& sys = SystemDb();
  return sys.TableExists(schema::kSysInfo) &&
         !sys.ScalarValue("SELECT 1 FROM \"qxSysInfo\" LIMIT 1").IsEmpty();
}

bool CompanyServices::SetupForUse(int64_t handle) {
  // The wizard runs at most once per call; if it creates no company, or no wizard hook is set, the
  // result is false.
  if (!AnyCompanyExists()) {
    if (runSetupWizard) runSetupWizard();
    if (!AnyCompanyExists()) return false;
  }
  int64_t chosen = handle;
  // With -1 a single company opens without asking, while several need the chooser hook; a
  // cancelled choice or a missing hook returns false. Any other handle is opened directly.
  if (handle == -1) {
    const auto companies = ListCompanies();
    if (companies.empty()) return false;
    if (companies.size() == 1) {
      chosen = companies.front().handle;
    } else if (chooseCompany) {
      auto pick = chooseCompany(companies);
      if (!pick) return false;
      chosen = *pick;
    } else {
      return false;
    }
  }
  return OpenCompanyByHandle(chosen);
}

bool CompanyServices::OpenCompanyByHandle(int64_t handle) {
  const Value sub = SystemDb().ScalarValue(
      "SELECT \"SubDirectory\" FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h",
      {{"h", Value(handle)}});
  // An empty SubDirectory is ambiguous, so the second query separates two cases. A row without a
  // subdirectory goes on opening, and a handle with no row throws.
  if (sub.IsEmpty() && SystemDb()
                           .ScalarValue("SELECT 1 FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h",
                                        {{"h", Value(handle)}})
                           .IsEmpty())
    throw Error(Sprintf("Cannot find hCompany %d in TdmCompanySetup.UpdateSystemInfo", handle));
  return OpenCompanyBySubdirectory(sub.AsString());
}

IniFile CompanyServices::VersionFile() const {
  return IniFile(companyDir_ / "qxavc.vcf", IniFile::WritePolicy::OnlyIfFileExists);
}

// Every per-company member returns to its empty state and both caches are dropped; the system
// database stays open.
void CompanyServices::CloseCompany() {
  companyDb_.Close();
  companyHandle_ = 0;
  companyDir_.clear();
  values_.Clear();
  row_.reset();
  definitions_.reset();
  staticInfo_ = {};
  accountDefs_ = {};
  defsCache_.Invalidate();
  chartCache_.MarkStale();
}

// Returns true with sub set to the spelling found on disk. Returns false once the user cancels and
// confirms leaving, after requestExit has been called.
bool CompanyServices::ResolveCompanyDirectory(int64_t handle, std::string& sub) {
  // A directory that cannot be found or made: ask for the changed name until one exists,
  // or the user gives up.
  while (true) {
    if (!sub.empty()) {
      if (auto found = FindSubdirectory(ctx_.dataRoot, sub)) {
        sub = *found;
        return true;
      }
    }
    auto answer = ctx_.prompts.InputText("Select Subdirectory", kSelectSubdirectoryText, sub, 8);
    if (!answer) {
      // Answering no to the exit question goes back to the prompt.
      if (ctx_.prompts.YesNo(kExitQuestion)) {
        if (requestExit) requestExit();
        return false;
      }
      continue;
    }
    std::string typed = Trim(*answer);
    // An empty, too long or non-alphanumeric name just asks again, as does a valid name with no
    // such directory.
    if (!ValidSubdirectoryName(typed)) continue;
    if (auto found = FindSubdirectory(ctx_.dataRoot, typed)) {
      sub = *found;
      // Remember the changed name so the company opens directly next time.
      SystemDb().Execute(
          "UPDATE \"qxSysInfo\" SET \"SubDirectory\" = :sub WHERE \"Pkey_Company\" = :h",
          {{"sub", Value(sub)}, {"h", Value(handle)}});
      return true;
    }
  }
}

bool CompanyServices::OpenCompanyBySubdirectory(const std::string& subDirectory) {
  // 1. The company's handle; it becomes the current (and last) company.
  const Value h = SystemDb().ScalarValue(
      "SELECT \"Pkey_Company\" FROM \"qxSysInfo\" WHERE \"SubDirectory\" = :SubDirectory",
      {{"SubDirectory", Value(subDirectory)}});
  // The handle is made current before the reload because ReloadCompanyValues selects the row by
  // companyHandle_.
  const int64_t handle = h.AsInteger();
  companyHandle_ = handle;
  ctx_.registry.WriteInteger(reg::kAccountingKey, "UserInfo", "LastCompany", handle);
  // 2. The company values.
  ReloadCompanyValues();
  // 3. The settings file.
  std::string sub = subDirectory;
  std::filesystem::path dir = ctx_.dataRoot / sub;
  IniFile qxdata(ctx_.configDir / "qxdata.ini");
  qxdata.WriteString("DatabaseRoot", "qxadata", ctx_.dataRoot.string());
  qxdata.WriteString("DatabaseCurrentCompanyAlias", "QXACompanyAlias", sub);
  qxdata.WriteString("DatabaseCurrentCompany", "QXACompany", dir.string() + "/");
  qxdata.WriteString("DatabaseCurrentCompanyName", "QXACompanyName", CompanyName());
  // 4. A missing directory is made from the template.
  std::error_code ec;
  // A template failure is only logged; the directory check in step 5 then asks the user for a
  // subdirectory.
  if (!sub.empty() && !FindSubdirectory(ctx_.dataRoot, sub)) {
    try {
      CreateCompanyFromTemplate(dir);
      ctx_.prompts.Information("Mirabook Accounting company successfully created.");
    } catch (const Error& e) {
      ctx_.log.Write(std::string("Company template failed: ") + e.what());
    }
  }
  // 5. Point the company database at it.
  companyDb_.Close();
  if (!ResolveCompanyDirectory(handle, sub)) {
    CloseCompany();
    return false;
  }
  // sub differs when the user typed another name, which ResolveCompanyDirectory stored in
  // qxSysInfo, or when the disk spelling differs in case. The values are read again so they match
  // the row.
  if (sub != subDirectory) ReloadCompanyValues();
  companyDir_ = ctx_.dataRoot / sub;
  companyDb_.Open(companyDir_, store::kBooksFile);
  ctx_.log.Write("Company opened: " + companyDir_.string());
  // A directory that lost part of the template (its version file, a table) to a crash gets
  // it again. Books that have it all are only read here: opening never waits for another
  // program's writer, and takes the write lock only when a step below must change them.
  EnsureCompanyFiles(companyDir_, companyDb_);
  // 6. The version file records this program for the "Upgrade" step.
  IniFile vcf = VersionFile();
  vcf.WriteString("Versions", "Upgrade", ctx_.programVersion);
  // 7. Schema steps.
  store::UpgradeContext up{companyDb_, SystemDb(), vcf, ctx_.prompts, ctx_.programVersion};
  store::RunSchemaUpgrades(up);
  // 8. Definitions.
  defsCache_.Invalidate();
  chartCache_.MarkStale();
  LoadDefinitions();
  // 9. The books-closing step of the version file.
  store::RunBooksCloseUpgrade(up);
  // The values and definitions are read again after the books-close step, so anything it wrote to
  // qxSysInfo is seen before the hook runs.
  ReloadCompanyValues();
  LoadDefinitions();
  // 10. The account linker.
  if (companyOpened) companyOpened(handle);
  return true;
}

// Cleared first; with no row loaded the account structure stays empty, HasDefinitions is false and
// Definitions throws.
void CompanyServices::LoadDefinitions() {
  accountDefs_ = {};
  definitions_.reset();
  if (!row_) return;
  accountDefs_.LoadFromRow(*row_);
  definitions_ = accounts::StaticAccountDefinitions::FromRow(*row_);
  staticInfo_.companyName = row_->name;
  staticInfo_.definitions = definitions_;
  staticInfo_.fiscalStartMonth = row_->fiscalStartMonth;
  staticInfo_.booksClosed = row_->booksClosed;
}

}  // namespace mb::company
