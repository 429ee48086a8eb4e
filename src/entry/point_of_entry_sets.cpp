/*
 * Implements the point-of-entry allocation sets. Free functions split an amount over a list of
 * percentages and parse typed percentages. TdmPreCostAllocations keeps three memory tables (sets_,
 * accounts_, distribution_) and the editing state hSet_, setName_/storedName_, removedLines_,
 * linesChanged_ and loading_. LoadLines loads a set into distribution_, where field events mark
 * edited lines IsChanged and set linesChanged_. Save writes the set back in one write scope and
 * then reloads both the editing copy and the set list. loading_ must be true whenever code fills
 * rows, so that validation and change tracking react only to user edits.
 */
#include "entry/point_of_entry_sets.h"

#include <algorithm>
#include <map>

#include "accounts/account_listing.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "store/key_counters.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::entry {

using store::FieldType;
namespace text = poe_text;

namespace {

// This is both the SetName field width and the length Validate checks with CheckText.
constexpr int kSetNameWidth = 30;
const Money kHundred = Money::FromUnits(100);

// Rounds num/den to the nearest whole number, ties to even (den > 0).
int64_t RoundHalfEven(__int128 num, __int128 den) {
  // Rounds the magnitude so ties go to even for negatives too. 25/10 gives q 2 and r 5; r*2 equals
  // den and q is even, so the result is 2. 35/10 gives 4, and -25/10 gives -2.
  const bool negative = num < 0;
  if (negative) num = -num;
  __int128 q = num / den;
  const __int128 r = num % den;
  if (r * 2 > den || (r * 2 == den && (q % 2) != 0)) ++q;
  return static_cast<int64_t>(negative ? -q : q);
}

// Percentage (ten-thousandths of a percent) of amount (ten-thousandths), in whole cents.
Money ShareInCents(Money percentage, Money amount) {
  // amount.Raw() * percentage.Raw() / 10000 (percent scale) / 100 (percent) is the share in
  // ten-thousandths; a cent is 100 of them.
  const __int128 num = static_cast<__int128>(amount.Raw()) * percentage.Raw();
  // Example: an amount of 100.00 (raw 1000000) times 33.3333 % (raw 333333), over a den of
  // 10000*100*100, is 3333.33. That rounds to 3333 cents, or 33.33.
  const __int128 den = static_cast<__int128>(Money::kScale) * 100 * 100;
  return Money::FromCents(RoundHalfEven(num, den));
}

}  // namespace

// Example: 33.3333, 33.3333 and 33.3334 over 100.00 give 33.33, 33.33 and 100.00 - 66.66 = 33.34.
// Because only earlier lines use their percentage, a single line gets the whole amount whatever
// its percentage.
std::vector<Money> DistributeAmount(const std::vector<Money>& percentages, Money amount) {
  std::vector<Money> shares;
  shares.reserve(percentages.size());
  Money given;
  for (size_t i = 0; i < percentages.size(); ++i) {
    if (i + 1 == percentages.size()) {
      shares.push_back(amount - given);
    } else {
      shares.push_back(ShareInCents(percentages[i], amount));
      given += shares.back();
    }
  }
  return shares;
}

// Compares at two decimals. 99.9999 rounds to 100.00 and passes, while 99.99 stays 99.99 and
// fails.
bool TotalsHundred(Money percentageTotal) { return percentageTotal.RoundedToCents() == kHundred; }

ParsedPercentage ParsePercentage(std::string_view typed) {
  ParsedPercentage out;
  std::string t = Trim(typed);
  // Surrounding spaces and one trailing % are stripped, so " 12.5 % " parses as 12.5.
  if (!t.empty() && t.back() == '%') t = Trim(std::string_view(t).substr(0, t.size() - 1));
  const auto value = Money::Parse(t);
  // Any $ is refused even when Money::Parse would accept the text.
  if (!value || t.find('$') != std::string::npos) {
    out.problem = "'" + std::string(typed) + "' is not a Percentage.";
    return out;
  }
  // Trailing zeros are ignored when decimals are counted, so 12.50000 passes and 12.12345 is
  // refused.
  const auto dot = t.find('.');
  if (dot != std::string::npos) {
    const std::string decimals = t.substr(dot + 1);
    const auto last = decimals.find_last_not_of('0');
    if (last != std::string::npos && last + 1 > 4) {
      out.problem = std::string(text::kPercentageDecimals);
      return out;
    }
  }
  // The range test comes after the decimals test, so 0.00001 reports the decimals problem rather
  // than the range.
  if (*value <= Money() || *value > kHundred) {
    out.problem = std::string(text::kPercentageRange);
    return out;
  }
  out.value = *value;
  return out;
}

