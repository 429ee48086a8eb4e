/*
 * Builds the general ledger activity of the chosen accounts: a beginning-balance line per account,
 * then one line for each side of a journal row that falls on a chosen account. GlAccounts reads
 * the chart through the account list, and SelectGlAccounts narrows it by account range or object
 * code and by mask. BuildGlActivity takes opening balances from the trial balance and rows from
 * ReadJournal. It folds consecutive rows on a control account within a transaction, applies the
 * filters, and sorts by account text. GlActivityRows fills the table in field order, and Layout
 * groups it by account with running balances. The caption functions give the title lines.
 */
#include "reports/gl_activity.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/format.h"
#include "journal/jrnl_class.h"
#include "reports/model/account_list.h"
#include "reports/model/message_sources.h"
#include "reports/report_parts.h"
#include "reports/trial_balance.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports {

using store::FieldType;

namespace {

// This is the text for an account outside the chosen set. It is also ranked in the sort, so every
// line's text finds a rank.
constexpr const char* kWrongKeyAccount = "WRONG KEY ACCOUNT";
// Rows whose class lies in this inclusive range are treated as deposits and carry no name on their
// lines.
constexpr int64_t kDepositClassFirst = 300000;
constexpr int64_t kDepositClassLast = 399000;
// Classes at or above this choose the journal-entry memo rule in BuildGlActivity.
constexpr int64_t kJournalEntryClasses = 900000;

// One journal row of the range.
struct JournalRowRead {
  int64_t row = 0;
  int64_t transaction = 0;
  int64_t name = 0;
  Date date;
  std::string reference;
  int64_t debit = 0, credit = 0;
  Money amount;
  int64_t journalClass = 0;
  std::string description;
};

constexpr const char* kRowColumns =
    "SELECT \"Pkey_Journal\", \"Key_Transaction\", \"Fkey_Name\", \"DateOfTransaction\", "
    "\"Reference\", \"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"Amount\", "
    "\"Hkey_JournalClass\", \"Description\" FROM \"qxJournal_V1\" ";

// Fields are read by position, in kRowColumns' order. Rows are appended, so the per-account and
// per-side queries accumulate into one vector.
void ReadRows(store::Query& q, std::vector<JournalRowRead>& out) {
  for (q.Open(); !q.Eof(); q.Next()) {
    JournalRowRead r;
    r.row = q.FieldAt(0).AsInteger();
    r.transaction = q.FieldAt(1).AsInteger();
    r.name = q.FieldAt(2).AsInteger();
    r.date = q.FieldAt(3).AsDate();
    r.reference = q.FieldAt(4).AsString();
    r.debit = q.FieldAt(5).AsInteger();
    r.credit = q.FieldAt(6).AsInteger();
    r.amount = q.FieldAt(7).AsMoney();
    r.journalClass = q.FieldAt(8).AsInteger();
    r.description = q.FieldAt(9).AsString();
    out.push_back(std::move(r));
  }
}

// Rows of the range on either side of the chosen accounts, in transaction and row order.
// Through the account indexes when the accounts hold a small part of the range's rows (as
// the period balances count them), else one pass over the date index.
std::vector<JournalRowRead> ReadJournal(store::Database& books,
                                        const std::unordered_set<int64_t>& chosen, Date start,
                                        Date end) {
  std::vector<JournalRowRead> rows;
  if (!books.TableExists(schema::kJournal) || chosen.empty()) return rows;

  // Without the period balances table, the index path is used for up to eight accounts.
  bool byAccount = chosen.size() <= 8;
  if (books.TableExists(schema::kPeriodBalance)) {
    store::Query counts(books,
                        "SELECT \"FKey_AccountNumber\", sum(\"DebitRows\" + \"CreditRows\") FROM "
                        "\"JournalPeriodBalance\" WHERE \"Month\" BETWEEN :m1 AND :m2 "
                        "GROUP BY \"FKey_AccountNumber\"");
    // Months are bound as year*100+month, so the month bounds compare in order across years.
    counts.SetParam("m1", Value(int64_t{start.Year()} * 100 + start.Month()));
    counts.SetParam("m2", Value(int64_t{end.Year()} * 100 + end.Month()));
    int64_t mine = 0, all = 0;
    for (counts.Open(); !counts.Eof(); counts.Next()) {
      const int64_t n = counts.FieldAt(1).AsInteger();
      all += n;
      if (chosen.count(counts.FieldAt(0).AsInteger())) mine += n;
    }
    // Each row counts once per side; a row found through an index costs a few reads of the
    // table more than one met in a pass over the range.
    byAccount = mine * 4 < all;
  }

  if (byAccount) {
    for (const char* side : {"\"FKey_AccountNumber_Debit\"", "\"FKey_AccountNumber_Credit\""}) {
      store::Query q(books, std::string(kRowColumns) + "WHERE " + side +
                                " = :a AND \"DateOfTransaction\" BETWEEN :s AND :e AND "
                                "\"FKey_AccountNumber_Credit\" <> :toPrint");
      for (int64_t a : chosen) {
        // The one prepared query is closed and rebound for each account.
        q.Close();
        q.SetParam("a", Value(a));
        q.SetParam("s", Value(start));
        q.SetParam("e", Value(end));
        q.SetParam("toPrint", Value(kChecksToPrintAccount));
        ReadRows(q, rows);
      }
    }
  } else {
    store::Query q(books, std::string(kRowColumns) +
                              "WHERE \"DateOfTransaction\" BETWEEN :s AND :e AND "
                              "\"FKey_AccountNumber_Credit\" <> :toPrint");
    q.SetParam("s", Value(start));
    q.SetParam("e", Value(end));
    q.SetParam("toPrint", Value(kChecksToPrintAccount));
    ReadRows(q, rows);
    // The pass reads every row of the range, so rows on neither chosen account are dropped here.
    std::erase_if(rows, [&](const JournalRowRead& r) {
      return !chosen.count(r.debit) && !chosen.count(r.credit);
    });
  }
  // BuildGlActivity relies on this order. It resets control-account folding at each new
  // transaction, so a transaction's rows must be adjacent. Sorting also makes the duplicates from
  // the two indexes adjacent for unique.
  std::sort(rows.begin(), rows.end(), [](const JournalRowRead& x, const JournalRowRead& y) {
    return std::tie(x.transaction, x.row) < std::tie(y.transaction, y.row);
  });
  // A row with both of its accounts chosen came through both indexes.
  rows.erase(
      std::unique(rows.begin(), rows.end(),
                  [](const JournalRowRead& x, const JournalRowRead& y) { return x.row == y.row; }),
      rows.end());
  return rows;
}

// An empty part matches any text; the callers test for empty filters first.
bool ContainsNoCase(const std::string& text, const std::string& part) {
  return ToLower(text).find(ToLower(part)) != std::string::npos;
}

struct NameInfo {
  std::string number, name;
};

// Reads the name table once and keeps the wanted handles, rather than querying once per name.
// Handles of 0 or below are never looked up.
std::unordered_map<int64_t, NameInfo> NamesOf(store::Database& books,
                                              const std::vector<JournalRowRead>& rows) {
  std::unordered_map<int64_t, NameInfo> out;
  if (!books.TableExists(schema::kName)) return out;
  std::unordered_set<int64_t> wanted;
  for (const auto& r : rows)
    if (r.name > 0) wanted.insert(r.name);
  if (wanted.empty()) return out;
  store::Query q(books, "SELECT \"Pkey_Names\", \"Number\", \"Name\" FROM \"qxName_V1\"");
  for (q.Open(); !q.Eof(); q.Next()) {
    const int64_t h = q.FieldAt(0).AsInteger();
    if (wanted.count(h)) out[h] = {q.FieldAt(1).AsString(), q.FieldAt(2).AsString()};
  }
  return out;
}

// Debit-positive balances of the accounts before the range. The chart's beginning balances
// stand at the start of the first day the books are open, and the trial balance counts
// those of revenue and expense accounts from that day on only (before it they belong to no
// open fiscal year). A range that takes in that day therefore starts from that day's
// balances less that day's postings, so every beginning balance opens the range; any other
// range starts from the balances of the day before it.
std::unordered_map<int64_t, Money> OpeningBalances(company::CompanyServices& services,
                                                   const std::unordered_set<int64_t>& handles,
                                                   Date start, Date end) {
  std::unordered_map<int64_t, Money> out;
  const Date closed = services.BooksClosedDate();
  const Date firstOpen = closed.IsEmpty() ? Date() : closed.AddDays(1);
  // Example: books closed on day D make D+1 the first open day. A range from D-5 to D+10 takes in
  // D+1; a range starting at D+3 does not.
  const bool takesFirstDay = !firstOpen.IsEmpty() && start <= firstOpen && firstOpen <= end;
  // This is the trial balance at the first open day, including its postings, or the one at the day
  // before the start.
  const TrialBalance tb =
      BuildTrialBalance(services, takesFirstDay ? firstOpen : start.AddDays(-1));
  for (const auto& l : tb.lines)
    if (handles.count(l.handle)) out[l.handle] = l.balance;
  store::Database& books = services.CompanyDb();
  if (!takesFirstDay || !books.TableExists(schema::kJournal)) return out;
  for (const bool debit : {true, false}) {
    const std::string side =
        debit ? "\"FKey_AccountNumber_Debit\"" : "\"FKey_AccountNumber_Credit\"";
    store::Query q(books, "SELECT " + side +
                              ", sum(\"Amount\") AS \"Amount\" FROM "
                              "\"qxJournal_V1\" WHERE \"DateOfTransaction\" = :d GROUP BY " +
                              side);
    q.SetFieldType("Amount", FieldType::Money);
    q.SetParam("d", Value(firstOpen));
    for (q.Open(); !q.Eof(); q.Next()) {
      auto it = out.find(q.FieldAt(0).AsInteger());
      if (it == out.end()) continue;
      const Money amount = q.FieldAt(1).AsMoney();
      // That day's debits are taken off and its credits added back. For example, 500 at the first
      // open day with 200 debited and 50 credited that day opens the range at 350.
      it->second = it->second - (debit ? amount : -amount);
    }
  }
  return out;
}

}  // namespace

