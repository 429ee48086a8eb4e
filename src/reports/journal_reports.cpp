/*
 * Builds the journal reports. The register journals are revenue, vendor invoices, cash
 * disbursements and cash receipts; the general journal is handled on its own path. For a register
 * journal, ResolveJournalOptions fills the missing dates and accounts. BuildJournalLines reads
 * journal rows in the kind's class range, keeps those whose control-side account was chosen, adds
 * account texts, memos and names, and sorts them. JournalLineRows copies the lines into a
 * MemTable, and RegisterJournalLayout groups that table by control account and transaction; its
 * page hook reads the same table by field position. The general journal path is
 * BuildGeneralJournal, then GeneralJournalRows, then GeneralJournalLayout. JournalReport chooses
 * the path and sets the caption parameters.
 */
#include "reports/journal_reports.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "accounts/account_listing.h"
#include "core/format.h"
#include "journal/jrnl_class.h"
#include "reports/report_format.h"
#include "reports/report_layout.h"
#include "reports/report_parts.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports {

using journal::TJrnlEnum;
using store::FieldType;

namespace {

// The class range of deposit rows. Only the cash receipts second pass reads it, in place of the
// kind's own range.
constexpr int64_t kDepositClassFirst = 300000;
constexpr int64_t kDepositClassLast = 399999;
// This memo goes only on lines that have no transaction memo and a zero amount.
constexpr const char* kVoidMemo = "VOID";
constexpr const char* kAmountMask = ",0.00;-,0.00";
// Totals show negatives in parentheses. Detail amounts use kAmountMask, which has a minus sign
// instead.
constexpr const char* kTotalMask = "#,0.00;(#,0.00)";
// Parameter labels for the title lines. JournalReport sets them and the title bands read them.
constexpr const char* kDateCaption = "lDates";
constexpr const char* kAccountCaption = "lAccounts";
// The transaction total on a transaction's last line, and the running total a page break
// leaves on the transaction's last line of the earlier page.
constexpr const char* kRefTotal = "RefTotal";
constexpr const char* kCarriedTotal = "RefTotalCarried";

// BuildJournalLines calls this only for register kinds, because it returns early for General.
// jeINVALID is reached only for a value outside the listed cases.
TJrnlEnum ClassOf(JournalKind kind) {
  switch (kind) {
    case JournalKind::Revenue:
      return TJrnlEnum::jeARBILL;
    case JournalKind::VendorInvoices:
      return TJrnlEnum::jeAPBILL;
    case JournalKind::CashDisbursements:
      return TJrnlEnum::jeAPCHECK;
    case JournalKind::CashReceipts:
      return TJrnlEnum::jeARCASHPAYMENT;
    case JournalKind::General:
      return TJrnlEnum::jeGENJRNL;
  }
  return TJrnlEnum::jeINVALID;
}

// The revenue and cash receipts journals are kept by the debit account, the others by the
// credit account.
bool ControlIsDebit(JournalKind kind) {
  return kind == JournalKind::Revenue || kind == JournalKind::CashReceipts;
}

// "number name" of every account of the chart, inactive ones included.
std::unordered_map<int64_t, std::string> AccountTexts(company::CompanyServices& services) {
  std::unordered_map<int64_t, std::string> out;
  // Without definitions the map is empty, so every account text comes out as an empty string.
  if (!services.HasDefinitions()) return out;
  for (const auto& e :
       services.ChartOfAccountsCache().Entries(services.CompanyDb(), services.Definitions(), false))
    out[e.handle] = accounts::TqxAccountListing::ListText(e);
  return out;
}

struct NameInfo {
  std::string number, name;
};

// All names in the table are loaded, keyed by handle, not only the ones the lines use. If the name
// table is missing, the map is empty and the lines keep empty number and name fields.
std::unordered_map<int64_t, NameInfo> Names(store::Database& books) {
  std::unordered_map<int64_t, NameInfo> out;
  if (!books.TableExists(schema::kName)) return out;
  store::Query q(books, "SELECT \"Pkey_Names\", \"Number\", \"Name\" FROM \"qxName_V1\"");
  for (q.Open(); !q.Eof(); q.Next())
    out[q.FieldAt(0).AsInteger()] = {q.FieldAt(1).AsString(), q.FieldAt(2).AsString()};
  return out;
}

// The memos of the transactions, read for the handles asked only.
std::unordered_map<int64_t, std::string> Memos(store::Database& books,
                                               const std::unordered_set<int64_t>& transactions) {
  // An empty set, or a missing trans-info table, returns no memos before any query is prepared.
  std::unordered_map<int64_t, std::string> out;
  if (transactions.empty() || !books.TableExists(schema::kTransInfo)) return out;
  store::Query q(books,
                 "SELECT \"Memo\" FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = :t");
  // One prepared query is closed, given a new parameter and reopened for each transaction, so
  // there is one round trip per handle. Only the first row is taken, and a handle with no row gets
  // no entry.
  for (int64_t t : transactions) {
    q.Close();
    q.SetParam("t", Value(t));
    q.Open();
    if (!q.Eof()) out[t] = q.FieldAt(0).AsString();
  }
  return out;
}

std::string Upper(const std::string& s) {
  std::string out = s;
  // The cast to unsigned char keeps std::toupper defined for bytes above 127. Only single-byte
  // case is changed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string JournalKindTitle(JournalKind kind) {
  switch (kind) {
    case JournalKind::Revenue:
      return "Revenue Journal";
    case JournalKind::VendorInvoices:
      return "Vendor Invoices Journal";
    case JournalKind::CashDisbursements:
      return "Cash Disbursements Journal";
    case JournalKind::CashReceipts:
      return "Cash Receipts Journal";
    case JournalKind::General:
      return "General Journal";
  }
  return {};
}

std::string JournalLastColumnHeading(JournalKind kind) {
  // Only cash receipts heads the last column "Deposits". The column's contents are computed the
  // same way for every register kind.
  return kind == JournalKind::CashReceipts ? "Deposits" : "Ref Total";
}

std::vector<JournalAccount> JournalAccounts(company::CompanyServices& services, JournalKind kind) {
  std::vector<JournalAccount> out;
  // The general journal has no control accounts to choose from, so its list is empty. A company
  // without definitions also gets an empty list.
  if (kind == JournalKind::General || !services.HasDefinitions()) return out;
  accounts::TqxAccountListing listing(services.ChartOfAccountsCache(), services.CompanyDb(),
                                      services.Definitions());
  // Each kind lists only its own control accounts. Cash receipts also lists the undeposited-funds
  // accounts, because receipts are debited there before a deposit.
  switch (kind) {
    case JournalKind::Revenue:
      listing.IncludeReceivableControlAccounts = true;
      break;
    case JournalKind::VendorInvoices:
      listing.IncludePayableControlAccounts = true;
      break;
    case JournalKind::CashDisbursements:
      listing.IncludeBankControlAccounts = true;
      break;
    case JournalKind::CashReceipts:
      listing.IncludeBankControlAccounts = true;
      listing.IncludeUndeposited = true;
      break;
    case JournalKind::General:
      break;
  }
  for (const auto& e : listing.Accounts())
    out.push_back({e.handle, e.accountNumberStr, accounts::TqxAccountListing::ListText(e)});
  return out;
}

// Returns a contiguous slice of the list, from the start handle through the end handle, both
// included. With handles [5,7,9,11], start 7 and end 9 give [7,9]. A start of 0 begins at the
// first entry. A start that is not found makes the result empty. If the start handle appears
// twice, the last match is used. An end that is 0, not found, or placed before the start runs to
// the end of the list.
std::vector<int64_t> SelectJournalAccounts(const std::vector<JournalAccount>& list,
                                           int64_t startAccount, int64_t endAccount) {
  std::vector<int64_t> out;
  size_t first = 0;
  if (startAccount != 0) {
    first = list.size();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].handle == startAccount) first = i;
  }
  for (size_t i = first; i < list.size(); ++i) {
    out.push_back(list[i].handle);
    if (list[i].handle == endAccount) break;
  }
  return out;
}

