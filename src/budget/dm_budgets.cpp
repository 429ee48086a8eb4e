/*
 * Keeps one budget year in an in-memory grid of revenue and expense accounts and moves it to and
 * from the qxBudgets_V1 table. LoadYear builds the grid from the chart of accounts and merges in
 * that year's stored months. SetAmount, SetMonths, Spread or the user change amounts, while field
 * handlers keep each row's Total equal to its months. Save writes every row back and retakes the
 * snapshot that Modified compares against. The filling_ flag, set through Filling, marks the
 * module's own writes, which the grid handlers otherwise refuse.
 */
#include "budget/dm_budgets.h"

#include <algorithm>
#include <map>

#include "accounts/account_listing.h"
#include "budget/budget_messages.h"
#include "company/company_services.h"
#include "core/errors.h"
#include "core/format.h"
#include "store/database.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::budget {

namespace msg = messages;

namespace {

// BudgetMonthTitle indexes this by calendar month minus one, whatever month the fiscal year starts
// in.
constexpr std::array<const char*, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// 1,000 per cent, in ten-thousandths.
constexpr Money kMaxPercentage = Money::FromRaw(10000000);

// Marks the module's own writes to the grid, which the user's edits may not make.
class Filling {
 public:
  // Restoring the earlier value rather than false lets scopes nest: an inner Filling ends without
  // clearing an outer one's flag.
  explicit Filling(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Filling() { flag_ = was_; }
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;

 private:
  bool& flag_;
  bool was_;
};

std::string MonthList() {
  std::string s;
  // Yields each month field quoted and led by a comma, in kMonthFields order; appended after
  // "hAccountNumber", month i becomes field 1 + i of the query.
  for (const char* m : kMonthFields) s += std::string(", \"") + m + "\"";
  return s;
}

}  // namespace

Money BudgetLine::Total() const {
  Money t;
  for (Money m : months) t += m;
  return t;
}

std::array<Money, kMonths> SpreadTotal(Money total) {
  std::array<Money, kMonths> months{};
  // Whole cents, cut toward zero: raw / 1200 * 100.
  const Money share = Money::FromRaw(total.Raw() / (100 * kMonths) * 100);
  for (int i = 0; i < kMonths - 1; ++i) months[static_cast<size_t>(i)] = share;
  // The last month takes the remainder. For 1000.00, raw 10,000,000 / 1200 = 8333, times 100 gives
  // 83.33 for each of eleven months, and 1000.00 − 916.63 = 83.37 for the last. For −1000.00 the
  // result is −83.33 and −83.37, since integer division truncates toward zero.
  months[kMonths - 1] = total - share * (kMonths - 1);
  return months;
}

Date BudgetMonthDate(int year, int fiscalStartMonth, int i) {
  // A start month outside 1 to 12 is taken as January. When the fiscal year starts after January,
  // year names the calendar year it ends in: year 2005 with start 7 gives July 2004 for i = 0 and
  // June 2005 for i = 11.
  const int start = fiscalStartMonth >= 1 && fiscalStartMonth <= 12 ? fiscalStartMonth : 1;
  return Date::Ymd(start > 1 ? year - 1 : year, start, 1).AddMonths(i);
}

std::string BudgetMonthTitle(int year, int fiscalStartMonth, int i) {
  const Date d = BudgetMonthDate(year, fiscalStartMonth, i);
  // Two-digit year: July 2004 gives "Jul 04".
  return Sprintf("%s %02d", kMonthNames.at(static_cast<size_t>(d.Month() - 1)), d.Year() % 100);
}

std::optional<Money> ParseBudgetAmount(std::string_view caption, std::string_view text,
                                       std::string* error) {
  const std::string t = Trim(text);
  // Blank text is a zero amount rather than a failure, so clearing a cell zeroes it.
  if (t.empty()) return Money();
  const auto m = Money::Parse(t);
  // error may be null when only the result is wanted.
  if (!m) {
    if (error) *error = Sprintf(msg::kNotAnAmount, std::string(caption), t);
    return std::nullopt;
  }
  if (m->Abs() > kMaxAmount) {
    if (error) *error = Sprintf(msg::kAmountTooLarge, std::string(caption));
    return std::nullopt;
  }
  return m;
}

// ---------------------------------------------------------------------------------------

TdmBudgets::TdmBudgets(company::CompanyServices& services) : services_(services) {
  // The order in which fields are added here is the order of the values LoadYear appends per row.
  // Lines also reads month i at the "Jan" field's index plus i, so the months must stay one run.
  grid_.AddField("hAccountNumber", store::FieldType::Integer);
  grid_.AddField("AccountNumber", store::FieldType::Text, 60).displayLabel = "Account Number";
  grid_.AddField("Account Name", store::FieldType::Text, 200);
  grid_.AddField("Total", store::FieldType::Money);
  for (const char* m : kMonthFields) grid_.AddField(m, store::FieldType::Money);
  grid_.AddField("Year", store::FieldType::Integer);
  grid_.AddField("DBCRAdjust", store::FieldType::Integer);
  grid_.AddField("ObjectCodeNumber", store::FieldType::Integer);
  grid_.Open();
  for (const char* f : {"hAccountNumber", "Year", "DBCRAdjust", "ObjectCodeNumber"})
    grid_.FieldByName(f).visible = false;
  // The accounts come from the chart; only the amounts are edited.
  for (const char* f : {"hAccountNumber", "AccountNumber", "Account Name", "Year", "DBCRAdjust",
                        "ObjectCodeNumber"})
    grid_.FieldByName(f).OnValidate = [this](store::Field&, const Value&) {
      // Outside the module's own writes any change to these fields is aborted, so only amounts can
      // be edited.
      if (!filling_) throw AbortError();
    };

  // Typed amounts are read here so that a bad one names its column.
  auto readAmount = [](store::Field& f, std::string_view text) {
    std::string error;
    const auto m = ParseBudgetAmount(f.Caption(), text, &error);
    // Throwing with ParseBudgetAmount's message leaves the field unchanged and names its caption.
    if (!m) throw Error(error);
    f.Set(Value(*m));
  };
  grid_.FieldByName("Total").OnSetText = readAmount;
  grid_.FieldByName("Total").OnChange = [this](store::Field& f) {
    // Typing a total spreads it evenly over the months, and a cleared total spreads zero. Filling
    // stops the month handlers from recomputing the total during that write. The early return
    // stops this handler from reacting to WriteMonths' own Total write.
    if (filling_) return;
    Filling filling(filling_);
    WriteMonths(SpreadTotal(f.IsNull() ? Money() : f.AsMoney()));
  };
  for (const char* m : kMonthFields) {
    grid_.FieldByName(m).OnSetText = readAmount;
    grid_.FieldByName(m).OnChange = [this](store::Field&) {
      if (filling_) return;
      Filling filling(filling_);
      // A typed month resets Total to the sum of the months, and Filling keeps the Total handler
      // from spreading that sum back over them.
      RecomputeTotal();
    };
  }
  // Rows come from the chart only.
  grid_.BeforeInsert = [this](store::Dataset&) {
    // Rows are added and removed only by LoadYear and DeleteYear, under Filling.
    if (!filling_) throw AbortError();
  };
  grid_.BeforeDelete = [this](store::Dataset&) {
    if (!filling_) throw AbortError();
  };
}

bool TdmBudgets::Refuse(std::string_view message) {
  services_.GetPrompts().Information(message);
  // Returning false lets a refusing caller end with return Refuse(...).
  return false;
}

int TdmBudgets::DbcrAdjust(int64_t objectCode) const {
  // Object codes below the start of the expense class get -1, the others 1. Defaults multiplies
  // journal activity by it to put each account in its normal sign.
  return objectCode < services_.ClassRange(accounts::kExpense).start ? -1 : 1;
}

std::vector<int> TdmBudgets::Years() {
  std::vector<int> years;
  store::Database& db = services_.CompanyDb();
  // With no budget table yet there are no years, and the same check keeps HasBudget and LoadYear
  // from querying a table that is not there.
  if (!db.TableExists(schema::kBudgets)) return years;
  store::Query q(db,
                 "SELECT DISTINCT \"Year\" FROM \"qxBudgets_V1\" WHERE \"Year\" IS NOT NULL "
                 "ORDER BY \"Year\"");
  for (q.Open(); !q.Eof(); q.Next()) years.push_back(static_cast<int>(q.FieldAt(0).AsInteger()));
  return years;
}

bool TdmBudgets::HasBudget(int year) {
  store::Database& db = services_.CompanyDb();
  if (!db.TableExists(schema::kBudgets)) return false;
  // Any row for that year counts; ScalarValue is empty when the query returns none.
  return !db.ScalarValue("SELECT 1 FROM \"qxBudgets_V1\" WHERE \"Year\" = :y LIMIT 1",
                         {{"y", Value(year)}})
              .IsEmpty();
}

// The active revenue and expense accounts, from the first revenue object code up.
std::vector<BudgetLine> TdmBudgets::AccountLines() {
  services_.ChartOfAccountsCache().MarkStale();
  accounts::TqxAccountListing listing(services_.ChartOfAccountsCache(), services_.CompanyDb(),
                                      services_.Definitions());
  listing.IncludeNonControlAccounts = true;
  // Starting at the revenue class's first object code, and never below 1, leaves out the classes
  // before revenue.
  listing.MinObjectCode = std::max<int64_t>(1, services_.ClassRange(accounts::kIncome).start);
  std::vector<BudgetLine> lines;
  for (const auto& a : listing.Accounts()) {
    // Accounts with a system type are left out of the budget.
    if (accounts::system_accounts::TypeOf(a.handle) != 0) continue;
    BudgetLine l;
    l.account = a.handle;
    l.accountNumber = a.accountNumberStr;
    l.accountName = a.name;
    l.objectCode = a.objectCodeNumber;
    l.dbcrAdjust = DbcrAdjust(a.objectCodeNumber);
    lines.push_back(std::move(l));
  }
  // Ordering is by the shown number as text, so "10" sorts before "9"; stable_sort keeps the
  // listing's order among equal numbers.
  std::stable_sort(lines.begin(), lines.end(), [](const BudgetLine& a, const BudgetLine& b) {
    return a.accountNumber < b.accountNumber;
  });
  return lines;
}

void TdmBudgets::LoadYear(int year) {
  std::vector<BudgetLine> lines = AccountLines();
  store::Database& db = services_.CompanyDb();
  if (db.TableExists(schema::kBudgets)) {
    std::map<int64_t, BudgetLine*> byAccount;
    // Stored rows for accounts no longer listed are ignored, and listed accounts with no stored
    // row stay at zero.
    for (auto& l : lines) byAccount[l.account] = &l;
    store::Query q(db, "SELECT \"hAccountNumber\"" + MonthList() +
                           " FROM \"qxBudgets_V1\" WHERE \"Year\" = :y");
    q.SetParam("y", Value(year));
    for (q.Open(); !q.Eof(); q.Next()) {
      auto it = byAccount.find(q.FieldAt(0).AsInteger());
      if (it == byAccount.end()) continue;
      for (int i = 0; i < kMonths; ++i)
        it->second->months[static_cast<size_t>(i)] = q.FieldAt(1 + i).AsMoney();
    }
  }
  year_ = year;
  const int start = services_.FiscalStartMonth();
  for (int i = 0; i < kMonths; ++i)
    grid_.FieldByName(kMonthFields[static_cast<size_t>(i)]).displayLabel =
        BudgetMonthTitle(year, start, i);
  {
    // Filling lets EmptyTable and AppendRecord pass the insert, delete and key-field handlers, and
    // the grid's controls are kept quiet while the rows are rebuilt.
    store::ControlsDisabler quiet(grid_);
    Filling filling(filling_);
    grid_.CheckBrowseMode();
    grid_.EmptyTable();
    for (const auto& l : lines) {
      // The values must follow the field order the constructor created.
      std::vector<Value> row{Value(l.account), Value(l.accountNumber), Value(l.accountName),
                             Value(l.Total())};
      for (Money m : l.months) row.emplace_back(m);
      row.emplace_back(year);
      row.emplace_back(l.dbcrAdjust);
      row.emplace_back(l.objectCode);
      grid_.AppendRecord(row);
    }
  }
  grid_.First();
  // The snapshot records the loaded amounts, so Modified is false until something changes.
  TakeSnapshot();
}

std::vector<BudgetLine> TdmBudgets::Lines() {
  grid_.CheckBrowseMode();
  std::vector<BudgetLine> lines;
  const int nKey = grid_.FieldByName("hAccountNumber").Index();
  const int nNumber = grid_.FieldByName("AccountNumber").Index();
  const int nName = grid_.FieldByName("Account Name").Index();
  const int nAdjust = grid_.FieldByName("DBCRAdjust").Index();
  const int nCode = grid_.FieldByName("ObjectCodeNumber").Index();
  const int nJan = grid_.FieldByName("Jan").Index();
  for (int row = 0; row < grid_.RecordCount(); ++row) {
    BudgetLine l;
    l.account = grid_.ValueAt(row, nKey).AsInteger();
    l.accountNumber = grid_.ValueAt(row, nNumber).AsString();
    l.accountName = grid_.ValueAt(row, nName).AsString();
    l.dbcrAdjust = static_cast<int>(grid_.ValueAt(row, nAdjust).AsInteger());
    l.objectCode = grid_.ValueAt(row, nCode).AsInteger();
    for (int i = 0; i < kMonths; ++i)
      l.months[static_cast<size_t>(i)] = grid_.ValueAt(row, nJan + i).AsMoney();
    lines.push_back(std::move(l));
  }
  return lines;
}

Date TdmBudgets::MonthDate(int i) const {
  return BudgetMonthDate(year_, services_.FiscalStartMonth(), i);
}

std::string TdmBudgets::MonthTitle(int i) const {
  return BudgetMonthTitle(year_, services_.FiscalStartMonth(), i);
}

std::optional<int64_t> TdmBudgets::FindAccount(std::string_view shownNumber) {
  // The trimmed text is matched exactly against the shown numbers and the first matching row wins;
  // nullopt means the account is not in the open year's grid.
  const std::string wanted = Trim(shownNumber);
  const int nNumber = grid_.FieldByName("AccountNumber").Index();
  const int nKey = grid_.FieldByName("hAccountNumber").Index();
  for (int row = 0; row < grid_.RecordCount(); ++row)
    if (grid_.ValueAt(row, nNumber).AsString() == wanted)
      return grid_.ValueAt(row, nKey).AsInteger();
  return std::nullopt;
}

bool TdmBudgets::Locate(int64_t account) {
  grid_.CheckBrowseMode();
  return grid_.Locate("hAccountNumber", {Value(account)});
}

// Callers hold Filling so the field handlers do not respond to these writes, and Total is set from
// the months written.
void TdmBudgets::WriteMonths(const std::array<Money, kMonths>& months) {
  Money total;
  for (int i = 0; i < kMonths; ++i) {
    grid_.FieldByName(kMonthFields[static_cast<size_t>(i)])
        .Set(Value(months[static_cast<size_t>(i)]));
    total += months[static_cast<size_t>(i)];
  }
  grid_.FieldByName("Total").Set(Value(total));
}

void TdmBudgets::RecomputeTotal() {
  Money total;
  for (const char* m : kMonthFields) {
    const store::Field& f = grid_.FieldByName(m);
    // Null months count as zero.
    if (!f.IsNull()) total += f.AsMoney();
  }
  grid_.FieldByName("Total").Set(Value(total));
}

bool TdmBudgets::SetAmount(int64_t account, int month, Money amount) {
  if (year_ == 0) return Refuse(msg::kNoYearLoaded);
  // month is 0-based, but the refusal shows it 1-based.
  if (month < 0 || month >= kMonths)
    return Refuse(Sprintf(msg::kBadMonth, std::to_string(month + 1)));
  if (amount.Abs() > kMaxAmount) return Refuse(Sprintf(msg::kAmountTooLarge, MonthTitle(month)));
  if (!Locate(account)) return Refuse(Sprintf(msg::kNoSuchAccount, std::to_string(account)));
  // filling_ is clear here, so setting the month runs its OnChange, which recomputes Total before
  // Post.
  grid_.Edit();
  grid_.FieldByName(kMonthFields[static_cast<size_t>(month)]).Set(Value(amount));
  grid_.Post();
  return true;
}

bool TdmBudgets::SetAmountText(int64_t account, int month, std::string_view text) {
  if (year_ == 0) return Refuse(msg::kNoYearLoaded);
  if (month < 0 || month >= kMonths)
    return Refuse(Sprintf(msg::kBadMonth, std::to_string(month + 1)));
  std::string error;
  const auto m = ParseBudgetAmount(MonthTitle(month), text, &error);
  if (!m) return Refuse(error);
  return SetAmount(account, month, *m);
}

bool TdmBudgets::SetMonths(int64_t account, const std::array<Money, kMonths>& months) {
  if (year_ == 0) return Refuse(msg::kNoYearLoaded);
  // Every month is checked before the row is touched, so a refusal leaves the row as it was.
  for (int i = 0; i < kMonths; ++i)
    if (months[static_cast<size_t>(i)].Abs() > kMaxAmount)
      return Refuse(Sprintf(msg::kAmountTooLarge, MonthTitle(i)));
  if (!Locate(account)) return Refuse(Sprintf(msg::kNoSuchAccount, std::to_string(account)));
  grid_.Edit();
  {
    Filling filling(filling_);
    WriteMonths(months);
  }
  grid_.Post();
  return true;
}

bool TdmBudgets::Spread(int64_t account, Money total) {
  // Only the total needs a range check, because no spread month is larger in size than the total.
  if (total.Abs() > kMaxAmount) return Refuse(Sprintf(msg::kAmountTooLarge, "Total"));
  return SetMonths(account, SpreadTotal(total));
}

void TdmBudgets::TakeSnapshot() {
  snapshot_.clear();
  // Only the account and amounts are kept, in grid row order, which Modified compares row by row.
  for (const auto& l : Lines()) snapshot_.push_back({l.account, {l.Total(), l.months}});
}

bool TdmBudgets::Modified() {
  if (year_ == 0) return false;
  const auto lines = Lines();
  // A change in row count or in any account or month counts as a modification; totals are not
  // compared since they follow from the months.
  if (lines.size() != snapshot_.size()) return true;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].account != snapshot_[i].first || lines[i].months != snapshot_[i].second.months)
      return true;
  return false;
}

