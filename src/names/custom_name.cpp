/*
 * Implements the shared name services: text checks for name fields, the journal balance of one
 * name in one account, the qxName_V1 row life cycle of TdmCustomName, and the NameList in-memory
 * list. A module's save checks a NameRecord with CheckNameText and CheckDefaultAccount, refuses
 * through Refuse, which keeps the problem in lastProblem_, and writes with WriteName inside the
 * caller's write scope; GetNextKey and DeleteName open a WriteScope of their own. Deletion goes
 * through ConfirmAndDelete, which loads, asks, calls the module's remove callback and then drops
 * the row from the NameList. NameList keeps its sort column and inactive filter across Reload so
 * the current name survives a refresh.
 */
#include "names/custom_name.h"

#include "accounts/account_numbers.h"
#include "company/lock_down_manager.h"
#include "core/errors.h"
#include "core/format.h"
#include "names/names_text.h"
#include "store/key_counters.h"
#include "store/statement.h"

namespace mb::names {

// Counts lines with "\r\n" as one break and a lone '\r' or '\n' as one each. Example: "a\r\nb\n"
// loses its trailing '\n', leaving "a\r\nb"; the '\r' at index 1 skips to the '\n' at index 2,
// which adds one, giving 2.
size_t AddressLineCount(std::string_view text) {
  // Trailing line breaks add no line.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  // Empty or break-only text is zero lines, so an empty address always passes the four-line rule.
  if (text.empty()) return 0;
  size_t lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    // Steps over the '\r' of a "\r\n" pair so the following '\n' is the only character counted for
    // that break.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') ++lines;
  }
  return lines;
}

namespace {

// Empty strings become SQL NULL, so optional name texts are stored as NULL rather than "".
Value TextOrNull(const std::string& s) { return s.empty() ? Value() : Value(s); }
// Key 0 means "no key" throughout these records and is stored as NULL.
Value KeyOrNull(int64_t k) { return k == 0 ? Value() : Value(k); }

}  // namespace

// Adapts CheckText's message into a FieldProblem that carries the stored field name, so the window
// can focus the field that failed.
std::optional<FieldProblem> CheckField(std::string_view field, std::string_view caption,
                                       std::string_view text, size_t width, TextKind kind) {
  if (auto m = CheckText(caption, text, width, kind))
    return FieldProblem{std::string(field), std::move(*m)};
  return std::nullopt;
}

std::optional<FieldProblem> CheckAddress(std::string_view field, std::string_view caption,
                                         std::string_view text) {
  // Memo text rules run first with width 0; only text that passes them is counted for lines.
  if (auto p = CheckField(field, caption, text, 0, TextKind::kMemo)) return p;
  // More than four lines is refused even when every line is valid text.
  if (AddressLineCount(text) > 4)
    return FieldProblem{std::string(field), Sprintf(text::kAddressLines, std::string(caption))};
  return std::nullopt;
}

// Writes into amount only on success; on refusal amount keeps whatever the caller passed in.
std::optional<FieldProblem> ParseNameAmount(std::string_view field, std::string_view caption,
                                            std::string_view text, Money& amount) {
  const std::string trimmed = Trim(text);
  // Blank or whitespace-only input counts as zero, not as an error.
  if (trimmed.empty()) {
    amount = Money();
    return std::nullopt;
  }
  auto parsed = Money::Parse(trimmed);
  if (!parsed)
    return FieldProblem{std::string(field), Sprintf(text::kNotAnAmount, std::string(caption))};
  amount = *parsed;
  return std::nullopt;
}

// --- TdmNameActivity -------------------------------------------------------------------

TdmNameActivity::TdmNameActivity(company::CompanyServices& services)
    : books_(services.CompanyDb()), startDate_(services.BooksClosedDate()) {}