Date DefaultJournalStart(company::CompanyServices& services) {
  const Date closed = services.BooksClosedDate();
  // The day after the books-closed date decides the fiscal year; with no closed date, today
  // decides. With books closed 12/31/2025, the start is the fiscal-year start that holds 1/1/2026.
  return services.FiscalYearStartOf(closed.IsEmpty() ? Date::Today() : closed.AddDays(1));
}

// With no start reference, every reference passes. A start alone requires an exact match. With
// both, the reference must fall in the range by text order. Case is ignored throughout, and the
// bounds are trimmed but the reference is not. With the range "100" to "199", "1000" passes and
// "20" does not, because the comparison is by text, not by number.
bool ReferenceSelected(const JournalReportOptions& o, const std::string& reference) {
  const std::string start = Upper(Trim(o.startReference));
  if (start.empty()) return true;
  const std::string end = Upper(Trim(o.endReference));
  const std::string ref = Upper(reference);
  if (end.empty()) return ref == start;
  return ref >= start && ref <= end;
}

// Takes the options by value and returns the filled copy. Zero accounts become the first and last
// entries of the kind's list; if the list is empty, they stay zero.
JournalReportOptions ResolveJournalOptions(company::CompanyServices& services,
                                           JournalReportOptions o) {
  if (o.start.IsEmpty()) o.start = DefaultJournalStart(services);
  if (o.end.IsEmpty()) o.end = Date::Today();
  if (o.kind != JournalKind::General) {
    const auto list = JournalAccounts(services, o.kind);
    if (!list.empty()) {
      if (o.startAccount == 0) o.startAccount = list.front().handle;
      if (o.endAccount == 0) o.endAccount = list.back().handle;
    }
  }
  return o;
}

