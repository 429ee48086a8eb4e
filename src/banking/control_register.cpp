/*
 * Builds the control register of one account from the company database. Query reads the journal
 * rows after the books-closed date that touch the account, sorts them in memory and folds each
 * transaction's rows into RegisterLine entries, adding an opening line for a nonzero beginning
 * balance. Complete reads memo and cleared marks through LoadSideTables, reorders the lines by
 * date and reference, and fills the shown columns and offset text. Refilter then copies the
 * indexes of passing lines into shown_, sums their running balance and picks the current line.
 * LoadRange runs these steps in that order and sits behind Load, Reload, ApplyFilter and
 * PrintRows.
 */
#include "banking/control_register.h"

#include <algorithm>
#include <unordered_map>

#include "accounts/account_listing.h"
#include "accounts/account_structure.h"
#include "company/company_services.h"
#include "core/format.h"
#include "core/progress.h"
#include "journal/jrnl_class.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/statement.h"

namespace mb::banking {

namespace msg = register_messages;

namespace {

// The register's rows: every journal row after the books-closed date that debits or
// credits the account. Each side is read through its own account index (SQLite turns the OR
// into two index searches). Grouping and ordering are done in memory: a temporary B-tree in
// SQL for 300,000 rows took most of a second, sorting them here a few hundredths.
constexpr std::string_view kRegisterSql =
    "SELECT j.\"Amount\", j.\"Key_Transaction\", j.\"FKey_AccountNumber_Debit\", "
    "j.\"FKey_AccountNumber_Credit\", j.\"DateOfTransaction\", j.\"Reference\", "
    "j.\"Fkey_Name\", j.\"Hkey_JournalClass\" FROM \"qxJournal_V1\" j "
    "WHERE (j.\"FKey_AccountNumber_Debit\" = :a OR j.\"FKey_AccountNumber_Credit\" = :a) "
    "AND j.\"DateOfTransaction\" > :closed";
// The same over a range of dates.
constexpr std::string_view kRegisterRangeSql =
    "SELECT j.\"Amount\", j.\"Key_Transaction\", j.\"FKey_AccountNumber_Debit\", "
    "j.\"FKey_AccountNumber_Credit\", j.\"DateOfTransaction\", j.\"Reference\", "
    "j.\"Fkey_Name\", j.\"Hkey_JournalClass\" FROM \"qxJournal_V1\" j "
    "WHERE (j.\"FKey_AccountNumber_Debit\" = :a OR j.\"FKey_AccountNumber_Credit\" = :a) "
    "AND j.\"DateOfTransaction\" > :closed AND j.\"DateOfTransaction\" >= :from "
    "AND j.\"DateOfTransaction\" <= :to";
// The open end of a range: every stored date lies between them.
constexpr std::string_view kNoFrom = "";
constexpr std::string_view kNoTo = "9999-99-99";

// One journal row of the register's account.
struct RawRow {
  // Raw integer amount as read; the group's sum goes through Money::FromRaw.
  int64_t amount;
  int64_t hTransaction;
  int64_t hDebit;
  int64_t hCredit;
  int64_t hName;
  int64_t hJournalClass;
  // Parsed by DateColumn; an unreadable value becomes an empty Date.
  Date date;
  // The reference, kept in the load's text arena (no allocation per row).
  uint32_t refOffset;
  // Zero for a null or empty reference, so Of gives an empty view.
  uint32_t refLength;
};

// The references of one load, end to end; rows point into it.
struct RefArena {
  std::string text;
  // Computed from text.data() on each call, so rows hold offsets rather than pointers and stay
  // valid while the buffer grows during the load.
  std::string_view Of(const RawRow& r) const { return {text.data() + r.refOffset, r.refLength}; }
};

// The order rows are grouped and folded in: transaction, reference, date, then the rest of
// the group's key (class and account pair).
struct RowBefore {
  const RefArena& refs;
  // Putting transaction, reference and date ahead of class and account pair makes all groups that
  // fold into one line adjacent, which the merge step in Query relies on; leading with the
  // transaction also lets Query check that groups arrive in handle order.
  bool operator()(const RawRow& a, const RawRow& b) const {
    if (a.hTransaction != b.hTransaction) return a.hTransaction < b.hTransaction;
    const std::string_view ra = refs.Of(a), rb = refs.Of(b);
    if (ra != rb) return ra < rb;
    if (a.date != b.date) return a.date < b.date;
    if (a.hJournalClass != b.hJournalClass) return a.hJournalClass < b.hJournalClass;
    if (a.hDebit != b.hDebit) return a.hDebit < b.hDebit;
    return a.hCredit < b.hCredit;
  }
};
// Compares exactly the six keys RowBefore orders by, so after the sort each group is one
// contiguous run.
bool SameGroup(const RefArena& refs, const RawRow& a, const RawRow& b) {
  return a.hTransaction == b.hTransaction && a.date == b.date &&
         a.hJournalClass == b.hJournalClass && a.hDebit == b.hDebit && a.hCredit == b.hCredit &&
         refs.Of(a) == refs.Of(b);
}

// The memo and cleared dates of a range of transactions, in handle order.
constexpr std::string_view kTransInfoRangeSql =
    "SELECT \"hThisTransaction\", \"Memo\", \"DebitDateCleared\", \"CreditDateCleared\" "
    "FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" BETWEEN :lo AND :hi "
    "ORDER BY \"hThisTransaction\"";
// Same columns as the range query and bound through :lo, so the apply lambda in LoadSideTables
// reads either statement the same way.
constexpr std::string_view kTransInfoOneSql =
    "SELECT \"hThisTransaction\", \"Memo\", \"DebitDateCleared\", \"CreditDateCleared\" "
    "FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = :lo";
// Below this many lines the side table is read line by line; above, in one range scan.
constexpr size_t kPointLookups = 2000;
// ... and also when fewer than one transaction in this many of the handle range is a line.
constexpr uint64_t kSparseRatio = 32;

// A NULL column yields an empty string, and callers treat empty as absent, for example an empty
// cleared date means not cleared.
std::string TextColumn(store::Statement& s, int i) {
  const unsigned char* t = sqlite3_column_text(s.Raw(), i);
  return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// Dates are stored "YYYY-MM-DD"; parsing them by hand keeps a long register fast.
Date DateColumn(store::Statement& s, int i) {
  const unsigned char* t = sqlite3_column_text(s.Raw(), i);
  const int n = sqlite3_column_bytes(s.Raw(), i);
  // Fewer than ten bytes cannot hold YYYY-MM-DD, so the row gets an empty Date.
  if (!t || n < 10) return Date();
  // Returns -1 on any non-digit, which sends the value to the general parser below; the digits
  // "07" give 7.
  auto num = [t](int from, int len) {
    int v = 0;
    for (int k = from; k < from + len; ++k) {
      if (t[k] < '0' || t[k] > '9') return -1;
      v = v * 10 + (t[k] - '0');
    }
    return v;
  };
  // Only the three digit fields are read; the characters between them are not checked.
  const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
  // A non-digit in any field falls back to Date::ParseIso on the whole text, and a failed parse
  // gives an empty Date.
  if (y < 0 || m < 0 || d < 0) {
    auto parsed = Date::ParseIso(std::string(reinterpret_cast<const char*>(t), n));
    return parsed ? *parsed : Date();
  }
  // An empty optional from FromYmd gives an empty Date as well.
  auto date = Date::FromYmd(y, m, d);
  return date ? *date : Date();
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  // An empty part matches everything, so an empty reference filter lets every line through.
  if (part.empty()) return true;
  return ToLower(text).find(ToLower(part)) != std::string::npos;
}

}  // namespace

const std::vector<RegisterTypeChoice>& RegisterTypeChoices() {
  // Built on the first call and returned by reference, so callers may keep the reference.
  static const std::vector<RegisterTypeChoice> kChoices = {
      {"AP BILL", 501000}, {"AR BILL", 401000}, {"CashGift", 202100}, {"CD", 811000},
      {"CD-AP", 801000},   {"CD VOID", 801999}, {"CR", 220000},       {"CR-AR", 201000},
      {"DEPOSIT", 301000}, {"GJ", 901000}};
  return kChoices;
}

std::string NameTypeText(int nameType) {
  switch (nameType) {
    case 0:
      return "Other";
    case 1:
      return "Vendor";
    case 2:
      return "Receivable";
    case 4:
      return "Employee";
    case 10:
      return "Donor";
    // Any type not listed, including the -1 of the <All> entry, gives "All names".
    default:
      return "All names";
  }
}

TdmRegister::TdmRegister(company::CompanyServices& services) : services_(services) {}

// Asked of the company services on every call; nothing in this class caches it.
Date TdmRegister::BooksClosed() const { return services_.BooksClosedDate(); }

void TdmRegister::SetShowAll(bool all) {
  // Skips only when the mode is unchanged and the list is already built; otherwise Accounts
  // rebuilds on its next call.
  if (all == showAll_ && accountsLoaded_) return;
  showAll_ = all;
  accountsLoaded_ = false;
}

std::string_view TdmRegister::AccountListMode() const {
  return showAll_ ? msg::kShowingAll : msg::kShowingControl;
}

const std::vector<RegisterAccount>& TdmRegister::Accounts() {
  if (accountsLoaded_) return accounts_;
  accounts_.clear();
  // The loaded flag is set before the company checks, so a call with no company open or no
  // definitions caches an empty list until SetShowAll clears it.
  accountsLoaded_ = true;
  if (!services_.CompanyOpen() || !services_.HasDefinitions()) return accounts_;
  accounts::TqxAccountListing listing(services_.ChartOfAccountsCache(), services_.CompanyDb(),
                                      services_.Definitions());
  // A register shows the history of inactive accounts too.
  listing.IncludeInactive = true;
  listing.IncludeBankControlAccounts = true;
  listing.IncludePayableControlAccounts = true;
  listing.IncludeReceivableControlAccounts = true;
  listing.IncludeInKindControlAccounts = true;
  listing.IncludeUndeposited = true;
  // Every-account mode adds the non-control, net-asset and fund-balancing kinds to the control
  // kinds set above.
  if (showAll_) {
    listing.IncludeNonControlAccounts = true;
    listing.IncludeNetAsset = true;
    listing.IncludeFundBalancing = true;
  }
  for (const accounts::ChartEntry& e : listing.Accounts())
    accounts_.push_back({e.handle, e.accountNumberStr, e.name,
                         accounts::TqxAccountListing::ListText(e), e.beginningBalance,
                         e.controlsJournal});
  return accounts_;
}

// Linear search that may build the list first; the pointer stays valid only until the list is
// rebuilt.
const RegisterAccount* TdmRegister::FindAccount(int64_t handle) {
  for (const RegisterAccount& a : Accounts())
    if (a.handle == handle) return &a;
  return nullptr;
}

const std::vector<RegisterName>& TdmRegister::Names() {
  // Cached after the first call; no method here clears namesLoaded_.
  if (namesLoaded_) return names_;
  names_.clear();
  // The <All> entry is pushed before any early return, so the list always has at least one entry.
  names_.push_back({-1, "", std::string(msg::kAllNames), -1, NameTypeText(-1)});
  namesLoaded_ = true;
  if (!services_.CompanyOpen()) return names_;
  store::Database& db = services_.CompanyDb();
  if (!db.TableExists(schema::kName)) return names_;
  store::Statement s(db,
                     "SELECT \"Pkey_Names\", \"Number\", \"Name\", \"Fkey_NameType\" FROM "
                     "\"qxName_V1\" ORDER BY \"Name\", \"Pkey_Names\"");
  while (s.Step()) {
    const int type = static_cast<int>(s.ColumnInt(3));
    names_.push_back(
        {s.ColumnInt(0), TextColumn(s, 1), TextColumn(s, 2), type, NameTypeText(type)});
  }
  return names_;
}

std::string TdmRegister::Caption() const {
  if (account_ == 0) return "Register";
  return Sprintf(msg::kCaption, accountName_);
}

// Returns false before any account is loaded; otherwise repeats the last range with asWhole false,
// so Refilter keeps the current transaction.
bool TdmRegister::Reload() { return account_ != 0 && LoadRange(account_, rangeFrom_, rangeTo_); }

// Both range dates empty: every line after the books-closed date is read.
bool TdmRegister::Load(int64_t account) { return LoadRange(account, Date(), Date()); }

bool TdmRegister::Load(int64_t account, const RegisterFilter& filter) {
  // Stored first, so the Refilter at the end of LoadRange already applies it.
  filter_ = filter;
  return LoadRange(account, filter.from, filter.to, true);
}

bool TdmRegister::RangeCovers(Date from, Date to) const {
  // An empty loaded bound covers any request; a set bound covers it only when the request has its
  // own bound inside it. Loaded from the 10th, a filter from the 5th or with no From is not
  // covered.
  return (rangeFrom_.IsEmpty() || (!from.IsEmpty() && from >= rangeFrom_)) &&
         (rangeTo_.IsEmpty() || (!to.IsEmpty() && to <= rangeTo_));
}

bool TdmRegister::LoadRange(int64_t account, Date from, Date to, bool asWhole) {
  const RegisterAccount* a = FindAccount(account);
  if (!a) {
    services_.GetPrompts().Information(std::string(msg::kCantFind) + std::to_string(account));
    return false;
  }
  // Read before account_ and lines_ change; a different account, or no current line, gives -1 and
  // Refilter lands on the last shown line.
  const int64_t keep = (account == account_ && current_ >= 0) ? Shown(current_).hTransaction : -1;
  account_ = account;
  accountName_ = a->name;
  rangeFrom_ = from;
  rangeTo_ = to;
  Query(account);
  Complete(account);
  // Plain loads keep the previous transaction when it is still shown, otherwise the last shown
  // line.
  if (!asWhole) {
    Refilter(keep);
  } else if (from.IsEmpty() && to.IsEmpty()) {
    // Every line is loaded: the kept transaction when it has one, else the last line's.
    const bool found = std::any_of(lines_.begin(), lines_.end(), [keep](const RegisterLine& l) {
      return l.hTransaction == keep;
    });
    // A keep missing from the lines is replaced by the last line's transaction; with no lines keep
    // passes through and Refilter finds nothing, leaving -1.
    Refilter(found || lines_.empty() ? keep : lines_.back().hTransaction);
  } else {
    // A partial range cannot see lines outside it, so the choice of the whole register is worked
    // out in SQL.
    Refilter(WholeRegisterKeep(account, keep));
  }
  return true;
}

int64_t TdmRegister::WholeRegisterKeep(int64_t account, int64_t keep) {
  store::Database& db = services_.CompanyDb();
  const Value closed(BooksClosed().ToIso());
  const Value begin = db.ScalarValue(
      "SELECT \"Beginning Balance\" FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" = :a",
      {{"a", Value(account)}});
  // A nonzero beginning balance means an unbounded load has an opening line with transaction 0.
  const bool opening = !begin.IsEmpty() && begin.AsInteger() != 0;
  // Transaction 0 is the opening line, which exists only when there is an opening balance.
  if (keep == 0 && opening) return keep;
  // A positive keep stays when the account has any journal row of it after the books-closed date.
  if (keep > 0) {
    const Value has = db.ScalarValue(
        "SELECT 1 FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :t AND "
        "(\"FKey_AccountNumber_Debit\" = :a OR \"FKey_AccountNumber_Credit\" = :a) AND "
        "\"DateOfTransaction\" > :closed LIMIT 1",
        {{"t", Value(keep)}, {"a", Value(account)}, {"closed", closed}});
    if (!has.IsEmpty()) return keep;
  }
  // The whole register's last line: the latest date, then the greatest reference, then the
  // greatest transaction (lines of equal date and reference keep the transaction order).
  std::string last;
  // Each side is queried alone; the latest date over both is kept.
  for (const char* side : {"FKey_AccountNumber_Debit", "FKey_AccountNumber_Credit"}) {
    const Value d = db.ScalarValue(
        std::string("SELECT \"DateOfTransaction\" FROM \"qxJournal_V1\" WHERE \"") + side +
            "\" = :a AND \"DateOfTransaction\" > :closed ORDER BY \"DateOfTransaction\" DESC "
            "LIMIT 1",
        {{"a", Value(account)}, {"closed", closed}});
    // ISO text sorts in date order, so the greater string is the later date.
    if (!d.IsEmpty() && d.AsString() > last) last = d.AsString();
  }
  // No journal lines: the opening line (transaction 0) when it exists, else -1.
  if (last.empty()) return opening ? 0 : -1;
  store::Statement s(db,
                     "SELECT \"Key_Transaction\", \"Reference\" FROM \"qxJournal_V1\" WHERE "
                     "(\"FKey_AccountNumber_Debit\" = :a OR \"FKey_AccountNumber_Credit\" = :a) "
                     "AND \"DateOfTransaction\" = :d");
  s.Bind("a", Value(account));
  s.Bind("d", Value(last));
  int64_t best = -1;
  std::string bestRef;
  while (s.Step()) {
    const int64_t t = s.ColumnInt(0);
    std::string ref = TextColumn(s, 1);
    // Greatest reference, then greatest transaction, matches the last line of Complete's stable
    // date and reference sort over lines built in transaction order.
    if (best < 0 || ref > bestRef || (ref == bestRef && t > best)) {
      best = t;
      bestRef = std::move(ref);
    }
  }
  return best;
}

void TdmRegister::Query(int64_t account) {
  lines_.clear();
  store::Database& db = services_.CompanyDb();
  Progress& progress = services_.Context().progress;
  { ProgressScope opening(progress, msg::kOpeningJournal, 0); }
  std::vector<RawRow> rows;
  RefArena refs;
  {
    // Either bound set selects the range query; the missing side takes kNoFrom or kNoTo, so both
    // parameters are always bound.
    const bool ranged = !rangeFrom_.IsEmpty() || !rangeTo_.IsEmpty();
    store::Statement s(db, ranged ? kRegisterRangeSql : kRegisterSql);
    s.Bind("a", Value(account));
    s.Bind("closed", Value(BooksClosed().ToIso()));
    if (ranged) {
      s.Bind("from", Value(rangeFrom_.IsEmpty() ? std::string(kNoFrom) : rangeFrom_.ToIso()));
      s.Bind("to", Value(rangeTo_.IsEmpty() ? std::string(kNoTo) : rangeTo_.ToIso()));
    }
    rows.reserve(4096);
    // Columns follow the SELECT list: 0 amount, 1 transaction, 2 debit, 3 credit, 4 date, 5
    // reference, 6 name, 7 class.
    sqlite3_stmt* raw = s.Raw();
    while (s.Step()) {
      const unsigned char* t = sqlite3_column_text(raw, 5);
      // The text is fetched before its byte count, so the count describes that text; a null
      // reference gives length 0.
      const int n = t ? sqlite3_column_bytes(raw, 5) : 0;
      // Taken before appending, so an empty reference sits at the current end with length 0.
      const auto offset = static_cast<uint32_t>(refs.text.size());
      if (n > 0) refs.text.append(reinterpret_cast<const char*>(t), static_cast<size_t>(n));
      rows.push_back({sqlite3_column_int64(raw, 0), sqlite3_column_int64(raw, 1),
                      sqlite3_column_int64(raw, 2), sqlite3_column_int64(raw, 3),
                      sqlite3_column_int64(raw, 6), sqlite3_column_int64(raw, 7), DateColumn(s, 4),
                      offset, static_cast<uint32_t>(n)});
    }
  }
  // The arena is complete here, so RowBefore can read every reference.
  std::sort(rows.begin(), rows.end(), RowBefore{refs});

  // The names the rows carry: read one by one when few occur, else the whole table.
  std::unordered_map<int64_t, std::string> names;
  if (db.TableExists(schema::kName)) {
    std::vector<int64_t> used;
    used.reserve(64);
    for (const RawRow& r : rows)
      if (used.empty() || used.back() != r.hName) used.push_back(r.hName);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // Up to kPointLookups distinct names are read one at a time by key; more read the whole name
    // table.
    if (used.size() <= kPointLookups) {
      store::Statement s(db, "SELECT \"Name\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h");
      for (int64_t h : used) {
        s.Reset();
        s.Bind("h", Value(h));
        // A handle with no name row gets no entry, so nameOf returns null and the line's name
        // stays empty.
        if (s.Step()) names.emplace(h, TextColumn(s, 0));
      }
    } else {
      store::Statement s(db, "SELECT \"Pkey_Names\", \"Name\" FROM \"qxName_V1\"");
      while (s.Step()) names.emplace(s.ColumnInt(0), TextColumn(s, 1));
    }
  }
  auto nameOf = [&names](int64_t h) -> const std::string* {
    const auto it = names.find(h);
    return it == names.end() ? nullptr : &it->second;
  };

  // As many lines as groups of one transaction, date and reference.
  size_t lineCount = 0;
  // Counts breaks in transaction, date or reference, the same test the merge below uses, so the
  // count equals the journal lines built.
  for (size_t i = 0; i < rows.size(); ++i)
    if (i == 0 || rows[i].hTransaction != rows[i - 1].hTransaction ||
        rows[i].date != rows[i - 1].date || refs.Of(rows[i]) != refs.Of(rows[i - 1]))
      ++lineCount;

  ProgressScope loading(progress, msg::kLoadingTransactions, static_cast<int>(rows.size()));
  // The extra slot is for the opening line; since lines never exceed the reserve, the line pointer
  // below survives each emplace_back.
  lines_.reserve(lineCount + 1);
  RegisterLine* line = nullptr;
  bool lineDebitsA = false;
  for (size_t i = 0; i < rows.size();) {
    // One group: the rows of one transaction with the same class and account pair.
    const RawRow& g = rows[i];
    // Per group: the lowest and highest name handles and the alphabetically least name found.
    int64_t sum = 0, lo = g.hName, hi = g.hName;
    int count = 0;
    const std::string* minName = nullptr;
    size_t k = i;
    for (; k < rows.size() && SameGroup(refs, rows[k], g); ++k) {
      sum += rows[k].amount;
      ++count;
      lo = std::min(lo, rows[k].hName);
      hi = std::max(hi, rows[k].hName);
      const std::string* n = nameOf(rows[k].hName);
      if (n && (!minName || *n < *minName)) minName = n;
    }
    loading.Step(static_cast<int>(k - i));
    const Money amount = Money::FromRaw(sum);
    // Groups were sorted by transaction, so a smaller handle than the current line's stops the
    // load with kLoadError.
    if (line && g.hTransaction < line->hTransaction) throw Error(std::string(msg::kLoadError));
    // Same transaction, date and reference as the current line: the group merges into it instead
    // of starting a new line.
    if (line && g.hTransaction == line->hTransaction && g.date == line->dateOfTransaction &&
        refs.Of(g) == line->reference) {
      const bool rowDebitsA = g.hDebit == account;
      // A group on the same side of the account as the line's first group adds, the other side
      // subtracts: a line debiting A by 100 and a group crediting A by 30 leave 70.
      line->amount += rowDebitsA == lineDebitsA ? amount : -amount;
      // Each merged group adds at most one to split, however many rows it has.
      if (lineDebitsA ? g.hCredit != line->hCredit : (g.hDebit != line->hDebit || sum < 0))
        ++line->split;
      // The line's name is the least name over all merged groups.
      if (minName && (line->theName.empty() || *minName < line->theName)) line->theName = *minName;
      line->testNameLo = std::min(line->testNameLo, lo);
      line->testNameHi = std::max(line->testNameHi, hi);
    } else {
      RegisterLine& l = lines_.emplace_back();
      l.amount = amount;
      // Starts at the group's row count, so two rows against the same account pair already give
      // split 2, shown as <SPLIT>.
      l.split = count;
      l.hTransaction = g.hTransaction;
      l.hDebit = g.hDebit;
      l.hCredit = g.hCredit;
      l.dateOfTransaction = g.date;
      l.reference = refs.Of(g);
      if (minName) l.theName = *minName;
      l.testNameLo = lo;
      l.testNameHi = hi;
      l.hJournalClass = g.hJournalClass;
      // Kept for later merges; valid because lines_ was reserved for the final count.
      line = &l;
      // The first group fixes the side that later groups are measured against.
      lineDebitsA = g.hDebit == account;
    }
    i = k;
  }
  // A line without a date is what an empty result leaves.
  if (!lines_.empty() && lines_.front().dateOfTransaction.IsEmpty()) lines_.erase(lines_.begin());

  // The opening line carries the beginning balance stored with the account.
  const Value begin = db.ScalarValue(
      "SELECT \"Beginning Balance\" FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" = :a",
      {{"a", Value(account)}});
  // The stored balance is a raw integer; a missing value gives 0 and no opening line.
  const Money balance = Money::FromRaw(begin.IsEmpty() ? 0 : begin.AsInteger());
  const Date opening = BooksClosed();
  // The opening line is dated the books-closed date and added only when that date lies in the
  // loaded range.
  const bool inRange = (rangeFrom_.IsEmpty() || opening >= rangeFrom_) &&
                       (rangeTo_.IsEmpty() || opening <= rangeTo_);
  if (balance.Raw() != 0 && inRange) {
    RegisterLine& o = lines_.emplace_back();
    o.split = kOpeningSplit;
    // Stored positive on the account's side, debit for a positive balance and credit for a
    // negative one; its split keeps Complete from marking it one-sided.
    o.amount = balance.Raw() < 0 ? -balance : balance;
    if (balance.Raw() > 0)
      o.hDebit = account;
    else
      o.hCredit = account;
    o.dateOfTransaction = opening;
  }
}

std::string TdmRegister::OffsetText(const RegisterLine& l, int64_t offset) const {
  // Checked in order: opening and one-sided markers take precedence over the split count, and a
  // split line never shows a single offset.
  if (l.split == kOpeningSplit) return std::string(msg::kOpeningBalance);
  if (l.split == kOneSidedSplit) return std::string(msg::kGenJrnl);
  if (l.split >= 2) return std::string(msg::kSplit);
  // Offset 0 means the other side names no account.
  if (offset == 0) return std::string(msg::kGeneralJournal);
  if (offset == accounts::system_accounts::kToBePrinted) return std::string(msg::kToBePrinted);
  return "";  // filled from the chart by Complete
}

void TdmRegister::Complete(int64_t account) {
  // The transaction handles stay in order for the side tables; the shown order follows.
  LoadSideTables(account);
  // Sorted through an index so each line moves once.
  std::vector<int> order(lines_.size());
  for (int i = 0; i < static_cast<int>(order.size()); ++i) order[i] = i;
  // Stable, so lines of equal date and reference keep the transaction order Query built.
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    const RegisterLine& x = lines_[a];
    const RegisterLine& y = lines_[b];
    if (x.dateOfTransaction != y.dateOfTransaction)
      return x.dateOfTransaction < y.dateOfTransaction;
    return x.reference < y.reference;
  });
  std::vector<RegisterLine> sorted;
  sorted.reserve(lines_.size());
  for (int i : order) sorted.push_back(std::move(lines_[i]));
  lines_ = std::move(sorted);