// Credits to the account count positive and debits negative, summed over every journal row of the
// name. Example: a credit of 50 and a debit of 20 give 30.
Money TdmNameActivity::Balance(int64_t name, int64_t account) {
  // A missing account or name yields zero without querying.
  if (account == 0 || name == 0) return Money();
  std::string sql =
      "SELECT SUM(CASE WHEN \"FKey_AccountNumber_Debit\" = :a THEN -\"Amount\" "
      "WHEN \"FKey_AccountNumber_Credit\" = :a THEN \"Amount\" ELSE 0 END) "
      "FROM \"qxJournal_V1\" WHERE \"Fkey_Name\" = :n";
  store::Params p{{"a", Value(account)}, {"n", Value(name)}};
  // With a books-closed date only rows dated strictly after it count; with no date every row
  // counts.
  if (!startDate_.IsEmpty()) {
    sql += " AND \"DateOfTransaction\" > :d";
    p.push_back({"d", Value(startDate_)});
  }
  const Value v = books_.ScalarValue(sql, p);
  // SUM over no matching rows is NULL, which maps to zero.
  return v.IsEmpty() ? Money() : Money::FromRaw(v.AsInteger());
}

// --- TdmCustomName ----------------------------------------------------------------------

TdmCustomName::TdmCustomName(company::CompanyServices& services, NameType type)
    : services_(services), type_(type) {}

// Takes the next name key from the counter, never below one more than the largest key now in
// qxName_V1, so a counter that lags behind the table cannot hand out an existing key.
int64_t TdmCustomName::GetNextKey() {
  try {
    store::Database& db = Books();
    store::WriteScope w(db);
    const int64_t bound =
        db.ScalarValue("SELECT COALESCE(MAX(\"Pkey_Names\"), 0) + 1 FROM \"qxName_V1\"")
            .AsInteger();
    store::KeyCounters counters(db);
    const int64_t key =
        counters.Take(store::counters::kName, bound, store::KeyCounters::Mode::AtLeast, bound);
    // A zero from Take is treated as a lock failure; the write scope is left uncommitted.
    if (key == 0) throw Error("The key counter of the names stayed locked.");
    w.Commit();
    return key;
  } catch (const std::exception& e) {
    // Every failure, including the lock failure above, is rethrown with the method name added to
    // the message.
    throw Error(Sprintf("An exception %s was raised in %s", e.what(), "TdmCustomName.GetNextKey"));
  }
}

// An empty number never conflicts. exceptKey leaves the name being edited out of the search; the
// default 0 matches no saved row.
bool TdmCustomName::NumberInUse(int64_t nameType, std::string_view number, int64_t exceptKey) {
  if (number.empty()) return false;
  return !Books()
              .ScalarValue(
                  "SELECT 1 FROM \"qxName_V1\" WHERE \"Number\" = :IDNumber AND "
                  "\"Fkey_NameType\" = :hType AND \"Pkey_Names\" <> :self LIMIT 1",
                  {{"IDNumber", Value(number)},
                   {"hType", Value(nameType)},
                   {"self", Value(exceptKey)}})
              .IsEmpty();
}

bool TdmCustomName::NameHasActivityInAccount(int64_t account, int64_t name) {
  // Account 0 stands for "no account" and never has activity.
  if (account == 0) return false;
  return !Books()
              .ScalarValue(
                  "SELECT 1 FROM \"qxJournal_V1\" WHERE \"Fkey_Name\" = :hName AND "
                  "(\"FKey_AccountNumber_Debit\" = :hAccount OR "
                  "\"FKey_AccountNumber_Credit\" = :hAccount) LIMIT 1",
                  {{"hName", Value(name)}, {"hAccount", Value(account)}})
              .IsEmpty();
}

bool TdmCustomName::NameHasJournalRows(int64_t name) {
  return !Books()
              .ScalarValue("SELECT 1 FROM \"qxJournal_V1\" WHERE \"Fkey_Name\" = :hName LIMIT 1",
                           {{"hName", Value(name)}})
              .IsEmpty();
}

// The journal check runs inside the same write scope as the delete, so no row can be posted
// between the check and the delete in this scope.
bool TdmCustomName::DeleteName(int64_t key) {
  store::Database& db = Books();
  store::WriteScope w(db);
  if (NameHasJournalRows(key)) return false;
  // Zero affected rows means the key was not found and is raised as an error rather than returned
  // as false.
  if (db.Execute("DELETE FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :k", {{"k", Value(key)}}) == 0)
    throw Error(Sprintf("Error cannot find name %d in tNames in TdmCustomName.DeleteName", key));
  w.Commit();
  return true;
}

bool TdmCustomName::CheckBeforeListing() {
  if (!services_.ChartOfAccountsNotEmpty()) {
    services_.GetPrompts().Information(text::kNeedChart);
    return false;
  }
  return true;
}