std::vector<JournalLine> BuildJournalLines(company::CompanyServices& services,
                                           const JournalReportOptions& o) {
  std::vector<JournalLine> lines;
  store::Database& books = services.CompanyDb();
  // The general journal is built by BuildGeneralJournal, so this path returns nothing for it.
  if (o.kind == JournalKind::General || !books.TableExists(schema::kJournal)) return lines;
  const auto list = JournalAccounts(services, o.kind);
  const std::vector<int64_t> chosenList = SelectJournalAccounts(list, o.startAccount, o.endAccount);
  const std::unordered_set<int64_t> chosen(chosenList.begin(), chosenList.end());
  // Returns before any query when the chosen slice is empty, for example when the start account is
  // not in the list.
  if (chosen.empty()) return lines;

  const TJrnlEnum cls = ClassOf(o.kind);
  const int64_t lo = journal::JrnlRangeStart(cls);
  const int64_t hi = journal::JrnlRangeEnd(cls) + 9000;
  // For cash disbursements and receipts, rows that agree on name, transaction, date, reference,
  // both accounts and class become one line with the summed amount. For example, two rows debiting
  // one expense account from the same bank in one check print as a single line.
  const bool summed =
      o.kind == JournalKind::CashDisbursements || o.kind == JournalKind::CashReceipts;
  std::string sql;
  if (summed) {
    sql =
        "SELECT \"Fkey_Name\", \"Key_Transaction\", \"DateOfTransaction\", \"Reference\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"Hkey_JournalClass\", "
        "sum(\"Amount\") AS \"Amount\" FROM \"qxJournal_V1\" WHERE \"DateOfTransaction\" BETWEEN "
        ":s AND :e "
        "AND \"Hkey_JournalClass\" BETWEEN :lo AND :hi GROUP BY \"Fkey_Name\", "
        "\"Key_Transaction\", \"DateOfTransaction\", \"Reference\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"Hkey_JournalClass\" "
        "ORDER BY \"Key_Transaction\", \"DateOfTransaction\", \"Reference\"";
  } else {
    sql =
        "SELECT \"Fkey_Name\", \"Key_Transaction\", \"DateOfTransaction\", \"Reference\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"Hkey_JournalClass\", "
        "\"Amount\" FROM \"qxJournal_V1\" WHERE \"DateOfTransaction\" BETWEEN :s AND :e "
        "AND \"Hkey_JournalClass\" BETWEEN :lo AND :hi "
        "ORDER BY \"DateOfTransaction\", \"Reference\", \"Pkey_Journal\"";
  }
  // Both queries feed this reader by column position. Each SELECT must therefore keep the same
  // eight columns in the same order.
  auto read = [&](store::Query& q) {
    for (q.Open(); !q.Eof(); q.Next()) {
      JournalLine l;
      l.name = q.FieldAt(0).AsInteger();
      l.transaction = q.FieldAt(1).AsInteger();
      l.date = q.FieldAt(2).AsDate();
      l.reference = q.FieldAt(3).AsString();
      l.debitAccount = q.FieldAt(4).AsInteger();
      l.creditAccount = q.FieldAt(5).AsInteger();
      l.journalClass = q.FieldAt(6).AsInteger();
      l.amount = q.FieldAt(7).AsMoney();
      lines.push_back(std::move(l));
    }
  };
  {
    store::Query q(books, sql);
    // The Amount column is read as money, including the sum() result that the summed query names
    // Amount.
    q.SetFieldType("Amount", FieldType::Money);
    q.SetParam("s", Value(o.start));
    q.SetParam("e", Value(o.end));
    q.SetParam("lo", Value(lo));
    q.SetParam("hi", Value(hi));
    read(q);
  }
  if (o.kind == JournalKind::CashReceipts) {
    // Each deposit row takes the receipt it links back to into the bank: one line per
    // receipt row that debited the undeposited-funds account the deposit row credits, under
    // the deposit's date with the receipt's reference, other account and amount.
    store::Query q(
        books,
        "SELECT d.\"Fkey_Name\", d.\"Key_Transaction\", d.\"DateOfTransaction\", r.\"Reference\", "
        "d.\"FKey_AccountNumber_Debit\", r.\"FKey_AccountNumber_Credit\", "
        "d.\"Hkey_JournalClass\", r.\"Amount\" FROM \"qxJournal_V1\" d JOIN \"qxJournal_V1\" r "
        "ON r.\"Key_Transaction\" = d.\"FKey_Trans\" AND r.\"FKey_AccountNumber_Debit\" = "
        "d.\"FKey_AccountNumber_Credit\" WHERE d.\"DateOfTransaction\" BETWEEN :s AND :e AND "
        "d.\"Hkey_JournalClass\" BETWEEN :lo AND :hi AND d.\"FKey_Trans\" > 0 AND "
        "d.\"FKey_Trans\" <> d.\"Key_Transaction\" "
        "ORDER BY d.\"Key_Transaction\", d.\"DateOfTransaction\", r.\"Reference\", "
        "r.\"Pkey_Journal\"");
    q.SetParam("s", Value(o.start));
    q.SetParam("e", Value(o.end));
    q.SetFieldType("Amount", FieldType::Money);
    // The deposit pass uses the deposit class range, not the kind's range. Its lines still go
    // through the debit-account filter below, so they are kept by the deposit's bank account.
    q.SetParam("lo", Value(kDepositClassFirst));
    q.SetParam("hi", Value(kDepositClassLast));
    read(q);
  }

  // Revenue and cash receipts are kept by their debit account, the other kinds by their credit
  // account.
  const bool debitSide = ControlIsDebit(o.kind);
  const auto texts = AccountTexts(services);
  auto textOf = [&](int64_t account) {
    auto it = texts.find(account);
    return it == texts.end() ? std::string() : it->second;
  };
  // The queries do not filter by account or reference, so both filters are applied here after
  // reading. Deposit lines are tested against the receipt's reference they carry.
  std::erase_if(lines, [&](const JournalLine& l) {
    return !chosen.count(debitSide ? l.debitAccount : l.creditAccount) ||
           !ReferenceSelected(o, l.reference);
  });
  std::unordered_set<int64_t> transactions;
  for (auto& l : lines) {
    l.controlAccount = debitSide ? l.debitAccount : l.creditAccount;
    // The key account is the other side of the posting; it is the account the line prints under
    // "Account Number and Name".
    l.keyAccount = debitSide ? l.creditAccount : l.debitAccount;
    l.controlAccountName = textOf(l.controlAccount);
    l.keyAccountName = textOf(l.keyAccount);
    transactions.insert(l.transaction);
  }
  // Memos are fetched only after filtering, so only transactions that remain are looked up.
  const auto memos = Memos(books, transactions);
  const auto names = Names(books);
  for (auto& l : lines) {
    auto m = memos.find(l.transaction);
    if (m != memos.end()) l.memo = m->second;
    // A transaction memo always wins. "VOID" fills in only when there is no memo and the amount is
    // zero.
    if (l.memo.empty() && l.amount.IsZero()) l.memo = kVoidMemo;
    auto n = names.find(l.name);
    if (n != names.end()) {
      l.nameNumber = n->second.number;
      l.nameName = n->second.name;
    }
  }

  // By control account, date and reference; the lines of one transaction stay together
  // (a deposit's lines carry the references of the receipts it took in) so that its total
  // falls on its last line.
  std::unordered_map<int64_t, std::string> firstReference;
  // Each transaction is keyed by its smallest reference. A deposit whose lines carry "1043" and
  // "1021" sorts at "1021" as a whole, so its lines are not split apart by other transactions.
  for (const auto& l : lines) {
    auto [it, added] = firstReference.try_emplace(l.transaction, l.reference);
    if (!added && l.reference < it->second) it->second = l.reference;
  }
  // Every transaction is already a key of firstReference, so operator[] only looks up here.
  // Control accounts sort by their "number name" text. Because the sort is stable, lines with
  // equal keys keep their query order.
  std::stable_sort(lines.begin(), lines.end(), [&](const JournalLine& x, const JournalLine& y) {
    return std::tie(x.controlAccountName, x.date, firstReference[x.transaction], x.transaction,
                    x.reference) < std::tie(y.controlAccountName, y.date,
                                            firstReference[y.transaction], y.transaction,
                                            y.reference);
  });
  return lines;
}

