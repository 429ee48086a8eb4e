/*
 * Implements the client module on top of TdmCustomName: a client is a qxName_V1 row plus a
 * qxReceivable_V1 row holding one receivable account and one opening balance in each slot of
 * kReceivableTypes, with terms, inactive flag and other client data. Load reads both rows, Check
 * validates text, accounts, locks and the inactive rule, and Save writes both tables in one write
 * scope and then refreshes the list and offers the name to the hand-off. Refresh fills the
 * NameList with each client's balance in balanceAccount_, and CurrentBalances reports every
 * client's balance in every receivable account. AccountColumns and BalanceColumns give the
 * slot-ordered column lists that Load, Refresh and CurrentBalances index by position.
 */
#include "names/customer.h"

#include <algorithm>
#include <map>
#include <set>

#include "accounts/control_account_types.h"
#include "core/errors.h"
#include "core/format.h"
#include "names/name_lookups.h"
#include "names/names_text.h"
#include "store/statement.h"

namespace mb::names {

namespace {

// Field lists of the four types, in slot order.
std::string AccountColumns(std::string_view prefix = {}) {
  // Builds a comma-separated list of quoted account columns in kReceivableTypes order; prefix adds
  // a table alias such as "r.".
  std::string out;
  for (auto t : kReceivableTypes) {
    if (!out.empty()) out += ", ";
    out += std::string(prefix) + store::QuoteIdent(TReceivableTypeInfo::Of(t).AccountField());
  }
  return out;
}
std::string BalanceColumns(std::string_view prefix = {}) {
  // Same slot order as AccountColumns, so column i of one list and column i of the other belong to
  // the same type.
  std::string out;
  for (auto t : kReceivableTypes) {
    if (!out.empty()) out += ", ";
    out +=
        std::string(prefix) + store::QuoteIdent(TReceivableTypeInfo::Of(t).OpeningBalanceField());
  }
  return out;
}

Value TextOrNull(const std::string& s) { return s.empty() ? Value() : Value(s); }

}  // namespace

// The list gets the Mark column plus the balance fields and is open from construction, though rows
// appear only after Refresh.
TdmCustomer::TdmCustomer(company::CompanyServices& services)
    : TdmCustomName(services, kClientName) {
  list_.AddNameFields(true);
  list_.AddBalanceFieldsAndOpen();
}

// Clears receivable columns whose type has no account in the chart. Only the first qxReceivable_V1
// row by Fkey_Names decides: when it holds a nonzero account for any such type, that column is set
// to NULL in every row.
void TdmCustomer::Start() {
  std::set<int> present;
  for (const auto& e : ReceivableAccounts()) present.insert(e.receivableType);
  std::vector<TReceivableType> empty;
  for (auto t : kReceivableTypes)
    if (!present.count(t)) empty.push_back(t);
  // Every type has a chart account, so nothing is cleared.
  if (empty.empty()) return;
  store::Database& db = Books();
  store::Statement first(db, "SELECT " + AccountColumns() +
                                 " FROM \"qxReceivable_V1\" ORDER BY \"Fkey_Names\" LIMIT 1");
  if (!first.Step()) return;
  bool holds = false;
  // Column index equals Slot(t) because AccountColumns lists the columns in slot order.
  for (auto t : empty) holds = holds || first.ColumnInt(static_cast<int>(Slot(t))) != 0;
  // The statement is reset before the write scope opens.
  first.Reset();
  if (!holds) return;
  store::WriteScope w(db);
  for (auto t : empty)
    db.Execute("UPDATE \"qxReceivable_V1\" SET " +
               store::QuoteIdent(TReceivableTypeInfo::Of(t).AccountField()) + " = NULL");
  w.Commit();
}

std::optional<ClientRecord> TdmCustomer::Load(int64_t key) {
  auto name = LoadName(key);
  // A key of another name type, or an unknown key, gives nullopt.
  if (!name) return std::nullopt;
  ClientRecord r;
  r.name = std::move(*name);
  store::Statement s(Books(), "SELECT " + AccountColumns() + ", " + BalanceColumns() +
                                  ", \"CustomerTerms\", \"Inactive\", \"BillToAddress\", "
                                  "\"IsCustomerTaxable\", \"ResaleNumber\", \"CreditLimit\", "
                                  "\"CustomerType\", \"Notes\" FROM \"qxReceivable_V1\" "
                                  "WHERE \"Fkey_Names\" = :k");
  s.Bind("k", Value(key));
  // A client also needs its qxReceivable_V1 row; without one nothing is returned.
  if (!s.Step()) return std::nullopt;
  // The first four columns are accounts and the next four opening balances, both in slot order.
  for (size_t i = 0; i < 4; ++i) {
    r.accounts[i] = s.ColumnInt(static_cast<int>(i));
    r.openingBalances[i] = Money::FromRaw(s.ColumnInt(static_cast<int>(i) + 4));
  }
  r.terms = s.ColumnInt(8);
  r.inactive = s.ColumnInt(9) != 0;
  r.billToAddress = s.ColumnRaw(10).AsString();
  r.taxable = s.ColumnInt(11) != 0;
  r.resaleNumber = s.ColumnInt(12);
  r.creditLimit = Money::FromRaw(s.ColumnInt(13));
  r.customerType = s.ColumnRaw(14).AsString();
  r.notes = s.ColumnRaw(15).AsString();
  return r;
}

// Changing a slot's account resets its opening balance to zero; setting the same account again
// keeps it.
void TdmCustomer::SetReceivableAccount(ClientRecord& r, TReceivableType type, int64_t account) {
  const size_t slot = Slot(TReceivableTypeInfo::Of(type).type);
  if (r.accounts[slot] != account) r.openingBalances[slot] = Money();
  r.accounts[slot] = account;
}

// Checks run from required fields to text, chart, uniqueness and locks; the first problem found is
// returned.
std::optional<FieldProblem> TdmCustomer::Check(const ClientRecord& r) {
  if (Trim(r.name.name).empty()) return FieldProblem{"Name", text::kNameRequired};
  // At least one receivable slot must hold an account.
  if (std::all_of(r.accounts.begin(), r.accounts.end(), [](int64_t a) { return a == 0; }))
    return FieldProblem{"FKey_AccountNumber_Reg", text::kClientAccountRequired};
  if (r.terms == 0) return FieldProblem{"CustomerTerms", text::kClientTermsRequired};
  if (r.name.key < 0) return FieldProblem{"Fkey_Names", text::kInvalidLink};
  if (Trim(r.name.number).empty()) return FieldProblem{"Number", text::kClientNumberRequired};

  if (auto p = CheckNameText(r.name)) return p;
  if (auto p = CheckAddress("BillToAddress", "Bill To Address", r.billToAddress)) return p;
  if (auto p = CheckField("CustomerType", "Client Type", r.customerType, 20)) return p;
  if (auto p = CheckField("Notes", "Notes", r.notes, 0, TextKind::kMemo)) return p;
  if (!FindTerm(Books(), r.terms))
    return FieldProblem{"CustomerTerms", Sprintf(text::kTermsUnknown, r.terms)};
  // Each set account must be a receivables-register account of the same receivable type as its
  // slot; the problem names that slot's column.
  for (auto t : kReceivableTypes) {
    const int64_t account = r.accounts[Slot(t)];
    if (account == 0) continue;
    const auto& info = TReceivableTypeInfo::Of(t);
    const auto* e = ChartAccount(account);
    if (e == nullptr || e->controlsJournal != accounts::kReceivablesRegister ||
        e->receivableType != t)
      return FieldProblem{info.AccountField(),
                          Sprintf(text::kReceivableWrongType, std::string(info.name), info.code)};
  }
  if (auto p = CheckDefaultAccount(r.name)) return p;

  std::optional<ClientRecord> stored;
  // An existing key must still load, so a client deleted meanwhile is refused.
  if (r.name.key != 0) {
    stored = Load(r.name.key);
    if (!stored) return FieldProblem{"Fkey_Names", text::kClientNotFound};
  }
  // The number is checked only for new clients or when it changed, so an existing duplicate does
  // not block unrelated edits.
  if ((!stored || stored->name.number != r.name.number) &&
      NumberInUse(kClientName, r.name.number, r.name.key))
    return FieldProblem{"Number", text::kDuplicateCustomer};
  bool openingChanged = false;
  for (auto t : kReceivableTypes) {
    const size_t i = Slot(t);
    // A new client counts as zero before, so any nonzero opening balance marks a change.
    const Money before = stored ? stored->openingBalances[i] : Money();
    openingChanged = openingChanged || before != r.openingBalances[i];
    // Moving a slot away from a stored account is refused when that account is locked for this
    // client.
    if (stored && stored->accounts[i] != 0 && stored->accounts[i] != r.accounts[i] &&
        ReceivableAccountLocked(r.name.key, stored->accounts[i])) {
      const auto& info = TReceivableTypeInfo::Of(t);
      return FieldProblem{info.AccountField(),
                          Sprintf(text::kReceivableAccountLocked, std::string(info.name))};
    }
  }
  // The inactive flag may change only when CanChangeInactive finds the balances zero.
  if (stored && stored->inactive != r.inactive && !CanChangeInactive(r.name.key))
    return FieldProblem{"Inactive", Sprintf(text::kInactiveBalance, text::kClientKind)};
  if (openingChanged && OpeningBalancesLocked())
    return FieldProblem{"OpeningBalance_Reg", Sprintf(text::kOpeningLocked, text::kClientKind)};
  return std::nullopt;
}

// Check and every write run in one write scope; a refusal returns before Commit, so nothing is
// committed.
bool TdmCustomer::Save(ClientRecord& r) {
  r.name.nameType = kClientName;
  store::Database& db = Books();
  store::WriteScope w(db);
  if (auto p = Check(r)) return Refuse(std::move(*p));
  // Works on a copy so r gets the new key only after the commit succeeds.
  ClientRecord saved = r;
  WriteName(saved.name);
  store::Params p{{"k", Value(saved.name.key)},
                  {"terms", Value(r.terms)},
                  {"inactive", Value(r.inactive)},
                  {"bill", TextOrNull(r.billToAddress)},
                  {"taxable", Value(r.taxable)},
                  {"resale", r.resaleNumber == 0 ? Value() : Value(r.resaleNumber)},
                  {"limit", Value(r.creditLimit)},
                  {"ctype", TextOrNull(r.customerType)},
                  {"notes", TextOrNull(r.notes)}};
  std::string sets;
  for (auto t : kReceivableTypes) {
    const auto& info = TReceivableTypeInfo::Of(t);
    // Parameter names take each type's suffix, so the four slots bind to distinct "a" and "b"
    // names.
    const std::string a = "a" + std::string(info.suffix), b = "b" + std::string(info.suffix);
    // An empty slot is stored as NULL; its opening balance is still written.
    p.push_back({a, r.accounts[Slot(t)] == 0 ? Value() : Value(r.accounts[Slot(t)])});
    p.push_back({b, Value(r.openingBalances[Slot(t)])});
    // Each pair ends with ", " so the fixed columns that follow can be appended directly.
    sets += store::QuoteIdent(info.AccountField()) + " = :" + a + ", " +
            store::QuoteIdent(info.OpeningBalanceField()) + " = :" + b + ", ";
  }
  // Inserts a bare receivable row when missing, so the UPDATE below always has a row to fill.
  if (db.ScalarValue("SELECT 1 FROM \"qxReceivable_V1\" WHERE \"Fkey_Names\" = :k",
                     {{"k", Value(saved.name.key)}})
          .IsEmpty())
    db.Execute("INSERT INTO \"qxReceivable_V1\" (\"Fkey_Names\") VALUES (:k)",
               {{"k", Value(saved.name.key)}});
  db.Execute("UPDATE \"qxReceivable_V1\" SET " + sets +
                 "\"CustomerTerms\" = :terms, \"Inactive\" = :inactive, "
                 "\"BillToAddress\" = :bill, \"IsCustomerTaxable\" = :taxable, "
                 "\"ResaleNumber\" = :resale, \"CreditLimit\" = :limit, "
                 "\"CustomerType\" = :ctype, \"Notes\" = :notes WHERE \"Fkey_Names\" = :k",
             p);
  w.Commit();
  r = std::move(saved);
  // The list is refreshed only after Refresh has loaded it once.
  if (listLoaded_) Refresh();  // balances and totals follow every change
  OfferSaved(handOff, r.name);
  return true;
}

// Goes through Save, so every save check, including CanChangeInactive, applies to the flag change.
bool TdmCustomer::SetInactive(int64_t key, bool inactive) {
  auto r = Load(key);
  if (!r) {
    services_.GetPrompts().Information(text::kClientNotFound);
    return false;
  }
  r->inactive = inactive;
  return Save(*r);
}

bool TdmCustomer::DeleteCustomer(int64_t key) { return DeleteNameAndRows(key, "qxReceivable_V1"); }

// activityFirst is left unset, so a client with journal rows is asked first and then refused by
// DeleteCustomer with the refused text.
bool TdmCustomer::Delete(int64_t key) {
  return ConfirmAndDelete(
      key,
      {.notFound = text::kClientNotFound,
       .confirm = text::kDeleteCustomer,
       .refused = text::kClientHasActivity},
      [this](int64_t k) { return DeleteCustomer(k); }, list_);
}

bool TdmCustomer::CheckBeforeListing() {
  // The base check for a chart comes first; then at least one receivable account must exist.
  if (!TdmCustomName::CheckBeforeListing()) return false;
  if (ReceivableAccounts().empty()) {
    services_.GetPrompts().Information(text::kNeedReceivable);
    return false;
  }
  return true;
}

// Opening balances of every slot holding the account, less the journal balance, so debits raise
// and credits lower it. Example: opening 100 and a debit of 30 give 100 - (-30) = 130.
Money TdmCustomer::Balance(int64_t key, int64_t account) {
  if (account == 0) return Money();
  Money opening;
  if (auto r = Load(key))
    for (size_t i = 0; i < 4; ++i)
      if (r->accounts[i] == account) opening += r->openingBalances[i];
  TdmNameActivity activity(services_);
  return opening - activity.Balance(key, account);
}

bool TdmCustomer::CanChangeInactive(int64_t key) {
  // With a balance account chosen, only that account must be zero; otherwise every set account
  // must be.
  if (balanceAccount_ != 0) return Balance(key, balanceAccount_).IsZero();
  auto r = Load(key);
  // A client that cannot be loaded does not block the change.
  if (!r) return true;
  for (int64_t a : r->accounts)
    if (a != 0 && !Balance(key, a).IsZero()) return false;
  return true;
}

bool TdmCustomer::OpeningBalancesLocked() {
  // Client opening balances are tied to the pseudo account kClientOpeningAccount on the credit
  // side of the journal.
  return PseudoAccountLocked(kClientOpeningAccount, "FKey_AccountNumber_Credit");
}

std::vector<accounts::ChartEntry> TdmCustomer::ReceivableAccounts() {
  std::vector<accounts::ChartEntry> out;
  if (!services_.HasDefinitions()) return out;
  for (const auto& e :
       services_.ChartOfAccountsCache().Entries(Books(), services_.Definitions(), false))
    if (e.controlsJournal == accounts::kReceivablesRegister && e.receivableType >= rtRec &&
        e.receivableType <= rtMedi)
      out.push_back(e);
  return out;
}

void TdmCustomer::SetBalanceAccount(int64_t account) {
  balanceAccount_ = account;
  Refresh();
}

void TdmCustomer::Refresh() {
  // Set before loading so later saves keep the list up to date.
  listLoaded_ = true;
  list_.Reload([this] {
    std::vector<std::vector<Value>> rows;
    store::Statement s(Books(),
                       "SELECT n.\"Number\", n.\"Name\", n.\"Telephone\", n.\"Contact\", "
                       "n.\"Pkey_Names\", r.\"Inactive\", " +
                           AccountColumns("r.") + ", " + BalanceColumns("r.") +
                           " FROM \"qxName_V1\" n JOIN \"qxReceivable_V1\" r ON "
                           "n.\"Pkey_Names\" = r.\"Fkey_Names\" WHERE n.\"Fkey_NameType\" = 2 "
                           "ORDER BY n.\"Number\"");
    while (s.Step()) {
      const bool inactive = s.ColumnInt(5) != 0;
      // ob sums the opening balances of slots holding balanceAccount_; with no balance account it
      // stays zero.
      Money ob;  // carried in the Balance column until the balances are computed
      // Columns 6 to 9 are accounts and 10 to 13 opening balances, in slot order.
      for (int i = 0; i < 4; ++i)
        if (balanceAccount_ != 0 && s.ColumnInt(6 + i) == balanceAccount_)
          ob += Money::FromRaw(s.ColumnInt(10 + i));
      // Values follow the list's field order: Mark, Number, Name, Telephone, Contact, Pkey_Names,
      // Inactive, Balance.
      rows.push_back({Value(inactive ? "x" : ""), Value(s.ColumnRaw(0).AsString()),
                      Value(s.ColumnRaw(1).AsString()), Value(s.ColumnRaw(2).AsString()),
                      Value(s.ColumnRaw(3).AsString()), Value(s.ColumnInt(4)), Value(inactive),
                      Value(ob)});
    }
    s.Reset();
    TdmNameActivity activity(services_);
    list_.AppendWithBalances(rows, services_.Context().progress, "Computing current balances ...",
                             [this, &activity](const std::vector<Value>& row) {
                               // Replaces the carried opening balance in row[7] with opening less
                               // the journal balance of the key in row[5]; with no balance account
                               // both parts are zero.
                               return row[7].AsMoney() -
                                      activity.Balance(row[5].AsInteger(), balanceAccount_);
                             });
  });
}

void TdmCustomer::ShowInactive(bool show) { list_.ShowInactive(show); }

Money TdmCustomer::Total() { return list_.Total(); }

bool TdmCustomer::FindCustomer(int64_t key) {
  // Refuses a closed list before trying to locate.
  if (!list_.Active()) throw Error("tblNames is not open in TdmCustomer.FindCustomer");
  try {
    return list_.LocateKey(key);
  } catch (const std::exception& e) {
    throw Error(Sprintf("An exception %s was raised in %s", e.what(), "TdmCustomer.FindCustomer"));
  }
}

int64_t TdmCustomer::GethCustomer() {
  if (!list_.Active()) throw Error("Table is not open in TdmCustomer.GethCustomer");
  return list_.CurrentKey();
}

// Builds a balance per client and receivable account from opening balances plus journal rows after
// the books-closed date, and a total per receivable account.
ClientCurrentBalances TdmCustomer::CurrentBalances() {
  store::Database& db = Books();
  std::map<int64_t, std::string> accountNames;
  for (const auto& e : ReceivableAccounts())
    accountNames[e.handle] = accounts::TqxAccountListing::ListText(e);
  struct Client {
    std::string name, number;
  };
  std::map<int64_t, Client> clients;
  // Opening balances are added for each nonzero account of each slot; two slots with the same
  // account add into one total.
  std::map<std::pair<int64_t, int64_t>, Money> totals;  // (client, account)
  {
    store::Statement s(db, "SELECT n.\"Pkey_Names\", n.\"Name\", n.\"Number\", " +
                               AccountColumns("r.") + ", " + BalanceColumns("r.") +
                               " FROM \"qxReceivable_V1\" r JOIN \"qxName_V1\" n ON "
                               "n.\"Pkey_Names\" = r.\"Fkey_Names\"");
    while (s.Step()) {
      const int64_t key = s.ColumnInt(0);
      clients[key] = {s.ColumnRaw(1).AsString(), s.ColumnRaw(2).AsString()};
      for (int i = 0; i < 4; ++i)
        if (const int64_t a = s.ColumnInt(3 + i); a != 0)
          totals[{key, a}] += Money::FromRaw(s.ColumnInt(7 + i));
    }
  }
  const Date start = services_.BooksClosedDate();
  const std::string dateCondition =
      start.IsEmpty() ? "" : " AND \"DateOfTransaction\" > :StartDate";
  // One pass reads debit sides and one reads credit sides, each with its own journal class plus
  // the 900000 to 999000 range.
  const std::pair<const char*, int64_t> sides[] = {{"FKey_AccountNumber_Debit", 401000},
                                                   {"FKey_AccountNumber_Credit", 201000}};
  for (const auto& [field, cls] : sides) {
    store::Statement s(db, std::string("SELECT \"Fkey_Name\", \"") + field +
                               "\", SUM(\"Amount\") FROM \"qxJournal_V1\" WHERE \"Fkey_Name\" > 0" +
                               dateCondition +
                               " AND (\"Hkey_JournalClass\" = :cls OR \"Hkey_JournalClass\" "
                               "BETWEEN 900000 AND 999000) GROUP BY \"Fkey_Name\", \"" +
                               field + "\"");
    s.Bind("cls", Value(cls));
    // Uses the same rule as TdmNameActivity: only rows dated strictly after the books-closed date.
    if (!start.IsEmpty()) s.Bind("StartDate", Value(start));
    const bool debit = cls == 401000;
    while (s.Step()) {
      const int64_t name = s.ColumnInt(0), account = s.ColumnInt(1);
      // Rows of names without a receivable row, or of accounts not currently receivable, are
      // ignored.
      if (!clients.count(name) || !accountNames.count(account)) continue;
      const Money sum = Money::FromRaw(s.ColumnInt(2));
      // Debit sums add and credit sums subtract.
      totals[{name, account}] += debit ? sum : -sum;
    }
  }
  ClientCurrentBalances out;
  std::map<int64_t, Money> byAccount;
  for (const auto& [k, balance] : totals) {
    // Totals seeded from opening balances of accounts no longer receivable are left out.
    if (!accountNames.count(k.second)) continue;
    const Client& c = clients[k.first];
    out.clients.push_back({k.first, c.name, c.number, k.second, accountNames[k.second], balance});
    byAccount[k.second] += balance;
  }
  // Sorted by client name, then account name; the stable sort keeps key order for full ties.
  std::stable_sort(out.clients.begin(), out.clients.end(), [](const auto& a, const auto& b) {
    if (a.clientName != b.clientName) return a.clientName < b.clientName;
    return a.accountName < b.accountName;
  });
  // Every receivable account appears, with zero when no client has a balance in it.
  for (const auto& [account, name] : accountNames)
    out.accounts.push_back({account, name, byAccount[account]});
  std::stable_sort(out.accounts.begin(), out.accounts.end(),
                   [](const auto& a, const auto& b) { return a.accountName < b.accountName; });
  return out;
}

}  // namespace mb::names