void TdmBudgets::WriteYear(int year, const std::vector<BudgetLine>& lines) {
  store::Database& db = services_.CompanyDb();
  services_.CreateTableIfNeeded(schema::kBudgets);
  std::string set = "\"Total\" = :total, \"DBCRAdjust\" = :adjust";
  std::string fields = "\"hAccountNumber\", \"Year\", \"Total\"", values = ":a, :y, :total";
  for (const char* m : kMonthFields) {
    set += Sprintf(", \"%s\" = :%s", m, m);
    fields += Sprintf(", \"%s\"", m);
    values += Sprintf(", :%s", m);
  }
  fields += ", \"DBCRAdjust\"";
  values += ", :adjust";
  const std::string update =
      "UPDATE \"qxBudgets_V1\" SET " + set + " WHERE \"hAccountNumber\" = :a AND \"Year\" = :y";
  const std::string insert =
      "INSERT INTO \"qxBudgets_V1\" (" + fields + ") VALUES (" + values + ")";
  store::WriteScope w(db);
  for (const auto& l : lines) {
    store::Params p{{"a", Value(l.account)},
                    {"y", Value(year)},
                    {"total", Value(l.Total())},
                    {"adjust", Value(l.dbcrAdjust)}};
    for (int i = 0; i < kMonths; ++i)
      p.push_back({kMonthFields[static_cast<size_t>(i)], Value(l.months[static_cast<size_t>(i)])});
    // Each line is an upsert: the UPDATE rewrites the stored row for that account and year, and a
    // row is inserted only when it changed none. All lines go in one write scope that is committed
    // at the end.
    if (db.Execute(update, p) == 0) db.Execute(insert, p);
  }
  w.Commit();
}

