/*
 * Builds the name reports as in-memory tables from queries on the company database: per-name
 * balances of a control account, vendor and client detail ledgers, a billing summary by receivable
 * type, and vendor and client listings. Each method restricts its SQL with RangeCondition and
 * BindRange, gathers per-name state in maps or vectors, then appends records, sorts and positions
 * the table at its first row. The two detail reports share InfoRow, DetailLine and FillDetail:
 * they fold journal rows dated before the start into each name's opening, add an opening line,
 * sort, and pass both lists to FillDetail.
 */
#include "reports/names/names_reports.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/money.h"
#include "journal/jrnl_class.h"
#include "names/name_types.h"

namespace mb::reports {

using store::FieldType;

namespace {

constexpr store::SortOptions kNoCase{false, true};

// Returns an empty string when the class number maps to no journal class.
std::string JournalShortName(int64_t journalClass) {
  const auto c = journal::JrnlClassOfNumber(journalClass);
  return c == journal::TJrnlEnum::jeINVALID ? std::string() : journal::JrnlClassName(c);
}

// The receivable type (1-4) of an active receivables control account; throws otherwise.
int ReceivableTypeOf(company::CompanyServices& services, int64_t account) {
  // Builds the whole list of receivables control accounts on each call and searches it. An account
  // that is inactive, is a super account, is not a receivables register or has no type from 1 to 4
  // is not in the list, so it throws.
  const auto accounts = ControlAccounts(services, NameSide::Receivables);
  const ControlAccount* a = FindControlAccount(accounts, account);
  if (a == nullptr) throw Error(Sprintf("Invalid Receivable Account (%d)", account));
  return a->receivableType;
}

// Returns an empty string for a handle that is not in the map.
std::string TextOf(const std::unordered_map<int64_t, std::string>& texts, int64_t h) {
  auto it = texts.find(h);
  return it == texts.end() ? std::string() : it->second;
}

// The field order must match the order of the seventeen Values appended in FillDetail; adding or
// moving a field means changing both.
void AddDetailFields(store::MemTable& t) {
  t.AddField("DateOfTransaction", FieldType::Date);
  t.AddField("Number", FieldType::Text, 15);
  t.AddField("Journal", FieldType::Text, 10);
  t.AddField("Reference", FieldType::Text, 15);
  t.AddField("RefAccount", FieldType::Text, 160);
  t.AddField("Purchase", FieldType::Text, 50);
  t.AddField("Debit", FieldType::Money);
  t.AddField("Credit", FieldType::Money);
  t.AddField("Balance", FieldType::Money);
  t.AddField("FKey_Name", FieldType::Integer);
  t.AddField("OpeningBalance", FieldType::Money);
  t.AddField("RunningBalanceCalc", FieldType::Money);
  // The name's heading, repeated on its lines.
  t.AddField("NameNumber", FieldType::Text, 12);
  t.AddField("NameName", FieldType::Text, 100);
  t.AddField("Telephone", FieldType::Text, 20);
  t.AddField("Contact", FieldType::Text, 45);
  t.AddField("AccountNumber", FieldType::Text, 160);
}

// The ten fields here are in the same order as the Values FillDetail appends for each info record.
void AddInfoFields(store::MemTable& t, const char* accountField) {
  t.AddField("PKey_Names", FieldType::Integer);
  t.AddField("Number", FieldType::Text, 12);
  t.AddField("Name", FieldType::Text, 100);
  t.AddField("OpeningBalance", FieldType::Money);
  t.AddField("Address", FieldType::Memo);
  t.AddField("Telephone", FieldType::Text, 20);
  t.AddField("Contact", FieldType::Text, 45);
  t.AddField(accountField, FieldType::Integer);
  t.AddField("CurrentBalance", FieldType::Money);
  t.AddField("AccountNumber", FieldType::Text, 160);
}

// hasLine marks a name that has at least one detail line. Only such names reach the info table and
// the lookup used for lines.
struct InfoRow {
  int64_t key = 0;
  std::string number, name, address, telephone, contact;
  int64_t account = 0;
  Money opening, current;
  std::string accountText;
  bool hasLine = false;
};

// order is the position at creation. Opening lines use -1, so in the vendor detail they sort ahead
// of other lines on the same date.
struct DetailLine {
  Date date;
  std::string number, journal, reference, refAccount, purchase;
  Money debit, credit, balance, opening;
  int64_t name = 0;
  int64_t transaction = 0;
  int64_t order = 0;  // the order lines were made in
};

NameDetail FillDetail(const char* infoName, const char* linesName, const char* accountField,
                      std::vector<InfoRow>& info, std::vector<DetailLine>& lines,
                      bool runningIsCreditLess) {
  NameDetail d;
  d.info = std::make_shared<store::MemTable>(infoName);
  AddInfoFields(*d.info, accountField);
  d.info->Open();
  d.lines = std::make_shared<store::MemTable>(linesName);
  AddDetailFields(*d.lines);
  d.lines->Open();
  std::unordered_map<int64_t, const InfoRow*> byKey;
  for (auto& n : info)
    if (n.hasLine) {
      byKey[n.key] = &n;
      d.info->AppendRecord({Value(n.key), Value(n.number), Value(n.name), Value(n.opening),
                            Value(n.address), Value(n.telephone), Value(n.contact),
                            Value(n.account), Value(n.current), Value(n.accountText)});
    }
  for (const auto& l : lines) {
    const InfoRow& n = *byKey.at(l.name);
    // The per-line figure is computed from this line alone and is not accumulated here. Vendors
    // use credit - debit + opening: a line with credit 100 and no opening gives 100. Clients use
    // debit - credit + balance.
    const Money running =
        runningIsCreditLess ? l.credit - l.debit + l.opening : l.debit - l.credit + l.balance;
    // Zero debit, credit and opening amounts are written as empty Values. Balance and the running
    // figure are always written.
    auto money = [](Money m) { return m.IsZero() ? Value() : Value(m); };
    d.lines->AppendRecord({Value(l.date), Value(l.number), Value(l.journal), Value(l.reference),
                           Value(l.refAccount), Value(l.purchase), money(l.debit), money(l.credit),
                           Value(l.balance), Value(l.name), money(l.opening), Value(running),
                           Value(n.number), Value(n.name), Value(n.telephone), Value(n.contact),
                           Value(n.accountText)});
  }
  d.info->First();
  d.lines->First();
  return d;
}

}  // namespace

// Each name's balance is its opening balance from the vendor or receivable record plus movement on
// the control account dated after the books-closed date through `through`. Names whose balance is
// zero are left out.
std::shared_ptr<store::MemTable> TdmNamesReports::SubsidiaryLedger(NameSide side,
                                                                   int64_t controlAccount,
                                                                   Date through,
                                                                   const NameRange& range) {
  const bool payables = side == NameSide::Payables;
  std::string openingSql;
  if (payables) {
    openingSql =
        "SELECT n.\"Pkey_Names\", n.\"Number\", n.\"Name\", v.\"OpeningBalance\" FROM "
        "\"qxVendor_V1\" v JOIN \"qxName_V1\" n ON n.\"Pkey_Names\" = v.\"Fkey_Names\" WHERE "
        "v.\"FKey_AccountNumber_AP\" = :c";
  } else {
    // For receivables, the type of the control account selects which opening-balance field and
    // account field of the receivable record are read. A control account that is not an active
    // receivables control account throws.
    const auto& type = names::TReceivableTypeInfo::Of(ReceivableTypeOf(services_, controlAccount));
    openingSql = "SELECT n.\"Pkey_Names\", n.\"Number\", n.\"Name\", r." +
                 store::QuoteIdent(type.OpeningBalanceField()) +
                 " FROM \"qxReceivable_V1\" r JOIN \"qxName_V1\" n ON n.\"Pkey_Names\" = "
                 "r.\"Fkey_Names\" WHERE r." +
                 store::QuoteIdent(type.AccountField()) + " = :c";
  }
  openingSql += RangeCondition(range, "n.\"Number\"");

  struct LedgerRow {
    std::string number, name;
    Money balance;
  };
  std::map<int64_t, LedgerRow> rows;
  store::Database& db = services_.CompanyDb();
  {
    store::Statement s(db, openingSql);
    s.Bind("c", Value(controlAccount));
    BindRange(s, range);
    // Only names whose record holds controlAccount in the selected field are returned, each with
    // its stored opening balance.
    while (s.Step())
      rows[s.ColumnInt(0)] = {s.Column(1, FieldType::Text).AsString(),
                              s.Column(2, FieldType::Text).AsString(),
                              s.Column(3, FieldType::Money).AsMoney()};
  }
  // With an empty through date, no journal rows are read and the balances are the stored openings
  // alone.
  if (!through.IsEmpty()) {
    std::string sql =
        payables
            ? "SELECT n.\"Pkey_Names\", n.\"Number\", n.\"Name\", j.\"FKey_AccountNumber_Debit\", "
              "j.\"FKey_AccountNumber_Credit\", j.\"Amount\" FROM \"qxVendor_V1\" v JOIN "
              "\"qxName_V1\" n ON n.\"Pkey_Names\" = v.\"Fkey_Names\" CROSS JOIN \"qxJournal_V1\" "
              "j WHERE v.\"FKey_AccountNumber_AP\" = :c AND j.\"Fkey_Name\" = v.\"Fkey_Names\""
            : "SELECT n.\"Pkey_Names\", n.\"Number\", n.\"Name\", j.\"FKey_AccountNumber_Debit\", "
              "j.\"FKey_AccountNumber_Credit\", j.\"Amount\" FROM \"qxReceivable_V1\" r JOIN "
              "\"qxName_V1\" n ON n.\"Pkey_Names\" = r.\"Fkey_Names\" CROSS JOIN "
              "\"qxJournal_V1\" j WHERE :c IN (r.\"FKey_AccountNumber_Reg\", "
              "r.\"FKey_AccountNumber_Med\", r.\"FKey_AccountNumber_Cust\", "
              "r.\"FKey_AccountNumber_Edu\") AND j.\"Fkey_Name\" = r.\"Fkey_Names\"";
    // This clause is appended to both queries, so only journal rows that touch the control account
    // on either side count.
    sql +=
        " AND (j.\"FKey_AccountNumber_Debit\" = :c OR j.\"FKey_AccountNumber_Credit\" = :c) AND "
        "j.\"DateOfTransaction\" <= :t";
    const Date b = services_.BooksClosedDate();
    // The comparison is strict, so rows dated on the books-closed day itself are left out.
    if (!b.IsEmpty()) sql += " AND j.\"DateOfTransaction\" > :b";
    sql += RangeCondition(range, "n.\"Number\"");
    store::Statement s(db, sql);
    s.Bind("c", Value(controlAccount));
    s.Bind("t", Value(through));
    if (!b.IsEmpty()) s.Bind("b", Value(b));
    BindRange(s, range);
    while (s.Step()) {
      const int64_t key = s.ColumnInt(0);
      auto it = rows.find(key);
      // A name that the opening query did not return starts from zero. For example, a client
      // matched through a different one of the four receivable fields.
      if (it == rows.end())
        it = rows.emplace(key, LedgerRow{s.Column(1, FieldType::Text).AsString(),
                                         s.Column(2, FieldType::Text).AsString(), Money()})
                 .first;
      const Money amount = s.Column(5, FieldType::Money).AsMoney();
      // For payables, a debit to the account lowers the balance; for receivables, a credit does.
      // Example: a vendor bill crediting AP for 100 and a check debiting AP for 40 leave 60.
      const bool lowers =
          payables ? s.ColumnInt(3) == controlAccount : s.ColumnInt(4) == controlAccount;
      it->second.balance += lowers ? -amount : amount;
    }
  }
  auto t = std::make_shared<store::MemTable>("mdSubsidiary");
  t->AddField("PKey_Name", FieldType::Integer);
  t->AddField("Number", FieldType::Text, 12);
  t->AddField("Name", FieldType::Text, 100);
  t->AddField("Balance", FieldType::Money);
  t->Open();
  for (const auto& [key, r] : rows)
    if (!r.balance.IsZero())
      t->AppendRecord({Value(key), Value(r.number), Value(r.name), Value(r.balance)});
  // The map keeps rows in key order, so the table is sorted by Number afterwards without regard to
  // case.
  t->SortOn({{"Number", kNoCase}});
  t->First();
  return t;
}

NameDetail TdmNamesReports::VendorDetail(const NameRange& range, Date start, Date end) {
  const Date b = services_.BooksClosedDate();
  if (end.IsEmpty()) end = Date::Today();
  // start moves to the day after the books-closed date when it is empty or falls on or before that
  // date.
  if (!b.IsEmpty() && (start.IsEmpty() || start <= b)) start = b.AddDays(1);
  const auto texts = AccountTexts(services_);
  store::Database& db = services_.CompanyDb();

  // Every vendor in range gets an InfoRow, and infoOf maps its key to its index. That index stays
  // valid because info is only appended to.
  std::vector<InfoRow> info;
  std::unordered_map<int64_t, size_t> infoOf;
  {
    store::Statement s(db,
                       "SELECT n.\"Pkey_Names\", n.\"Number\", n.\"Name\", n.\"Address\", "
                       "n.\"Telephone\", n.\"Contact\", v.\"FKey_AccountNumber_AP\", "
                       "v.\"OpeningBalance\" FROM \"qxVendor_V1\" v JOIN \"qxName_V1\" n ON "
                       "n.\"Pkey_Names\" = v.\"Fkey_Names\" WHERE 1 = 1" +
                           RangeCondition(range, "n.\"Number\"") + " ORDER BY n.\"Number\"");
    BindRange(s, range);
    while (s.Step()) {
      InfoRow r;
      r.key = s.ColumnInt(0);
      r.number = s.Column(1, FieldType::Text).AsString();
      r.name = s.Column(2, FieldType::Text).AsString();
      r.address = s.Column(3, FieldType::Memo).AsString();
      r.telephone = s.Column(4, FieldType::Text).AsString();
      r.contact = s.Column(5, FieldType::Text).AsString();
      r.account = s.ColumnInt(6);
      // opening and current both start from the stored opening balance. Rows before start move
      // both; rows in the window move only current.
      r.opening = r.current = s.Column(7, FieldType::Money).AsMoney();
      r.accountText = TextOf(texts, r.account);
      infoOf[r.key] = info.size();
      info.push_back(std::move(r));
    }
  }

  std::vector<DetailLine> lines;
  // Reads every journal row of each vendor, not only those on its AP account. Ordering by
  // transaction and then journal key keeps the rows of one transaction adjacent, which the merge
  // below needs.
  std::string sql =
      "SELECT j.\"Fkey_Name\", j.\"Key_Transaction\", j.\"FKey_AccountNumber_Debit\", "
      "j.\"FKey_AccountNumber_Credit\", j.\"Amount\", j.\"DateOfTransaction\", j.\"Reference\", "
      "j.\"Description\", j.\"Hkey_JournalClass\" FROM \"qxVendor_V1\" v JOIN \"qxName_V1\" n "
      "ON n.\"Pkey_Names\" = v.\"Fkey_Names\" CROSS JOIN \"qxJournal_V1\" j WHERE "
      "j.\"Fkey_Name\" = v.\"Fkey_Names\" AND j.\"DateOfTransaction\" <= :d2";
  if (!b.IsEmpty()) sql += " AND j.\"DateOfTransaction\" > :b";
  sql +=
      RangeCondition(range, "n.\"Number\"") + " ORDER BY j.\"Key_Transaction\", j.\"Pkey_Journal\"";
  store::Statement s(db, sql);
  s.Bind("d2", Value(end));
  if (!b.IsEmpty()) s.Bind("b", Value(b));
  BindRange(s, range);
  while (s.Step()) {
    auto it = infoOf.find(s.ColumnInt(0));
    if (it == infoOf.end()) continue;
    const int64_t debit = s.ColumnInt(2), credit = s.ColumnInt(3);
    // Rows crediting this account are skipped completely: they change neither the opening nor the
    // lines.
    if (credit == kToBePrintedCheckAccount) continue;
    InfoRow& v = info[it->second];
    const Money amount = s.Column(4, FieldType::Money).AsMoney();
    const Date date = s.Column(5, FieldType::Date).AsDate();
    const int64_t journalClass = s.ColumnInt(8);
    if (date < start) {
      // Journal classes 500000 through 590000 add to the opening; every other class subtracts.
      const bool bill = journalClass >= 500000 && journalClass <= 590000;
      v.opening += bill ? amount : -amount;
      v.current += bill ? amount : -amount;
      continue;
    }
    const int64_t transaction = s.ColumnInt(1);
    // True when the row debits the vendor's own AP account.
    const bool debitsPayables = debit == v.account;
    // A row that debits AP and belongs to the same transaction and vendor as the previous line is
    // merged into that line. Any other row starts a new line, so the first row of a transaction
    // always does.
    if (!(debitsPayables && !lines.empty() && lines.back().transaction == transaction &&
          lines.back().name == v.key)) {
      DetailLine l;
      l.name = v.key;
      l.transaction = transaction;
      l.date = date;
      l.number = s.Column(6, FieldType::Text).AsString();
      l.reference = l.number;
      l.purchase = s.Column(7, FieldType::Text).AsString();
      l.journal = JournalShortName(journalClass);
      // The reference account is the other side of the row: the credit account when AP is debited,
      // otherwise the debit account.
      l.refAccount = TextOf(texts, debitsPayables ? credit : debit);
      l.order = static_cast<int64_t>(lines.size());
      lines.push_back(std::move(l));
    }
    DetailLine& l = lines.back();
    // A positive amount goes to debit when AP is debited and to credit otherwise. A negative
    // amount flips the side and adds its absolute value. Example: a debit to AP of -50 adds 50 to
    // credit.
    const bool onDebit = debitsPayables != amount.IsNegative();
    (onDebit ? l.debit : l.credit) += amount.Abs();
    // A merged line with both sides is netted to one. Debit 80 and credit 30 become debit 50;
    // equal sides both become zero.
    if (!l.debit.IsZero() && !l.credit.IsZero()) {
      if (l.debit > l.credit) {
        l.debit -= l.credit;
        l.credit = Money();
      } else {
        l.credit -= l.debit;
        l.debit = Money();
      }
    }
    v.current += debitsPayables ? -amount : amount;
    // current moves by -amount when AP is debited and by +amount otherwise. A merged line shows
    // the balance after its last row.
    l.balance = v.current;
    v.hasLine = true;
  }
  // Each vendor with a nonzero opening gets a line dated the day before start, carrying the amount
  // in opening and leaving balance zero.
  for (auto& v : info) {
    if (v.opening.IsZero()) continue;
    DetailLine l;
    l.name = v.key;
    l.date = start.AddDays(-1);
    l.refAccount = kOpeningBalanceRef;
    l.opening = v.opening;
    l.order = -1;
    lines.push_back(std::move(l));
    v.hasLine = true;
  }
  // Sorts by vendor key, then by date, then by creation order. The info table keeps the Number
  // order of its query.
  std::stable_sort(lines.begin(), lines.end(), [](const DetailLine& a, const DetailLine& c) {
    if (a.name != c.name) return a.name < c.name;
    if (a.date != c.date) return a.date < c.date;
    return a.order < c.order;
  });
  return FillDetail("mdAPVendorInfo", "mdAPVendorDetailData", "FKey_AccountNumber_AP", info, lines,
                    true);
}

std::shared_ptr<store::MemTable> TdmNamesReports::BillingSummary(const NameRange& range,
                                                                 Date periodStart, Date periodEnd,
                                                                 const std::string& typeCode,
                                                                 Date ytdStart, Date ytdEnd) {
  // Only R, E, C and M are accepted; any other code throws.
  int type = 0;
  if (typeCode == "R") type = names::rtRec;
  if (typeCode == "E") type = names::rtEdu;
  if (typeCode == "C") type = names::rtCandM;
  if (typeCode == "M") type = names::rtMedi;
  if (type == 0) throw Error(Sprintf("Invalid Receivable Type Code {%s}", typeCode));
  // Handles of the active receivables control accounts of the chosen type; debits and credits are
  // tested against this set.
  std::vector<int64_t> set;
  for (const auto& a : ControlAccounts(services_, NameSide::Receivables))
    if (a.receivableType == type) set.push_back(a.handle);
  auto inSet = [&set](int64_t h) { return std::find(set.begin(), set.end(), h) != set.end(); };

  struct Billing {
    std::string number, name;
    Money periodBilled, periodReceived, ytdBilled, ytdReceived;
  };
  std::map<int64_t, Billing> rows;
  // Keeps the Number order of the name query for output, since the map is ordered by key.
  std::vector<int64_t> order;
  store::Database& db = services_.CompanyDb();
  {
    store::Statement s(db,
                       "SELECT n.\"Pkey_Names\", n.\"Number\", n.\"Name\" FROM \"qxName_V1\" n "
                       "JOIN \"qxReceivable_V1\" r ON r.\"Fkey_Names\" = n.\"Pkey_Names\" WHERE "
                       "1 = 1" +
                           RangeCondition(range, "n.\"Number\"") + " ORDER BY n.\"Number\"");
    BindRange(s, range);
    while (s.Step()) {
      rows[s.ColumnInt(0)] = {s.Column(1, FieldType::Text).AsString(),
                              s.Column(2, FieldType::Text).AsString()};
      order.push_back(s.ColumnInt(0));
    }
  }
  // When either year-to-date date is empty or the type has no control accounts, no journal rows
  // are read, every total stays zero and the table comes back empty.
  if (!ytdStart.IsEmpty() && !ytdEnd.IsEmpty() && !set.empty()) {
    store::Statement s(
        db,
        "SELECT r.\"Fkey_Names\", j.\"FKey_AccountNumber_Debit\", j.\"FKey_AccountNumber_Credit\", "
        "j.\"Amount\", j.\"DateOfTransaction\", j.\"Hkey_JournalClass\" FROM \"qxReceivable_V1\" "
        "r JOIN \"qxName_V1\" n ON n.\"Pkey_Names\" = r.\"Fkey_Names\" CROSS JOIN "
        "\"qxJournal_V1\" j WHERE j.\"Fkey_Name\" = r.\"Fkey_Names\" AND "
        "j.\"DateOfTransaction\" >= :y1 AND j.\"DateOfTransaction\" <= :y2 AND "
        "(j.\"Hkey_JournalClass\" BETWEEN 400000 AND 490000 OR j.\"Hkey_JournalClass\" BETWEEN "
        "200000 AND 290000)" +
            RangeCondition(range, "n.\"Number\""));
    s.Bind("y1", Value(ytdStart));
    s.Bind("y2", Value(ytdEnd));
    BindRange(s, range);
    while (s.Step()) {
      auto it = rows.find(s.ColumnInt(0));
      if (it == rows.end()) continue;
      Billing& r = it->second;
      const Money amount = s.Column(3, FieldType::Money).AsMoney();
      const Date date = s.Column(4, FieldType::Date).AsDate();
      const int64_t journalClass = s.ColumnInt(5);
      // A row counts toward the period only when both period dates are set and its date falls
      // between them, inclusive.
      const bool inPeriod = !periodStart.IsEmpty() && !periodEnd.IsEmpty() && date >= periodStart &&
                            date <= periodEnd;
      // A receipt-class row that credits one of the set's accounts adds to received. Any other row
      // that debits one adds to billed. Rows touching neither are ignored.
      const bool receipt = journalClass >= 200000 && journalClass <= 290000;
      if (receipt && inSet(s.ColumnInt(2))) {
        r.ytdReceived += amount;
        if (inPeriod) r.periodReceived += amount;
      } else if (inSet(s.ColumnInt(1))) {
        r.ytdBilled += amount;
        if (inPeriod) r.periodBilled += amount;
      }
    }
  }
  auto t = std::make_shared<store::MemTable>("mdBillingSummary");
  t->AddField("PKey_Names", FieldType::Integer);
  t->AddField("Number", FieldType::Text, 12);
  t->AddField("Name", FieldType::Text, 100);
  for (const char* f : {"PeriodBilled", "PeriodReceived", "YTDBilled", "YTDReceived"})
    t->AddField(f, FieldType::Money);
  t->Open();
  const Money zero;
  for (int64_t key : order) {
    const Billing& r = rows[key];
    // Only clients with at least one positive total are written; totals that are zero or negative
    // leave the client out.
    if (r.periodBilled > zero || r.periodReceived > zero || r.ytdBilled > zero ||
        r.ytdReceived > zero)
      t->AppendRecord({Value(key), Value(r.number), Value(r.name), Value(r.periodBilled),
                       Value(r.periodReceived), Value(r.ytdBilled), Value(r.ytdReceived)});
  }
  t->First();
  return t;
}

std::shared_ptr<store::MemTable> TdmNamesReports::VendorListing(const NameRange& range,
                                                                bool byName) {
  // Shown account numbers by handle from the chart cache; the map is empty when the company has no
  // definitions.
  std::unordered_map<int64_t, std::string> shown;
  if (services_.HasDefinitions())
    for (const auto& e : services_.ChartOfAccountsCache().Entries(services_.CompanyDb(),
                                                                  services_.Definitions(), false))
      shown.emplace(e.handle, e.accountNumberStr);
  auto t = std::make_shared<store::MemTable>("mdVendorListing");
  t->AddField("Number", FieldType::Text, 12);
  t->AddField("Name", FieldType::Text, 100);
  t->AddField("Contact", FieldType::Text, 45);
  t->AddField("Telephone", FieldType::Text, 20);
  t->AddField("AccountNumber", FieldType::Text, 40);
  t->AddField("Address", FieldType::Memo);
  t->AddField("DaysToNet", FieldType::Integer);
  t->Open();
  // The inner joins list only name type 1 vendors that have a COA info row and a terms row.
  store::Statement s(
      services_.CompanyDb(),
      "SELECT n.\"Number\", n.\"Name\", n.\"Contact\", n.\"Telephone\", c.\"KAccountNumber\", "
      "c.\"AccountNumber\", n.\"Address\", vt.\"DaysToNet\" FROM \"qxName_V1\" n JOIN "
      "\"qxVendor_V1\" v ON v.\"Fkey_Names\" = n.\"Pkey_Names\" JOIN \"qxCOAInfo_V1\" c ON "
      "c.\"KAccountNumber\" = v.\"FKey_AccountNumber_AP\" JOIN \"qxVTerms_V1\" vt ON "
      "vt.\"Pkey_ID\" = v.\"VendorTerms\" WHERE n.\"Fkey_NameType\" = 1" +
          RangeCondition(range, "n.\"Number\""));
  BindRange(s, range);
  while (s.Step()) {
    // Uses the chart cache's shown number when present, otherwise the COA info AccountNumber
    // column.
    auto it = shown.find(s.ColumnInt(4));
    t->AppendRecord(
        {s.Column(0, FieldType::Text), s.Column(1, FieldType::Text), s.Column(2, FieldType::Text),
         s.Column(3, FieldType::Text),
         Value(it != shown.end() ? it->second : s.Column(5, FieldType::Text).AsString()),
         s.Column(6, FieldType::Memo), Value(s.ColumnInt(7))});
  }
  t->SortOn({{byName ? "Name" : "Number", kNoCase}});
  t->First();
  return t;
}

std::shared_ptr<store::MemTable> TdmNamesReports::ClientListing(const NameRange& range,
                                                                bool byName) {
  const auto accounts = ControlAccounts(services_, NameSide::Receivables);
  auto t = std::make_shared<store::MemTable>("mdClientListing");
  t->AddField("Number", FieldType::Text, 12);
  t->AddField("Name", FieldType::Text, 100);
  t->AddField("Contact", FieldType::Text, 45);
  t->AddField("Address", FieldType::Memo);
  t->AddField("Telephone", FieldType::Text, 20);
  for (const char* f : {"FKey_AccountNumber_Reg", "FKey_AccountNumber_Med",
                        "FKey_AccountNumber_Cust", "FKey_AccountNumber_Edu"})
    t->AddField(f, FieldType::Integer);
  for (const char* f : {"AccountNumber_R", "AccountNumber_M", "AccountNumber_C", "AccountNumber_E"})
    t->AddField(f, FieldType::Text, 40);
  t->Open();
  // Reg, Med, Cust, Edu and the receivable type each field holds.
  const int types[] = {names::rtRec, names::rtMedi, names::rtCandM, names::rtEdu};
  // Returns empty for a key of 0 or below, or for an active control account of another type.
  // Returns kUnknownAccount for a handle that is not an active receivables control account.
  // Example: the Med field holding a type rtRec account shows empty.
  auto linked = [&](int64_t key, int type) -> std::string {
    if (key <= 0) return {};
    const ControlAccount* a = FindControlAccount(accounts, key);
    if (a == nullptr) return kUnknownAccount;
    return a->receivableType == type ? a->shownNumber : std::string();
  };
  store::Statement s(
      services_.CompanyDb(),
      "SELECT n.\"Number\", n.\"Name\", n.\"Contact\", n.\"Address\", n.\"Telephone\", "
      "r.\"FKey_AccountNumber_Reg\", r.\"FKey_AccountNumber_Med\", r.\"FKey_AccountNumber_Cust\", "
      "r.\"FKey_AccountNumber_Edu\" FROM \"qxName_V1\" n JOIN \"qxReceivable_V1\" r ON "
      "r.\"Fkey_Names\" = n.\"Pkey_Names\" WHERE n.\"Fkey_NameType\" = 2" +
          RangeCondition(range, "n.\"Number\""));
  BindRange(s, range);
  while (s.Step()) {
    std::vector<Value> row = {s.Column(0, FieldType::Text), s.Column(1, FieldType::Text),
                              s.Column(2, FieldType::Text), s.Column(3, FieldType::Memo),
                              s.Column(4, FieldType::Text)};
    // Appends the four raw handles, then their texts, in the field order added above.
    for (int i = 0; i < 4; ++i) row.push_back(Value(s.ColumnInt(5 + i)));
    for (int i = 0; i < 4; ++i) row.push_back(Value(linked(s.ColumnInt(5 + i), types[i])));
    t->AppendRecord(row);
  }
  t->SortOn({{byName ? "Name" : "Number", kNoCase}});
  t->First();
  return t;
}

NameDetail TdmARDetailByClient::Compute(const NameRange& range, Date start, Date end,
                                        int64_t controlAccount) {
  const Date b = services_.BooksClosedDate();
  if (end.IsEmpty()) end = Date::Today();
  // start moves to the day after the books-closed date when it is empty or earlier than that date;
  // a start equal to it stays.
  if (!b.IsEmpty() && (start.IsEmpty() || start < b)) start = b.AddDays(1);
  const auto& type = names::TReceivableTypeInfo::Of(ReceivableTypeOf(services_, controlAccount));
  const auto texts = AccountTexts(services_);
  store::Database& db = services_.CompanyDb();

  std::vector<InfoRow> info;
  std::unordered_map<int64_t, size_t> infoOf;
  // Only clients whose type field holds controlAccount get an InfoRow; their opening comes from
  // the matching opening-balance field.
  const std::string infoSql =
      "SELECT n.\"Pkey_Names\", n.\"Number\", n.\"Name\", n.\"Address\", n.\"Telephone\", "
      "n.\"Contact\", r." +
      store::QuoteIdent(type.AccountField()) + ", r." +
      store::QuoteIdent(type.OpeningBalanceField()) +
      " FROM \"qxReceivable_V1\" r JOIN \"qxName_V1\" n ON n.\"Pkey_Names\" = r.\"Fkey_Names\" "
      "WHERE r." +
      store::QuoteIdent(type.AccountField()) + " = :c" + RangeCondition(range, "n.\"Number\"") +
      " ORDER BY n.\"Number\"";
  try {
    store::Statement s(db, infoSql);
    s.Bind("c", Value(controlAccount));
    BindRange(s, range);
    while (s.Step()) {
      InfoRow r;
      r.key = s.ColumnInt(0);
      r.number = s.Column(1, FieldType::Text).AsString();
      r.name = s.Column(2, FieldType::Text).AsString();
      r.address = s.Column(3, FieldType::Memo).AsString();
      r.telephone = s.Column(4, FieldType::Text).AsString();
      r.contact = s.Column(5, FieldType::Text).AsString();
      r.account = s.ColumnInt(6);
      r.opening = s.Column(7, FieldType::Money).AsMoney();
      r.accountText = TextOf(texts, r.account);
      infoOf[r.key] = info.size();
      info.push_back(std::move(r));
    }
  } catch (const Error& e) {
    // Query errors are rethrown with the SQL text appended.
    throw Error(Sprintf("Error: %s.\r\nSQL: %s", e.what(), infoSql));
  }

  std::vector<DetailLine> lines;
  // Reads nonzero-amount rows of every name type 2 name that touch the control account, ordered by
  // name, date and journal key.
  std::string sql =
      "SELECT j.\"Fkey_Name\", j.\"FKey_AccountNumber_Debit\", j.\"FKey_AccountNumber_Credit\", "
      "j.\"Amount\", j.\"DateOfTransaction\", j.\"Reference\", j.\"Description\", "
      "j.\"Hkey_JournalClass\" FROM \"qxName_V1\" n CROSS JOIN \"qxJournal_V1\" j WHERE "
      "j.\"Fkey_Name\" = n.\"Pkey_Names\" AND n.\"Fkey_NameType\" = 2 AND "
      "(j.\"FKey_AccountNumber_Debit\" = :c OR j.\"FKey_AccountNumber_Credit\" = :c) AND "
      "j.\"Amount\" <> 0 AND j.\"DateOfTransaction\" <= :d2";
  if (!b.IsEmpty()) sql += " AND j.\"DateOfTransaction\" > :b";
  sql += RangeCondition(range, "n.\"Number\"") +
         " ORDER BY j.\"Fkey_Name\", j.\"DateOfTransaction\", j.\"Pkey_Journal\"";
  store::Statement s(db, sql);
  s.Bind("c", Value(controlAccount));
  s.Bind("d2", Value(end));
  if (!b.IsEmpty()) s.Bind("b", Value(b));
  BindRange(s, range);
  while (s.Step()) {
    auto it = infoOf.find(s.ColumnInt(0));
    // Rows of clients outside info are skipped, for example when the account is held in another of
    // the client's receivable fields.
    if (it == infoOf.end()) continue;
    InfoRow& c = info[it->second];
    const int64_t debit = s.ColumnInt(1), credit = s.ColumnInt(2);
    const Money amount = s.Column(3, FieldType::Money).AsMoney();
    const Date date = s.Column(4, FieldType::Date).AsDate();
    const bool credits = credit == controlAccount;
    // Rows before start fold into opening: credits to the control account subtract and other rows
    // add.
    if (date < start) {
      c.opening += credits ? -amount : amount;
      continue;
    }
    DetailLine l;
    l.name = c.key;
    l.date = date;
    l.number = s.Column(5, FieldType::Text).AsString();
    l.reference = l.number;
    l.purchase = s.Column(6, FieldType::Text).AsString();
    l.journal = JournalShortName(s.ColumnInt(7));
    const int64_t other = credits ? debit : credit;
    // When the other side is 0, the text Journal is shown.
    l.refAccount = other == 0 ? std::string("Journal") : TextOf(texts, other);
    // Credits to the control account go to credit and debits go to debit, with a negative amount
    // flipping the side. Example: a debit of -20 adds 20 to credit.
    const bool onCredit = credits != amount.IsNegative();
    (onCredit ? l.credit : l.debit) += amount.Abs();
    l.order = static_cast<int64_t>(lines.size());
    lines.push_back(std::move(l));
    c.hasLine = true;
  }
  for (auto& c : info) {
    // current is the folded opening; movement in the window is not added to it.
    c.current = c.opening;
    if (c.opening.IsZero()) continue;
    DetailLine l;
    l.name = c.key;
    l.date = start.AddDays(-1);
    l.refAccount = kOpeningBalanceRef;
    // Unlike the vendor detail, the opening line carries its amount in balance and leaves opening
    // zero.
    l.balance = c.opening;
    l.order = -1;
    lines.push_back(std::move(l));
    c.hasLine = true;
  }
  std::unordered_map<int64_t, std::string> numberOf;
  for (const auto& c : info) numberOf[c.key] = c.number;
  // Sorts by Number as text, then by key for equal numbers, then by date, then by reference text.
  // The creation order field is not used.
  std::stable_sort(lines.begin(), lines.end(), [&](const DetailLine& a, const DetailLine& c) {
    const std::string &na = numberOf[a.name], &nc = numberOf[c.name];
    if (na != nc) return na < nc;
    if (a.name != c.name) return a.name < c.name;
    if (a.date != c.date) return a.date < c.date;
    return a.reference < c.reference;
  });
  return FillDetail("mdARClientInfo", "mdARClientDetailData", "FKey_AccountNumber_AR", info, lines,
                    false);
}

}  // namespace mb::reports