// Reads the general journal and reversing classes between the two dates. Each row is split into a
// credit line and a debit line, and the lines are ordered by date and reference.
std::vector<GeneralJournalLine> BuildGeneralJournal(company::CompanyServices& services,
                                                    const JournalReportOptions& o) {
  std::vector<GeneralJournalLine> out;
  store::Database& books = services.CompanyDb();
  if (!books.TableExists(schema::kJournal)) return out;
  store::Query q(books,
                 "SELECT \"Fkey_Name\", \"Key_Transaction\", \"DateOfTransaction\", \"Reference\", "
                 "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"Amount\", "
                 "\"Hkey_JournalClass\" FROM \"qxJournal_V1\" WHERE \"DateOfTransaction\" "
                 "BETWEEN :s AND :e AND \"Hkey_JournalClass\" IN (:gj, :rev) ORDER BY "
                 "\"DateOfTransaction\", \"Key_Transaction\", \"Pkey_Journal\", \"Reference\"");
  q.SetParam("s", Value(o.start));
  q.SetParam("e", Value(o.end));
  q.SetParam("gj", Value(journal::JrnlClassNumber(TJrnlEnum::jeGENJRNL)));
  q.SetParam("rev", Value(journal::kReversingClass));
  for (q.Open(); !q.Eof(); q.Next()) {
    GeneralJournalLine l;
    l.name = q.FieldAt(0).AsInteger();
    l.transaction = q.FieldAt(1).AsInteger();
    l.date = q.FieldAt(2).AsDate();
    l.reference = q.FieldAt(3).AsString();
    l.debitAccount = q.FieldAt(4).AsInteger();
    l.creditAccount = q.FieldAt(5).AsInteger();
    l.amount = q.FieldAt(6).AsMoney();
    l.journalClass = q.FieldAt(7).AsInteger();
    // The reference filter runs on the whole row before it is split, so both halves are kept or
    // dropped together.
    if (!ReferenceSelected(o, l.reference)) continue;
    // A row posting to both sides prints as two lines: the credit first, then the debit.
    if (l.debitAccount > 0 && l.creditAccount > 0) {
      GeneralJournalLine credit = l;
      credit.debitAccount = 0;
      out.push_back(std::move(credit));
      l.creditAccount = 0;
    }
    out.push_back(std::move(l));
  }
  const auto texts = AccountTexts(services);
  std::unordered_set<int64_t> transactions;
  for (const auto& l : out) transactions.insert(l.transaction);
  const auto memos = Memos(books, transactions);
  for (auto& l : out) {
    // A line counts as a credit whenever its debit account is not positive, including a row that
    // named neither account. Its amount goes to exactly one of the two amount fields.
    const bool credit = l.debitAccount <= 0;
    auto it = texts.find(credit ? l.creditAccount : l.debitAccount);
    if (it != texts.end()) l.accountNumber = it->second;
    (credit ? l.creditAmount : l.debitAmount) = l.amount;
    auto m = memos.find(l.transaction);
    if (m != memos.end()) l.memo = m->second;
  }
  // Stable, so within one date and reference the query order by transaction and row stays. A split
  // row's credit line therefore stays before its debit line. The reference comparison ignores
  // case.
  std::stable_sort(out.begin(), out.end(),
                   [](const GeneralJournalLine& x, const GeneralJournalLine& y) {
                     if (x.date != y.date) return x.date < y.date;
                     return ToLower(x.reference) < ToLower(y.reference);
                   });
  return out;
}