bool TdmBudgets::Save() {
  if (year_ == 0) return Refuse(msg::kNoYearLoaded);
  // Every grid row is written, changed or not.
  WriteYear(year_, Lines());
  TakeSnapshot();
  return true;
}

void TdmBudgets::Cancel() {
  grid_.CheckBrowseMode();
  // Reloading from the table discards unsaved changes; with no open year there is nothing to
  // reload.
  if (year_ != 0) LoadYear(year_);
}

bool TdmBudgets::DeleteYear(int year) {
  if (!HasBudget(year)) return Refuse(msg::kNothingToDelete);
  Prompts& prompts = services_.GetPrompts();
  // Two confirmations are required, and declining either one deletes nothing.
  if (!prompts.YesNo(std::string(msg::kConfirmDelete) + std::to_string(year))) return false;
  if (!prompts.YesNo(msg::kConfirmDeleteAgain)) return false;
  store::Database& db = services_.CompanyDb();
  store::WriteScope w(db);
  db.Execute("DELETE FROM \"qxBudgets_V1\" WHERE \"Year\" = :y", {{"y", Value(year)}});
  w.Commit();
  // Deleting the open year also empties the grid and clears year_ and the snapshot, so afterwards
  // Modified returns false and Save refuses.
  if (year == year_) {
    store::ControlsDisabler quiet(grid_);
    Filling filling(filling_);
    grid_.CheckBrowseMode();
    grid_.EmptyTable();
    year_ = 0;
    snapshot_.clear();
  }
  return true;
}