// Filters on this module's type as well as the key, so a key of another name type gives nullopt.
std::optional<NameRecord> TdmCustomName::LoadName(int64_t key) {
  store::Statement s(Books(),
                     "SELECT \"Pkey_Names\", \"Fkey_NameType\", \"Name\", \"Number\", \"Address\", "
                     "\"Contact\", \"Telephone\", \"Fax\", \"EMail\", \"WebAddress\", \"Country\", "
                     "\"DefaultAccount\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :k AND "
                     "\"Fkey_NameType\" = :t");
  s.Bind("k", Value(key));
  s.Bind("t", Value(static_cast<int64_t>(type_)));
  if (!s.Step()) return std::nullopt;
  NameRecord r;
  r.key = s.ColumnInt(0);
  r.nameType = s.ColumnInt(1);
  // Pointer order matches the SELECT order of columns 2 to 10; reordering either breaks the
  // mapping.
  std::string* texts[] = {&r.name, &r.number, &r.address,    &r.contact, &r.telephone,
                          &r.fax,  &r.email,  &r.webAddress, &r.country};
  // NULL text columns are read through AsString.
  for (int i = 0; i < 9; ++i) *texts[i] = s.ColumnRaw(i + 2).AsString();
  r.defaultAccount = s.ColumnInt(11);
  return r;
}

// When several names of this type share a number, the lowest key is returned.
std::optional<int64_t> TdmCustomName::FindByNumber(std::string_view number) {
  const Value v = Books().ScalarValue(
      "SELECT \"Pkey_Names\" FROM \"qxName_V1\" WHERE \"Number\" = :n AND \"Fkey_NameType\" = :t "
      "ORDER BY \"Pkey_Names\" LIMIT 1",
      {{"n", Value(number)}, {"t", Value(static_cast<int64_t>(type_))}});
  if (v.IsEmpty()) return std::nullopt;
  return v.AsInteger();
}

const accounts::ChartEntry* TdmCustomName::ChartAccount(int64_t handle) {
  // Without loaded definitions no chart is available, so every handle is unknown.
  if (handle == 0 || !services_.HasDefinitions()) return nullptr;
  for (const auto& e :
       services_.ChartOfAccountsCache().Entries(Books(), services_.Definitions(), false))
    if (e.handle == handle) return &e;
  return nullptr;
}

// Normalises both sides before comparing: trimmed, hyphens removed, upper case. Example: " 1-200a
// " becomes "1200A" and matches an entry whose number string is "1-200A".
const accounts::ChartEntry* TdmCustomName::ChartAccountByText(std::string_view text) {
  const std::string stored = ToUpper(accounts::StripHyphens(Trim(text)));
  if (stored.empty() || !services_.HasDefinitions()) return nullptr;
  for (const auto& e :
       services_.ChartOfAccountsCache().Entries(Books(), services_.Definitions(), false))
    if (ToUpper(e.accountNumber) == stored ||
        ToUpper(accounts::StripHyphens(e.accountNumberStr)) == stored)
      return &e;
  return nullptr;
}

std::vector<accounts::ChartEntry> TdmCustomName::ChartAccounts() {
  if (!services_.HasDefinitions()) return {};
  return services_.ChartOfAccountsCache().Entries(Books(), services_.Definitions(), false);
}

// Fields are checked in table order and the first problem wins; the address is checked last with
// its four-line rule.
std::optional<FieldProblem> TdmCustomName::CheckNameText(const NameRecord& r) {
  struct Line {
    const char* field;
    const char* caption;
    const std::string* text;
    size_t width;
  };
  // Widths are character limits passed to CheckText for each column.
  const Line lines[] = {{"Name", "Name", &r.name, 100},
                        {"Number", "Number", &r.number, 12},
                        {"Contact", "Contact", &r.contact, 45},
                        {"Telephone", "Telephone", &r.telephone, 20},
                        {"Fax", "Fax", &r.fax, 20},
                        {"EMail", "E-Mail", &r.email, 25},
                        {"WebAddress", "Web Address", &r.webAddress, 25},
                        {"Country", "Country", &r.country, 20}};
  for (const auto& l : lines)
    if (auto p = CheckField(l.field, l.caption, *l.text, l.width)) return p;
  return CheckAddress("Address", "Address", r.address);
}