  std::unordered_map<int64_t, const accounts::ChartEntry*> chart;
  // Without definitions the map stays empty and every offset needing the chart shows the
  // cannot-find text.
  if (services_.HasDefinitions())
    for (const accounts::ChartEntry& e : services_.ChartOfAccountsCache().Entries(
             services_.CompanyDb(), services_.Definitions(), false))
      chart.emplace(e.handle, &e);

  ProgressScope verifying(services_.Context().progress, msg::kVerifying,
                          static_cast<int>(lines_.size()));
  for (RegisterLine& l : lines_) {
    // A line missing either account becomes one-sided; the opening line keeps its own marker.
    if (l.split != kOpeningSplit && ((l.hDebit != 0 && l.hCredit == 0) || l.hDebit == 0))
      l.split = kOneSidedSplit;
    // Tested before the swap below, so it sees the credit side as folded.
    if (l.hCredit == accounts::system_accounts::kToBePrinted)
      l.reference = std::string(msg::kToBePrtdRef);
    // A name shows only when every grouped row has the same handle; mixed names leave it blank.
    l.displayName = l.testNameLo == l.testNameHi ? l.theName : std::string();
    // A negative net means the movement ran the other way: debit A and credit B of -50 becomes
    // debit B and credit A of 50.
    if (l.amount.Raw() < 0) {
      std::swap(l.hDebit, l.hCredit);
      l.amount = -l.amount;
    }
    int64_t offset = 0;
    // After the swap, the account's side picks the column and the other side becomes the offset.
    if (l.hDebit == account) {
      l.debitAmount = l.amount;
      l.creditAmount = Money();
      offset = l.hCredit;
    } else {
      l.creditAmount = l.amount;
      l.debitAmount = Money();
      offset = l.hDebit;
    }
    // Every class 0 line, the opening line included, shows BEGBAL.
    l.transType = l.hJournalClass == 0
                      ? "BEGBAL"
                      : journal::JrnlClassName(journal::JrnlClassOfNumber(l.hJournalClass));
    l.offsetAccount = OffsetText(l, offset);
    if (l.offsetAccount.empty()) {
      const auto it = chart.find(offset);
      l.offsetAccount = it == chart.end() ? Sprintf(msg::kCannotFindAccount, offset)
                                          : it->second->accountNumberStr;
    }
  }
}

