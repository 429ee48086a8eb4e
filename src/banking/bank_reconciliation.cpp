/*
 * Keeps the bank reconciliation of one company's books. It upgrades the transaction-info table to
 * separate debit and credit clearing columns, lists bank accounts, and for one account and
 * statement date loads the uncleared journal transactions and outstanding items of each side. It
 * holds the user's ticks in memory next to the stored ones and works out the reconciliation
 * figures. Load must come before the ticking calls. Leave stores ticks without clearing anything,
 * Finish stamps cleared dates for the statement, and UndoLast removes the latest stamp again.
 * TdmInTransit adds, edits and deletes the outstanding items in InTransitHistory, which the
 * reconciliation reads next to the journal.
 */
#include "banking/bank_reconciliation.h"

#include <algorithm>
#include <map>

#include "accounts/account_listing.h"
#include "company/company_services.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "store/database.h"
#include "store/key_counters.h"
#include "store/schema.h"
#include "store/statement.h"
#include "store/upgrade.h"

namespace mb::banking {

namespace msg = reconcile_messages;
using store::FieldType;
using store::Statement;

namespace {

// Transactions of this journal class are listed even when they are dated on or before the books'
// closed date. Everything else must be dated after it.
constexpr int64_t kCheckClass = 811000;  // jeCDCHECK

// The stored form of a cleared date and back.
DateTime StoredCleared(Date statementDate) {
  // Cleared dates are stored shifted by kClearedOffsetMonths, and every read of a stored date
  // shifts it back the same way.
  return DateTime::FromDate(statementDate.AddMonths(kClearedOffsetMonths));
}
Date FromStoredDate(Date stored) {
  // An empty stored date stays empty instead of being shifted.
  return stored.IsEmpty() ? Date() : stored.AddMonths(-kClearedOffsetMonths);
}

// A stored date or time stamp read from an expression column (MAX(...)); empty when none.
Date StoredDateOf(const Value& raw) {
  // MAX over a date column comes back as text, which may hold a full time stamp or just a date.
  // Both forms are tried, and anything else counts as none.
  if (raw.IsEmpty()) return Date();
  const std::string text = raw.AsString();
  if (text.empty()) return Date();
  if (auto dt = DateTime::Parse(text)) return dt->DatePart();
  if (auto d = Date::Parse(text)) return *d;
  return Date();
}

void RecordStep(store::Database& books, std::string_view step, std::string_view version) {
  // The log table is created first, so the very first upgrade can record its step.
  schema::CreateTableIfNeeded(&books, schema::kUpgradeLog);
  books.Execute(
      "INSERT OR REPLACE INTO \"qxUpgradeLog\" (\"Step\", \"Version\", \"Applied\") "
      "VALUES (:step, :version, :applied)",
      {{"step", Value(std::string(step))},
       {"version", Value(std::string(version))},
       {"applied", Value(DateTime::Now())}});
}

// An empty cleared-date test that holds for NULL and for an empty text.
std::string EmptyTest(std::string_view column) {
  // For example, EmptyTest("i.x") gives "COALESCE(i.x, '') = ''".
  return "COALESCE(" + std::string(column) + ", '') = ''";
}

}  // namespace

void UpgradeClearingFields(store::Database& books, std::string_view programVersion) {
  // The upgrade is needed while the debit clearing column is missing or the old single DateCleared
  // column is still present.
  const auto needed = [&] {
    if (!books.TableExists(schema::kTransInfo)) return false;
    return !books.FieldExists(schema::kTransInfo, "DebitDateCleared") ||
           books.FieldExists(schema::kTransInfo, "DateCleared");
  };
  if (!needed()) return;
  store::WriteScope scope(books);
  books.ForgetDefinitions();
  // Checked again inside the write scope with the schema cache cleared, so an upgrade finished by
  // another writer in the meantime is seen and skipped.
  if (!needed()) return;
  // All four columns are added together, so the presence of DebitDateCleared stands for all of
  // them.
  if (!books.FieldExists(schema::kTransInfo, "DebitDateCleared")) {
    books.AddField(schema::kTransInfo, {"DebitDateCleared", FieldType::DateTime});
    books.AddField(schema::kTransInfo, {"DebitIsCleared", FieldType::Boolean});
    books.AddField(schema::kTransInfo, {"CreditDateCleared", FieldType::DateTime});
    books.AddField(schema::kTransInfo, {"CreditIsCleared", FieldType::Boolean});
  }
  if (books.FieldExists(schema::kTransInfo, "DateCleared")) {
    books.Execute("ALTER TABLE \"qxJournalTransInfo_V1\" DROP COLUMN \"DateCleared\"");
    if (books.FieldExists(schema::kTransInfo, "IsCleared"))
      books.Execute("ALTER TABLE \"qxJournalTransInfo_V1\" DROP COLUMN \"IsCleared\"");
  }
  // Clears the cached definitions again, so later FieldExists calls see the new columns.
  books.ForgetDefinitions();
  RecordStep(books, kClearingFieldsStep, programVersion);
  scope.Commit();
}

void RunReconciliationStartup(company::CompanyServices& services) {
  if (!services.CompanyOpen()) return;
  IniFile vcf = services.VersionFile();
  const std::string stored = vcf.ReadString("Versions", "MainForm");
  const std::string current = services.Context().programVersion;
  // The current version is written before the check, so the upgrade is triggered only once by a
  // version change. A company with no stored version, such as a new one, skips it.
  vcf.WriteString("Versions", "MainForm", current);
  // Versions compare part by part as numbers: "1.0.1.4" is below "1.0.1.321".
  if (!stored.empty() && store::CompareVersions(stored, kClearingFieldsVersion) < 0)
    UpgradeClearingFields(services.CompanyDb(), current);
}

std::string ArchiveStem(Date statementDate, std::string_view accountText) {
  std::string safe;
  // Control characters, DEL and the characters not allowed in file names become '_'. For example,
  // "1000:Checking" gives "QXBR_<mmddyy>[1000_Checking]".
  for (const unsigned char c : accountText) {
    const bool bad = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' ||
                     c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
    safe.push_back(bad ? '_' : static_cast<char>(c));
  }
  return "QXBR_" + statementDate.Format("mmddyy") + "[" + safe + "]";
}

// --- TdmReconcileBankAccount ---

TdmReconcileBankAccount::TdmReconcileBankAccount(company::CompanyServices& services)
    : services_(services), books_(services.CompanyDb()) {
  if (!services_.CompanyOpen()) throw Error("No company is open.");
  // Runs the clearing-column upgrade here as well, so the reconciliation can rely on the new
  // columns whatever the startup step did.
  UpgradeClearingFields(books_, services_.Context().programVersion);
  schema::CreateTableIfNeeded(&books_, schema::kTransInfo);
}

const std::vector<ReconAccount>& TdmReconcileBankAccount::Accounts() {
  // The flag is set before loading, so a company without definitions also caches an empty list.
  // Later calls return the cached list.
  if (accountsLoaded_) return accounts_;
  accountsLoaded_ = true;
  accounts_.clear();
  if (!services_.HasDefinitions()) return accounts_;
  accounts::TqxAccountListing listing(services_.ChartOfAccountsCache(), books_,
                                      services_.Definitions());
  listing.IncludeBankControlAccounts = true;
  for (const accounts::ChartEntry& e : listing.Accounts())
    accounts_.push_back({e.handle, e.accountNumberStr, accounts::TqxAccountListing::ListText(e),
                         e.beginningBalance});
  return accounts_;
}

const ReconAccount* TdmReconcileBankAccount::FindAccount(int64_t handle) {
  for (const ReconAccount& a : Accounts())
    if (a.handle == handle) return &a;
  return nullptr;
}

const ReconAccount* TdmReconcileBankAccount::FindAccount(std::string_view text) {
  const auto digits = [](std::string_view s) {
    std::string out;
    for (char c : s)
      if (c >= '0' && c <= '9') out.push_back(c);
    return out;
  };
  // Matches an exact account number, the list text ignoring case, or the same digits. For example,
  // "10-00" finds account "1000". The first account in list order that matches wins, and an entry
  // with no digits never matches by digits.
  const std::string want = Trim(text), wantDigits = digits(want);
  for (const ReconAccount& a : Accounts())
    if (a.accountNumber == want || EqualsNoCase(a.listText, want) ||
        (!wantDigits.empty() && digits(a.accountNumber) == wantDigits))
      return &a;
  return nullptr;
}

const ReconAccount* TdmReconcileBankAccount::CurrentAccount() { return FindAccount(account_); }

void TdmReconcileBankAccount::Load(int64_t account, Date statementDate) {
  // Switching accounts drops all ticks. For the same account, LoadLists carries unsaved ticks
  // over.
  if (account != account_) {
    deposits_.clear();
    checks_.clear();
  }
  account_ = account;
  statementDate_ = statementDate;
  LoadLists();
}

void TdmReconcileBankAccount::SetStatementDate(Date statementDate) {
  statementDate_ = statementDate;
  LoadLists();
}

void TdmReconcileBankAccount::LoadLists() {
  // Ticks not yet stored survive a reload.
  std::map<int64_t, bool> pending;
  // Collects ticks that differ from the stored ones, keyed by handle, and puts them back onto the
  // reloaded items with the same handle.
  for (const auto* list : {&deposits_, &checks_})
    for (const ReconItem& i : *list)
      if (i.ticked != i.storedTick) pending[i.handle] = i.ticked;
  deposits_.clear();
  checks_.clear();
  startingBalance_ = Money();
  // With no account the lists stay empty and the starting balance stays zero.
  if (account_ == 0) return;
  deposits_ = LoadSide(ReconSide::Deposits);
  checks_ = LoadSide(ReconSide::Checks);
  for (auto* list : {&deposits_, &checks_})
    for (ReconItem& i : *list)
      if (auto it = pending.find(i.handle); it != pending.end()) i.ticked = it->second;
  LoadStartingBalance();
}

std::vector<ReconItem> TdmReconcileBankAccount::LoadSide(ReconSide side) {
  // Deposits are journal rows debiting the account; checks are rows crediting it.
  const bool debit = side == ReconSide::Deposits;
  const std::string accountField = debit ? "FKey_AccountNumber_Debit" : "FKey_AccountNumber_Credit";
  const std::string dateField = debit ? "\"DebitDateCleared\"" : "\"CreditDateCleared\"";
  const std::string flagField = debit ? "\"DebitIsCleared\"" : "\"CreditIsCleared\"";
  std::vector<ReconItem> out;
  // An empty statement date gives no items.
  if (statementDate_.IsEmpty()) return out;
  // Transactions with a row on the side, dated up to the statement date, not cleared on it.
  Statement s(books_,
              "SELECT j.\"Key_Transaction\", MIN(j.\"DateOfTransaction\"), MIN(j.\"Reference\"), "
              "MIN(j.\"Hkey_JournalClass\"), MIN(j.\"Fkey_Name\"), SUM(j.\"Amount\"), "
              "MAX(i.\"Memo\"), MAX(COALESCE(i." +
                  flagField +
                  ", 0)) "
                  "FROM \"qxJournal_V1\" j LEFT JOIN \"qxJournalTransInfo_V1\" i "
                  "ON i.\"hThisTransaction\" = j.\"Key_Transaction\" "
                  "WHERE j.\"" +
                  accountField + "\" = :account AND j.\"DateOfTransaction\" <= :statement AND " +
                  EmptyTest("i." + dateField) +
                  " AND (j.\"DateOfTransaction\" > :closed OR j.\"Hkey_JournalClass\" = :check) "
                  "GROUP BY j.\"Key_Transaction\" "
                  "ORDER BY MIN(j.\"DateOfTransaction\"), MIN(j.\"Reference\"), "
                  "j.\"Key_Transaction\"");
  // The LEFT JOIN keeps transactions that have no info row yet; they count as unticked and
  // uncleared. Several journal rows of one transaction on the same side are summed into a single
  // item.
  s.Bind("account", Value(account_));
  s.Bind("statement", Value(statementDate_));
  s.Bind("closed", Value(services_.BooksClosedDate()));
  s.Bind("check", Value(kCheckClass));
  // Payee names are looked up once per name handle for each call; a name that is not found is
  // cached as empty text.
  std::map<int64_t, std::string> names;
  while (s.Step()) {
    ReconItem item;
    item.handle = s.ColumnInt(0);
    item.date = s.Column(1, FieldType::Date).AsDate();
    item.reference = s.ColumnRaw(2).AsString();
    item.journalClass = s.ColumnInt(3);
    const int64_t name = s.ColumnInt(4);
    item.amount = Money::FromRaw(s.ColumnInt(5));
    item.memo = s.ColumnRaw(6).AsString();
    item.ticked = item.storedTick = s.ColumnInt(7) != 0;
    if (name > 0) {
      auto it = names.find(name);
      if (it == names.end()) {
        const Value n = books_.ScalarValue(
            "SELECT \"Name\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h", {{"h", Value(name)}});
        it = names.emplace(name, n.IsEmpty() ? std::string() : n.AsString()).first;
      }
      item.payee = it->second;
    }
    out.push_back(std::move(item));
  }
  // The open outstanding items of the side follow.
  if (books_.TableExists(schema::kInTransit)) {
    Statement t(books_,
                "SELECT \"hInTransit\", \"DateOfTransaction\", \"Reference\", \"PayeeName\", "
                "\"Amount\", COALESCE(\"IsInClearing\", 0) FROM \"InTransitHistory\" "
                "WHERE \"hAccount\" = :account AND \"hInTransitType\" = :type AND " +
                    EmptyTest("\"DateCleared\"") +
                    " ORDER BY \"DateOfTransaction\", \"Reference\", \"hInTransit\"");
    t.Bind("account", Value(account_));
    t.Bind("type", Value(debit ? kInTransitDeposit : kInTransitCheck));
    while (t.Step()) {
      ReconItem item;
      item.inTransit = true;
      item.handle = t.ColumnInt(0);
      item.date = t.Column(1, FieldType::Date).AsDate();
      item.reference = t.ColumnRaw(2).AsString();
      item.payee = t.ColumnRaw(3).AsString();
      item.amount = Money::FromRaw(t.ColumnInt(4));
      item.ticked = item.storedTick = t.ColumnInt(5) != 0;
      out.push_back(std::move(item));
    }
  }
  return out;
}

void TdmReconcileBankAccount::LoadStartingBalance() {
  const ReconAccount* a = CurrentAccount();
  // Starts from the account's beginning balance, or zero when the account is not in the list, then
  // adds cleared debits and subtracts cleared credits.
  Money balance = a ? a->beginningBalance : Money();
  const auto sum = [&](std::string_view accountField, std::string_view dateField) {
    const Value v = books_.ScalarValue(
        "SELECT SUM(j.\"Amount\") FROM \"qxJournal_V1\" j JOIN \"qxJournalTransInfo_V1\" i "
        "ON i.\"hThisTransaction\" = j.\"Key_Transaction\" WHERE j.\"" +
            std::string(accountField) + "\" = :account AND NOT " +
            EmptyTest("i.\"" + std::string(dateField) + "\""),
        {{"account", Value(account_)}});
    return v.IsEmpty() ? Money() : Money::FromRaw(v.AsInteger());
  };
  balance += sum("FKey_AccountNumber_Debit", "DebitDateCleared");
  balance -= sum("FKey_AccountNumber_Credit", "CreditDateCleared");
  // Outstanding items predate the books: the beginning balance already counts them, while
  // the bank had not. Until they clear, the bank's balance differs from it by them.
  if (books_.TableExists(schema::kInTransit)) {
    Statement t(books_,
                "SELECT \"hInTransitType\", SUM(\"Amount\") FROM \"InTransitHistory\" "
                "WHERE \"hAccount\" = :account AND " +
                    EmptyTest("\"DateCleared\"") + " GROUP BY \"hInTransitType\"");
    t.Bind("account", Value(account_));
    while (t.Step()) {
      const Money m = Money::FromRaw(t.ColumnInt(1));
      // Uncleared outstanding checks are added back and uncleared deposits in transit are taken
      // off. For example, a beginning balance of 1000 that already deducts an outstanding check of
      // 200 gives a starting balance of 1200 until the check clears.
      if (t.ColumnInt(0) == kInTransitCheck) balance += m;
      if (t.ColumnInt(0) == kInTransitDeposit) balance -= m;
    }
  }
  startingBalance_ = balance;
}

const ReconItem* TdmReconcileBankAccount::Find(int64_t handle) const {
  // Deposits are searched first, so a handle present on both sides returns the deposit.
  for (const auto* list : {&deposits_, &checks_})
    for (const ReconItem& i : *list)
      if (i.handle == handle) return &i;
  return nullptr;
}

bool TdmReconcileBankAccount::Tick(int64_t handle, bool ticked, std::optional<ReconSide> side) {
  bool found = false;
  // Without a side, every item with the handle in both lists is set. The result tells whether any
  // item matched.
  for (const ReconSide s : {ReconSide::Deposits, ReconSide::Checks}) {
    if (side && *side != s) continue;
    for (ReconItem& i : s == ReconSide::Deposits ? deposits_ : checks_)
      if (i.handle == handle) {
        i.ticked = ticked;
        found = true;
      }
  }
  return found;
}

bool TdmReconcileBankAccount::Tick(ReconSide side, size_t index, bool ticked) {
  auto& list = side == ReconSide::Deposits ? deposits_ : checks_;
  // An index past the end of the list is refused and changes nothing.
  if (index >= list.size()) return false;
  list[index].ticked = ticked;
  return true;
}

void TdmReconcileBankAccount::MarkAll(ReconSide side, bool ticked) {
  for (ReconItem& i : side == ReconSide::Deposits ? deposits_ : checks_) i.ticked = ticked;
}

bool TdmReconcileBankAccount::Modified() const {
  for (const auto* list : {&deposits_, &checks_})
    for (const ReconItem& i : *list)
      if (i.ticked != i.storedTick) return true;
  return false;
}

ReconFigures TdmReconcileBankAccount::Figures() const {
  ReconFigures f;
  f.startingBalance = startingBalance_;
  for (const ReconItem& i : deposits_) {
    f.depositsOpen += i.amount;
    if (i.ticked) f.depositsMarked += i.amount;
  }
  for (const ReconItem& i : checks_) {
    f.creditsOpen += i.amount;
    if (i.ticked) f.checksMarked += i.amount;
  }
  // Worked through: start 1000, deposits 300 with 200 ticked, checks 150 with 100 ticked, and a
  // statement balance of 1100. That gives registerEnding 1150, outstanding checks 50 and deposits
  // in transit 100. Adjusted is 1100 − 50 + 100 = 1150, so the difference is 0.
  f.registerEnding = f.startingBalance + f.depositsOpen - f.creditsOpen;
  f.outstandingChecks = f.creditsOpen - f.checksMarked;
  f.depositsInTransit = f.depositsOpen - f.depositsMarked;
  f.statementBalance = statementBalance_;
  f.adjustedRegister = statementBalance_ - f.outstandingChecks + f.depositsInTransit;
  f.difference = f.adjustedRegister - f.registerEnding;
  return f;
}

Date TdmReconcileBankAccount::LastReconciled() {
  if (account_ == 0) return Date();
  Date last;
  // Takes the latest stored cleared date on either side among transactions touching the account,
  // then among its outstanding items, and shifts it back to a statement date.
  for (const auto& [accountField, dateField] :
       {std::pair{"FKey_AccountNumber_Debit", "DebitDateCleared"},
        std::pair{"FKey_AccountNumber_Credit", "CreditDateCleared"}}) {
    const Value v = books_.ScalarValue(
        std::string("SELECT MAX(i.\"") + dateField +
            "\") FROM \"qxJournalTransInfo_V1\" i WHERE i.\"hThisTransaction\" IN "
            "(SELECT j.\"Key_Transaction\" FROM \"qxJournal_V1\" j WHERE j.\"" +
            accountField + "\" = :account)",
        {{"account", Value(account_)}});
    last = std::max(last, StoredDateOf(v));
  }
  if (books_.TableExists(schema::kInTransit)) {
    const Value v = books_.ScalarValue(
        "SELECT MAX(\"DateCleared\") FROM \"InTransitHistory\" WHERE \"hAccount\" = :account",
        {{"account", Value(account_)}});
    last = std::max(last, StoredDateOf(v));
  }
  return FromStoredDate(last);
}

void TdmReconcileBankAccount::SaveTicks(bool finishing) {
  // Every item cleared in this save gets the same stamp, built from the statement date.
  const Value stamp = Value(StoredCleared(statementDate_));
  for (const ReconSide side : {ReconSide::Deposits, ReconSide::Checks}) {
    const bool debit = side == ReconSide::Deposits;
    const std::string flag = debit ? "\"DebitIsCleared\"" : "\"CreditIsCleared\"";
    const std::string date = debit ? "\"DebitDateCleared\"" : "\"CreditDateCleared\"";
    for (const ReconItem& i : Items(side)) {
      // Outstanding items store only their tick here, and only when it changed; their cleared date
      // is set after the loop.
      if (i.inTransit) {
        if (i.ticked != i.storedTick)
          books_.Execute(
              "UPDATE \"InTransitHistory\" SET \"IsInClearing\" = :t WHERE \"hInTransit\" = :h",
              {{"t", Value(i.ticked)}, {"h", Value(i.handle)}});
        continue;
      }
      // Makes sure the transaction has an info row, so the UPDATEs below have a row to change.
      books_.Execute(
          "INSERT INTO \"qxJournalTransInfo_V1\" (\"hThisTransaction\") SELECT :h WHERE NOT "
          "EXISTS (SELECT 1 FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = :h)",
          {{"h", Value(i.handle)}});
      if (i.ticked != i.storedTick)
        books_.Execute("UPDATE \"qxJournalTransInfo_V1\" SET " + flag +
                           " = :t WHERE \"hThisTransaction\" = :h",
                       {{"t", Value(i.ticked)}, {"h", Value(i.handle)}});
      // Only an empty cleared date is set, so a transaction cleared by an earlier statement keeps
      // its first date.
      if (finishing && i.ticked)
        books_.Execute("UPDATE \"qxJournalTransInfo_V1\" SET " + date +
                           " = :d WHERE \"hThisTransaction\" = :h AND " + EmptyTest(date),
                       {{"d", stamp}, {"h", Value(i.handle)}});
    }
  }
  // Runs after the ticks are written, so outstanding items ticked in this save are included. It
  // also clears any earlier-ticked uncleared item of the account that is not in the current lists.
  if (finishing && books_.TableExists(schema::kInTransit))
    books_.Execute(
        "UPDATE \"InTransitHistory\" SET \"DateCleared\" = :d WHERE \"IsInClearing\" = 1 AND "
        "\"hAccount\" = :account AND " +
            EmptyTest("\"DateCleared\""),
        {{"d", Value(statementDate_.AddMonths(kClearedOffsetMonths))},
         {"account", Value(account_)}});
}

void TdmReconcileBankAccount::Leave() {
  if (account_ == 0) return;
  store::WriteScope scope(books_);
  SaveTicks(false);
  scope.Commit();
  // Stored ticks are brought up to date only after the commit, so if the save throws, Modified
  // still reports the edits.
  for (auto* list : {&deposits_, &checks_})
    for (ReconItem& i : *list) i.storedTick = i.ticked;
}

bool TdmReconcileBankAccount::Finish(const std::function<void()>& archive) {
  Prompts& prompts = services_.GetPrompts();
  if (account_ == 0) {
    prompts.Error(msg::kNoBankAccount, msg::kCaption);
    return false;
  }
  if (statementDate_.IsEmpty()) {
    prompts.Error(msg::kNoStatementDate, msg::kCaption);
    return false;
  }
  const Date last = LastReconciled();
  // A statement on the same date as the last reconciliation is allowed; only an earlier one is
  // refused.
  if (!last.IsEmpty() && statementDate_ < last) {
    prompts.Error(std::string(msg::kMustBeAfter) + last.ToUs(), msg::kCaption);
    return false;
  }
  {
    store::WriteScope scope(books_);
    SaveTicks(true);
    // The archive runs inside the same write scope, before Commit.
    if (archive) archive();
    scope.Commit();
  }
  for (auto* list : {&deposits_, &checks_})
    for (ReconItem& i : *list) i.storedTick = i.ticked;
  // Reloads so the newly cleared items drop out of the lists and move into the starting balance.
  LoadLists();
  return true;
}

bool TdmReconcileBankAccount::UndoLast() {
  Prompts& prompts = services_.GetPrompts();
  const Date last = LastReconciled();
  if (last.IsEmpty()) {
    prompts.Information(msg::kNothingToUndo, msg::kCaption);
    return false;
  }
  const ReconAccount* a = CurrentAccount();
  if (!prompts.YesNo(Sprintf(msg::kUndoQuestion, last.ToUs(), a ? a->accountNumber : ""),
                     msg::kCaption))
    return false;
  // Uses the stored form of the date, because that is how SaveTicks wrote it.
  const Date storedDate = last.AddMonths(kClearedOffsetMonths);
  {
    store::WriteScope scope(books_);
    // Only the cleared dates are removed. The cleared flags stay set, so the undone items come
    // back ticked on reload.
    for (const auto& [accountField, dateField] :
         {std::pair{"FKey_AccountNumber_Debit", "DebitDateCleared"},
          std::pair{"FKey_AccountNumber_Credit", "CreditDateCleared"}}) {
      // Compared by the day: a time stamp written by another program may carry a time.
      books_.Execute(std::string("UPDATE \"qxJournalTransInfo_V1\" SET \"") + dateField +
                         "\" = NULL WHERE substr(\"" + dateField +
                         "\", 1, 10) = :d AND \"hThisTransaction\" IN (SELECT "
                         "j.\"Key_Transaction\" FROM \"qxJournal_V1\" j WHERE j.\"" +
                         accountField + "\" = :account)",
                     {{"d", Value(storedDate.Format("yyyy-mm-dd"))}, {"account", Value(account_)}});
    }
    if (books_.TableExists(schema::kInTransit))
      books_.Execute(
          "UPDATE \"InTransitHistory\" SET \"DateCleared\" = NULL WHERE substr(\"DateCleared\", "
          "1, 10) = :d AND \"hAccount\" = :account",
          {{"d", Value(storedDate.Format("yyyy-mm-dd"))}, {"account", Value(account_)}});
    scope.Commit();
  }
  LoadLists();
  prompts.Information(msg::kUndone, msg::kCaption);
  return true;
}

// --- TdmInTransit ---

TdmInTransit::TdmInTransit(company::CompanyServices& services)
    : services_(services), books_(services.CompanyDb()) {
  if (!services_.CompanyOpen()) throw Error("No company is open.");
  // The table is created under a write scope only when it is missing.
  if (!books_.TableExists(schema::kInTransit)) {
    store::WriteScope scope(books_);
    schema::CreateTableIfNeeded(&books_, schema::kInTransit);
    scope.Commit();
  }
}

namespace {
// Column positions follow kItemColumns. The cleared date is shifted back from its stored form.
InTransitItem ReadItem(Statement& s) {
  InTransitItem i;
  i.handle = s.ColumnInt(0);
  i.type = static_cast<int>(s.ColumnInt(1));
  i.account = s.ColumnInt(2);
  i.reference = s.ColumnRaw(3).AsString();
  i.payee = s.ColumnRaw(4).AsString();
  i.date = s.Column(5, FieldType::Date).AsDate();
  i.amount = Money::FromRaw(s.ColumnInt(6));
  i.inClearing = s.ColumnInt(7) != 0;
  i.dateCleared = FromStoredDate(s.Column(8, FieldType::Date).AsDate());
  return i;
}
constexpr const char* kItemColumns =
    "SELECT \"hInTransit\", \"hInTransitType\", \"hAccount\", \"Reference\", \"PayeeName\", "
    "\"DateOfTransaction\", \"Amount\", COALESCE(\"IsInClearing\", 0), \"DateCleared\" "
    "FROM \"InTransitHistory\" ";
}  // namespace

// Lists the account's items of one type that have no cleared date, in date, reference and handle
// order.
std::vector<InTransitItem> TdmInTransit::OpenItems(int64_t account, int type) {
  std::vector<InTransitItem> out;
  Statement s(books_, std::string(kItemColumns) +
                          "WHERE \"hAccount\" = :a AND \"hInTransitType\" = :t AND " +
                          EmptyTest("\"DateCleared\"") +
                          " ORDER BY \"DateOfTransaction\", \"Reference\", \"hInTransit\"");
  s.Bind("a", Value(account));
  s.Bind("t", Value(type));
  while (s.Step()) out.push_back(ReadItem(s));
  return out;
}

std::optional<InTransitItem> TdmInTransit::Item(int64_t handle) {
  Statement s(books_, std::string(kItemColumns) + "WHERE \"hInTransit\" = :h");
  s.Bind("h", Value(handle));
  // No matching row gives nullopt.
  if (!s.Step()) return std::nullopt;
  return ReadItem(s);
}

bool TdmInTransit::Check(const InTransitItem& item) {
  Prompts& prompts = services_.GetPrompts();
  const auto refuse = [&](const std::string& text) {
    prompts.Error(text, msg::kInTransitCaption);
    return false;
  };
  // Rules are checked in order, and only the first one that fails is shown. Reference and payee
  // are checked by CheckText with limits of 15 and 25.
  if (item.type != kInTransitDeposit && item.type != kInTransitCheck)
    return refuse("Type: choose a deposit in transit or an outstanding check.");
  if (item.account == 0) return refuse("Bank Account: choose the bank account.");
  if (item.date.IsEmpty()) return refuse("Date: enter the date of the item.");
  if (item.amount.IsZero()) return refuse("Amount: enter the amount of the item.");
  if (auto e = CheckText("Reference", item.reference, 15)) return refuse(*e);
  if (auto e = CheckText("Payee", item.payee, 25)) return refuse(*e);
  return true;
}

std::optional<int64_t> TdmInTransit::Add(const InTransitItem& item) {
  if (!Check(item)) return std::nullopt;
  store::WriteScope scope(books_);
  store::KeyCounters counters(books_);
  // The handle comes from the shared key counter. A zero handle is taken as the counter not being
  // obtained, and a handle outside the in-transit range is refused.
  const int64_t h = counters.Take(store::counters::kInTransit, store::counters::kInTransitStart);
  if (h == 0) throw Error("The outstanding item could not get a handle: the books stayed locked.");
  if (!IsInTransitHandle(h)) throw Error("The outstanding items' handles are used up.");
  // New items start out of clearing and with no cleared date.
  books_.Execute(
      "INSERT INTO \"InTransitHistory\" (\"hInTransit\", \"hInTransitType\", \"hAccount\", "
      "\"Reference\", \"PayeeName\", \"DateOfTransaction\", \"Amount\", \"IsInClearing\") "
      "VALUES (:h, :t, :a, :r, :p, :d, :m, 0)",
      {{"h", Value(h)},
       {"t", Value(item.type)},
       {"a", Value(item.account)},
       {"r", Value(item.reference)},
       {"p", Value(item.payee)},
       {"d", Value(item.date)},
       {"m", Value(item.amount)}});
  scope.Commit();
  return h;
}

bool TdmInTransit::Edit(const InTransitItem& item) {
  if (!Check(item)) return false;
  const auto stored = Item(item.handle);
  // An item that is missing or already cleared is refused, so a cleared reconciliation cannot
  // change under it.
  if (!stored || !stored->dateCleared.IsEmpty()) {
    services_.GetPrompts().Error("This item has been cleared and cannot be changed.",
                                 msg::kInTransitCaption);
    return false;
  }
  store::WriteScope scope(books_);
  // Only reference, payee, date and amount are written; the item's type and account stay as
  // stored.
  books_.Execute(
      "UPDATE \"InTransitHistory\" SET \"Reference\" = :r, \"PayeeName\" = :p, "
      "\"DateOfTransaction\" = :d, \"Amount\" = :m WHERE \"hInTransit\" = :h",
      {{"r", Value(item.reference)},
       {"p", Value(item.payee)},
       {"d", Value(item.date)},
       {"m", Value(item.amount)},
       {"h", Value(item.handle)}});
  scope.Commit();
  return true;
}

bool TdmInTransit::Delete(int64_t handle) {
  // Like Edit, deleting is refused for an unknown handle or a cleared item.
  const auto stored = Item(handle);
  if (!stored) {
    services_.GetPrompts().Error(Sprintf("Item %d is not an outstanding item.", handle),
                                 msg::kInTransitCaption);
    return false;
  }
  if (!stored->dateCleared.IsEmpty()) {
    services_.GetPrompts().Error("This item has been cleared and cannot be deleted.",
                                 msg::kInTransitCaption);
    return false;
  }
  store::WriteScope scope(books_);
  books_.Execute("DELETE FROM \"InTransitHistory\" WHERE \"hInTransit\" = :h",
                 {{"h", Value(handle)}});
  scope.Commit();
  return true;
}

}  // namespace mb::banking