// --- The module -----------------------------------------------------------------------------

TdmPreCostAllocations::TdmPreCostAllocations(company::CompanyServices& services)
    : services_(services) {
  // The fields must exist before the tables are opened.
  DefineFields();
  sets_.Open();
  distribution_.Open();
  // A fresh module starts as an unsaved new set. Because setName_ equals storedName_, Modified
  // sees no change.
  setName_ = storedName_ = std::string(text::kNewSetName);
}

TdmPreCostAllocations::~TdmPreCostAllocations() = default;

void TdmPreCostAllocations::DefineFields() {
  sets_.AddField("hSet", FieldType::Integer);
  sets_.AddField("SetName", FieldType::Text, kSetNameWidth);
  sets_.FieldByName("SetName").displayLabel = "Set Name";

  accounts::TqxAccountListing::DefineTarget(accounts_);

  distribution_.AddField("hSet", FieldType::Integer);
  distribution_.AddField("hLine", FieldType::Integer);
  distribution_.AddField("hAccount", FieldType::Integer);
  distribution_.AddField("Percentage", FieldType::Bcd);
  distribution_.AddField("IsChanged", FieldType::Boolean);
  distribution_.AddCalculatedField({"AccountName", FieldType::Text, 200});
  distribution_.FieldByName("hAccount").displayLabel = std::string(text::kFieldAccount);
  distribution_.FieldByName("AccountName").displayLabel = std::string(text::kFieldAccount);
  distribution_.FieldByName("Percentage").displayLabel = std::string(text::kFieldPercentage);
  distribution_.FieldByName("Percentage").displayFormat = "0.0000";

  // Defaults are written with loading_ set, so the validators and OnChange handlers below stay
  // silent. IsChanged true makes Save insert the row. The caller's loading_ is restored rather
  // than cleared, so a row created during LoadLines leaves loading_ true.
  distribution_.OnNewRecord = [this](store::Dataset& d) {
    const bool wasLoading = loading_;
    loading_ = true;  // defaults, not values typed
    d.FieldByName("hSet").Set(Value(hSet_));
    d.FieldByName("hLine").Set(Value(int64_t{0}));
    d.FieldByName("hAccount").Set(Value(int64_t{0}));
    d.FieldByName("Percentage").Set(Value(Money()));
    d.FieldByName("IsChanged").Set(Value(true));
    loading_ = wasLoading;
  };
  // AccountName comes from the chart cache, so it also shows accounts that CheckAccount would
  // refuse.
  distribution_.OnCalcFields = [this](store::Dataset& d) {
    d.FieldByName("AccountName").Set(Value(AccountText(d.FieldByName("hAccount").AsInteger())));
  };
  // An empty value or 0 passes here, because CheckAccount returns no problem for 0. A line can
  // therefore wait for its account, and Validate refuses it at save time.
  distribution_.FieldByName("hAccount").OnValidate = [this](store::Field&, const Value& v) {
    if (loading_ || v.IsEmpty()) return;
    const std::string problem = CheckAccount(v.AsInteger());
    if (!problem.empty()) throw Error(problem);
  };
  distribution_.FieldByName("Percentage").OnValidate = [this](store::Field&, const Value& v) {
    if (loading_ || v.IsEmpty()) return;
    const Money p = v.AsMoney();
    if (p <= Money() || p > kHundred) throw Error(std::string(text::kPercentageRange));
  };
  // Typed text goes through ParsePercentage, whose decimals and $ checks go beyond the range check
  // in OnValidate.
  distribution_.FieldByName("Percentage").OnSetText = [](store::Field& f, std::string_view t) {
    const ParsedPercentage p = ParsePercentage(t);
    if (!p.value) throw Error(p.problem);
    f.Set(Value(*p.value));
  };
  // A user change to the account or percentage marks the row IsChanged and the set as modified.
  // Save writes only such rows, plus rows not yet stored.
  for (const char* name : {"hAccount", "Percentage"}) {
    distribution_.FieldByName(name).OnChange = [this](store::Field& f) {
      if (loading_) return;
      linesChanged_ = true;
      f.Owner().FieldByName("IsChanged").Set(Value(true));
    };
  }
  // A user deletion marks the set modified. DeleteLine has already queued a stored line's hLine.
  distribution_.AfterDelete = [this](store::Dataset&) {
    if (!loading_) linesChanged_ = true;
  };
}