std::string GlAccount::ObjectCodeText() const {
  // A negative subAccount means none. Object code 4100 with sub-account 2 gives "4100-2".
  std::string out = std::to_string(objectCode);
  if (subAccount >= 0) out += "-" + std::to_string(subAccount);
  return out;
}

std::vector<GlAccount> GlAccounts(company::CompanyServices& services) {
  std::vector<GlAccount> out;
  // Without account definitions the chart cannot be loaded, so no accounts are offered.
  if (!services.HasDefinitions()) return out;
  model::TNewAccumulatorController registry;
  model::TMirabookAccountList list(services, registry);
  list.LoadSegments();
  list.LoadAccounts();
  std::unordered_map<int64_t, std::string> stored;
  store::Database& books = services.CompanyDb();
  if (books.TableExists(schema::kCoa)) {
    store::Query q(books, "SELECT \"KAccountNumber\", \"AccountNumber\" FROM \"qxCOAInfo_V1\"");
    for (q.Open(); !q.Eof(); q.Next()) stored[q.FieldAt(0).AsInteger()] = q.FieldAt(1).AsString();
  }
  for (const auto& a : list.Accounts()) {
    GlAccount g;
    g.handle = a->Handle();
    g.number = a->AccountNumberText();
    g.name = a->AccountName();
    auto it = stored.find(g.handle);
    if (it != stored.end()) {
      g.stored = it->second;
    } else {
      for (char c : g.number)
        if (c != '-') g.stored += c;
    }
    g.objectCode = a->ObjectCode().Number();
    // The sub-account is kept only when the segment has a width and the account has a real
    // sub-account handle. Otherwise it stays at its default.
    if (a->SubAccount().Width() > 0 && a->SubAccount().Handle() > 0)
      g.subAccount = a->SubAccount().Number();
    g.control = a->ObjectCode().IsControlAccount();
    out.push_back(std::move(g));
  }
  // The sort compares the displayed numbers as text; stable keeps the chart's order for equal
  // numbers.
  std::stable_sort(out.begin(), out.end(),
                   [](const GlAccount& x, const GlAccount& y) { return x.number < y.number; });
  return out;
}