void TdmRegister::LoadSideTables(int64_t account) {
  store::Database& db = services_.CompanyDb();
  if (lines_.empty() || !db.TableExists(schema::kTransInfo)) return;
  // Lines are in handle order here (the opening line, handle 0, last).
  std::vector<RegisterLine*> byHandle;
  byHandle.reserve(lines_.size());
  // The opening line (handle 0) has no side-table row and is skipped.
  for (RegisterLine& l : lines_)
    if (l.hTransaction != 0) byHandle.push_back(&l);
  std::sort(byHandle.begin(), byHandle.end(), [](const RegisterLine* a, const RegisterLine* b) {
    return a->hTransaction < b->hTransaction;
  });
  if (byHandle.empty()) return;

  auto apply = [account](RegisterLine& l, store::Statement& s) {
    l.memo = TextColumn(s, 1);
    // The cleared mark is that of the side the account is on (before any exchange).
    const bool debitSide = l.amount.Raw() < 0 ? l.hCredit == account : l.hDebit == account;
    // A nonempty cleared date on the account's side marks the line cleared.
    l.isCleared = !TextColumn(s, debitSide ? 2 : 3).empty();
  };
  // A range scan reads every transaction between the first and the last line's; when the
  // lines are a small share of them (one account among many), seeking each is cheaper.
  const auto span =
      static_cast<uint64_t>(byHandle.back()->hTransaction - byHandle.front()->hTransaction) + 1;
  // Point lookups when lines are few or sparse: 3000 lines over a span of 200000 handles exceed
  // 3000 times 32 = 96000, so each is sought alone.
  if (byHandle.size() <= kPointLookups || byHandle.size() * kSparseRatio < span) {
    store::Statement s(db, kTransInfoOneSql);
    for (RegisterLine* l : byHandle) {
      s.Reset();
      s.Bind("lo", Value(l->hTransaction));
      if (s.Step()) apply(*l, s);
    }
    return;
  }
  store::Statement s(db, kTransInfoRangeSql);
  s.Bind("lo", Value(byHandle.front()->hTransaction));
  s.Bind("hi", Value(byHandle.back()->hTransaction));
  size_t i = 0;
  // Merge join over two ascending handle sequences; lines without a row are skipped, and several
  // lines of one handle all take the same row.
  while (i < byHandle.size() && s.Step()) {
    const int64_t h = s.ColumnInt(0);
    while (i < byHandle.size() && byHandle[i]->hTransaction < h) ++i;
    while (i < byHandle.size() && byHandle[i]->hTransaction == h) apply(*byHandle[i++], s);
  }
}