std::optional<FieldProblem> TdmCustomName::CheckDefaultAccount(const NameRecord& r) {
  // Only a set default account is checked; 0 is always allowed.
  if (r.defaultAccount != 0 && ChartAccount(r.defaultAccount) == nullptr)
    return FieldProblem{"DefaultAccount", text::kDefaultAccountUnknown};
  return std::nullopt;
}

void TdmCustomName::WriteName(NameRecord& r) {
  store::Database& db = Books();
  // A new name first gets a key and a bare row with only key and type; the UPDATE below then fills
  // every column, so new and existing rows take the same path.
  if (r.key == 0) {
    r.key = GetNextKey();
    db.Execute("INSERT INTO \"qxName_V1\" (\"Pkey_Names\", \"Fkey_NameType\") VALUES (:k, :t)",
               {{"k", Value(r.key)}, {"t", Value(r.nameType)}});
  }
  db.Execute(
      "UPDATE \"qxName_V1\" SET \"Name\" = :name, \"Number\" = :number, \"Fkey_NameType\" = :t, "
      "\"Address\" = :address, \"Contact\" = :contact, \"Telephone\" = :phone, \"Fax\" = :fax, "
      "\"EMail\" = :email, \"WebAddress\" = :web, \"Country\" = :country, "
      "\"DefaultAccount\" = :account WHERE \"Pkey_Names\" = :k",
      {{"name", Value(r.name)},
       {"number", TextOrNull(r.number)},
       {"t", Value(r.nameType)},
       {"address", TextOrNull(r.address)},
       {"contact", TextOrNull(r.contact)},
       {"phone", TextOrNull(r.telephone)},
       {"fax", TextOrNull(r.fax)},
       {"email", TextOrNull(r.email)},
       {"web", TextOrNull(r.webAddress)},
       {"country", TextOrNull(r.country)},
       {"account", KeyOrNull(r.defaultAccount)},
       {"k", Value(r.key)}});
}

// Returns false so a save can end with "return Refuse(...)"; LastProblem() reads the stored copy
// afterwards.
bool TdmCustomName::Refuse(FieldProblem p) {
  lastProblem_ = std::move(p);
  services_.GetPrompts().Information(lastProblem_.message);
  return false;
}

bool TdmCustomName::DeleteNameAndRows(int64_t key, std::string_view subsidiaryTable) {
  store::Database& db = Books();
  store::WriteScope w(db);
  // A name with journal rows leaves both tables untouched and returns false.
  if (!DeleteName(key)) return false;
  // Subsidiary rows go only after the name row is gone; both deletes commit together.
  db.Execute("DELETE FROM " + store::QuoteIdent(subsidiaryTable) + " WHERE \"Fkey_Names\" = :k",
             {{"k", Value(key)}});
  w.Commit();
  return true;
}

// Order: load, optional activity refusal, confirmation with the name inserted into the confirm
// text, the module's remove, then removal from the list; each step shows its message and stops on
// failure.
bool TdmCustomName::ConfirmAndDelete(int64_t key, const DeleteTexts& texts,
                                     const std::function<bool(int64_t)>& remove, NameList& list) {
  Prompts& prompts = services_.GetPrompts();
  auto r = LoadName(key);
  if (!r) {
    prompts.Information(texts.notFound);
    return false;
  }
  if (texts.activityFirst != nullptr && NameHasJournalRows(key)) {
    prompts.Information(texts.activityFirst);
    return false;
  }
  if (!prompts.YesNo(Sprintf(texts.confirm, r->name))) return false;
  if (!remove(key)) {
    prompts.Information(texts.refused);
    return false;
  }
  // The list is touched only when open and the key is listed, so deleting an unlisted name still
  // succeeds.
  if (list.Active() && list.LocateKey(key)) list.Delete();
  return true;
}

// After Unlock the lock never applies. Otherwise the account is locked by the lock-down manager of
// the company directory, or as soon as one journal row has it in the given column.
bool TdmCustomName::PseudoAccountLocked(int64_t account, std::string_view journalField) {
  if (unlocked_) return false;
  if (company::TLockDownManager(services_.CompanyDirectory()).IsLockedDown(account)) return true;
  return !Books()
              .ScalarValue("SELECT 1 FROM \"qxJournal_V1\" WHERE " +
                               store::QuoteIdent(journalField) + " = :a LIMIT 1",
                           {{"a", Value(account)}})
              .IsEmpty();
}