namespace {

// Field positions of the journal table, for the page hook.
constexpr int kTransactionField = 13;
// These are positions in the JournalLineRows field list: Key_Transaction is 13 and
// ControlAccountNumber is 14. A field added before them there must shift both numbers.
constexpr int kControlField = 14;

}  // namespace

// One record per line, in the order given. The register layout and its page hook both depend on
// this order.
std::shared_ptr<store::MemTable> JournalLineRows(const std::vector<JournalLine>& lines) {
  auto t = std::make_shared<store::MemTable>("JournalReport");
  t->AddField("hKeyAccountNo", FieldType::Integer);
  t->AddField("KeyAccountName", FieldType::Text, 200);
  t->AddField("DateOfTransaction", FieldType::Date);
  t->AddField("Reference", FieldType::Text, 15);
  t->AddField("Number", FieldType::Text, 12);
  t->AddField("Name", FieldType::Text, 100);
  t->AddField("Account Name", FieldType::Text, 200);
  t->AddField("FKey_Name", FieldType::Integer);
  t->AddField("FKey_AccountNumber_Debit", FieldType::Integer);
  t->AddField("FKey_AccountNumber_Credit", FieldType::Integer);
  t->AddField("Amount", FieldType::Money);
  t->AddField("hKey_JournalClass", FieldType::Integer);
  t->AddField("Memo", FieldType::Memo);
  t->AddField("Key_Transaction", FieldType::Integer);
  t->AddField("ControlAccountNumber", FieldType::Text, 200);
  t->Open();
  // The "Account Name" field gets the same key account text as KeyAccountName.
  for (const auto& l : lines)
    t->AppendRecord({Value(l.keyAccount), Value(l.keyAccountName), Value(l.date),
                     Value(l.reference), Value(l.nameNumber), Value(l.nameName),
                     Value(l.keyAccountName), Value(l.name), Value(l.debitAccount),
                     Value(l.creditAccount), Value(l.amount), Value(l.journalClass), Value(l.memo),
                     Value(l.transaction), Value(l.controlAccountName)});
  t->First();
  return t;
}