bool MaskMatches(const std::string& mask, const std::string& stored) {
  if (mask.size() != stored.size()) return false;
  for (size_t i = 0; i < mask.size(); ++i)
    if (mask[i] != '?' && mask[i] != stored[i]) return false;
  return true;
}

std::vector<GlAccount> SelectGlAccounts(const std::vector<GlAccount>& all,
                                        const GlActivityOptions& o) {
  std::vector<GlAccount> out;
  int64_t oc = -1, sub = -1;
  // "4100-2" parses to object code 4100, sub-account 2. Without a dash, any sub-account of the
  // object code matches.
  if (o.by == GlSelectBy::ObjectCode) {
    const std::string text = Trim(o.objectCode);
    const size_t dash = text.find('-');
    try {
      oc = std::stoll(text.substr(0, dash));
      if (dash != std::string::npos) sub = std::stoll(text.substr(dash + 1));
    } catch (const std::exception&) {
      // stoll throws on text that does not start with a number, such as an empty field.
      return out;  // no object code selects nothing
    }
  }
  for (const auto& a : all) {
    if (o.by == GlSelectBy::AccountRange) {
      // Bounds compare the number text as strings, and an empty bound leaves that end open.
      if (!o.fromAccount.empty() && a.number < o.fromAccount) continue;
      if (!o.toAccount.empty() && a.number > o.toAccount) continue;
    } else {
      if (a.objectCode != oc) continue;
      if (sub >= 0 && a.subAccount != sub) continue;
    }
    // The mask applies to the stored number in both selection modes.
    if (!o.mask.empty() && !MaskMatches(o.mask, a.stored)) continue;
    out.push_back(a);
  }
  return out;
}