// --- Lists ------------------------------------------------------------------------------------

void TdmPreCostAllocations::LoadSets() {
  // Controls are detached while the list is refilled. A missing header table leaves the list
  // empty.
  store::ControlsDisabler quiet(sets_);
  sets_.EmptyTable();
  store::Database& books = services_.CompanyDb();
  if (!books.TableExists(schema::kPreAllocHeader)) return;
  store::Query q(books, "SELECT \"hSet\", \"SetName\" FROM \"qxPreAllocationHeader\"");
  q.Open();
  for (; !q.Eof(); q.Next())
    sets_.AppendRecord(
        {Value(q.FieldByName("hSet").AsInteger()), Value(q.FieldByName("SetName").AsString())});
  // The list is ordered by name with case ignored.
  sets_.SortOn("SetName", {.caseInsensitive = true});
  sets_.First();
}

void TdmPreCostAllocations::LoadAccounts() {
  accounts::TqxAccountListing listing(services_.ChartOfAccountsCache(), services_.CompanyDb(),
                                      services_.Definitions());
  listing.IncludeNonControlAccounts = true;
  listing.IncludeNetAsset = true;
  listing.TargetMemoryData = &accounts_;
  listing.Refresh();
  accounts_.First();
}

int64_t TdmPreCostAllocations::FindAccount(std::string_view number) {
  // accounts_ is loaded on first use. The shown number is tried before the stored number, and a
  // blank or unknown number gives 0.
  if (!accounts_.Active() || accounts_.IsEmpty()) LoadAccounts();
  const std::string wanted = Trim(number);
  if (wanted.empty()) return 0;
  for (const char* field : {"AccountNumberStr", "AccountNumber"}) {
    const Value h = accounts_.Lookup(field, {Value(wanted)}, "hAccount");
    if (!h.IsEmpty()) return h.AsInteger();
  }
  return 0;
}

std::string TdmPreCostAllocations::AccountText(int64_t hAccount) {
  // A linear search of the cached chart. A handle of 0 or below returns "" without touching the
  // cache.
  if (hAccount <= 0) return {};
  const auto& entries = services_.ChartOfAccountsCache().Entries(
      services_.CompanyDb(), services_.Definitions(), /*useShortName=*/false);
  for (const accounts::ChartEntry& e : entries)
    if (e.handle == hAccount) return e.accountNumberStr + " " + e.name;
  return {};
}

std::string TdmPreCostAllocations::AccountNumber(int64_t hAccount) {
  if (hAccount <= 0) return {};
  const auto& entries = services_.ChartOfAccountsCache().Entries(
      services_.CompanyDb(), services_.Definitions(), /*useShortName=*/false);
  for (const accounts::ChartEntry& e : entries)
    if (e.handle == hAccount) return e.accountNumberStr;
  return {};
}

std::string TdmPreCostAllocations::CheckAccount(int64_t hAccount) {
  // 0 is accepted and means a line with no account yet. Any other handle must be found in
  // accounts_, which holds only what the listing includes.
  if (hAccount == 0) return {};
  if (!accounts_.Active() || accounts_.IsEmpty()) LoadAccounts();
  if (accounts_.Lookup("hAccount", {Value(hAccount)}, "hAccount").IsEmpty())
    return Sprintf("The %s is not an active account a set may distribute to.",
                   std::string(text::kFieldAccount));
  return {};
}

// --- Stored sets --------------------------------------------------------------------------------

