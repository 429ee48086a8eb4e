/*
 * Runs the company setup wizard page by page. It keeps the company's qxSysInfo row as a map from
 * field name to Value: LoadRow fills the map from the system database, and PostRow writes it back
 * as one UPDATE, or as an INSERT that then picks up the new key. Leaving the welcome page takes up
 * a company by name and subdirectory. When no row matches, it creates one with default sizes,
 * fiscal month, books-closed date and class starts, then opens the company's books through the
 * services. Later pages edit sizes, cost-center names, fiscal settings, class starts and system
 * codes in the map. SaveWork posts and reloads the row when pages 2, 3 and 5 are left and when the
 * wizard closes. Locks are read from the open company database.
 */
#include "company/company_wizard.h"

#include <algorithm>

#include "accounts/account_structure.h"
#include "accounts/company_row.h"
#include "company/company_text.h"
#include "company/setup_rules.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::company {

namespace msg = wizard_messages;
using accounts::kClassStartFields;
using accounts::kSizeFields;

namespace {

// Indexed by SystemCode and paired position by position with the defaults below, so both arrays
// must keep the enum's order.
const char* const kSystemCodeFields[3] = {"NetAssetClsAccnt", "UndepositedFunds", "DueToDueFrom"};
const int64_t kSystemCodeDefaults[3] = {kDefaultNetAssetClosing, kDefaultUndepositedFunds,
                                        kDefaultDueToDueFrom};
// Indexed by cost-center level minus one; SetCostCenterName writes index ccLevel to clear the
// following level's name.
const char* const kCostCenterNameFields[3] = {"Cost Center 1 Name", "Cost Center 2 Name",
                                              "Cost Center 3 Name"};

// Ten to the n by repeated multiplication, for a digit count such as the object-code size:
// Pow10(4) is 10000, and any n of zero or below gives 1.
int64_t Pow10(int n) {
  int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

TdmCompanyWizard::TdmCompanyWizard(CompanyServices& services, Date today)
    : services_(services), today_(today) {}

// Runs only once a row has been posted (handle above zero). The subdirectory is read back from the
// database rather than from row_, so the stored value decides. Errors are only logged because a
// destructor must not throw.
TdmCompanyWizard::~TdmCompanyWizard() {
  // A row without a subdirectory could never be opened: it does not survive the wizard.
  if (handle_ <= 0) return;
  try {
    store::Database& sys = services_.SystemDb();
    const Value sub =
        sys.ScalarValue("SELECT \"SubDirectory\" FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h",
                        {{"h", Value(handle_)}});
    if (Trim(sub.AsString()).empty())
      sys.Execute("DELETE FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h", {{"h", Value(handle_)}});
  } catch (const std::exception& e) {
    services_.Context().log.Write(std::string("Setup wizard clean-up failed: ") + e.what());
  }
}

// ---------------------------------------------------------------------------------------
// Texts

std::string TdmCompanyWizard::Caption() const {
  return Sprintf("%s Setup Wizard - %s", services_.Context().applicationTitle,
                 services_.Context().programVersion);
}

// Built once on first call; each caption's index is its WizardPage value, so reordering the enum
// means reordering this list.
const std::array<std::string, kWizardPageCount>& TdmCompanyWizard::PageCaptions() {
  static const std::array<std::string, kWizardPageCount> captions = {"Welcome",
                                                                     "Set Up Company Information",
                                                                     "Accounting Information",
                                                                     "Define Account Numbers",
                                                                     "Account # Parameters",
                                                                     "Reserved Accounts",
                                                                     "Finish"};
  return captions;
}

// Falls back to the system directory while the company directory path is empty.
std::string TdmCompanyWizard::StatusText() const {
  const auto dir = services_.CompanyDirectory();
  return dir.empty() ? services_.SystemDirectory().string() : dir.string();
}

// ---------------------------------------------------------------------------------------
// The row

Value TdmCompanyWizard::Get(const std::string& field) const {
  // A field missing from the map reads as an empty Value, which is how Int, Text and the date
  // readers see fields never loaded or set.
  auto it = row_.find(field);
  return it == row_.end() ? Value() : it->second;
}

void TdmCompanyWizard::Put(const std::string& field, Value v) { row_[field] = std::move(v); }

int64_t TdmCompanyWizard::Int(const std::string& field) const { return Get(field).AsInteger(); }

// Width comes from the qxSysInfo schema through EffectiveWidth; an unknown field name gives 0.
int TdmCompanyWizard::FieldWidth(const std::string& field) {
  const store::FieldDef* f = schema::SysInfo().FindField(field);
  return f ? store::EffectiveWidth(*f) : 0;
}

std::string TdmCompanyWizard::Text(const std::string& field) const { return Get(field).AsString(); }

// Only Text and Memo fields of the schema are accepted; any other name throws rather than
// returning false. The field name doubles as the caption in the refusal message, and with tell
// false a refusal returns false silently.
bool TdmCompanyWizard::SetText(const std::string& field, const std::string& typed, bool tell) {
  const store::FieldDef* f = schema::SysInfo().FindField(field);
  if (!f || (f->type != store::FieldType::Text && f->type != store::FieldType::Memo))
    throw Error(Sprintf("%s is not a text of the company", field));
  std::string value;
  if (auto refusal = ReadCompanyText(field, field, typed, value))
    return tell ? Refuse(*refusal) : false;
  // An empty result is kept as an empty Value rather than "", so PostRow passes it through
  // uncoerced.
  Put(field, value.empty() ? Value() : Value(value));
  return true;
}

// Map and handle are cleared first, so a missing row throws with no current row (handle 0) instead
// of keeping the previous company's. Every column the query returns is copied by name.
void TdmCompanyWizard::LoadRow(int64_t handle) {
  row_.clear();
  handle_ = 0;
  store::Query q(services_.SystemDb(), "SELECT * FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h");
  q.SetParam("h", Value(handle));
  q.Open();
  if (q.Eof()) throw Error(Sprintf("Cannot find Company Number %d", handle));
  for (int i = 0; i < q.FieldCount(); ++i) row_[q.FieldAt(i).Name()] = q.FieldAt(i).Get();
  handle_ = handle;
}

void TdmCompanyWizard::PostRow() {
  store::Database& sys = services_.SystemDb();
  // A changed books-closed date moves the posting lock with it.
  if (handle_ > 0 && services_.CompanyHandle() == handle_ && services_.CompanyOpen() &&
      Get("Books Closed Date").AsDate() != services_.BooksClosedDate())
    Put("DateLastBooksClosed", Value(DateTime::FromDate(Get("Books Closed Date").AsDate())));
  // One pass over the schema builds the SET list and the INSERT column and value lists together.
  // Fields are numbered p0, p1, ... in schema order with the key skipped, so one Params list
  // serves either statement. Empty values go through as they are; others are coerced to the column
  // type.
  std::string columns, values, sets;
  store::Params p;
  int n = 0;
  for (const auto& f : schema::SysInfo().fields) {
    if (f.name == "Pkey_Company") continue;
    const std::string param = "p" + std::to_string(n++);
    Value v = Get(f.name);
    p.emplace_back(param, v.IsEmpty() ? v : store::CoerceToField(v, f.type));
    const std::string quoted = "\"" + f.name + "\"";
    columns += (columns.empty() ? "" : ", ") + quoted;
    values += (values.empty() ? ":" : ", :") + param;
    sets += (sets.empty() ? "" : ", ") + quoted + " = :" + param;
  }
  // Commit is reached only after the statement and, for an insert, the key read succeed; an
  // exception before it leaves the write uncommitted.
  store::WriteScope w(sys);
  if (handle_ > 0) {
    p.emplace_back("h", Value(handle_));
    sys.Execute("UPDATE \"qxSysInfo\" SET " + sets + " WHERE \"Pkey_Company\" = :h", p);
  } else {
    sys.Execute("INSERT INTO \"qxSysInfo\" (" + columns + ") VALUES (" + values + ")", p);
    // SQLite's last_insert_rowid gives the new key; setting handle_ makes every later PostRow an
    // UPDATE of this row.
    handle_ = sys.ScalarValue("SELECT last_insert_rowid()").AsInteger();
    Put("Pkey_Company", Value(handle_));
  }
  w.Commit();
}

// Nothing is written before any company was taken up. Reloading after posting makes row_ hold
// exactly what was stored, key included. Failures are rethrown wrapped with "SaveWork" as the
// place.
void TdmCompanyWizard::SaveWork() {
  if (handle_ <= 0 && row_.empty()) return;
  try {
    PostRow();
    services_.SystemDb().Flush();
    LoadRow(handle_);
  } catch (const std::exception& e) {
    RethrowWrapped(e, "SaveWork");
  }
}

// Always returns false, so callers both tell the user and refuse with `return Refuse(...)`.
bool TdmCompanyWizard::Refuse(const std::string& message) {
  services_.GetPrompts().Information(message);
  return false;
}

// ---------------------------------------------------------------------------------------
// Navigation

void TdmCompanyWizard::Start() { ShowPage(kWelcomePage); }

bool TdmCompanyWizard::NextEnabled() const {
  if (page_ == kFinishPage) return false;
  // The welcome page needs both a name and a subdirectory, after trimming.
  if (page_ == kWelcomePage) return !Trim(nameText_).empty() && !Trim(subText_).empty();
  return true;
}

// The leaving rules of the current page, which may save, run before the showing rules of the next
// one; a refusal keeps the page.
bool TdmCompanyWizard::Next() {
  if (!NextEnabled() || !CanLeavePage()) return false;
  ShowPage(page_ + 1);
  return true;
}

bool TdmCompanyWizard::Previous() {
  if (!PreviousEnabled() || !CanLeavePage()) return false;
  ShowPage(page_ - 1);
  return true;
}

bool TdmCompanyWizard::CanLeavePage() {
  switch (page_) {
    case kWelcomePage: {
      const std::string name = Trim(nameText_);
      const std::string sub = ToUpper(Trim(subText_));
      // The subdirectory is compared upper-cased and trimmed, the name exactly.
      if (name.empty() || sub.empty()) return false;
      if (auto bad =
              CheckText("Organization Name", name, static_cast<size_t>(FieldWidth("Company Name"))))
        return Refuse(*bad);
      // The name belongs to another company when no company of that name lives in this
      // subdirectory.
      bool nameUsed = false, sameCompany = false;
      // Example: name "Acme" with companies in ACME and ACME2, typed subdirectory "acme": both
      // flags are set and the page may be left. With "Acme" only in ACME2, only nameUsed is set
      // and the name is refused.
      for (const auto& c : services_.ListCompanies()) {
        if (c.name != name) continue;
        if (ToUpper(Trim(c.subDirectory)) == sub)
          sameCompany = true;
        else
          nameUsed = true;
      }
      if (nameUsed && !sameCompany) return Refuse(msg::kNameUsed);
      TakeUpCompany(name, sub);
      if (notifications.companyChosen)
        notifications.companyChosen(handle_, name, mode_ == Mode::NewCompany, Text("SubDirectory"));
      // Page 0 edits (SetMode, SetCompanyName, ChooseCompany) are ignored until the welcome page
      // is shown again.
      managerActive_ = false;
      return true;
    }
    case kCompanyInformationPage:
      if (notifications.companyInformationEntered) {
        SetupInformationPacket packet;
        // Order must match the order listed for SetupInformationPacket, because handlers read
        // texts by index.
        const char* fields[11] = {"Address",          "City",         "State",      "Zip",
                                  "Country",          "Phone Number", "Fax Number", "Contact Name",
                                  "Contact Position", "Email",        "Web Address"};
        for (int i = 0; i < 11; ++i) packet.texts[i] = Text(fields[i]);
        notifications.companyInformationEntered(packet);
      }
      return true;
    case kAccountingInformationPage:
      // The row is saved before the IDs are reported, and the IDs are read from the reloaded row.
      SaveWork();
      if (notifications.taxIdentifiersEntered)
        notifications.taxIdentifiersEntered(Text("Federal ID Number"), Text("State ID Number"));
      return true;
    case kDefineAccountNumbersPage:
      SaveWork();
      return true;
    case kAccountParametersPage:
      // An empty start reads as zero here, and SetClassStart stores zero as empty, so any missing
      // start blocks the page.
      for (int64_t s : ClassStarts())
        if (s == 0) return Refuse(msg::kRangesMissing);
      return true;
    case kReservedAccountsPage:
      SaveWork();
      return true;
    case kFinishPage:
      // The last page can only be left by Previous; Finish stays disabled until the page is shown
      // again.
      finishEnabled_ = false;
      return true;
    default:
      return true;
  }
}

void TdmCompanyWizard::ShowPage(int page) {
  page_ = page;
  switch (page) {
    case kWelcomePage:
      managerActive_ = true;
      break;
    case kDefineAccountNumbersPage:
      // Called only for the side effect of raising any stored size below its least value.
      for (int level = 1; level <= 6; ++level) SizeText(level);  // raises sizes below their least
      EnsureCostCenterNames();
      // The object-code size (level 5) is remembered on the first arrival while it may still
      // change; -1 means nothing is remembered.
      if (!SizeLocked(5) && rememberedObjectCodeSize_ < 0) rememberedObjectCodeSize_ = Size(5);
      break;
    case kAccountParametersPage: {
      // Starts out of order: the first start not below the next one clears those after it.
      auto starts = ClassStarts();
      for (int i = 0; i < 7; ++i) {
        if (starts[i] >= starts[i + 1]) {
          for (int j = i + 1; j < 8; ++j) Put(kClassStartFields[j], Value());
          break;
        }
      }
      PostRow();
      // A changed object-code size scales the starts.
      if (rememberedObjectCodeSize_ >= 0 && rememberedObjectCodeSize_ != Size(5)) {
        // Example: remembered 4 digits, now 5, so d = 1 and 4000 becomes 40000. From 5 back to 4,
        // 40000 becomes 4000 and 12345 becomes 1234, since division truncates.
        const int d = Size(5) - rememberedObjectCodeSize_;
        for (int i = 0; i < 8; ++i) {
          const int64_t s = Int(kClassStartFields[i]);
          if (Get(kClassStartFields[i]).IsEmpty()) continue;
          Put(kClassStartFields[i], Value(d > 0 ? s * Pow10(d) : s / Pow10(-d)));
        }
        PostRow();
      }
      // Forgotten here so the next visit to page 3 remembers the size afresh.
      rememberedObjectCodeSize_ = -1;
      // Called to fill the activity cache; the answer itself is not needed here.
      FiscalSettingsLocked();
      break;
    }
    case kReservedAccountsPage:
      BringSystemCodesIntoClasses();
      break;
    case kFinishPage:
      services_.ReloadCompanyValues();
      finishEnabled_ = true;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Page 0

std::vector<std::string> TdmCompanyWizard::ChoiceOptions() {
  // Creating is always offered; working with an existing company is offered only when any company
  // exists.
  std::vector<std::string> out{msg::kCreateNew};
  if (services_.AnyCompanyExists()) out.push_back(msg::kWorkWithExisting);
  return out;
}

// Acts only on the welcome page and on a real change. Both boxes are cleared so that text from one
// mode is not carried into the other.
void TdmCompanyWizard::SetMode(Mode mode) {
  if (!managerActive_ || mode == mode_) return;
  mode_ = mode;
  nameText_.clear();
  subText_.clear();
}

void TdmCompanyWizard::SetCompanyName(const std::string& name) {
  if (!managerActive_ || mode_ != Mode::NewCompany) return;
  // The box holds at most the field's width; a longer name (pasted through another way)
  // is refused when the page is left, never cut here.
  nameText_ = name;
  // Each name change proposes the subdirectory again from the name, replacing what was typed
  // there.
  subText_ = ProposeSubdirectory(nameText_, services_.SystemDirectory());
}

void TdmCompanyWizard::SetSubdirectoryText(const std::string& text) {
  if (!managerActive_ || mode_ != Mode::NewCompany) return;
  subText_ = ProposeSubdirectory(text, services_.SystemDirectory());
}

std::vector<CompanyListEntry> TdmCompanyWizard::Companies() { return services_.ListCompanies(); }

void TdmCompanyWizard::ChooseCompany(int64_t handle) {
  if (!managerActive_ || mode_ != Mode::ExistingCompany) return;
  LoadRow(handle);
  nameText_ = Text("Company Name");
  subText_ = Text("SubDirectory");
}

void TdmCompanyWizard::TakeUpCompany(const std::string& name, const std::string& sub) {
  // Leaving page 0 again with an unchanged name does nothing, so going back and forward keeps the
  // current row and its edits.
  if (name == takenUpName_ || sub.empty()) return;
  store::Database& sys = services_.SystemDb();
  // The match term is 1 for the row whose upper-cased subdirectory equals sub, so DESC puts it
  // first. Ties fall to the lowest key; with no match on subdirectory, the oldest row of that name
  // is used.
  const Value found = sys.ScalarValue(
      "SELECT \"Pkey_Company\" FROM \"qxSysInfo\" WHERE \"Company Name\" = :name ORDER BY "
      "(upper(\"SubDirectory\") = :sub) DESC, \"Pkey_Company\" LIMIT 1",
      {{"name", Value(name)}, {"sub", Value(sub)}});
  if (!found.IsEmpty()) {
    LoadRow(found.AsInteger());
  } else {
    // New company: starts from an empty map, so PostRow below inserts.
    row_.clear();
    handle_ = 0;
    Put("Company Name", Value(name));
    Put("SubDirectory", Value(sub));
    for (int level = 0; level < 6; ++level) Put(kSizeFields[level], Value(kDefaultSizes[level]));
    Put("Fiscal Year Start Month", Value(1));
    if (Get("Books Closed Date").IsEmpty())
      Put("Books Closed Date", Value(DefaultBooksClosed(today_)));
    Put("LockChanges", Value(false));
    Put("LockOpeningBalances", Value(false));
    // Close clears this only when the wizard is finished.
    Put("RecoveryFlag", Value(true));  // until the wizard is finished
    PostRow();
  }
  SaveWork();
  const std::string stored = Text("SubDirectory");
  if (!services_.OpenCompanyBySubdirectory(stored))
    throw Error(Sprintf("The company %s could not be opened", name));
  LoadRow(handle_);  // opening may have corrected the subdirectory
  // A different company's books are now open, so activity must be computed again.
  activity_.reset();
  ApplyClassDefaults();
  takenUpName_ = name;
}

// Replaces any of the eight class starts or three system codes that are empty or fail ShowsDigits
// for the object-code size n. Each replacement is its default scaled to n. Each group is posted as
// soon as it is set.
void TdmCompanyWizard::ApplyClassDefaults() {
  const int n = Size(5);
  for (int i = 0; i < 8; ++i) {
    const Value v = Get(kClassStartFields[i]);
    if (v.IsEmpty() || !ShowsDigits(v.AsInteger(), n))
      Put(kClassStartFields[i], Value(ScaledClassStart(kDefaultClassStarts[i], n)));
  }
  PostRow();
  for (int i = 0; i < 3; ++i) {
    const Value v = Get(kSystemCodeFields[i]);
    if (v.IsEmpty() || !ShowsDigits(v.AsInteger(), n))
      Put(kSystemCodeFields[i], Value(ScaledSystemCode(kSystemCodeDefaults[i], n)));
  }
  PostRow();
}

// ---------------------------------------------------------------------------------------
// Page 3

bool TdmCompanyWizard::SizeLocked(int level) {
  // Without an open company only the rule for cost centre 3 applies. With one, any
  // chart-of-accounts row locks every level; otherwise a level locks once Segments holds a row for
  // it.
  if (level == 4 && Size(3) == 0) return true;  // cost centre 3 waits for cost centre 2
  if (!services_.CompanyOpen()) return false;
  store::Database& books = services_.CompanyDb();
  if (!books.TableExists(schema::kSegments)) return false;
  if (books.TableExists(schema::kCoa) &&
      !books.ScalarValue("SELECT 1 FROM \"qxCOAInfo_V1\" LIMIT 1").IsEmpty())
    return true;
  return !books
              .ScalarValue("SELECT 1 FROM \"Segments\" WHERE \"Segment\" = :l LIMIT 1",
                           {{"l", Value(level)}})
              .IsEmpty();
}

int TdmCompanyWizard::Size(int level) const {
  // Levels run 1 to 6; there is no range check, so another level indexes outside kSizeFields.
  return static_cast<int>(Int(kSizeFields[level - 1]));
}

std::string TdmCompanyWizard::SizeText(int level) {
  const int least = kLeastSizes[level - 1];
  // Raised only once a company name is present. The raised size lives in row_ until the next post.
  if (!Text("Company Name").empty() && Size(level) < least)
    Put(kSizeFields[level - 1], Value(least));
  return company::SizeText(Size(level));
}

bool TdmCompanyWizard::SetSizeText(int level, const std::string& text) {
  if (level < 1 || level > 6 || SizeLocked(level)) return false;
  const int size = SizeFromText(text);
  Put(kSizeFields[level - 1], Value(size));
  // Level 3 is cost centre 2's size. Setting it to zero also zeroes level 4 and clears both later
  // names, matching the lock that keeps cost centre 3 waiting for cost centre 2.
  if (level == 3 && size == 0) {
    Put("Cost Center 2 Name", Value());
    Put("Cost Center 3 Size", Value(0));
    Put("Cost Center 3 Name", Value());
  }
  if (level == 4 && size == 0) Put("Cost Center 3 Name", Value());
  EnsureCostCenterNames();
  return true;
}

std::vector<std::string> TdmCompanyWizard::CostCenterNameList(int ccLevel) const {
  return company::CostCenterNameList(ccLevel,
                                     {CostCenterName(1), CostCenterName(2), CostCenterName(3)});
}

std::string TdmCompanyWizard::CostCenterName(int ccLevel) const {
  return Text(kCostCenterNameFields[ccLevel - 1]);
}

bool TdmCompanyWizard::CostCenterNameVisible(int ccLevel) const {
  // Cost centre n's size is level n + 1; the first name is shown whatever its size.
  return ccLevel == 1 || Size(ccLevel + 1) > 0;
}

bool TdmCompanyWizard::SetCostCenterName(int ccLevel, const std::string& name) {
  if (CostCenterNameLocked(ccLevel)) return false;
  const auto list = CostCenterNameList(ccLevel);
  // A name is matched case-insensitively against the offered list, and the list's own spelling is
  // stored.
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const std::string& n) { return EqualsNoCase(n, name); });
  if (it == list.end()) return false;
  Put(kCostCenterNameFields[ccLevel - 1], Value(*it));
  // The next level may not hold the same name.
  if (ccLevel < 3 && EqualsNoCase(CostCenterName(ccLevel + 1), *it))
    Put(kCostCenterNameFields[ccLevel], Value());
  EnsureCostCenterNames();
  return true;
}

void TdmCompanyWizard::EnsureCostCenterNames() {
  for (int cc = 1; cc <= 3; ++cc) {
    // Hidden or already named levels are skipped; each other level gets the first name offered,
    // unless its list is empty.
    if (!CostCenterNameVisible(cc) || !CostCenterName(cc).empty()) continue;
    const auto list = CostCenterNameList(cc);
    if (!list.empty()) Put(kCostCenterNameFields[cc - 1], Value(list.front()));
  }
}

// ---------------------------------------------------------------------------------------
// Page 4

int TdmCompanyWizard::FiscalMonth() const {
  const int m = static_cast<int>(Int("Fiscal Year Start Month"));
  // An empty or out-of-range month reads as 1.
  return m >= 1 && m <= 12 ? m : 1;
}

bool TdmCompanyWizard::BooksHaveActivity() {
  if (!services_.CompanyOpen()) return false;
  store::Database& books = services_.CompanyDb();
  auto hasRow = [&](std::string_view table) {
    return books.TableExists(table) &&
           !books.ScalarValue("SELECT 1 FROM \"" + std::string(table) + "\" LIMIT 1").IsEmpty();
  };
  if (hasRow(schema::kJournal) || hasRow(schema::kBudgets)) return true;
  if (!books.TableExists(schema::kCoa)) return false;
  // The largest beginning balance by size, as a whole number.
  const Value largest =
      books.ScalarValue("SELECT MAX(ABS(\"Beginning Balance\")) FROM \"qxCOAInfo_V1\"");
  // Dividing by Money::kScale drops fractions, so a largest balance under one whole unit counts as
  // no activity.
  return largest.AsInteger() / Money::kScale != 0;
}

bool TdmCompanyWizard::FiscalSettingsLocked() {
  // Asked once and cached until TakeUpCompany takes up a company.
  if (!activity_) activity_ = BooksHaveActivity();
  return *activity_;
}

bool TdmCompanyWizard::SetFiscalMonth(int month) {
  if (month < 1 || month > 12 || FiscalSettingsLocked()) return false;
  Put("Fiscal Year Start Month", Value(month));
  const Date current = BooksClosedDate();
  // Written only when the rule moves the date.
  const Date wanted = BooksClosedForFiscalMonth(month, current, today_);
  if (wanted != current) Put("Books Closed Date", Value(wanted));
  return true;
}

Date TdmCompanyWizard::BooksClosedDate() const { return Get("Books Closed Date").AsDate(); }

void TdmCompanyWizard::SetBooksClosedDate(Date d) {
  // No rules run until LeaveBooksClosedDate.
  if (FiscalSettingsLocked()) return;
  Put("Books Closed Date", d.IsEmpty() ? Value() : Value(d));
}

bool TdmCompanyWizard::LeaveBooksClosedDate() {
  const Date d = BooksClosedDate();
  if (d.IsEmpty()) return false;
  // A future date is only warned about, not refused.
  if (d > today_) services_.GetPrompts().Warning(kFutureDateHint);
  Put("Books Closed Date", Value(BooksClosedAsEntered(d)));
  return true;
}

std::array<int64_t, 8> TdmCompanyWizard::ClassStarts() const {
  std::array<int64_t, 8> s{};
  for (int i = 0; i < 8; ++i) s[i] = Int(kClassStartFields[i]);
  return s;
}

std::array<int64_t, 8> TdmCompanyWizard::ClassEnds() const {
  return company::ClassEnds(ClassStarts(), Size(5));
}

std::string TdmCompanyWizard::Format(int64_t value) const {
  // Zero shows as "" so empty starts and codes leave blank boxes; other values take the
  // object-code mask of Size(5) digits.
  if (value == 0) return {};
  return accounts::MakeSegmentDef(accounts::kObjectCodeLevel, Size(5), "").Format(value);
}

std::string TdmCompanyWizard::ClassStartText(int i) const { return Format(ClassStarts()[i]); }

std::string TdmCompanyWizard::ClassEndText(int i) const { return Format(ClassEnds()[i]); }

bool TdmCompanyWizard::SetClassStart(int i, std::optional<int64_t> value) {
  if (i < 0 || i > 7 || StartsLocked()) return false;
  const int n = Size(5);
  const int64_t v = value.value_or(0);
  // An empty value counts as 0 and is stored empty. With n = 4 the range is 0 to 9999, and 10000
  // is refused.
  if (v < 0 || v >= Pow10(n)) return Refuse(Sprintf("A class start has at most %d digits.", n));
  auto starts = ClassStarts();
  const std::string refusal = CheckClassStart(i, v, starts);
  if (!refusal.empty()) return Refuse(refusal);
  Put(kClassStartFields[i], v == 0 ? Value() : Value(v));
  // Example: starts 1000 and 2000, and 2500 accepted at index 0, so indexes 1 to 7 are emptied.
  // The system codes are then placed again in the changed classes.
  if (i < 7 && v >= starts[i + 1])
    for (int j = i + 1; j < 8; ++j) Put(kClassStartFields[j], Value());
  BringSystemCodesIntoClasses();
  return true;
}

// ---------------------------------------------------------------------------------------
// Page 5

int64_t TdmCompanyWizard::SystemCodeValue(SystemCode which) const {
  return Int(kSystemCodeFields[which]);
}

std::string TdmCompanyWizard::SystemCodeText(SystemCode which) const {
  return Format(SystemCodeValue(which));
}

void TdmCompanyWizard::BringSystemCodesIntoClasses() {
  SystemCodes codes{SystemCodeValue(kNetAssetClosingCode), SystemCodeValue(kUndepositedFundsCode),
                    SystemCodeValue(kDueToDueFromCode)};
  // All three codes are written back, changed or not.
  codes = BringIntoClasses(codes, ClassStarts(), Size(5));
  Put(kSystemCodeFields[kNetAssetClosingCode], Value(codes.netAssetClosing));
  Put(kSystemCodeFields[kUndepositedFundsCode], Value(codes.undepositedFunds));
  Put(kSystemCodeFields[kDueToDueFromCode], Value(codes.dueToDueFrom));
}

bool TdmCompanyWizard::SystemCodesLocked() {
  if (!services_.CompanyOpen()) return false;
  store::Database& books = services_.CompanyDb();
  // Any chart-of-accounts row locks the three codes.
  return books.TableExists(schema::kCoa) &&
         !books.ScalarValue("SELECT 1 FROM \"qxCOAInfo_V1\" LIMIT 1").IsEmpty();
}

bool TdmCompanyWizard::SetSystemCode(SystemCode which, std::optional<int64_t> value) {
  if (SystemCodesLocked()) return false;
  // An empty value is checked as 0 but stored empty.
  const std::string refusal = CheckSystemCode(which, value.value_or(0), ClassStarts(), Size(5));
  if (!refusal.empty()) return Refuse(refusal);
  Put(kSystemCodeFields[which], value ? Value(*value) : Value());
  return true;
}

// ---------------------------------------------------------------------------------------
// Closing

bool TdmCompanyWizard::Finish() {
  // finished_ is set before Close, so Close skips the quit question and clears RecoveryFlag.
  if (!finishEnabled_ || closed_) return false;
  finished_ = true;
  if (notifications.wizardEnded)
    notifications.wizardEnded(handle_, Text("Company Name"), false, mode_ == Mode::NewCompany,
                              Text("SubDirectory"));
  return Close(false);
}

bool TdmCompanyWizard::Cancel() { return Close(true); }

bool TdmCompanyWizard::CloseRequested() { return Close(false); }

// An unfinished close asks whether to quit; answering no keeps the wizard open and returns false.
// Only Cancel reports a cancellation, and closed_ makes every later call return true at once.
bool TdmCompanyWizard::Close(bool cancelled) {
  if (closed_) return true;
  if (!finished_) {
    if (!services_.GetPrompts().YesNo(
            Sprintf(msg::kQuitQuestion, services_.Context().applicationTitle)))
      return false;
    if (cancelled && notifications.wizardEnded)
      notifications.wizardEnded(handle_, Text("Company Name"), true, mode_ == Mode::NewCompany,
                                Text("SubDirectory"));
  }
  closed_ = true;
  const bool namePresent = !Trim(nameText_).empty();
  try {
    // The flag marks a new company whose setup was left unfinished ("Open Organization"
    // shows it); finishing clears it.
    if (namePresent && handle_ > 0 && (finished_ || mode_ == Mode::NewCompany))
      Put("RecoveryFlag", Value(!finished_));
    SaveWork();
  } catch (const std::exception& e) {
    // A failed save is shown rather than rethrown, so the wizard still closes.
    services_.GetPrompts().Error(WrappedErrorText(e.what(), "CompanyCommit"));
  }
  return true;
}

}  // namespace mb::company