const std::vector<GlJournalType>& GlJournalTypes() {
  // These are the names and class numbers the journal type filter offers. The list is built on
  // first use.
  static const std::vector<GlJournalType> types = {
      {"AP Bill", 501000},
      {"AR Bill", 401000},
      {"CashGift", 202100},
      {"CD", 811000},
      {"CD-AP", 801000},
      {"CD Void", 801999},
      {"CR", 220000},
      {"CR-AR", 201000},
      {"CR-PL", 201100},
      {"Deposit", 301000},
      {"GJ", 901000},
      {"GJ-FB", 991000},
      {"GJ (Rev Entry)", 990000},
      {"In Kind Payment", 203100},
      {"Pledge", 400100},
  };
  return types;
}

GlActivity BuildGlActivity(company::CompanyServices& services, const GlActivityOptions& o,
                           Progress* progress) {
  GlActivity gl;
  gl.start = o.start;
  gl.end = o.end;
  const std::vector<GlAccount> chosen = SelectGlAccounts(GlAccounts(services), o);
  gl.accountsSelected = static_cast<int>(chosen.size());
  // With no accounts selected, the activity has no lines and accountsSelected is 0.
  if (chosen.empty()) return gl;

  std::unordered_set<int64_t> handles;
  for (const auto& a : chosen) handles.insert(a.handle);
  // Each account's text once: a month of every account's lines would build it per line.
  std::unordered_map<int64_t, std::string> keyTexts;
  for (const auto& a : chosen) keyTexts[a.handle] = a.number + " " + a.name;
  // The returned references stay valid because keyTexts is not changed after this point.
  auto keyText = [&](int64_t account) -> const std::string& {
    static const std::string wrong(kWrongKeyAccount);
    auto it = keyTexts.find(account);
    return it == keyTexts.end() ? wrong : it->second;
  };

  // Opening lines: every chosen account's balance before the range.
  const Date dayBefore = o.start.AddDays(-1);
  // Accounts with a zero balance get no opening line. The sign chooses the side, and the amount is
  // kept positive.
  for (const auto& [handle, balance] : OpeningBalances(services, handles, o.start, o.end)) {
    if (balance.IsZero()) continue;
    GlLine line;
    line.opening = true;
    line.account = handle;
    line.keyAccountName = keyText(handle);
    line.date = dayBefore;
    line.journal = "BegBal";
    line.openingBalance = balance;
    line.debit = !balance.IsNegative();
    line.amount = balance.Abs();
    gl.lines.push_back(std::move(line));
  }

  // Control accounts: their object code controls a register.
  std::unordered_set<int64_t> controls;
  for (const auto& a : chosen)
    if (a.control) controls.insert(a.handle);

  store::Database& books = services.CompanyDb();
  const std::vector<JournalRowRead> rows = ReadJournal(books, handles, o.start, o.end);
  const auto names = NamesOf(books, rows);
  NullProgress none;
  // With no progress given, the steps go to a NullProgress.
  ProgressScope scope(progress ? *progress : none, "Generating", static_cast<int>(rows.size()));

  const bool anyFilter =
      o.journalClass != 0 || !Trim(o.reference).empty() || !o.memo.empty() || o.name != 0;
  const std::string referenceFilter = Trim(o.reference);
  std::unordered_map<int64_t, std::string> journalNames;  // by class number
  int64_t transaction = -1;
  int lastLine[2] = {-1, -1};  // the last line of each side in this transaction
  int read = 0;
  for (const auto& r : rows) {
    // Progress moves ten at a time, on every tenth row.
    if (++read % 10 == 0) scope.Step(10);
    // Rows are sorted by transaction, so resetting here keeps folding from crossing transactions.
    if (r.transaction != transaction) {
      transaction = r.transaction;
      lastLine[0] = lastLine[1] = -1;
    }
    const bool deposit =
        r.journalClass >= kDepositClassFirst && r.journalClass <= kDepositClassLast;
    for (int side = 0; side < 2; ++side) {
      const int64_t account = side == 0 ? r.debit : r.credit;
      if (!handles.count(account)) continue;
      const bool control = controls.count(account) > 0;
      // A row debits its debit account by a positive amount; a negative amount turns the
      // entry round.
      const bool debitColumn = (side == 0) != r.amount.IsNegative();
      // A further row on the same control account and side in this transaction is added into the
      // last line rather than starting a new one. For example, a debit of 100 then a credit-column
      // 30 leave one debit line of 70.
      if (control && lastLine[side] >= 0 && gl.lines[lastLine[side]].account == account) {
        GlLine& last = gl.lines[lastLine[side]];
        const Money net = last.Net() + (debitColumn ? r.amount.Abs() : -r.amount.Abs());
        last.debit = !net.IsNegative();
        last.amount = net.Abs();
        continue;
      }
      GlLine line;
      line.account = account;
      line.keyAccountName = keyText(account);
      line.date = r.date;
      line.reference = r.reference;
      line.journalClass = r.journalClass;
      // Class names are looked up once per class number.
      auto name = journalNames.find(r.journalClass);
      if (name == journalNames.end())
        name = journalNames
                   .emplace(r.journalClass,
                            journal::JrnlClassName(journal::JrnlClassOfNumber(r.journalClass)))
                   .first;
      line.journal = name->second;
      line.debitAccount = r.debit;
      line.creditAccount = r.credit;
      line.transaction = r.transaction;
      line.debit = debitColumn;
      line.amount = r.amount.Abs();
      std::string nameName;
      if (deposit) {
        // A name filter with a positive handle never matches these lines, and they show no name.
        line.nameHandle = -1;
      } else {
        line.nameHandle = r.name;
        auto it = names.find(r.name);
        if (it != names.end()) {
          line.nameNumber = it->second.number;
          line.nameName = nameName = it->second.name;
        }
      }
      // Below the journal-entry classes, a control account line shows the name. From those classes
      // up, the description is shown, or the name when the description is empty. Every other line
      // shows its description.
      if (r.journalClass < kJournalEntryClasses && control)
        line.memo = nameName;
      else if (r.journalClass >= kJournalEntryClasses && r.description.empty())
        line.memo = nameName;
      else
        line.memo = r.description;
      // Filters test the finished line. A line they drop never becomes lastLine, so no later row
      // folds into it.
      if (anyFilter) {
        if (o.journalClass != 0 && line.journalClass != o.journalClass) continue;
        if (!referenceFilter.empty() && !ContainsNoCase(line.reference, referenceFilter)) continue;
        if (!o.memo.empty() && !ContainsNoCase(line.memo, o.memo)) continue;
        if (o.name != 0 && line.nameHandle != o.name) continue;
      }
      lastLine[side] = static_cast<int>(gl.lines.size());
      gl.lines.push_back(std::move(line));
    }
  }

  // By account text, date, transaction and reference. The account texts are ranked once
  // and the lines sorted through an index, so a month of every account's lines is not
  // sorted by comparing and moving whole lines.
  std::vector<std::string> texts;
  texts.reserve(keyTexts.size() + 1);
  for (const auto& [handle, text] : keyTexts) texts.push_back(text);
  // Adding kWrongKeyAccount keeps lower_bound finding an exact text for every line. unique lets
  // accounts with equal text share one rank.
  texts.push_back(kWrongKeyAccount);
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  std::unordered_map<int64_t, int> rank;
  for (const auto& l : gl.lines)
    if (!rank.count(l.account))
      rank[l.account] = static_cast<int>(
          std::lower_bound(texts.begin(), texts.end(), l.keyAccountName) - texts.begin());
  std::vector<std::pair<int, size_t>> order;  // (account rank, line)
  order.reserve(gl.lines.size());
  for (size_t i = 0; i < gl.lines.size(); ++i) order.emplace_back(rank[gl.lines[i].account], i);
  // Within an account, the opening line's date, the day before the start, comes before every
  // posting. The stable sort keeps row order for equal keys.
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    const GlLine& x = gl.lines[a.second];
    const GlLine& y = gl.lines[b.second];
    return std::tie(x.date, x.transaction, x.reference) <
           std::tie(y.date, y.transaction, y.reference);
  });
  std::vector<GlLine> sorted;
  sorted.reserve(gl.lines.size());
  for (const auto& [r, i] : order) sorted.push_back(std::move(gl.lines[i]));
  gl.lines = std::move(sorted);
  return gl;
}