std::optional<int64_t> TdmPreCostAllocations::FindSet(std::string_view name) {
  store::Database& books = services_.CompanyDb();
  if (!books.TableExists(schema::kPreAllocHeader)) return std::nullopt;
  // Names are compared trimmed and with case ignored, the same test Save uses for uniqueness.
  const std::string wanted = Trim(name);
  store::Query q(books, "SELECT \"hSet\", \"SetName\" FROM \"qxPreAllocationHeader\"");
  q.Open();
  for (; !q.Eof(); q.Next())
    if (EqualsNoCase(Trim(q.FieldByName("SetName").AsString()), wanted))
      return q.FieldByName("hSet").AsInteger();
  return std::nullopt;
}

std::string TdmPreCostAllocations::StoredSetName(int64_t hSet) {
  store::Database& books = services_.CompanyDb();
  // "" is returned both for a missing table and for a missing set. OpenSet and ConfirmUse treat
  // that as a set that no longer exists.
  if (!books.TableExists(schema::kPreAllocHeader)) return {};
  return books
      .ScalarValue("SELECT \"SetName\" FROM \"qxPreAllocationHeader\" WHERE \"hSet\" = :h",
                   {{"h", Value(hSet)}})
      .AsString();
}

std::vector<PointOfEntryLine> TdmPreCostAllocations::StoredLines(int64_t hSet) {
  std::vector<PointOfEntryLine> out;
  store::Database& books = services_.CompanyDb();
  if (!books.TableExists(schema::kPreAllocDist)) return out;
  store::Query q(books,
                 "SELECT \"hLine\", \"hAccount\", \"Percentage\" FROM "
                 "\"qxPreAllocationDistribution\" WHERE \"hSet\" = :hSet ORDER BY \"hLine\"");
  q.SetParam("hSet", Value(hSet));
  // Reading Percentage as Bcd keeps its four decimals in the Money value.
  q.SetFieldType("Percentage", FieldType::Bcd);
  q.Open();
  for (; !q.Eof(); q.Next())
    out.push_back({q.FieldByName("hLine").AsInteger(), q.FieldByName("hAccount").AsInteger(),
                   q.FieldByName("Percentage").AsMoney()});
  return out;
}

// --- The set being edited -------------------------------------------------------------------

void TdmPreCostAllocations::SetSetName(const std::string& name) { setName_ = name; }

Money TdmPreCostAllocations::PercentageTotal() {
  // Posted rows, with the record being edited or entered as it stands.
  store::Field& field = distribution_.FieldByName("Percentage");
  Money total;
  // The row being edited or inserted is skipped here and its current field value is added below,
  // so the total follows what is typed. Example: posted rows 50 and 30, with the 30 row being
  // edited to 50, total 50 + 50 = 100.
  for (int row = 0; row < distribution_.RecordCount(); ++row)
    if (!(distribution_.Editing() && distribution_.RowIsCurrent(row)))
      total += distribution_.ValueAt(row, field.Index()).AsMoney();
  if (distribution_.Editing()) total += field.AsMoney();
  return total;
}

bool TdmPreCostAllocations::Modified() {
  // An open edit counts as a change even when no value differs.
  return linesChanged_ || setName_ != storedName_ || distribution_.Editing();
}

