/*
 * Lists the payments waiting to be printed as checks, lets the user pick them, then numbers,
 * prints and posts them to a bank. Load fills checks_ with one row per transaction credited to
 * kToBePrintedAccount, and Open also fills banks_ with the accounts a check may be drawn on. Print
 * is the path that changes the books: it checks the date, selection, bank and amounts, dates the
 * rows, numbers the selected ones through Number and hands PrintedRows to the caller's print
 * function. It then lets the user take back misprinted numbers through Unnumber, and PostRun moves
 * each still-numbered check onto bank_ in one write scope before Load drops it from the list.
 */
#include "entry/dm_print_checks.h"

#include <algorithm>
#include <charconv>

#include "accounts/account_listing.h"
#include "company/company_services.h"
#include "core/amount_words.h"
#include "core/format.h"
#include "core/prompts.h"
#include "journal/journal_store.h"
#include "journal/src_jrnl.h"
#include "store/database.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::entry {

namespace text = print_checks_text;
using store::FieldType;

namespace {

// Stub entries per text line; StubText starts a new line after this many, counting zero-amount
// entries that print nothing.
constexpr int kEntriesPerLine = 3;

// One stub entry: the label left-aligned in 15 columns, a tab, then the amount right-aligned in 14
// columns in currency style.
std::string Entry(const StubEntry& e) {
  return Sprintf("%-15s\t%14s", e.label.c_str(), e.amount.Format(Money::Style::Currency).c_str());
}

// A whole number typed by the user (blanks around it allowed).
std::optional<int64_t> ParseWhole(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Rejects an empty or all-blank string, anything not wholly digits (a trailing letter leaves end
  // short of the string's end) and negatives; from_chars takes no leading plus sign, so "+5" fails
  // too.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

}  // namespace

// Lays entries out kEntriesPerLine to a line, with lines joined by newlines. A zero amount prints
// nothing but still takes its slot, so a line may show fewer than three entries. When kStubLines
// lines are full and another entry follows, the rest is dropped and a kMore line is added; entries
// that exactly fill the lines get no kMore line.
std::string StubText(const std::vector<StubEntry>& entries) {
  std::vector<std::string> lines;
  std::string line;
  int onLine = 0;
  bool more = false;
  for (const auto& e : entries) {
    if (onLine == kEntriesPerLine) {
      // True when the line about to be pushed is the last one allowed.
      if (static_cast<int>(lines.size()) + 1 == kStubLines) {
        lines.push_back(line);
        more = true;
        line.clear();
        onLine = 0;
        break;
      }
      lines.push_back(line);
      line.clear();
      onLine = 0;
    }
    if (!e.amount.IsZero()) {
      if (!line.empty()) line += '\t';
      line += Entry(e);
    }
    ++onLine;
  }
  // A trailing line is pushed only when the loop ran to the end; after the break the cut line is
  // already in lines. With no entries onLine stays 0 and the result is empty.
  if (!more && onLine > 0) lines.push_back(line);
  if (more) lines.emplace_back(text::kMore);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

TdmPrintChecks::TdmPrintChecks(company::CompanyServices& services)
    : services_(services), engine_(std::make_unique<journal::TqxSrcJrnl>(services)) {
  // The journal is opened before any call reads or posts rows through engine_, and the engine
  // takes its dates from this module's Today.
  engine_->OpenJournal();
  engine_->SetClock([this] { return Today(); });
  DefineFields();
}

TdmPrintChecks::~TdmPrintChecks() = default;

// A prompts object set on the module takes the place of the company's, so every message and
// question below goes through it.
Prompts& TdmPrintChecks::GetPrompts() { return prompts_ ? *prompts_ : services_.GetPrompts(); }

// The field order is fixed: Load appends values by position in exactly this order and PrintedRows
// copies this structure, so a field added or moved here must be matched in Load's AppendRecord.
void TdmPrintChecks::DefineFields() {
  checks_.AddField("Key_Transaction", FieldType::Integer);
  checks_.AddField("DateOfTransaction", FieldType::Date);
  checks_.AddField("OriginalDateOfTransaction", FieldType::Date);
  checks_.AddField("Fkey_Name", FieldType::Integer);
  checks_.AddField("Number", FieldType::Text, 12);
  checks_.AddField("Name", FieldType::Text, 100);
  checks_.AddField("AccountNumber", FieldType::Text, 36);
  checks_.AddField("DisplayAccountNumber", FieldType::Text, 40);
  checks_.AddField("Split", FieldType::Integer);
  checks_.AddField("TotalAmount", FieldType::Money);
  checks_.AddField("Reference", FieldType::Text, 15);
  checks_.AddField("Hkey_JournalClass", FieldType::Integer);
  checks_.AddField("FKeyTrans", FieldType::Integer);
  checks_.AddField("PayThis", FieldType::Boolean);
  checks_.AddField("CheckNo", FieldType::Integer);
  checks_.AddField("PrintedOK", FieldType::Boolean);
  checks_.AddField("AmountInWords", FieldType::Text, 250);
  checks_.AddField("InvoicesPaid", FieldType::Memo);
  checks_.AddField("DisplayDetails", FieldType::Memo);
  checks_.AddField("Address", FieldType::Memo);
  checks_.AddField("Memo", FieldType::Text, 200);
  checks_.FieldByName("DateOfTransaction").displayLabel = "Pay Date";
  checks_.FieldByName("Number").displayLabel = "Vendor Number";
  checks_.FieldByName("Name").displayLabel = "Payee/Vendor Name";
  checks_.FieldByName("DisplayAccountNumber").displayLabel = "G/L Account";
  checks_.FieldByName("TotalAmount").displayLabel = "Total Amount";
  checks_.Open();
}

// Refills the bank list and the checks; returns false, after telling the user, when nothing waits
// to be printed.
bool TdmPrintChecks::Open() {
  banks_.Close();
  // Fields are defined on the first open only; later opens reuse them.
  if (banks_.FieldCount() == 0) accounts::TqxAccountListing::DefineTarget(banks_);
  accounts::TqxAccountListing listing(services_.ChartOfAccountsCache(), services_.CompanyDb(),
                                      services_.Definitions());
  listing.IncludeBankControlAccounts = true;
  listing.TargetMemoryData = &banks_;
  listing.Refresh();
  banks_.First();
  // The holding account is no bank to pay from, so it is removed; the cursor advances only past
  // rows that are kept.
  while (!banks_.Eof()) {
    if (banks_.FieldByName("hAccount").AsInteger() == kToBePrintedAccount)
      banks_.Delete();
    else
      banks_.Next();
  }
  banks_.SortOn("AccountNumber");
  banks_.First();
  // Set only while empty, so a pay date chosen earlier survives a reopen.
  if (date_.IsEmpty()) date_ = Today();
  Load();
  if (checks_.IsEmpty()) {
    GetPrompts().Information(text::kNoChecks, text::kCaption);
    return false;
  }
  return true;
}

// The handle of a listed bank whose shown or stored number equals number; 0 when none matches or
// the list is not open. The keeper puts the cursor back where it was.
int64_t TdmPrintChecks::FindBank(std::string_view number) {
  if (!banks_.Active()) return 0;
  store::BookmarkKeeper keep(banks_);
  for (banks_.First(); !banks_.Eof(); banks_.Next()) {
    if (banks_.FieldByName("AccountNumberStr").AsString() == number ||
        banks_.FieldByName("AccountNumber").AsString() == number)
      return banks_.FieldByName("hAccount").AsInteger();
  }
  return 0;
}

// A linear scan of the chart cache for the handle's shown number; an unknown handle shows as its
// decimal value.
std::string TdmPrintChecks::ShownAccount(int64_t hAccount) {
  for (const auto& e : services_.ChartOfAccountsCache().Entries(services_.CompanyDb(),
                                                                services_.Definitions(), false))
    if (e.handle == hAccount) return e.accountNumberStr;
  return std::to_string(hAccount);
}

void TdmPrintChecks::Load() {
  store::Database& db = services_.CompanyDb();
  checks_.DisableControls();
  checks_.EmptyTable();
  {
    // One row per check: the rows of a transaction credited to the holding account are grouped,
    // summed into Total and counted into Rows. MIN gives each group one class, linked transaction,
    // account number and debit handle; for a one-row group these are that row's own values.
    store::Query q(db,
                   "SELECT J.\"Key_Transaction\" AS hT, J.\"DateOfTransaction\" AS D, "
                   "J.\"Fkey_Name\" AS hN, N.\"Number\" AS NNumber, N.\"Name\" AS NName, "
                   "J.\"Reference\" AS Ref, MIN(J.\"Hkey_JournalClass\") AS Cls, "
                   "MIN(J.\"FKey_Trans\") AS FT, MIN(C.\"AccountNumber\") AS Acct, "
                   "MIN(J.\"FKey_AccountNumber_Debit\") AS hDebit, SUM(J.\"Amount\") AS Total, "
                   "COUNT(*) AS Rows FROM \"qxJournal_V1\" J "
                   "LEFT JOIN \"qxName_V1\" N ON N.\"Pkey_Names\" = J.\"Fkey_Name\" "
                   "LEFT JOIN \"qxCOAInfo_V1\" C ON C.\"KAccountNumber\" = "
                   "J.\"FKey_AccountNumber_Debit\" "
                   "WHERE J.\"FKey_AccountNumber_Credit\" = :placeholder "
                   "GROUP BY J.\"Key_Transaction\", J.\"DateOfTransaction\", J.\"Fkey_Name\", "
                   "N.\"Number\", N.\"Name\", J.\"Reference\" "
                   "ORDER BY J.\"Key_Transaction\"");
    q.SetParam("placeholder", Value(kToBePrintedAccount));
    q.SetFieldType("D", FieldType::Date);
    q.SetFieldType("Total", FieldType::Money);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int64_t split = q.FieldByName("Rows").AsInteger();
      const std::string account = q.FieldByName("Acct").AsString();
      std::string shown = std::string(text::kSplit);
      // A split check shows kSplit, but its AccountNumber column still holds the smallest account
      // number, which SortBy uses.
      if (split < 2) {
        // The smallest account number's handle: one row, so the only debit.
        shown = ShownAccount(q.FieldByName("hDebit").AsInteger());
      }
      const Date d = q.FieldByName("D").AsDate();
      // Values follow DefineFields order. The date goes in twice so OriginalDateOfTransaction
      // keeps the stored date after Print overwrites DateOfTransaction with the pay date; PayThis
      // starts false, CheckNo 0 and the printing texts empty.
      checks_.AppendRecord({Value(q.FieldByName("hT").AsInteger()),
                            Value(d),
                            Value(d),
                            Value(q.FieldByName("hN").AsInteger()),
                            Value(q.FieldByName("NNumber").AsString()),
                            Value(q.FieldByName("NName").AsString()),
                            Value(account),
                            Value(shown),
                            Value(split),
                            Value(q.FieldByName("Total").AsMoney()),
                            Value(q.FieldByName("Ref").AsString()),
                            Value(q.FieldByName("Cls").AsInteger()),
                            Value(q.FieldByName("FT").AsInteger()),
                            Value(false),
                            Value(int64_t{0}),
                            Value(false),
                            Value(std::string()),
                            Value(std::string()),
                            Value(std::string()),
                            Value(std::string()),
                            Value(std::string())});
    }
  }
  // The address of the check when it was changed for this check alone, else the payee's;
  // the memo of the transaction.
  for (checks_.First(); !checks_.Eof(); checks_.Next()) {
    const int64_t h = checks_.FieldByName("Key_Transaction").AsInteger();
    std::string address = db.ScalarValue(
                                "SELECT \"AddressChange\" FROM \"qxCheckInfo_V1\" WHERE "
                                "\"hTransaction\" = :h",
                                {{"h", Value(h)}})
                              .AsString();
    if (address.empty())
      address = db.ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :n",
                               {{"n", Value(checks_.FieldByName("Fkey_Name").AsInteger())}})
                    .AsString();
    checks_.Edit();
    checks_.FieldByName("Address").Set(Value(address));
    // A transaction without a memo gets an empty one.
    checks_.FieldByName("Memo").Set(Value(engine_->Store().Memo(h).value_or(std::string())));
    checks_.Post();
  }
  checks_.First();
  checks_.EnableControls();
}

// Flips the current row's PayThis; nothing happens on an empty list.
void TdmPrintChecks::ToggleCurrent() {
  if (checks_.IsEmpty()) return;
  checks_.Edit();
  checks_.FieldByName("PayThis").Set(Value(!checks_.FieldByName("PayThis").AsBool()));
  checks_.Post();
}

void TdmPrintChecks::SelectAll(bool on) {
  store::BookmarkKeeper keep(checks_);
  checks_.DisableControls();
  for (checks_.First(); !checks_.Eof(); checks_.Next()) {
    checks_.Edit();
    checks_.FieldByName("PayThis").Set(Value(on));
    checks_.Post();
  }
  checks_.EnableControls();
}

// Moves the cursor to the check with this handle and sets its PayThis; false, with nothing
// changed, when no row has that handle.
bool TdmPrintChecks::Select(int64_t hTransaction, bool on) {
  if (!checks_.Locate("Key_Transaction", {Value(hTransaction)})) return false;
  checks_.Edit();
  checks_.FieldByName("PayThis").Set(Value(on));
  checks_.Post();
  return true;
}

// Counts by record index, leaving the cursor where it is; TotalToPay does the same.
int TdmPrintChecks::SelectedCount() {
  int n = 0;
  for (int i = 0; i < checks_.RecordCount(); ++i)
    if (checks_.ValueAt(i, checks_.FieldByName("PayThis").Index()).AsBool()) ++n;
  return n;
}

Money TdmPrintChecks::TotalToPay() {
  Money total;
  const int pay = checks_.FieldByName("PayThis").Index();
  const int amount = checks_.FieldByName("TotalAmount").Index();
  for (int i = 0; i < checks_.RecordCount(); ++i)
    if (checks_.ValueAt(i, pay).AsBool()) total += checks_.ValueAt(i, amount).AsMoney();
  return total;
}

// The shown account column holds kSplit for split checks, so sorting on it goes by the stored
// account number instead.
void TdmPrintChecks::SortBy(std::string_view field) {
  checks_.SortOn(field == "DisplayAccountNumber" ? std::string_view("AccountNumber") : field);
  checks_.First();
}

// The next number is kept per bank, keyed by the bank handle written in decimal; a missing, zero
// or negative value gives 1.
int64_t TdmPrintChecks::NextCheckNumber(int64_t hBank) {
  const int64_t next = engine_->GetRefValue(std::to_string(hBank));
  return next > 0 ? next : 1;
}

// One stub entry per row of the check that links to another transaction: the label is the
// Reference of that transaction's first journal row (lowest Pkey_Journal), and the amount is the
// sum of all its rows, not the linking row's own amount.
std::string TdmPrintChecks::InvoicesPaid(int64_t hTransaction) {
  std::vector<StubEntry> entries;
  store::Database& db = services_.CompanyDb();
  for (const auto& row : engine_->Store().ReadTransaction(hTransaction)) {
    if (row.FKey_Trans <= 0) continue;
    const Value ref = db.ScalarValue(
        "SELECT \"Reference\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :b "
        "ORDER BY \"Pkey_Journal\" LIMIT 1",
        {{"b", Value(row.FKey_Trans)}});
    Money total;
    for (const auto& billRow : engine_->Store().ReadTransaction(row.FKey_Trans))
      total += billRow.Amount;
    entries.push_back({ref.AsString(), total});
  }
  return StubText(entries);
}

// Stub text of each debit-side row's shown account and amount. For journal class 801000 the rows
// come from every transaction the check's rows link to; for any other class, from the check's own
// rows.
std::string TdmPrintChecks::AccountDetails(int64_t hTransaction, int64_t journalClass) {
  std::vector<StubEntry> entries;
  auto add = [&](int64_t h) {
    for (const auto& row : engine_->Store().ReadTransaction(h))
      if (row.FKey_AccountNumber_Debit > 0)
        entries.push_back({ShownAccount(row.FKey_AccountNumber_Debit), row.Amount});
  };
  if (journalClass == 801000) {
    for (const auto& row : engine_->Store().ReadTransaction(hTransaction))
      if (row.FKey_Trans > 0) add(row.FKey_Trans);
  } else {
    add(hTransaction);
  }
  return StubText(entries);
}

// A pay date must be set, later than the posting lock date and no more than 24 months after today.
bool TdmPrintChecks::CheckDateAllowed() {
  Prompts& p = GetPrompts();
  if (date_.IsEmpty() || date_ <= services_.PostingLockDate()) {
    p.Error(text::kDateClosed, text::kCaption);
    return false;
  }
  if (date_ > Today().AddMonths(24)) {
    p.Error(text::kDateTooLate, text::kCaption);
    return false;
  }
  return true;
}

// Asks until the answer is a whole number or the user cancels, showing kNotNumeric after each bad
// answer and offering proposed again; nullopt means cancelled.
std::optional<int64_t> TdmPrintChecks::AskNumber(std::string_view caption, std::string_view prompt,
                                                 int64_t proposed) {
  Prompts& p = GetPrompts();
  for (;;) {
    const auto answer = p.InputText(caption, prompt, std::to_string(proposed));
    if (!answer) return std::nullopt;
    if (const auto n = ParseWhole(*answer)) return n;
    p.Error(text::kNotNumeric, caption);
  }
}

// Gives the selected rows consecutive numbers from start in record order and leaves the highest in
// last. Example: start 1001 with three selected rows numbers them 1001, 1002 and 1003 and sets
// last to 1003; with none selected last is untouched.
void TdmPrintChecks::Number(int64_t start, int64_t& last) {
  int64_t number = start;
  const int pay = checks_.FieldByName("PayThis").Index();
  for (int i = 0; i < checks_.RecordCount(); ++i) {
    if (!checks_.ValueAt(i, pay).AsBool()) continue;
    checks_.MoveTo(i + 1);
    checks_.Edit();
    const int64_t h = checks_.FieldByName("Key_Transaction").AsInteger();
    // Words and invoice stub are worked out once per load; a later run on the same rows keeps
    // them, while the number is always rewritten.
    if (checks_.FieldByName("AmountInWords").AsString().empty()) {
      checks_.FieldByName("AmountInWords")
          .Set(Value(AmountInWords(checks_.FieldByName("TotalAmount").AsMoney())));
      checks_.FieldByName("InvoicesPaid").Set(Value(InvoicesPaid(h)));
    }
    checks_.FieldByName("Reference").Set(Value(std::to_string(number)));
    checks_.FieldByName("CheckNo").Set(Value(number));
    checks_.FieldByName("PrintedOK").Set(Value(true));
    checks_.Post();
    last = number++;
  }
}

// A new table holding only the selected rows, for the print function; when details_ is set its
// DisplayDetails carries the account stub, which checks_ itself never stores.
std::shared_ptr<store::MemTable> TdmPrintChecks::PrintedRows() {
  auto rows = std::make_shared<store::MemTable>("Checks");
  rows->CopyStructure(checks_);
  rows->Open();
  const int pay = checks_.FieldByName("PayThis").Index();
  const int details = checks_.FieldByName("DisplayDetails").Index();
  for (int i = 0; i < checks_.RecordCount(); ++i) {
    if (!checks_.ValueAt(i, pay).AsBool()) continue;
    std::vector<Value> values;
    for (int f = 0; f < checks_.FieldCount(); ++f) values.push_back(checks_.ValueAt(i, f));
    if (details_)
      values[details] = Value(AccountDetails(
          checks_.ValueAt(i, checks_.FieldByName("Key_Transaction").Index()).AsInteger(),
          checks_.ValueAt(i, checks_.FieldByName("Hkey_JournalClass").Index()).AsInteger()));
    rows->AppendRecord(values);
  }
  rows->First();
  return rows;
}

// Takes back every number at or above from: CheckNo goes to 0, PrintedOK to false and Reference to
// empty, so PostRun skips the row. Example: 1001 to 1005 printed and 1003 named as the first bad
// one clears 1003, 1004 and 1005; from 0 clears every numbered row.
void TdmPrintChecks::Unnumber(int64_t from) {
  const int no = checks_.FieldByName("CheckNo").Index();
  for (int i = 0; i < checks_.RecordCount(); ++i) {
    const int64_t n = checks_.ValueAt(i, no).AsInteger();
    if (n <= 0 || n < from) continue;
    checks_.MoveTo(i + 1);
    checks_.Edit();
    checks_.FieldByName("CheckNo").Set(Value(int64_t{0}));
    checks_.FieldByName("PrintedOK").Set(Value(false));
    checks_.FieldByName("Reference").Set(Value(std::string()));
    checks_.Post();
  }
}

// Turns a waiting check into a written one: every row of the transaction moves its credit side
// from the holding account to bank_ and takes the check number, the pay date, today as modified
// date and the engine's user.
void TdmPrintChecks::PostCheck(int64_t hTransaction, const std::string& number, Date date) {
  journal::JournalStore& store = engine_->Store();
  for (journal::JournalRow row : store.ReadTransaction(hTransaction)) {
    row.FKey_AccountNumber_Credit = bank_;
    row.Reference = number;
    row.DateOfTransaction = date;
    row.DateLastModified = Today();
    row.FKey_UserId_ModifiedBy = engine_->ControlFields.UserId;
    store.Update(row);
  }
  // The credit side now lies in the bank's fund: the check balances its funds anew.
  engine_->RemoveFundBalancing(hTransaction);
  engine_->RebuildFundBalancing(hTransaction);
}

// Posts every row still marked PrintedOK, records their handles in posted_ and stores next as the
// bank's next check number, all in one write scope committed at the end.
void TdmPrintChecks::PostRun(int64_t next) {
  posted_.clear();
  store::WriteScope scope(services_.CompanyDb());
  const int ok = checks_.FieldByName("PrintedOK").Index();
  const int no = checks_.FieldByName("CheckNo").Index();
  const int h = checks_.FieldByName("Key_Transaction").Index();
  const int d = checks_.FieldByName("DateOfTransaction").Index();
  for (int i = 0; i < checks_.RecordCount(); ++i) {
    if (!checks_.ValueAt(i, ok).AsBool()) continue;
    const int64_t hT = checks_.ValueAt(i, h).AsInteger();
    PostCheck(hT, std::to_string(checks_.ValueAt(i, no).AsInteger()),
              checks_.ValueAt(i, d).AsDate());
    posted_.push_back(hT);
  }
  // next comes from Print: one past the last number printed, the first number taken back, or start
  // when all were taken back.
  engine_->SetRefValue(std::to_string(bank_), next);
  scope.Commit();
}

// Returns false without posting when a check fails, the start number is cancelled or the print
// function returns false; in the last two cases rows already carry the pay date, and after a
// failed print their numbers, until Load refills the list.
bool TdmPrintChecks::Print(const PrintFn& print) {
  Prompts& p = GetPrompts();
  posted_.clear();
  if (!CheckDateAllowed()) return false;
  if (SelectedCount() == 0) {
    p.Error(text::kNoneSelected, text::kCaption);
    return false;
  }
  if (bank_ <= 0) {
    p.Error(text::kNoBank, text::kCaption);
    if (OnFocusBank) OnFocusBank();
    return false;
  }
  // An amount too large to write in words stops the run before anything is numbered.
  {
    const int pay = checks_.FieldByName("PayThis").Index();
    const int amount = checks_.FieldByName("TotalAmount").Index();
    for (int i = 0; i < checks_.RecordCount(); ++i)
      if (checks_.ValueAt(i, pay).AsBool() &&
          checks_.ValueAt(i, amount).AsMoney().Cents() / 100 > kLargestNumberInWords) {
        p.Error(text::kTooLarge, text::kCaption);
        return false;
      }
  }
  {
    // Every row, selected or not, takes the pay date; the keeper restores the cursor.
    store::BookmarkKeeper keep(checks_);
    for (checks_.First(); !checks_.Eof(); checks_.Next()) {
      checks_.Edit();
      checks_.FieldByName("DateOfTransaction").Set(Value(date_));
      checks_.Post();
    }
  }
  const auto start = AskNumber(text::kStartCaption, text::kStartPrompt, NextCheckNumber(bank_));
  if (!start) return false;
  // last starts one below start so that last + 1 gives start back when nothing is numbered.
  int64_t last = *start - 1;
  {
    store::BookmarkKeeper keep(checks_);
    Number(*start, last);
  }
  if (!print(PrintedRows(), details_)) return false;

  int64_t next = last + 1;
  // On a "no", a first bad number takes back it and every higher number and becomes the next;
  // cancelling that asks whether to post anyway, where "no" takes back all numbers and reuses
  // start, and "yes" posts every check as printed.
  if (!p.YesNo(text::kPrintedCorrectly, text::kCaption)) {
    if (const auto bad = AskNumber(text::kBadCaption, text::kBadPrompt, *start)) {
      Unnumber(*bad);
      next = *bad;
    } else if (!p.YesNo(text::kPostOrCancel, text::kCaption)) {
      Unnumber(0);
      next = *start;
    }
  }
  PostRun(next);
  // Posted checks no longer credit the holding account, so the reload keeps only those still
  // waiting.
  Load();
  return true;
}

}  // namespace mb::entry