std::shared_ptr<store::MemTable> GlActivityRows(const GlActivity& gl) {
  auto t = std::make_shared<store::MemTable>("GLActivity");
  t->AddField("KeyAccountName", FieldType::Text, 200);
  t->AddField("EntryNo", FieldType::Integer);
  t->AddField("DateOfTransaction", FieldType::Date);
  t->AddField("Reference", FieldType::Text, 15);
  t->AddField("FKey_Name", FieldType::Integer);
  t->AddField("Number", FieldType::Text, 12);
  t->AddField("Name", FieldType::Text, 100);
  t->AddField("Journal", FieldType::Text, 20);
  t->AddField("DebitAmount", FieldType::Money);
  t->AddField("CreditAmount", FieldType::Money);
  t->AddField("Balance", FieldType::Money);
  t->AddField("FKey_AccountNumber_Debit", FieldType::Integer);
  t->AddField("FKey_AccountNumber_Credit", FieldType::Integer);
  t->AddField("Amount", FieldType::Money);
  t->AddField("hKey_JournalClass", FieldType::Integer);
  t->AddField("hKeyAccountNo", FieldType::Integer);
  t->AddField("Memo", FieldType::Text, 100);
  t->AddField("RunningBalance", FieldType::Money);
  t->AddField("OpeningBalance", FieldType::Money);
  t->AddField("hTransaction", FieldType::Integer);
  t->AddField("RunningBalanceCalc", FieldType::Money);
  t->Open();
  // Values in field order: a month of every account's lines is too many rows to fill field
  // by field through their names.
  const Value none;
  for (const auto& l : gl.lines) {
    // An opening line leaves the debit, credit, account-side, class and transaction fields null.
    // EntryNo, Balance and RunningBalance are always 0, and RunningBalanceCalc carries the line's
    // net, which the layout sums.
    const bool posting = !l.opening;
    t->AppendRecord({Value(l.keyAccountName),
                     Value(int64_t{0}),
                     Value(l.date),
                     Value(l.reference),
                     Value(l.nameHandle),
                     Value(l.nameNumber),
                     Value(l.nameName),
                     Value(l.journal),
                     posting && l.debit ? Value(l.amount) : none,
                     posting && !l.debit ? Value(l.amount) : none,
                     Value(Money()),
                     posting ? Value(l.debitAccount) : none,
                     posting ? Value(l.creditAccount) : none,
                     Value(l.amount),
                     posting ? Value(l.journalClass) : none,
                     Value(l.account),
                     Value(l.memo),
                     Value(Money()),
                     Value(l.opening ? l.openingBalance : Money()),
                     posting ? Value(l.transaction) : none,
                     Value(l.Net())});
  }
  t->First();
  return t;
}