std::shared_ptr<store::MemTable> GeneralJournalRows(const std::vector<GeneralJournalLine>& lines) {
  auto t = std::make_shared<store::MemTable>("GeneralJournal");
  t->AddField("FKey_Name", FieldType::Integer);
  t->AddField("Key_Transaction", FieldType::Integer);
  t->AddField("DateOfTransaction", FieldType::Date);
  t->AddField("Reference", FieldType::Text, 15);
  t->AddField("FKey_AccountNumber_Debit", FieldType::Integer);
  t->AddField("FKey_AccountNumber_Credit", FieldType::Integer);
  t->AddField("Amount", FieldType::Money);
  t->AddField("hKey_JournalClass", FieldType::Integer);
  t->AddField("AccountNumber", FieldType::Text, 200);
  t->AddField("DebitAmount", FieldType::Money);
  t->AddField("CreditAmount", FieldType::Money);
  t->AddField("Memo", FieldType::Memo);
  t->Open();
  for (const auto& l : lines) {
    // A debit line gets DebitAmount and leaves CreditAmount as an empty Value; a credit line is
    // the reverse. Only one amount column is filled per record.
    const Value none;
    t->AppendRecord({Value(l.name), Value(l.transaction), Value(l.date), Value(l.reference),
                     Value(l.debitAccount), Value(l.creditAccount), Value(l.amount),
                     Value(l.journalClass), Value(l.accountNumber),
                     l.debitAccount > 0 ? Value(l.debitAmount) : none,
                     l.debitAccount > 0 ? none : Value(l.creditAmount), Value(l.memo)});
  }
  t->First();
  return t;
}