bool TdmRegister::Passes(const RegisterLine& l) const {
  // The name filter compares only the line's lowest name handle.
  if (nameFilter_ != -1 && l.testNameLo != nameFilter_) return false;
  if (!filter_.from.IsEmpty() && l.dateOfTransaction < filter_.from) return false;
  if (!filter_.to.IsEmpty() && l.dateOfTransaction > filter_.to) return false;
  if (!ContainsNoCase(l.reference, filter_.reference)) return false;
  if (filter_.journalClass != 0 && l.hJournalClass != filter_.journalClass) return false;
  return true;
}

void TdmRegister::Refilter(int64_t keepTransaction) {
  shown_.clear();
  shown_.reserve(lines_.size());
  Money running;
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
    RegisterLine& l = lines_[i];
    if (!Passes(l)) continue;
    // The balance runs over passing lines only, starting from zero: shown debit 100 then credit 30
    // give 100 then 70.
    running += l.debitAmount - l.creditAmount;
    l.runningBalance = running;
    shown_.push_back(i);
  }
  // Defaults to the last shown line; the first shown line of the kept transaction replaces it.
  current_ = shown_.empty() ? -1 : static_cast<int>(shown_.size()) - 1;
  if (keepTransaction >= 0)
    for (int i = 0; i < static_cast<int>(shown_.size()); ++i)
      if (lines_[shown_[i]].hTransaction == keepTransaction) {
        current_ = i;
        break;
      }
}