bool TdmBudgets::CanClose() {
  if (!Modified()) return true;
  // Yes saves, No reloads the stored amounts and lets the window close, and any other answer keeps
  // it open.
  switch (services_.GetPrompts().YesNoCancel(msg::kSaveChanges)) {
    case Answer::Yes:
      return Save();
    case Answer::No:
      Cancel();
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------------------ new year

std::optional<std::pair<int, int>> TdmBudgets::JournalYears() {
  store::Database& db = services_.CompanyDb();
  if (!db.TableExists(schema::kJournal)) return std::nullopt;
  store::Query q(db,
                 "SELECT min(\"DateOfTransaction\"), max(\"DateOfTransaction\") FROM "
                 "\"qxJournal_V1\" WHERE \"DateOfTransaction\" IS NOT NULL");
  q.Open();
  // No journal table, no dated rows or an unreadable date all give nullopt.
  if (q.Eof() || q.FieldAt(0).IsNull()) return std::nullopt;
  const auto first = Date::Parse(q.FieldAt(0).AsString());
  const auto last = Date::Parse(q.FieldAt(1).AsString());
  if (!first || !last) return std::nullopt;
  return std::pair{services_.FiscalYearNumber(*first), services_.FiscalYearNumber(*last)};
}

std::pair<int, int> TdmBudgets::NewYearRange() {
  // With a journal the range runs from its first fiscal year to the year after its last, so
  // activity in 2003 to 2005 allows 2003 to 2006. Without one, the range is the fiscal year of the
  // day after the books closed (or of today, if they never closed) and the next year.
  if (const auto years = JournalYears()) return {years->first, years->second + 1};
  Date from = services_.BooksClosedDate();
  from = from.IsEmpty() ? Date::Today() : from.AddDays(1);
  const int year = services_.FiscalYearNumber(from);
  return {year, year + 1};
}

bool TdmBudgets::ValidateNewYear(const NewBudgetYear& c) {
  const auto [low, high] = NewYearRange();
  // The checks run in this order, and only the first failure is shown.
  if (c.year < low || c.year > high) return Refuse(Sprintf(msg::kYearRange, low, high));
  if (HasBudget(c.year)) return Refuse(Sprintf(msg::kAlreadyCreated, c.year));
  if (c.defaults == BudgetDefaults::PastBudget && !HasBudget(c.sourceYear))
    return Refuse(Sprintf(msg::kNoPastBudget, c.sourceYear));
  if (c.defaults == BudgetDefaults::PastActuals) {
    const auto years = JournalYears();
    // first and last are 0 when there is no journal, so that the message still has numbers.
    const int first = years ? years->first : 0, last = years ? years->second : 0;
    if (!years || c.sourceYear < first || c.sourceYear > last)
      return Refuse(Sprintf(msg::kNoPastActuals, c.sourceYear, first, last));
  }
  if (c.defaults != BudgetDefaults::None) {
    // The percentage matters only when defaults are copied. It must lie from 0 to 1,000, and a
    // decrease above 100 would flip the amounts' signs.
    if (c.percentage.IsNegative() || c.percentage > kMaxPercentage)
      return Refuse(Sprintf(msg::kBadPercentage, c.percentage.Format(Money::Style::Plain)));
    if (c.decrease && c.percentage > Money::FromUnits(100)) return Refuse(msg::kBadDecrease);
  }
  return true;
}

std::string TdmBudgets::NewYearConfirmation(const NewBudgetYear& c) const {
  std::string text = std::string(msg::kConfirmNew) + std::to_string(c.year);
  if (c.defaults == BudgetDefaults::None) {
    text += " " + std::string(msg::kWithNo) + " " + std::string(msg::kNoBeginningValues);
  } else {
    text += std::string(msg::kStartingWith);
    text +=
        c.defaults == BudgetDefaults::PastActuals ? msg::kActualAmountsFor : msg::kBudgetAmountsFor;
    text += std::to_string(c.sourceYear) + " and ";
    if (c.percentage.IsZero()) {
      text += msg::kNoChange;
    } else {
      // "5", "2.5": the percentage as typed, without trailing zeros.
      std::string pct = c.percentage.ToString();
      // Trailing zeros are cut only after a decimal point, so a whole "50" keeps its zero.
      if (pct.find('.') != std::string::npos) {
        while (pct.back() == '0') pct.pop_back();
        if (pct.back() == '.') pct.pop_back();
      }
      text += std::string(c.decrease ? msg::kDecreaseOf : msg::kIncreaseOf) + pct +
              std::string(msg::kOfDefaults);
    }
  }
  text += "\n\n" + std::string(msg::kInactiveNote);
  return text;
}

std::vector<BudgetLine> TdmBudgets::Defaults(const NewBudgetYear& c) {
  std::vector<BudgetLine> lines = AccountLines();
  // With no defaults every month stays zero.
  if (c.defaults == BudgetDefaults::None) return lines;
  std::map<int64_t, BudgetLine*> byAccount;
  for (auto& l : lines) byAccount[l.account] = &l;
  store::Database& db = services_.CompanyDb();
  if (c.defaults == BudgetDefaults::PastBudget) {
    store::Query q(db, "SELECT \"hAccountNumber\"" + MonthList() +
                           " FROM \"qxBudgets_V1\" WHERE \"Year\" = :y");
    q.SetParam("y", Value(c.sourceYear));
    for (q.Open(); !q.Eof(); q.Next()) {
      auto it = byAccount.find(q.FieldAt(0).AsInteger());
      if (it == byAccount.end()) continue;
      for (int i = 0; i < kMonths; ++i)
        it->second->months[static_cast<size_t>(i)] += q.FieldAt(1 + i).AsMoney();
    }
  } else {
    // Each account's activity per month of that fiscal year, in its normal sign.
    const int start = services_.FiscalStartMonth();
    const Date first = BudgetMonthDate(c.sourceYear, start, 0);
    // The range covers the twelve months of the source fiscal year, ending the day before the
    // following year's first month.
    const Date last = first.AddMonths(kMonths).AddDays(-1);
    std::map<std::string, int> monthIndex;  // "YYYY-MM" -> 0..11
    for (int i = 0; i < kMonths; ++i) {
      const Date d = first.AddMonths(i);
      // The keys must equal substr(DateOfTransaction, 1, 7), so this relies on dates stored as
      // text that begins with year and month.
      monthIndex[Sprintf("%04d-%02d", d.Year(), d.Month())] = i;
    }
    // Debit and credit sides are summed by separate queries, with credits negated, so both add
    // into one signed total. dbcrAdjust then gives the normal sign: a revenue account credited
    // 500.00 gets −500.00 × −1 = 500.00.
    for (const bool debit : {true, false}) {
      const std::string side =
          debit ? "\"FKey_AccountNumber_Debit\"" : "\"FKey_AccountNumber_Credit\"";
      store::Query q(db, "SELECT " + side +
                             ", substr(\"DateOfTransaction\", 1, 7), sum(\"Amount\") FROM "
                             "\"qxJournal_V1\" WHERE " +
                             side +
                             " <> 0 AND \"DateOfTransaction\" >= :a AND "
                             "\"DateOfTransaction\" <= :b GROUP BY " +
                             side + ", substr(\"DateOfTransaction\", 1, 7)");
      q.SetParam("a", Value(first));
      q.SetParam("b", Value(last));
      for (q.Open(); !q.Eof(); q.Next()) {
        auto it = byAccount.find(q.FieldAt(0).AsInteger());
        auto month = monthIndex.find(q.FieldAt(1).AsString());
        // Rows for unlisted accounts or for months outside the year are skipped.
        if (it == byAccount.end() || month == monthIndex.end()) continue;
        // sum() has no declared type: the stored ten-thousandths come back as an integer.
        const Money a = Money::FromRaw(q.FieldAt(2).AsInteger());
        const Money signedAmount = (debit ? a : -a) * it->second->dbcrAdjust;
        it->second->months[static_cast<size_t>(month->second)] += signedAmount;
      }
    }
  }
  if (!c.percentage.IsZero()) {
    const int64_t base = 1000000;  // 100 per cent in ten-thousandths
    // A 5% increase is raw 50,000, which gives factor 1,050,000 and turns 1000.00 into 1000.00 ×
    // 1,050,000 / 1,000,000 = 1050.00. A 100% decrease gives factor 0 and zeros every month. Each
    // result is rounded to cents.
    const int64_t factor = c.decrease ? base - c.percentage.Raw() : base + c.percentage.Raw();
    for (auto& l : lines)
      for (Money& m : l.months) m = m.MulDiv(factor, base).RoundedToCents();
  }
  return lines;
}

bool TdmBudgets::CreateYear(const NewBudgetYear& c) {
  if (!ValidateNewYear(c)) return false;
  if (!services_.GetPrompts().YesNo(NewYearConfirmation(c))) return false;
  const auto lines = Defaults(c);
  // Scaling can push amounts past kMaxAmount, so every amount is checked before anything is
  // written, and the first one too large is refused by its month title.
  for (const auto& l : lines)
    for (int i = 0; i < kMonths; ++i)
      if (l.months[static_cast<size_t>(i)].Abs() > kMaxAmount)
        return Refuse(Sprintf(msg::kAmountTooLarge,
                              BudgetMonthTitle(c.year, services_.FiscalStartMonth(), i)));
  // After writing, the new year is loaded into the grid and becomes the open year.
  WriteYear(c.year, lines);
  LoadYear(c.year);
  return true;
}

}  // namespace mb::budget