void TdmCustomName::Unlock() {
  unlocked_ = true;
  services_.GetPrompts().Information(text::kLockingOverridden);
}

// --- NameList ---------------------------------------------------------------------------

bool NameList::Search(std::string_view field, std::string_view text) {
  // A closed list finds nothing.
  if (!Active()) return false;
  // Searches run on the column they match, so the incremental search always walks the sort order.
  if (sortField_ != field) SortBy(field);
  // An empty search text goes to the first row; true only when the list has rows.
  if (text.empty()) {
    First();
    return !IsEmpty();
  }
  // Matches the start of the column value, case ignored.
  return Locate(field, {Value(text)}, {.caseInsensitive = true, .partialKey = true});
}

bool NameList::SearchByNumber(std::string_view text) { return Search("Number", text); }
bool NameList::SearchByName(std::string_view text) { return Search("Name", text); }

void NameList::SortBy(std::string_view field) {
  // The current key is read before the sort so the same name can be found again afterwards.
  const int64_t key = CurrentKey();
  sortField_ = std::string(field);
  // Pkey_Names breaks ties, so rows with equal values keep one fixed order.
  SortOn(sortField_ + ";Pkey_Names", {.caseInsensitive = true});
  // Key 0 means the list was empty; an unfound key also falls back to the first row.
  if (key == 0 || !LocateKey(key)) First();
}

bool NameList::LocateKey(int64_t key) { return Locate("Pkey_Names", {Value(key)}); }

int64_t NameList::CurrentKey() {
  if (!Active() || IsEmpty()) return 0;
  return FieldByName("Pkey_Names").AsInteger();
}

void NameList::Reload(const std::function<void()>& fill) {
  // Taken before EmptyTable, since the rows are gone afterwards.
  const int64_t current = CurrentKey();
  // Controls are disabled while rows are cleared and appended, and enabled again at the end.
  DisableControls();
  EmptyTable();
  fill();
  // Reapplies the "Show Inactive" setting only on lists that have the Inactive filter from
  // AddBalanceFieldsAndOpen.
  if (filtersInactive_) SetFiltered(!showInactive_);
  SortBy(sortField_);
  // Restores the name that was current before the reload, which SortBy alone cannot, because after
  // fill the current row is a different one.
  if (current == 0 || !LocateKey(current)) First();
  EnableControls();
}

void NameList::AppendWithBalances(std::vector<std::vector<Value>>& rows, Progress& progress,
                                  std::string_view caption,
                                  const std::function<Money(const std::vector<Value>&)>& balance) {
  // The callback sees the row as passed in, so a caller can carry a value in the Balance slot and
  // have it replaced by the computed balance.
  const size_t column = static_cast<size_t>(FieldByName("Balance").Index());
  ProgressScope bar(progress, caption, static_cast<int>(rows.size()));
  for (auto& row : rows) {
    row[column] = Value(balance(row));
    AppendRecord(row);
    bar.Step();
  }
}

// The order of AddField calls fixes the column positions of rows appended later; callers build
// rows in this same order.
void NameList::AddNameFields(bool marked) {
  if (marked) AddField("Mark", store::FieldType::Text, 1);
  AddField("Number", store::FieldType::Text, 12);
  AddField("Name", store::FieldType::Text, 100);
  AddField("Telephone", store::FieldType::Text, 20);
  AddField("Contact", store::FieldType::Text, 45);
  AddField("Pkey_Names", store::FieldType::Integer);
}

void NameList::AddBalanceFieldsAndOpen() {
  AddField("Inactive", store::FieldType::Boolean);
  AddField("Balance", store::FieldType::Money).displayLabel = "Current Balance";
  Open();
  // Marks the list so Reload knows the inactive filter exists.
  filtersInactive_ = true;
  // The filter hides rows whose Inactive field is true; ShowInactive switches it on or off.
  SetFilter([](store::Dataset& d) { return !d.FieldByName("Inactive").AsBool(); });
}

void NameList::ShowInactive(bool show) {
  showInactive_ = show;
  SetFiltered(!show);
  // Moves to the first row, since the current row may just have been hidden.
  First();
}

Money NameList::Total() {
  Money total;
  const int column = FieldByName("Balance").Index();
  // Sums the Balance column row by row through ValueAt.
  for (int i = 0; i < RecordCount(); ++i) total += ValueAt(i, column).AsMoney();
  return total;
}

}  // namespace mb::names