void TdmRegister::SetCurrent(int shownIndex) {
  // Indexes outside the shown lines are ignored.
  if (shownIndex >= 0 && shownIndex < ShownCount()) current_ = shownIndex;
}

void TdmRegister::SetNameFilter(int64_t nameHandle) {
  nameFilter_ = nameHandle;
  // Keeps the current line's transaction across the refilter when there is one.
  Refilter(current_ >= 0 ? Shown(current_).hTransaction : -1);
}

void TdmRegister::ApplyFilter(const RegisterFilter& filter) {
  filter_ = filter;
  // A filter reaching outside the loaded range needs rows never read, so every line is reloaded;
  // filter_ is already set, so that load applies it.
  if (account_ != 0 && !RangeCovers(filter.from, filter.to)) {
    LoadRange(account_, Date(), Date());
    return;
  }
  Refilter(current_ >= 0 ? Shown(current_).hTransaction : -1);
}

void TdmRegister::ClearFilter() {
  // An empty filter is covered only by an unbounded load, so after a ranged Load this rereads the
  // whole register.
  nameFilter_ = -1;
  ApplyFilter(RegisterFilter{});
}

bool TdmRegister::OpenLine(int shownIndex, TIntfForms& forms) {
  if (shownIndex < 0 || shownIndex >= ShownCount()) return false;
  const RegisterLine& l = Shown(shownIndex);
  // The line becomes current even when it does not open.
  current_ = shownIndex;
  if (l.split == kOpeningSplit) {
    services_.GetPrompts().Information(msg::kOpeningBalanceLine);
    return false;
  }
  return forms.Dispatch(l.hTransaction, journal::JrnlClassOfNumber(l.hJournalClass), false);
}