namespace {

// The table is passed in so the page hook can compare neighbouring records by position. The hook
// captures the shared pointer, which keeps the table alive as long as the definition.
ReportDefinition RegisterJournalLayout(JournalKind kind, std::shared_ptr<store::MemTable> table) {
  ReportDefinition def;
  def.name = JournalKindTitle(kind);
  def.page = PageSetup::Letter(true);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  const std::string last = JournalLastColumnHeading(kind);

  ColumnSet cols(0, 2);
  cols.Add({"Date", "DateOfTransaction", 19, Align::Left, "mm/dd/yyyy"})
      .Add({"Reference", "Reference", 22})
      .Add({"Number", "Number", 16})
      .Add({"Name", "Name", 42})
      .Add({"Memo", "Memo", 48})
      .Add({"Account Number and Name", "KeyAccountName", 56})
      .Add({"Amount", "Amount", 20, Align::Right, kAmountMask})
      .Add(Column::Computed(
          last, 22,
          [](const RowContext& c) {
            // Group 1 is the transaction group, which is added second. The total prints only on
            // the last line of a transaction that has at least two lines. For lines of 100 and 50,
            // the second line shows 150. A single-line transaction shows nothing, since its amount
            // already appears.
            if (c.RowsInGroup(1) < 2 || !c.IsLastInGroup(1)) return std::string();
            return FormatValue(Value(c.RunningSum("Amount", 1)), kAmountMask);
          },
          Align::Right));

  def.title = CompanyTitleBand(
      def.page, def.name, {TitleLineParameter(kDateCaption), TitleLineParameter(kAccountCaption)});
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  // In this layout only the last column is computed, so this names that cell as the transaction
  // total.
  for (Element& e : def.detail.elements)
    if (e.kind == ElementKind::Computed) e.name = kRefTotal;
  // The running total left where a page break cuts a transaction; the page hook keeps it
  // only there. Not part of the text export, which has no pages.
  Element carried;
  carried.kind = ElementKind::Computed;
  carried.name = kCarriedTotal;
  // This uses the same cell as the last column. It does not collide with the transaction total,
  // because its compute is empty exactly where the total prints: on the last line of a
  // transaction.
  carried.rect = cols.Cell(last, 0, 4.5);
  carried.font = body;
  carried.align = Align::Right;
  carried.exported = false;
  carried.compute = [](const RowContext& c) {
    if (c.IsLastInGroup(1)) return std::string();
    return FormatValue(Value(c.RunningSum("Amount", 1)), kAmountMask);
  };
  def.detail.Add(std::move(carried));
  def.exportColumns = cols.ExportColumns();
  // The text export has no group headers, so the control account goes in as the first column of
  // every exported row.
  def.exportColumns.insert(def.exportColumns.begin(),
                           ExportColumn("Control Account", "ControlAccountNumber"));

  // Grouping by the account text matches the sort in BuildJournalLines. The footer sums Amount
  // over the account's band only.
  GroupDef account;
  account.name = "ControlAccount";
  account.keyFields = {"ControlAccountNumber"};
  account.header.height = 7;
  account.header.Add(FieldAt("ControlAccountNumber", {0, 1.5, 200, 5}, {}, Align::Left,
                             FontSpec{"Sans", 9.5, true}));
  account.footer.height = 8;
  account.footer.Add(cols.RuleOver("Amount", "Amount", 0.8));
  account.footer.Add(FieldAt("ControlAccountNumber", cols.Cell("KeyAccountName", 1.5, 4.5),
                             "Total for %s", Align::Right, bold));
  account.footer.Add(cols.SumUnder("Amount", 1.5, 4.5, bold, kTotalMask, kBandScope));
  def.AddGroup(std::move(account));

  GroupDef transaction;
  transaction.name = "Transaction";
  transaction.keyFields = {"Key_Transaction"};
  // This group has no header or footer bands. It exists so the computed cells can count, sum and
  // find the last line within a transaction.
  transaction.repeatHeader = false;
  def.AddGroup(std::move(transaction));
  def.pageFooter = StandardPageFooter(def.page);

  // Page hook: a carried total stays only on the last line of a transaction that goes on
  // to the next page.
  def.pageFinished = [table](LaidOutPage& page, int) {
    std::unordered_set<int> rows;
    for (const auto& item : page.items)
      if (item.band == BandKind::Detail) rows.insert(item.row);
    const int count = table->RecordCount();
    auto sameTransaction = [&](int a, int b) {
      // The b < count check stops the last record from reading past the table.
      return b < count &&
             table->ValueAt(a, kTransactionField) == table->ValueAt(b, kTransactionField) &&
             table->ValueAt(a, kControlField) == table->ValueAt(b, kControlField);
    };
    std::erase_if(page.items, [&](const PlacedItem& item) {
      if (item.name != kCarriedTotal) return false;
      return !sameTransaction(item.row, item.row + 1) || rows.count(item.row + 1) > 0;
    });
  };
  return def;
}

ReportDefinition GeneralJournalLayout() {
  ReportDefinition def;
  def.name = "General Journal";
  def.page = PageSetup::Letter(false);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(0, 2);
  cols.Add({"Date", "DateOfTransaction", 20, Align::Left, "mm/dd/yyyy"})
      .Add({"Reference", "Reference", 26})
      .Add({"Account Number and Name", "AccountNumber", 80})
      .Add({"Debit", "DebitAmount", 28, Align::Right, ",0.00"})
      .Add({"Credit", "CreditAmount", 28, Align::Right, ",0.00"});
  def.title = CompanyTitleBand(def.page, def.name, {TitleLineParameter(kDateCaption)});
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  def.exportColumns.push_back(ExportColumn("Memo", "Memo"));

  // One group per entry: the same reference on another entry starts a group of its own.
  GroupDef entry;
  entry.name = "Reference";
  entry.keyFields = {"Reference", "Key_Transaction"};
  entry.header.height = 6;
  // The entry header shows the date under its own mask beside the reference, so each entry opens
  // with its date and reference.
  entry.header.Add(FieldAt("DateOfTransaction", {0, 1, 30, 4.5}, "mmmm", Align::Left, bold));
  entry.header.Add(FieldAt("Reference", {32, 1, 60, 4.5}, {}, Align::Left, bold));
  entry.footer.height = 12;
  entry.footer.Add(cols.RuleOver("DebitAmount", "CreditAmount", 0.8));
  entry.footer.Add(TextAt("Totals", cols.Cell("AccountNumber", 1.5, 4.5), bold, Align::Right));
  entry.footer.Add(cols.SumUnder("DebitAmount", 1.5, 4.5, bold, ",0.00", kBandScope));
  entry.footer.Add(cols.SumUnder("CreditAmount", 1.5, 4.5, bold, ",0.00", kBandScope));
  entry.footer.Add(TextAt("Desc:", {0, 6.5, 20, 4.5}, bold));
  // The memo sits on a second footer line under the totals. Because it can wrap and stretch, a
  // long memo makes the footer taller instead of being cut off.
  Element memo = FieldAt("Memo", {22, 6.5, cols.Right() - 22, 4.5}, {}, Align::Left, body);
  memo.multiLine = true;
  memo.stretch = true;
  entry.footer.Add(std::move(memo));
  def.AddGroup(std::move(entry));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

}  // namespace

std::shared_ptr<Report> JournalReport(company::CompanyServices& services,
                                      const JournalReportOptions& options) {
  // Options are resolved once. The same filled dates and accounts drive both the rows and the
  // captions, so the two cannot disagree.
  const JournalReportOptions o = ResolveJournalOptions(services, options);
  std::shared_ptr<Report> report;
  if (o.kind == JournalKind::General) {
    report = std::make_shared<Report>(GeneralJournalLayout(),
                                      GeneralJournalRows(BuildGeneralJournal(services, o)));
    report->SetParameter(kDateCaption, fmt::sprintf(" %s to %s", o.start.ToUs(), o.end.ToUs()));
  } else {
    auto rows = JournalLineRows(BuildJournalLines(services, o));
    report = std::make_shared<Report>(RegisterJournalLayout(o.kind, rows), rows);
    std::string from, to;
    // The captions take the texts of the resolved start and end accounts. A handle not in the list
    // leaves its part of the caption empty.
    for (const auto& a : JournalAccounts(services, o.kind)) {
      if (a.handle == o.startAccount) from = a.text;
      if (a.handle == o.endAccount) to = a.text;
    }
    report->SetParameter(kDateCaption,
                         "Begin Date: " + o.start.ToUs() + " End Date: " + o.end.ToUs());
    report->SetParameter(kAccountCaption, "From Account: " + from + " To Account: " + to);
  }
  // Both paths set the company name last, which the title band prints above the report name.
  report->SetParameter(kCompanyNameLabel, services.CompanyName());
  return report;
}

}  // namespace mb::reports