std::string GlDateCaption(const GlActivityOptions& o) {
  return "Begin Date: " + o.start.ToUs() + " End Date: " + o.end.ToUs();
}

std::string GlSelectionCaption(const GlActivityOptions& o) {
  // Object code mode shows the text as typed, not as parsed.
  if (o.by == GlSelectBy::ObjectCode) return "For Object Code " + o.objectCode;
  return "From Account: " + o.fromAccount + " To Account: " + o.toAccount;
}

std::vector<std::string> GlFilterCaptions(const GlActivityOptions& o) {
  std::vector<std::string> out;
  if (o.journalClass != 0) out.push_back("Journal Types: " + o.journalTypeText);
  // The test trims the reference, as the build does, but the caption shows it as entered.
  if (!Trim(o.reference).empty()) out.push_back("Reference Filter: " + o.reference);
  if (o.name != 0) out.push_back("Name Filter: " + o.nameText);
  if (!o.memo.empty()) out.push_back("Memo Filter: " + o.memo);
  // The mask caption appears only when a mask is set, as the build applies it only then.
  if (!o.mask.empty()) out.push_back("Use Acct Filter: " + o.mask);
  return out;
}

namespace {

ReportDefinition Layout(const std::vector<std::string>& filterCaptions, bool plainAmounts) {
  ReportDefinition def;
  def.name = "General Ledger Activity";
  def.page = PageSetup::Letter(true);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  // Plain amounts drop the thousands separator and parentheses, giving a minus sign instead.
  const std::string money = plainAmounts ? "0.00;-0.00;" : "#,0.00;(#,0.00);";
  const std::string balance = plainAmounts ? "0.00" : "#,0.00;(#,0.00)";

  ColumnSet cols(0, 2);
  cols.Add({"Date", "DateOfTransaction", 19, Align::Left, "mm/dd/yyyy"})
      .Add({"Reference", "Reference", 24})
      .Add({"Journal", "Journal", 22})
      .Add({"Number", "Number", 18})
      .Add({"Memo", "Memo", 70})
      .Add({"Debit", "DebitAmount", 26, Align::Right, money})
      .Add({"Credit", "CreditAmount", 26, Align::Right, money})
      .Add(Column::Computed(
          "Balance", 28,
          [balance](const RowContext& c) {
            // The balance column is the running sum of RunningBalanceCalc, opening line included.
            // The account footer below sums the same field for its total.
            return FormatMoneyMask(c.RunningSum("RunningBalanceCalc", 0), balance);
          },
          Align::Right));

  std::vector<Element> lines = {TitleLineParameter("DateCaption"),
                                TitleLineParameter("SelectionCaption")};
  for (const auto& f : filterCaptions) lines.push_back(TitleLineText(f));
  def.title = CompanyTitleBand(def.page, def.name, lines);
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  // The account text prints only in the group header, so exports get it as a leading column.
  def.exportColumns.insert(def.exportColumns.begin(), ExportColumn("Account", "KeyAccountName"));

  GroupDef account;
  account.name = "Account";
  // The account group keys on the account text, the same text the lines were sorted by, so each
  // account's lines sit together.
  account.keyFields = {"KeyAccountName"};
  account.header.height = 7;
  account.header.Add(
      FieldAt("KeyAccountName", {0, 1.5, 200, 5}, {}, Align::Left, FontSpec{"Sans", 9.5, true}));
  account.footer.height = 8;
  account.footer.Add(cols.RuleOver("DebitAmount", "Balance", 0.8));
  account.footer.Add(TextAt("Account Total:", cols.Cell("Memo", 1.5, 4.5), bold, Align::Right));
  account.footer.Add(cols.SumUnder("DebitAmount", 1.5, 4.5, bold, money, kBandScope));
  account.footer.Add(cols.SumUnder("CreditAmount", 1.5, 4.5, bold, money, kBandScope));
  account.footer.Add(ComputedAt(
      [balance](const RowContext& c) {
        return FormatMoneyMask(c.Sum("RunningBalanceCalc", 0), balance);
      },
      cols.Cell("Balance", 1.5, 4.5), bold, Align::Right));
  def.AddGroup(std::move(account));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

}  // namespace

// This is the layout with no filter captions and the standard amount masks.
ReportDefinition GlActivityLayout() { return Layout({}, false); }

std::shared_ptr<Report> GlActivityReport(company::CompanyServices& services,
                                         const GlActivityOptions& o, Progress* progress,
                                         bool plainAmounts) {
  const GlActivity gl = BuildGlActivity(services, o, progress);
  // The title lists the filter captions of these options.
  auto report =
      std::make_shared<Report>(Layout(GlFilterCaptions(o), plainAmounts), GlActivityRows(gl));
  report->SetParameter(kCompanyNameLabel, services.CompanyName());
  report->SetParameter("DateCaption", GlDateCaption(o));
  report->SetParameter("SelectionCaption", GlSelectionCaption(o));
  return report;
}

}  // namespace mb::reports