void TdmPreCostAllocations::LoadLines(int64_t hSet) {
  // loading_ stays true through the refill so appended rows are not marked changed, and it is
  // cleared again if the refill throws. removedLines_ and linesChanged_ are reset only after a
  // load that succeeds.
  loading_ = true;
  try {
    store::ControlsDisabler quiet(distribution_);
    distribution_.Cancel();
    distribution_.EmptyTable();
    if (hSet > 0)
      for (const PointOfEntryLine& l : StoredLines(hSet))
        distribution_.AppendRecord(
            {Value(hSet), Value(l.hLine), Value(l.hAccount), Value(l.percentage), Value(false)});
    distribution_.First();
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
  removedLines_.clear();
  linesChanged_ = false;
}

bool TdmPreCostAllocations::CheckSave() {
  if (!Modified()) return true;
  if (!services_.GetPrompts().YesNo(text::kSaveChanges)) {
    // The editing copy goes back to what is stored.
    setName_ = storedName_;
    // With hSet_ 0 this only empties the lines of the unsaved set.
    LoadLines(hSet_);
    return true;
  }
  return Save();
}

bool TdmPreCostAllocations::NewSet() {
  if (!CheckSave()) return false;
  hSet_ = 0;
  setName_ = storedName_ = std::string(text::kNewSetName);
  LoadLines(0);
  return true;
}

bool TdmPreCostAllocations::OpenSet(int64_t hSet) {
  // Reopening the current stored set does nothing and does not prompt, so unsaved edits stay in
  // place.
  if (hSet == hSet_ && hSet > 0) return true;
  if (!CheckSave()) return false;
  // The name is read after CheckSave, so a set removed in the meantime is detected.
  const std::string name = StoredSetName(hSet);
  if (name.empty()) {
    Refuse(text::kSetGone);
    LoadSets();
    return false;
  }
  hSet_ = hSet;
  setName_ = storedName_ = name;
  LoadLines(hSet);
  return true;
}

void TdmPreCostAllocations::AddLine(int64_t hAccount, Money percentage) {
  // Any pending edit is posted first. If the new line is refused, the append is cancelled so no
  // partial line remains, and the error goes on to the caller.
  distribution_.CheckBrowseMode();
  distribution_.Append();
  try {
    if (hAccount != 0) distribution_.FieldByName("hAccount").Set(Value(hAccount));
    if (!percentage.IsZero()) distribution_.FieldByName("Percentage").Set(Value(percentage));
    distribution_.Post();
  } catch (...) {
    distribution_.Cancel();
    throw;
  }
}

void TdmPreCostAllocations::SetLineAccount(int64_t hAccount) {
  // These methods work on whichever row is current and do nothing when there are no rows.
  if (distribution_.IsEmpty()) return;
  distribution_.Edit();
  distribution_.FieldByName("hAccount").Set(Value(hAccount));
  distribution_.Post();
}

void TdmPreCostAllocations::SetLinePercentage(Money percentage) {
  if (distribution_.IsEmpty()) return;
  distribution_.Edit();
  distribution_.FieldByName("Percentage").Set(Value(percentage));
  distribution_.Post();
}

void TdmPreCostAllocations::DeleteLine() {
  // A row still being inserted has no stored counterpart, so cancelling it removes it entirely.
  if (distribution_.State() == store::DatasetState::Insert) {
    distribution_.Cancel();
    return;
  }
  if (distribution_.IsEmpty()) return;
  // Cancelling any pending edit first means hLine is read from the posted row. Only stored lines
  // (hLine > 0) are queued for deletion in the database.
  distribution_.Cancel();
  const int64_t hLine = distribution_.FieldByName("hLine").AsInteger();
  if (hLine > 0) removedLines_.push_back(hLine);
  distribution_.Delete();
}

void TdmPreCostAllocations::Refuse(std::string_view message) {
  services_.GetPrompts().Information(message);
}

bool TdmPreCostAllocations::Validate() {
  // Checks run in this order: the name, its length, whether there are lines, each line's account
  // and percentage, then the total. The first failure is told to the user.
  const std::string name = Trim(setName_);
  if (name.empty()) {
    Refuse(text::kNameEmpty);
    return false;
  }
  if (auto problem = CheckText(text::kFieldSetName, name, kSetNameWidth)) {
    Refuse(*problem);
    return false;
  }
  if (distribution_.IsEmpty()) {
    Refuse(text::kNoLines);
    return false;
  }
  const int account = distribution_.FieldByName("hAccount").Index();
  const int percentage = distribution_.FieldByName("Percentage").Index();
  for (int row = 0; row < distribution_.RecordCount(); ++row) {
    const int64_t h = distribution_.ValueAt(row, account).AsInteger();
    if (h <= 0) {
      Refuse(text::kLineWithoutAccount);
      return false;
    }
    if (distribution_.ValueAt(row, percentage).AsMoney() <= Money()) {
      Refuse(text::kPercentageRange);
      return false;
    }
  }
  if (!TotalsHundred(PercentageTotal())) {
    Refuse(text::kNotHundred);
    return false;
  }
  return true;
}

bool TdmPreCostAllocations::Save() {
  try {
    // Posting any pending edit first means Validate sees posted values. A refused value is
    // reported, and the save stops before anything is written.
    distribution_.CheckBrowseMode();
  } catch (const Error& e) {
    Refuse(e.what());
    return false;
  }
  if (!Validate()) return false;
  const std::string name = Trim(setName_);
  store::Database& books = services_.CompanyDb();
  // The tables are created on the first save.
  schema::CreateTableIfNeeded(&books, schema::kPreAllocHeader);
  schema::CreateTableIfNeeded(&books, schema::kPreAllocDist);

  // Everything from the name check to the last line write runs in this scope. A name clash calls
  // Rollback, and the set is committed only at the end.
  store::WriteScope scope(books);
  // The name is checked inside the write, so two running copies cannot both take it.
  {
    store::Query q(books, "SELECT \"hSet\", \"SetName\" FROM \"qxPreAllocationHeader\"");
    q.Open();
    for (; !q.Eof(); q.Next())
      if (q.FieldByName("hSet").AsInteger() != hSet_ &&
          EqualsNoCase(Trim(q.FieldByName("SetName").AsString()), name)) {
        scope.Rollback();
        Refuse(text::kNameUsed);
        return false;
      }
  }
  store::KeyCounters counters(books);
  int64_t hSet = hSet_;
  if (hSet == 0) {
    // A new set takes its key from the counters. A result of 0 means the counter could not be
    // taken, and the save stops.
    hSet = counters.Take(store::counters::kAllocationSet, store::counters::kAllocationSetStart);
    if (hSet == 0) throw Error("The key counter PA_hSet could not be locked.");
    books.Execute("INSERT INTO \"qxPreAllocationHeader\" (\"hSet\", \"SetName\") VALUES (:h, :n)",
                  {{"h", Value(hSet)}, {"n", Value(name)}});
  } else {
    books.Execute("UPDATE \"qxPreAllocationHeader\" SET \"SetName\" = :n WHERE \"hSet\" = :h",
                  {{"h", Value(hSet)}, {"n", Value(name)}});
  }
  if (!removedLines_.empty()) {
    // One bound parameter per removed line; the SQL text holds only our own names.
    std::string sql =
        "DELETE FROM \"qxPreAllocationDistribution\" WHERE \"hSet\" = :hSet AND \"hLine\" IN (";
    store::Params params{{"hSet", Value(hSet)}};
    for (size_t i = 0; i < removedLines_.size(); ++i) {
      const std::string p = "l" + std::to_string(i);
      sql += (i ? ", :" : ":") + p;
      params.emplace_back(p, Value(removedLines_[i]));
    }
    books.Execute(sql + ")", params);
  }
  // Keys and rows are first gathered, then written: the editing copy changes only once the
  // write has committed.
  struct Pending {
    store::Bookmark row;
    int64_t hLine;
    bool isNew;
    int64_t hAccount;
    Money percentage;
  };
  std::vector<Pending> pending;
  {
    store::BookmarkKeeper keep(distribution_);
    for (distribution_.First(); !distribution_.Eof(); distribution_.Next()) {
      const int64_t hLine = distribution_.FieldByName("hLine").AsInteger();
      const bool changed = distribution_.FieldByName("IsChanged").AsBool();
      // Stored, unchanged lines are skipped only when the set already existed. For a new set, hSet
      // differs from hSet_, so no row is skipped.
      if (hLine > 0 && !changed && hSet == hSet_) continue;
      pending.push_back({distribution_.GetBookmark(), hLine, hLine <= 0,
                         distribution_.FieldByName("hAccount").AsInteger(),
                         distribution_.FieldByName("Percentage").AsMoney()});
    }
  }
  for (Pending& p : pending) {
    if (p.isNew) {
      // Each new line takes its own key inside the same write, and a failure to take one stops the
      // save.
      p.hLine =
          counters.Take(store::counters::kAllocationLine, store::counters::kAllocationLineStart);
      if (p.hLine == 0) throw Error("The key counter PA_hLine could not be locked.");
      books.Execute(
          "INSERT INTO \"qxPreAllocationDistribution\" (\"hSet\", \"hLine\", \"hAccount\", "
          "\"Percentage\") VALUES (:s, :l, :a, :p)",
          {{"s", Value(hSet)},
           {"l", Value(p.hLine)},
           {"a", Value(p.hAccount)},
           {"p", Value(p.percentage)}});
    } else {
      books.Execute(
          "UPDATE \"qxPreAllocationDistribution\" SET \"hAccount\" = :a, \"Percentage\" = :p "
          "WHERE \"hSet\" = :s AND \"hLine\" = :l",
          {{"s", Value(hSet)},
           {"l", Value(p.hLine)},
           {"a", Value(p.hAccount)},
           {"p", Value(p.percentage)}});
    }
  }
  // The editing state changes only after the commit. LoadLines then rereads the stored lines,
  // clearing IsChanged, removedLines_ and linesChanged_, and the set list is reloaded and
  // positioned on this set.
  scope.Commit();

  hSet_ = hSet;
  setName_ = storedName_ = name;
  LoadLines(hSet);
  LoadSets();
  sets_.Locate("hSet", {Value(hSet)});
  return true;
}

bool TdmPreCostAllocations::DeleteSet() {
  // A set that was never saved is reset without asking, and its lines are discarded.
  if (hSet_ == 0) {
    hSet_ = 0;
    setName_ = storedName_ = std::string(text::kNewSetName);
    LoadLines(0);
    return true;
  }
  if (!services_.GetPrompts().YesNo(text::kConfirmDelete)) return false;
  store::Database& books = services_.CompanyDb();
  {
    // The lines are deleted before the header, in one write.
    store::WriteScope scope(books);
    books.Execute("DELETE FROM \"qxPreAllocationDistribution\" WHERE \"hSet\" = :h",
                  {{"h", Value(hSet_)}});
    books.Execute("DELETE FROM \"qxPreAllocationHeader\" WHERE \"hSet\" = :h",
                  {{"h", Value(hSet_)}});
    scope.Commit();
  }
  hSet_ = 0;
  setName_ = storedName_ = std::string(text::kNewSetName);
  LoadLines(0);
  LoadSets();
  return true;
}

// --- Selection -----------------------------------------------------------------------------

bool TdmPreCostAllocations::ConfirmUse(int64_t hSet) {
  // Each refusal is told to the user. A set that no longer exists also refreshes the list.
  if (hSet <= 0) {
    Refuse(text::kNoSetChosen);
    return false;
  }
  if (StoredSetName(hSet).empty()) {
    Refuse(text::kSetGone);
    LoadSets();
    return false;
  }
  const auto lines = StoredLines(hSet);
  if (lines.empty()) {
    Refuse(text::kNoLines);
    return false;
  }
  Money total;
  for (const auto& l : lines) total += l.percentage;
  // A set whose total does not round to 100 can still be used if the user agrees. The last line
  // then takes the difference.
  if (TotalsHundred(total)) return true;
  return services_.GetPrompts().YesNo(text::kUseNotHundred);
}

std::vector<PointOfEntryShare> TdmPreCostAllocations::Shares(int64_t hSet, Money amount) {
  // Reads the stored lines, not the editing copy, so unsaved edits are not used. An unknown set
  // gives no shares.
  const auto lines = StoredLines(hSet);
  std::vector<Money> percentages;
  for (const auto& l : lines) percentages.push_back(l.percentage);
  const std::vector<Money> amounts = DistributeAmount(percentages, amount);
  std::vector<PointOfEntryShare> out;
  for (size_t i = 0; i < lines.size(); ++i) out.push_back({lines[i].hAccount, amounts[i]});
  return out;
}

void TdmPreCostAllocations::Distribute(int64_t hSet, const journal::PointOfEntryRequest& request) {
  // The request must carry its module. The shares are appended in hLine order.
  if (!request.module) throw Error("A point-of-entry distribution needs its entry module");
  std::vector<std::pair<int64_t, Money>> lines;
  for (const PointOfEntryShare& s : Shares(hSet, request.total))
    lines.emplace_back(s.hAccount, s.amount);
  request.module->AppendPointOfEntryLines(request, lines);
}

}  // namespace mb::entry