Date TdmRegister::DefaultPrintFrom() const { return BooksClosed(); }

std::optional<TdmRegister::PrintRange> TdmRegister::CheckPrintRange(Date from, Date to) {
  // An empty From, or one on or before the books-closed date, becomes that date since no line lies
  // earlier; an empty To becomes today.
  if (from.IsEmpty() || from <= BooksClosed()) from = BooksClosed();
  if (to.IsEmpty()) to = Date::Today();
  if (from > to) {
    services_.GetPrompts().Information(msg::kInvalidDateRange);
    return std::nullopt;
  }
  return PrintRange{from, to};
}

void TdmRegister::DefinePrintTable(store::MemTable& t) {
  using store::FieldType;
  // Field order must match the Value order PrintRows appends.
  t.AddField("DateOfTransaction", FieldType::Date);
  t.AddField("Reference", FieldType::Text, 15);
  t.AddField("TransType", FieldType::Text, 20);
  t.AddField("DisplayName", FieldType::Text, 100);
  t.AddField("OffsetAccount", FieldType::Text, 60);
  t.AddField("DebitAmount", FieldType::Money);
  t.AddField("CreditAmount", FieldType::Money);
  t.AddField("RunningBalance", FieldType::Money);
  t.AddField("IsCleared", FieldType::Boolean);
  t.AddField("Split", FieldType::Integer);
  t.AddField("Memo", FieldType::Memo);
  t.AddField("hTransaction", FieldType::Integer);
}

