/*
 * Two data modules for opening balances. TdmEnterOpeningBalances fills a grid with every chart
 * account's beginning balance split into a debit or credit column. Field handlers keep a signed
 * BeginningBalance and clear the other side, and Save writes rows whose balance differs from
 * StoredBalance back to qxCOAInfo_V1. TdmReconcileOpeningBalances compares each receivable or
 * payable control account's GL balance with the sum of its clients' or vendors' opening balances
 * and can drill into one account. Its Lock writes journal rows per name and account against a
 * pseudo account, then locks that account down. Both refuse user inserts and edits unless the
 * filling_ flag, set by Filling, marks the module's own writes.
 */
#include "banking/opening_balances.h"

#include <map>
#include <utility>
#include <vector>

#include "accounts/account_listing.h"
#include "accounts/chart_writer.h"
#include "accounts/control_account_types.h"
#include "company/company_services.h"
#include "company/lock_down_manager.h"
#include "core/errors.h"
#include "core/format.h"
#include "journal/journal_store.h"
#include "journal/jrnl_class.h"
#include "names/name_types.h"
#include "store/database.h"
#include "store/query.h"

namespace mb::banking {

namespace msg = opening_messages;

namespace {

// Differences below one cent count as agreement.
constexpr Money kTolerance = Money::FromRaw(100);
// Marks the module's own writes to its datasets, which the user's edits may not make.
class Filling {
 public:
  // Saves the previous value, so a Filling nested inside another leaves the outer one's true in
  // place.
  explicit Filling(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  // Restores on scope exit, exceptions included, so a failed load cannot leave the datasets open
  // to unchecked edits.
  ~Filling() { flag_ = was_; }
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;

 private:
  bool& flag_;
  bool was_;
};

// A guard against a walk that never ends (a name with an absurd number of opening rows).
constexpr int64_t kMaxWalk = 1000000;

// Turns on every Include flag so that inactive, control, undeposited, net asset and fund-balancing
// accounts are all listed; callers mark the chart cache stale first.
accounts::TqxAccountListing EveryAccount(company::CompanyServices& services) {
  accounts::TqxAccountListing l(services.ChartOfAccountsCache(), services.CompanyDb(),
                                services.Definitions());
  l.IncludeInactive = true;
  l.IncludeBankControlAccounts = true;
  l.IncludeNonControlAccounts = true;
  l.IncludePayableControlAccounts = true;
  l.IncludeInKindControlAccounts = true;
  l.IncludeReceivableControlAccounts = true;
  l.IncludeUndeposited = true;
  l.IncludeNetAsset = true;
  l.IncludeFundBalancing = true;
  return l;
}

}  // namespace

// ---------------------------------------------------------------- general-ledger balances

TdmEnterOpeningBalances::TdmEnterOpeningBalances(company::CompanyServices& services)
    : services_(services) {
  // The key that SetDebit, SetCredit and DeleteAccount locate rows by.
  grid_.AddField("KAccountNumber", store::FieldType::Integer);
  grid_.AddField("AccountNumber", store::FieldType::Text, 60).displayLabel = "Account Number";
  grid_.AddField("AccountName", store::FieldType::Text, 200).displayLabel = "Account Name";
  // Signed edited balance: debit positive, credit negative; Modified and Save compare it with
  // StoredBalance, the value last read or saved.
  grid_.AddField("BeginningBalance", store::FieldType::Money);
  grid_.AddField("StoredBalance", store::FieldType::Money);
  grid_.AddField("DebitAmount", store::FieldType::Money).displayLabel = "Debit";
  grid_.AddField("CreditAmount", store::FieldType::Money).displayLabel = "Credit";
  grid_.Open();
  for (const char* f : {"KAccountNumber", "BeginningBalance", "StoredBalance"})
    grid_.FieldByName(f).visible = false;
  // The number and name columns are read-only in the grid: only the amounts are edited.
  grid_.FieldByName("DebitAmount").OnChange = [this](store::Field& f) {
    // settingSide_ stops the recursion: clearing CreditAmount fires its own handler, which would
    // otherwise clear this side and zero the balance. Loads set every column directly, so filling_
    // skips the handler.
    if (settingSide_ || filling_) return;
    settingSide_ = true;
    // For example, a 50.00 debit sets the balance to 50.00 and empties Credit; a cleared debit
    // gives zero.
    grid_.FieldByName("BeginningBalance").Set(Value(f.IsNull() ? Money() : f.AsMoney()));
    grid_.FieldByName("CreditAmount").Clear();
    settingSide_ = false;
  };
  grid_.FieldByName("CreditAmount").OnChange = [this](store::Field& f) {
    if (settingSide_ || filling_) return;
    settingSide_ = true;
    // For example, a 30.00 credit sets the balance to -30.00 and empties Debit.
    grid_.FieldByName("BeginningBalance").Set(Value(f.IsNull() ? Money() : -f.AsMoney()));
    grid_.FieldByName("DebitAmount").Clear();
    settingSide_ = false;
  };
  // Rows come from the chart only.
  grid_.BeforeInsert = [this](store::Dataset&) {
    // AbortError cancels the insert, so the user cannot add rows.
    if (!filling_) throw AbortError();
  };
  grid_.BeforeEdit = [this](store::Dataset&) {
    // Module writes pass while locked; user edits do not.
    if (!filling_ && Locked()) throw AbortError();
  };
  grid_.AfterPost = [this](store::Dataset&) {
    // Loads skip this and compute the totals once at the end instead.
    if (!filling_) ComputeTotals();
  };
}

Date TdmEnterOpeningBalances::AsOf() const { return services_.BooksClosedDate(); }

std::string TdmEnterOpeningBalances::Heading() const {
  return std::string(msg::kHeading) + AsOf().ToUs();
}

bool TdmEnterOpeningBalances::Locked() const {
  const std::string v = services_.Values().Get("LockOpeningBalances");
  // Any value other than empty, "0", "false" or "False" locks, so "FALSE" or "no" count as locked.
  return !v.empty() && v != "0" && v != "false" && v != "False";
}

void TdmEnterOpeningBalances::Load() {
  // Marked stale so the listing rereads balances that Save or other writers changed.
  services_.ChartOfAccountsCache().MarkStale();
  auto listing = EveryAccount(services_);
  const auto accounts = listing.Accounts();
  {
    store::ControlsDisabler quiet(grid_);
    Filling filling(filling_);
    grid_.EmptyTable();
    for (const auto& a : accounts) {
      const Money b = a.beginningBalance;
      // Positive balance goes to Debit, negative to Credit as a positive amount, zero leaves both
      // empty; for example -25.00 gives an empty Debit and a Credit of 25.00.
      grid_.AppendRecord({Value(a.handle), Value(a.accountNumberStr), Value(a.name), Value(b),
                          Value(b), b.IsZero() || b.IsNegative() ? Value() : Value(b),
                          b.IsNegative() ? Value(-b) : Value()});
    }
  }
  grid_.First();
  ComputeTotals();
}

void TdmEnterOpeningBalances::ComputeTotals() {
  Money debits, credits;
  const int nDebit = grid_.FieldByName("DebitAmount").Index();
  const int nCredit = grid_.FieldByName("CreditAmount").Index();
  for (int row = 0; row < grid_.RecordCount(); ++row) {
    const Value& d = grid_.ValueAt(row, nDebit);
    const Value& c = grid_.ValueAt(row, nCredit);
    // Empty cells are skipped; both totals come out positive, since credits are stored unsigned.
    if (!d.IsEmpty()) debits += d.AsMoney();
    if (!c.IsEmpty()) credits += c.AsMoney();
  }
  totalDebits_ = debits;
  totalCredits_ = credits;
  if (onTotalsChanged) onTotalsChanged();
}

// Returns false so callers can write return Refuse(...).
bool TdmEnterOpeningBalances::Refuse(std::string_view message) {
  services_.GetPrompts().Information(message);
  return false;
}

bool TdmEnterOpeningBalances::SetDebit(int64_t account, Money amount) {
  if (Locked()) return Refuse(msg::kGlLocked);
  grid_.CheckBrowseMode();
  if (!grid_.Locate("KAccountNumber", {Value(account)}))
    return Refuse(Sprintf("Account %d is not in the chart of accounts.", account));
  grid_.Edit();
  // The Set fires the Debit handler, which updates the balance and clears Credit; Post then
  // recomputes the totals through AfterPost.
  grid_.FieldByName("DebitAmount").Set(Value(amount));
  grid_.Post();
  return true;
}

bool TdmEnterOpeningBalances::SetCredit(int64_t account, Money amount) {
  if (Locked()) return Refuse(msg::kGlLocked);
  grid_.CheckBrowseMode();
  if (!grid_.Locate("KAccountNumber", {Value(account)}))
    return Refuse(Sprintf("Account %d is not in the chart of accounts.", account));
  grid_.Edit();
  grid_.FieldByName("CreditAmount").Set(Value(amount));
  grid_.Post();
  return true;
}

bool TdmEnterOpeningBalances::SetBalance(int64_t account, Money balance) {
  // The sign picks the side: -40.00 becomes SetCredit(account, 40.00).
  return balance.IsNegative() ? SetCredit(account, -balance) : SetDebit(account, balance);
}

bool TdmEnterOpeningBalances::Modified() {
  grid_.CheckBrowseMode();
  const int nNew = grid_.FieldByName("BeginningBalance").Index();
  const int nOld = grid_.FieldByName("StoredBalance").Index();
  for (int row = 0; row < grid_.RecordCount(); ++row)
    if (grid_.ValueAt(row, nNew).AsMoney() != grid_.ValueAt(row, nOld).AsMoney()) return true;
  return false;
}

bool TdmEnterOpeningBalances::Save() {
  if (Locked()) return Refuse(msg::kGlLocked);
  grid_.CheckBrowseMode();
  // An unbalanced grid only warns; the save still goes on.
  if (!RunningBalance().IsZero()) services_.GetPrompts().Warning(msg::kNotInBalance);
  // One entry per changed row; the map writes the updates in account number order.
  std::map<int64_t, Money> changed;  // in KAccountNumber order
  const int nKey = grid_.FieldByName("KAccountNumber").Index();
  const int nNew = grid_.FieldByName("BeginningBalance").Index();
  const int nOld = grid_.FieldByName("StoredBalance").Index();
  for (int row = 0; row < grid_.RecordCount(); ++row) {
    const Money now = grid_.ValueAt(row, nNew).AsMoney();
    if (now != grid_.ValueAt(row, nOld).AsMoney())
      changed[grid_.ValueAt(row, nKey).AsInteger()] = now;
  }
  if (!changed.empty()) {
    ProgressScope wait(services_.Context().progress, msg::kWait, static_cast<int>(changed.size()));
    store::Database& db = services_.CompanyDb();
    store::WriteScope w(db);
    for (const auto& [account, balance] : changed) {
      db.Execute(
          "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :a",
          {{"b", Value(balance)}, {"a", Value(account)}});
      wait.Step();
    }
    // All updates commit together in one write scope.
    w.Commit();
    // Marked stale so later listings see the new balances.
    services_.ChartOfAccountsCache().MarkStale();
  }
  // The grid now matches the books.
  store::ControlsDisabler quiet(grid_);
  Filling filling(filling_);
  // StoredBalance catches up with the saved values so Modified then reports false; filling_
  // bypasses the handlers and the lock check.
  for (const auto& [account, balance] : changed) {
    if (!grid_.Locate("KAccountNumber", {Value(account)})) continue;
    grid_.Edit();
    grid_.FieldByName("StoredBalance").Set(Value(balance));
    grid_.Post();
  }
  // True also when nothing changed.
  return true;
}

bool TdmEnterOpeningBalances::Lock() {
  if (Locked()) return Refuse(msg::kGlLocked);
  if (!services_.GetPrompts().YesNo(msg::kConfirmLockGl)) return false;
  // A refused save stops the lock, so balances are never locked unsaved.
  if (!Save()) return false;
  services_.LockOpeningBalances();
  return true;
}

bool TdmEnterOpeningBalances::DeleteAccount(int64_t account) {
  if (Locked()) return Refuse(msg::kGlLocked);
  grid_.CheckBrowseMode();
  if (!grid_.Locate("KAccountNumber", {Value(account)}))
    return Refuse(Sprintf("Account %d is not in the chart of accounts.", account));
  store::Database& db = services_.CompanyDb();
  store::Query q(db,
                 "SELECT \"Fund\", \"Cost Center 1\", \"Cost Center 2\", \"Cost Center 3\", "
                 "\"Object Code\", \"Sub Account\" FROM \"qxCOAInfo_V1\" WHERE "
                 "\"KAccountNumber\" = :a");
  q.SetParam("a", Value(account));
  q.Open();
  // The grid can still hold an account that the table no longer has.
  if (q.Eof()) return Refuse(Sprintf("Account %d is not in the chart of accounts.", account));
  accounts::AccountSegments segments;
  for (size_t i = 0; i < segments.handles.size(); ++i)
    segments.handles[i] =
        q.FieldAt(static_cast<int>(i)).IsNull() ? -1 : q.FieldAt(static_cast<int>(i)).AsInteger();
  q.Close();
  accounts::ChartWriter writer(db, services_.Definitions(), services_.GetPrompts());
  // An account with a beginning balance, journal rows or a budget stays.
  const bool inGrid = !grid_.FieldByName("BeginningBalance").AsMoney().IsZero();
  if (inGrid || !writer.CanDeleteAccount(segments)) return Refuse(msg::kAccountActivity);
  if (!services_.GetPrompts().YesNo(msg::kConfirmDelete)) return false;
  {
    store::WriteScope w(db);
    db.Execute("DELETE FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" = :a",
               {{"a", Value(account)}});
    w.Commit();
  }
  services_.ChartOfAccountsCache().MarkStale();
  // Located again because the grid row is removed only after the table delete commits.
  if (grid_.Locate("KAccountNumber", {Value(account)})) grid_.Delete();
  // Totals change because the removed row's amounts drop out.
  ComputeTotals();
  return true;
}

// ---------------------------------------------------------------- names' opening balances

TdmReconcileOpeningBalances::TdmReconcileOpeningBalances(company::CompanyServices& services,
                                                         OpeningKind kind)
    : services_(services), kind_(kind) {
  summary_.AddField("AccountNumber", store::FieldType::Text, 60).displayLabel = "Account Number";
  summary_.AddField("hAccountNumber", store::FieldType::Integer).visible = false;
  summary_.AddField("GLBalance", store::FieldType::Money).displayLabel = "GL Balance";
  // Titled by kind, as client or vendor balances.
  summary_.AddField("CVBalance", store::FieldType::Money).displayLabel =
      std::string(BalanceTitle());
  // GLBalance minus CVBalance, filled in by Load.
  summary_.AddField("OverUnder", store::FieldType::Money).displayLabel = "Over/Under";
  summary_.Open();
  drillDown_.AddField("Name", store::FieldType::Text, 100);
  drillDown_.AddField("Number", store::FieldType::Text, 12);
  drillDown_.AddField("AccountNumber", store::FieldType::Text, 60).displayLabel = "Account Number";
  drillDown_.AddField("OpeningBalance", store::FieldType::Money).displayLabel = "Opening Balance";
  drillDown_.AddField("hAccountNumber", store::FieldType::Integer).visible = false;
  drillDown_.AddField("hName", store::FieldType::Integer).visible = false;
  drillDown_.Open();
  // An account of 0 shows every row; any other shows only that account's rows.
  drillDown_.SetFilter([this](store::Dataset& d) {
    return drillAccount_ == 0 || d.FieldByName("hAccountNumber").AsInteger() == drillAccount_;
  });
  drillDown_.SetFiltered(true);
  // Both datasets are read-only to the user; only module writes under filling_ may insert or edit.
  for (auto* t : {&summary_, &drillDown_}) {
    t->BeforeInsert = [this](store::Dataset&) {
      if (!filling_) throw AbortError();
    };
    t->BeforeEdit = [this](store::Dataset&) {
      if (!filling_) throw AbortError();
    };
  }
}

std::string_view TdmReconcileOpeningBalances::Caption() const {
  return kind_ == OpeningKind::Receivables ? msg::kReceivablesCaption : msg::kPayablesCaption;
}

std::string_view TdmReconcileOpeningBalances::BalanceTitle() const {
  return kind_ == OpeningKind::Receivables ? msg::kClientBalances : msg::kVendorBalances;
}

// The account that opening rows post against and that lock-down is keyed by.
int64_t TdmReconcileOpeningBalances::PseudoAccount() const {
  return kind_ == OpeningKind::Receivables ? names::kClientOpeningAccount
                                           : names::kVendorOpeningAccount;
}

bool TdmReconcileOpeningBalances::CheckBeforeOpening() {
  store::Database& db = services_.CompanyDb();
  const bool receivables = kind_ == OpeningKind::Receivables;
  const char* table = receivables ? "qxReceivable_V1" : "qxVendor_V1";
  // The table is checked first so a missing table is not queried.
  const bool any =
      db.TableExists(table) &&
      !db.ScalarValue(std::string("SELECT 1 FROM \"") + table + "\" LIMIT 1").IsEmpty();
  if (any) return true;
  services_.GetPrompts().Information(receivables ? msg::kNoClients : msg::kNoVendors);
  return false;
}

void TdmReconcileOpeningBalances::Load() {
  const bool receivables = kind_ == OpeningKind::Receivables;
  const int controls = receivables ? accounts::kReceivablesRegister : accounts::kPayablesRegister;
  services_.ChartOfAccountsCache().MarkStale();
  auto listing = EveryAccount(services_);
  {
    store::ControlsDisabler quiet(summary_);
    Filling filling(filling_);
    summary_.EmptyTable();
    for (const auto& a : listing.Accounts()) {
      // Only non-super accounts that control this register enter the summary.
      if (a.controlsJournal != controls || a.superAccount) continue;
      // Payables flip the sign so a credit balance reads positive: a beginning balance of -500.00
      // shows as 500.00.
      const Money gl = receivables ? a.beginningBalance : -a.beginningBalance;
      // CV starts at zero, so Over/Under equals GL until the names are summed.
      summary_.AppendRecord(
          {Value(a.accountNumberStr), Value(a.handle), Value(gl), Value(Money()), Value(gl)});
    }
  }
  LoadNames();
  // Sum the names into their accounts.
  std::map<int64_t, Money> byAccount;
  const int nAcc = drillDown_.FieldByName("hAccountNumber").Index();
  const int nBal = drillDown_.FieldByName("OpeningBalance").Index();
  const int64_t keep = drillAccount_;
  // The drill filter is cleared so the sum covers every name, then restored.
  drillAccount_ = 0;
  drillDown_.Refilter();
  for (int row = 0; row < drillDown_.RecordCount(); ++row)
    byAccount[drillDown_.ValueAt(row, nAcc).AsInteger()] += drillDown_.ValueAt(row, nBal).AsMoney();
  drillAccount_ = keep;
  drillDown_.Refilter();
  store::ControlsDisabler quiet(summary_);
  Filling filling(filling_);
  for (summary_.First(); !summary_.Eof(); summary_.Next()) {
    // operator[] gives zero for an account without names, leaving its Over/Under at the full GL
    // amount.
    const Money cv = byAccount[summary_.FieldByName("hAccountNumber").AsInteger()];
    summary_.Edit();
    summary_.FieldByName("CVBalance").Set(Value(cv));
    // For example GL 1,000.00 and names 950.00 give 50.00 over.
    summary_.FieldByName("OverUnder").Set(Value(summary_.FieldByName("GLBalance").AsMoney() - cv));
    summary_.Post();
  }
  summary_.First();
}

void TdmReconcileOpeningBalances::LoadNames() {
  store::Database& db = services_.CompanyDb();
  const bool receivables = kind_ == OpeningKind::Receivables;
  store::ControlsDisabler quiet(drillDown_);
  Filling filling(filling_);
  drillDown_.EmptyTable();
  // Handles are shown as account number strings; a handle missing from the chart falls back to its
  // decimal digits.
  const auto& chart = services_.ChartOfAccountsCache().Entries(db, services_.Definitions(), false);
  std::map<int64_t, std::string> shown;
  for (const auto& e : chart) shown[e.handle] = e.accountNumberStr;
  auto shownOf = [&shown](int64_t h) {
    auto it = shown.find(h);
    return it == shown.end() ? std::to_string(h) : it->second;
  };
  const char* table = receivables ? "qxReceivable_V1" : "qxVendor_V1";
  if (db.TableExists(table)) {
    // v.* brings every per-type account and balance column, read below by name.
    std::string sql =
        "SELECT n.\"Pkey_Names\", n.\"Name\", n.\"Number\", v.* FROM \"qxName_V1\" n JOIN \"";
    sql += table;
    sql +=
        "\" v ON v.\"Fkey_Names\" = n.\"Pkey_Names\" WHERE n.\"Fkey_NameType\" = :t "
        "ORDER BY n.\"Number\", n.\"Pkey_Names\"";
    store::Query q(db, sql);
    q.SetParam("t", Value(receivables ? names::kClientName : names::kVendorName));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int64_t name = q.FieldByName("Pkey_Names").AsInteger();
      auto add = [&](std::string_view accountField, std::string_view balanceField) {
        const int64_t account = q.FieldByName(accountField).AsInteger();
        // A name without an account of this type adds no row.
        if (account == 0) return;
        drillDown_.AppendRecord(
            {q.FieldByName("Name").Get(), q.FieldByName("Number").Get(), Value(shownOf(account)),
             Value(q.FieldByName(balanceField).AsMoney()), Value(account), Value(name)});
      };
      if (receivables) {
        // The order the drill-down lists a client's accounts in.
        for (auto t : {names::rtRec, names::rtMedi, names::rtCandM, names::rtEdu}) {
          const auto& info = names::TReceivableTypeInfo::Of(t);
          add(info.AccountField(), info.OpeningBalanceField());
        }
      } else {
        // A vendor has one account and balance, so one row.
        add("FKey_AccountNumber_AP", "OpeningBalance");
      }
    }
  }
  drillDown_.Refilter();
  drillDown_.First();
}

void TdmReconcileOpeningBalances::DrillDownOn(int64_t account) {
  drillAccount_ = account;
  drillDown_.Refilter();
  drillDown_.First();
}

std::string TdmReconcileOpeningBalances::DrillDownCaption(int64_t account) {
  // Summary columns 1 and 0 hold the handle and the shown number; an unknown handle is shown as
  // its digits.
  std::string number = std::to_string(account);
  for (int row = 0; row < summary_.RecordCount(); ++row)
    if (summary_.ValueAt(row, 1).AsInteger() == account)
      number = summary_.ValueAt(row, 0).AsString();
  return Sprintf(std::string(msg::kDrillDown), number);
}

bool TdmReconcileOpeningBalances::CanLock() {
  // A forced lock skips the reconciliation check.
  if (forced_) return true;
  const int n = summary_.FieldByName("OverUnder").Index();
  for (int row = 0; row < summary_.RecordCount(); ++row)
    if (summary_.ValueAt(row, n).AsMoney().Abs() >= kTolerance) return false;
  return true;
}

bool TdmReconcileOpeningBalances::AlreadyLocked() {
  // Also counts as locked when any journal row already posts to the pseudo account on the side
  // Lock writes: credit for receivables, debit for payables.
  if (company::TLockDownManager(services_.CompanyDirectory()).IsLockedDown(PseudoAccount()))
    return true;
  const char* side =
      kind_ == OpeningKind::Receivables ? "FKey_AccountNumber_Credit" : "FKey_AccountNumber_Debit";
  return !services_.CompanyDb()
              .ScalarValue(
                  std::string("SELECT 1 FROM \"qxJournal_V1\" WHERE \"") + side + "\" = :a LIMIT 1",
                  {{"a", Value(PseudoAccount())}})
              .IsEmpty();
}

void TdmReconcileOpeningBalances::WriteOpeningRows(int64_t name, int64_t account, Money balance,
                                                   Date today) {
  store::Database& db = services_.CompanyDb();
  journal::JournalStore js(db);
  const bool receivables = kind_ == OpeningKind::Receivables;
  const Date opening = services_.BooksClosedDate();
  const int64_t user = services_.UserId().Value();
  auto shape = [&](journal::JournalRow& r, Money amount) {
    r.Amount = amount;
    // Receivables debit the account and credit the pseudo account; payables do the reverse.
    r.FKey_AccountNumber_Debit = receivables ? account : PseudoAccount();
    r.FKey_AccountNumber_Credit = receivables ? PseudoAccount() : account;
    // Dated at the books-closed date but stamped as posted and modified today.
    r.DateOfTransaction = opening;
    r.DateOriginallyPosted = today;
    r.DateLastModified = today;
    r.FKey_UserId_PostedBy = user;
    r.FKey_UserId_ModifiedBy = user;
    r.Reference = std::string(msg::kReference);
    r.Description = std::string(msg::kDescription);
    r.Fkey_Name = name;
    r.Hkey_JournalClass = journal::JrnlClassNumber(receivables ? journal::TJrnlEnum::jeARBILL
                                                               : journal::TJrnlEnum::jeAPBILL);
    r.Fkey_Journal = 0;
    r.FKey_Trans = 0;
  };
  // The name's earlier rows in the account, read whole before any is rewritten.
  std::vector<journal::JournalRow> taken;
  {
    // Rows on either side of the account, dated on or before the opening date, in key order.
    store::Query q(db, std::string("SELECT ") + std::string(journal::JournalColumns()) +
                           " FROM \"qxJournal_V1\" WHERE \"Fkey_Name\" = :n AND "
                           "(\"FKey_AccountNumber_Debit\" = :a OR \"FKey_AccountNumber_Credit\" "
                           "= :a) AND \"DateOfTransaction\" <= :d ORDER BY \"Pkey_Journal\"");
    q.SetParam("n", Value(name));
    q.SetParam("a", Value(account));
    q.SetParam("d", Value(opening));
    q.Open();
    int64_t walked = 0;
    for (; !q.Eof(); q.Next()) {
      if (++walked > kMaxWalk) throw Error(std::string(msg::kBlewLoop));
      journal::JournalRow r;
      // Only the keys and amount are kept; shape overwrites every other field.
      r.Pkey_Journal = q.FieldByName("Pkey_Journal").AsInteger();
      r.Key_Transaction = q.FieldByName("Key_Transaction").AsInteger();
      r.Amount = q.FieldByName("Amount").AsMoney();
      taken.push_back(r);
    }
  }
  Money remaining = balance;
  for (journal::JournalRow& r : taken) {
    Money amount;
    // Each earlier row keeps its amount while it fits; the first that doesn't takes what is left,
    // and later rows get zero. For balance 100.00 and rows 30, 50, 40: 30, 50, then 20. A negative
    // balance goes whole to the first row.
    if (remaining > Money() && r.Amount > Money() && r.Amount <= remaining) {
      amount = r.Amount;
      remaining -= r.Amount;
    } else {
      amount = remaining;
      remaining = Money();
    }
    shape(r, amount);
    // Rewritten whole (the posted-by fields too), keeping the row's and transaction's handles.
    js.DeleteRow(r.Pkey_Journal);
    js.Insert(r);
  }
  // No new row when the earlier rows absorbed the balance, or when the balance is zero.
  if (remaining.IsZero()) return;
  journal::JournalRow r;
  // Only a balance beyond the earlier rows gets a fresh row and transaction; 200.00 over rows of
  // 30 and 50 adds a row of 120.00.
  r.Pkey_Journal = js.NewRowKeys(1);
  r.Key_Transaction = js.NewTransactionHandle();
  shape(r, remaining);
  js.Insert(r);
}

bool TdmReconcileOpeningBalances::Lock() {
  Prompts& prompts = services_.GetPrompts();
  if (!prompts.YesNo(msg::kConfirmLockNames)) return false;
  // Read again: another running copy may have changed a balance since the screen showed it.
  Load();
  if (!CanLock()) {
    prompts.Information(msg::kNotReconciled);
    return false;
  }
  // One balance per name and account: a client whose two receivable types share an
  // account has both balances in that account.
  std::vector<std::pair<std::pair<int64_t, int64_t>, Money>> rows;
  std::map<std::pair<int64_t, int64_t>, size_t> at;
  const int64_t keep = drillAccount_;
  // The drill filter is cleared so every name is walked, then restored.
  DrillDownOn(0);
  for (drillDown_.First(); !drillDown_.Eof(); drillDown_.Next()) {
    const std::pair key{drillDown_.FieldByName("hName").AsInteger(),
                        drillDown_.FieldByName("hAccountNumber").AsInteger()};
    const Money b = drillDown_.FieldByName("OpeningBalance").AsMoney();
    auto it = at.find(key);
    if (it == at.end()) {
      at[key] = rows.size();
      rows.emplace_back(key, b);
    } else {
      rows[it->second].second += b;
    }
  }
  DrillDownOn(keep);
  const Date today = clock();
  try {
    store::Database& db = services_.CompanyDb();
    ProgressScope progress(services_.Context().progress, msg::kWait, static_cast<int>(rows.size()));
    // Every name's rows are written in one scope that commits only after the last.
    store::WriteScope w(db);
    for (const auto& [key, balance] : rows) {
      WriteOpeningRows(key.first, key.second, balance, today);
      progress.Step();
    }
    w.Commit();
  } catch (const AbortError&) {
    return false;
  } catch (const Error& e) {
    prompts.Error(e.what());
    return false;
  }
  // Locked down only after the rows have committed.
  company::TLockDownManager(services_.CompanyDirectory()).LockDown(PseudoAccount());
  // lockedHere_ lets CanClose close without asking.
  lockedHere_ = true;
  if (onLocked) onLocked();
  return true;
}

bool TdmReconcileOpeningBalances::CanClose() {
  if (lockedHere_) return true;
  return services_.GetPrompts().YesNo(msg::kConfirmQuit);
}

}  // namespace mb::banking