std::shared_ptr<store::MemTable> TdmRegister::PrintRows(const PrintRange& range) {
  // The balance carried forward needs every line before the range.
  if (account_ != 0 && (!rangeFrom_.IsEmpty() || !rangeTo_.IsEmpty()))
    LoadRange(account_, Date(), Date());
  auto t = std::make_shared<store::MemTable>("Register");
  DefinePrintTable(*t);
  t->Open();
  // The balance carries forward the lines before the range.
  Money running;
  for (const RegisterLine& l : lines_) {
    // Only the name filter applies here; the date, reference and class fields of the screen's
    // filter are not used.
    if (nameFilter_ != -1 && l.testNameLo != nameFilter_) continue;
    // Lines after To are skipped before they reach the balance.
    if (l.dateOfTransaction > range.to) continue;
    running += l.debitAmount - l.creditAmount;
    if (l.dateOfTransaction < range.from) continue;
    t->AppendRecord({Value(l.dateOfTransaction), Value(l.reference), Value(l.transType),
                     Value(l.displayName), Value(l.offsetAccount), Value(l.debitAmount),
                     Value(l.creditAmount), Value(running), Value(l.isCleared), Value(l.split),
                     Value(l.memo), Value(l.hTransaction)});
  }
  return t;
}

std::string TdmRegister::PrintTitle() const {
  // Searches only names_ already loaded; when the name is not found the plain title is used.
  if (nameFilter_ != -1)
    for (const RegisterName& n : names_)
      if (n.handle == nameFilter_) return Sprintf(msg::kActivityReportFor, n.number, n.name);
  return std::string(msg::kActivityReport);
}

std::string TdmRegister::PrintDateLine(const PrintRange& range) const {
  return Sprintf(msg::kFromTo, range.from.ToUs(), range.to.ToUs());
}

}  // namespace mb::banking
