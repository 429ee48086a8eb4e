/*
 * Edits the Segments table behind the segment setup dialog: funds, cost centres, object codes and
 * the sub accounts of object codes. One segment at a time sits in current_, filled by StartNew or
 * Load, and an object code's sub-account lines sit in subAccounts_. Validate checks that buffer
 * against the segment definitions and class ranges. Save then writes it, with its sub-account
 * lines and receivable type, in one write scope, marks the optional ChartCache stale and reloads
 * the lines. Deleting removes a segment, every account containing it and its ExclusionList and
 * qxReceivableType rows, and is refused once any such account has been posted to.
 */
#include "accounts/segment_setup.h"

#include <algorithm>

#include "accounts/control_account_types.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::accounts {

namespace msg = segment_messages;

namespace {

// Width limits in characters, counted with Utf8Length, for names and short names.
constexpr int kNameWidth = 30;
constexpr int kShortNameWidth = 15;

// Accounts holding a segment handle in any of their six segment columns.
constexpr const char* kAccountsWithSegment =
    "(\"Fund\" = :h OR \"Cost Center 1\" = :h OR \"Cost Center 2\" = :h OR \"Cost Center 3\" = "
    ":h OR \"Object Code\" = :h OR \"Sub Account\" = :h)";

// Pow10(3) is 1000. n must stay below 19 for the result to fit in int64_t.
int64_t Pow10(int n) {
  int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

std::string ObjectCodeClassName(int c) {
  static const char* const names[8] = {"Current Asset",     "Fixed Asset",     "Other Asset",
                                       "Current Liability", "Other Liability", "Net Asset",
                                       "Revenue",           "Expense"};
  // Index c is an object-code class as returned by ClassOfNumber. Any other value gives an empty
  // name.
  return c >= 0 && c < 8 ? names[c] : "";
}

// cache may be null; Save and DeleteSegment check it before marking it stale.
TdmCOASetup::TdmCOASetup(store::Database& books, const StaticAccountDefinitions& defs,
                         Registry& registry, Prompts& prompts, ChartCache* cache)
    : books_(books),
      defs_(defs),
      registry_(registry),
      prompts_(prompts),
      cache_(cache),
      designators_(books.Directory()) {}

void TdmCOASetup::CheckCompany(int64_t companyHandle) {
  // Only a positive company handle passes.
  if (companyHandle <= 0) throw Error(msg::kNoCompany);
}

// Levels are 1-based and map to SegmentDefs()[level - 1]. Any level outside fund to sub account
// throws before the definitions are read.
SegmentLevelInfo TdmCOASetup::Level(int level) const {
  if (level < kFundLevel || level > kSubAccountLevel)
    throw Error(Sprintf("No segment level %d", level));
  const SegmentDef& d = defs_.SegmentDefs()[level - 1];
  return {level, d.name, d.size};
}

std::vector<SegmentLevelInfo> TdmCOASetup::Levels() const {
  // Fund, cost centre 1 and object code are always listed. Cost centres 2 and 3 appear only when
  // used, and sub accounts never appear.
  std::vector<SegmentLevelInfo> out{Level(kFundLevel), Level(kCostCenter1Level)};
  if (defs_.SegmentDefs()[2].used) out.push_back(Level(kCostCenter2Level));
  if (defs_.SegmentDefs()[3].used) out.push_back(Level(kCostCenter3Level));
  out.push_back(Level(kObjectCodeLevel));
  return out;
}

std::string TdmCOASetup::NewCaption(int level) const {
  return Sprintf("&New %s", Level(level).name);
}
std::string TdmCOASetup::DeleteCaption(int level) const {
  return Sprintf("&Delete %s", Level(level).name);
}
std::string TdmCOASetup::EditCaption(int level) const {
  return Sprintf("&Edit %s", Level(level).name);
}

// A parent of 0 or below lists the whole level. Ordering by number and then handle keeps rows with
// equal numbers in a fixed order.
std::vector<SegmentRow> TdmCOASetup::Rows(int level, int64_t parent) const {
  std::vector<SegmentRow> out;
  std::string sql = "SELECT * FROM \"Segments\" WHERE \"Segment\" = :level";
  if (parent > 0) sql += " AND \"FKey_Parent\" = :parent";
  sql += " ORDER BY \"SegmentNumber\", \"PKey_Segment\"";
  store::Query q(books_, sql);
  q.SetParam("level", Value(level));
  if (parent > 0) q.SetParam("parent", Value(parent));
  for (q.Open(); !q.Eof(); q.Next()) out.push_back(ReadSegmentRow(q));
  return out;
}

std::optional<SegmentRow> TdmCOASetup::FindByNumber(int level, int64_t number,
                                                    int64_t parent) const {
  // The first matching row in Rows order is returned.
  for (auto& r : Rows(level, parent))
    if (r.number == number) return r;
  return std::nullopt;
}

int TdmCOASetup::ReceivableTypeOf(int64_t objectCode) const {
  // Without the table every object code has receivable type 0.
  if (!books_.TableExists(schema::kReceivableType)) return 0;
  return static_cast<int>(
      books_
          .ScalarValue(
              "SELECT \"hReceivableType\" FROM \"qxReceivableType\" WHERE \"hSegment\" = :h",
              {{"h", Value(objectCode)}})
          .AsInteger());
}

// A level of size 4 allows at most 9999.
int64_t TdmCOASetup::MaxNumber(int level) const { return Pow10(Level(level).size) - 1; }

std::array<int64_t, 8> TdmCOASetup::ClassStarts() const {
  const auto& r = defs_.Ranges();
  // Range 5 is skipped, so the eight starts line up with the eight classes of ObjectCodeClassName.
  return {r[0].start, r[1].start, r[2].start, r[3].start,
          r[4].start, r[6].start, r[7].start, r[8].start};
}

std::optional<int> TdmCOASetup::ClassOfNumber(int64_t number) const {
  const auto starts = ClassStarts();
  // Numbers below the first start or wider than the object-code size have no class.
  if (number < starts[0] || number > MaxNumber(kObjectCodeLevel)) return std::nullopt;
  int found = 0;
  // The last class whose start is not above the number wins. For example, with starts 1000, 1500,
  // 1800, 2000, 2500, 3000, 4000 and 5000, the number 4200 gives class 6, Revenue.
  for (int i = 0; i < 8; ++i)
    if (starts[i] <= number) found = i;
  return found;
}

std::vector<RegisterChoice> TdmCOASetup::RegisterChoices(int objectCodeClass) {
  std::vector<RegisterChoice> out;
  // Classes outside current asset to other liability get no choices. Validate reads the empty
  // result as meaning the class controls no register.
  if (objectCodeClass < kOcCurrentAsset || objectCodeClass > kOcOtherLiability) return out;
  out.push_back({"None", kNoRegister});
  ControlAccountTypes types(registry_);
  auto list = types.List();
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [name, id] : list)
    if (id > 0) out.push_back({name, static_cast<int>(id)});
  return out;
}

std::optional<int64_t> TdmCOASetup::ChooseDesignator(const std::string& name) {
  const std::string trimmed = Trim(name);
  // A name already defined returns its number without asking.
  if (auto n = designators_.NumberOf(trimmed)) return n;
  const std::string problem = AccountDesignators::CheckName(trimmed);
  if (!problem.empty()) {
    prompts_.Information(problem);
    return std::nullopt;
  }
  // Only a valid new name the user agrees to add is added; otherwise nullopt is returned.
  if (!prompts_.YesNo(Sprintf("Add %s to Account Designators", trimmed))) return std::nullopt;
  return designators_.Add(trimmed);
}

// ---------------------------------------------------------------------------------------
// The edit buffer

void TdmCOASetup::StartNew(int level, int64_t parent) {
  // Checks the level so a bad level throws before the buffer is cleared.
  Level(level);  // checks the level
  current_ = SegmentRecord{};
  current_.level = level;
  // Only sub accounts keep a parent; every other level is stored with parent 0.
  current_.parent = level == kSubAccountLevel ? parent : 0;
  subAccounts_.clear();
}

bool TdmCOASetup::Load(int64_t handle) {
  store::Query q(books_, "SELECT * FROM \"Segments\" WHERE \"PKey_Segment\" = :h");
  q.SetParam("h", Value(handle));
  q.Open();
  // With no such row the buffer is left as it was.
  if (q.Eof()) return false;
  const SegmentRow r = ReadSegmentRow(q);
  current_ = SegmentRecord{};
  current_.handle = r.handle;
  current_.level = r.level;
  current_.parent = r.parent;
  current_.number = r.number;
  current_.name = r.name;
  current_.shortName = r.shortName;
  current_.suppressDetail = r.suppressDetail;
  current_.fasb117 = r.fasb117;
  current_.controlsJournal = r.controlsJournal;
  current_.lastRefNumUsed = r.lastRefNumUsed;
  current_.designator = r.designator;
  current_.excludeFromAllocations = r.excludeFromAllocations;
  // Only object codes carry a receivable type.
  current_.receivableType = r.level == kObjectCodeLevel ? ReceivableTypeOf(r.handle) : 0;
  LoadSubAccounts();
  return true;
}

void TdmCOASetup::LoadSubAccounts() {
  subAccounts_.clear();
  // Only a stored object code has sub-account lines.
  if (current_.level != kObjectCodeLevel || current_.handle == 0) return;
  for (const auto& r : Rows(kSubAccountLevel, current_.handle))
    subAccounts_.push_back({r.handle, r.number, r.name, false});
}

std::string TdmCOASetup::DialogTitle() const {
  return Sprintf("Segment Setup: %s %s", IsNew() ? "Add New" : "Edit", Level(current_.level).name);
}

bool TdmCOASetup::PartOfAnAccount(int64_t segmentHandle) const {
  if (segmentHandle <= 0 || !books_.TableExists(schema::kCoa)) return false;
  // True when at least one account holds the handle in any of its six segment columns.
  return !books_
              .ScalarValue(std::string("SELECT 1 FROM \"qxCOAInfo_V1\" WHERE ") +
                               kAccountsWithSegment + " LIMIT 1",
                           {{"h", Value(segmentHandle)}})
              .IsEmpty();
}

// A stored segment used by an account has its number locked, so the dialog makes the number
// read-only.
bool TdmCOASetup::NumberReadOnly() const { return !IsNew() && PartOfAnAccount(current_.handle); }

// Resets each attribute the current level or class cannot hold. For example, an expense object
// code loses controlsJournal, lastRefNumUsed and receivableType but keeps its designator. An
// object code with no number loses every class-bound attribute.
void TdmCOASetup::ClearAttributesOutsideClass() {
  SegmentRecord& r = current_;
  if (r.level != kObjectCodeLevel) {
    r.fasb117 = false;
    r.controlsJournal = 0;
    r.lastRefNumUsed = 0;
    r.designator = 0;
    r.excludeFromAllocations = false;
    r.receivableType = 0;
    return;
  }
  const std::optional<int> cls = r.number ? ClassOfNumber(*r.number) : std::nullopt;
  const int c = cls.value_or(-1);
  if (c < kOcCurrentAsset || c > kOcOtherLiability) r.controlsJournal = 0;
  if (r.controlsJournal != kBankRegister) r.lastRefNumUsed = 0;
  if (r.controlsJournal != kReceivablesRegister) r.receivableType = 0;
  if (c != kOcRevenue) r.fasb117 = false;
  if (c != kOcExpense) {
    r.designator = 0;
    r.excludeFromAllocations = false;
  }
}

// Shows the message and returns false, so checks can end with return Refuse(...).
bool TdmCOASetup::Refuse(const std::string& message) {
  prompts_.Information(message);
  return false;
}

// Checks run in a fixed order, and the first failure shows its message and stops. Sub accounts
// need a parent, a nonzero number within the level size that is unused under that parent, and a
// name. Other levels check range, duplicates and reserved numbers before names.
bool TdmCOASetup::Validate() {
  SegmentRecord& r = current_;
  const SegmentLevelInfo level = Level(r.level);
  const std::string name = Trim(r.name);
  const std::string shortName = Trim(r.shortName);

  if (r.level == kSubAccountLevel) {
    if (r.parent <= 0) return Refuse("A sub account belongs to an object code.");
    if (!r.number) return Refuse(msg::kNumberNotValid);
    if (*r.number == 0) return Refuse(msg::kAllZeros);
    if (*r.number < 0 || *r.number > MaxNumber(r.level))
      return Refuse(Sprintf("A %s number has %d digits at most.", level.name, level.size));
    if (auto other = FindByNumber(kSubAccountLevel, *r.number, r.parent);
        other && other->handle != r.handle)
      return Refuse(msg::kSubNumberUsed);
    if (name.empty()) return Refuse(msg::kSubNeedsName);
  } else {
    // With no number, missing names are reported first, then the number.
    if (!r.number) {
      if (name.empty()) return Refuse(msg::kNeedName);
      if (shortName.empty()) return Refuse(msg::kNeedShortName);
      return Refuse(msg::kNumberNotValid);
    }
    const int64_t n = *r.number;
    if (n < 0) return Refuse(msg::kNumberNotValid);
    if (n > MaxNumber(r.level)) {
      if (r.level == kObjectCodeLevel) return Refuse(msg::kNotInChart);
      return Refuse(Sprintf("A %s number has %d digits at most.", level.name, level.size));
    }
    if (auto other = FindByNumber(r.level, n); other && other->handle != r.handle)
      return Refuse(msg::kAlreadyAssigned);
    // A system object code number is refused even when no Segments row holds it.
    if (r.level == kObjectCodeLevel && defs_.IsSystemObjectCode(n))
      return Refuse(msg::kAlreadyAssigned);
    if (n == 0) return Refuse(msg::kAllZeros);
    if (n == defs_.NetAssetClosingCode()) return Refuse(msg::kAlreadyAssigned);
    // The number just below the long-term liabilities start is reserved. A start of 2500 refuses
    // 2499.
    if (n == defs_.Range(kLongTermLiabilities).start - 1) return Refuse(msg::kReservedDueTo);
    // Object codes must fall within a class range.
    if (r.level == kObjectCodeLevel && !ClassOfNumber(n)) return Refuse(msg::kNotInChart);
    if (name.empty()) return Refuse(msg::kNeedName);
    if (shortName.empty()) return Refuse(msg::kNeedShortName);
  }
  // CheckText returns a message for text it rejects.
  if (auto bad = CheckText("Name", name)) return Refuse(*bad);
  if (auto bad = CheckText("Short name", shortName)) return Refuse(*bad);
  // Lengths are counted in characters, not bytes.
  if (Utf8Length(name) > kNameWidth)
    return Refuse(Sprintf("A name has %d characters at most.", kNameWidth));
  if (Utf8Length(shortName) > kShortNameWidth)
    return Refuse(Sprintf("A short name has %d characters at most.", kShortNameWidth));

  // A stored segment that is part of an account keeps its number: the accounts' stored
  // numbers are made of it.
  if (!IsNew()) {
    const Value stored =
        books_.ScalarValue("SELECT \"SegmentNumber\" FROM \"Segments\" WHERE \"PKey_Segment\" = :h",
                           {{"h", Value(r.handle)}});
    // The stored number is read again because current_.number may already have been edited.
    if (stored.AsInteger() != *r.number && PartOfAnAccount(r.handle))
      return Refuse("This segment is part of an account, so its number cannot be changed.");
  }

  // The attributes of object codes belong to their classes.
  const int c = r.level == kObjectCodeLevel ? ClassOfNumber(*r.number).value_or(-1) : -1;
  // Object codes report their class name in messages, and other levels report the level name.
  const std::string className = r.level == kObjectCodeLevel ? ObjectCodeClassName(c) : level.name;
  if (r.controlsJournal != 0) {
    const auto choices = RegisterChoices(c);
    const bool known = std::any_of(choices.begin(), choices.end(), [&](const RegisterChoice& x) {
      return x.id == r.controlsJournal;
    });
    // Any nonzero register on a class outside the asset and liability range is refused here.
    if (choices.empty())
      return Refuse(Sprintf("%s object codes do not control a register.", className));
    if (!known)
      return Refuse(Sprintf("Control register %d is not a registered type.", r.controlsJournal));
  }
  if (r.lastRefNumUsed < 0) return Refuse("The last check number cannot be negative.");
  if (r.lastRefNumUsed != 0 && r.controlsJournal != kBankRegister)
    return Refuse("Only bank object codes keep a last check number.");
  // The receivable type must lie between rtRec and rtMedi and needs the receivables register.
  if (r.receivableType != 0 && (r.controlsJournal != kReceivablesRegister ||
                                r.receivableType < rtRec || r.receivableType > rtMedi))
    return Refuse("Only receivables object codes have a receivable type (R, E, C or M).");
  if (r.fasb117 && c != kOcRevenue)
    return Refuse("Only revenue object codes can be FASB-117 transfer accounts.");
  if ((r.designator != 0 || r.excludeFromAllocations) && c != kOcExpense)
    return Refuse(
        "Only expense object codes have an account designation or an exclusion from allocations.");
  // An expense designator must still be defined in the designator list.
  if (r.designator != 0 && designators_.NameOf(r.designator).empty())
    return Refuse(Sprintf("Account designator %d is not defined.", r.designator));
  // The trimmed names are written back only after every check passes.
  r.name = name;
  r.shortName = shortName;
  return true;
}

// A handle of 0 inserts a row and reads the new handle back through SQLite's last_insert_rowid, so
// the caller can link sub accounts to it. SystemAccount is set to 0 only on insert; an update
// leaves it unchanged.
void TdmCOASetup::WriteSegment(SegmentRecord& r) {
  store::Params p{{"parent", Value(r.parent)},
                  {"level", Value(r.level)},
                  {"number", Value(*r.number)},
                  {"name", Value(r.name)},
                  {"short", Value(r.shortName)},
                  {"suppress", Value(r.suppressDetail)},
                  {"fasb", Value(r.fasb117)},
                  {"controls", Value(r.controlsJournal)},
                  {"lastRef", Value(r.lastRefNumUsed)},
                  {"designator", Value(r.designator)},
                  {"exclude", Value(r.excludeFromAllocations)},
                  {"isControl", Value(r.controlsJournal != 0)}};
  if (r.handle == 0) {
    books_.Execute(
        "INSERT INTO \"Segments\" (\"FKey_Parent\", \"Segment\", \"SegmentNumber\", "
        "\"SystemAccount\", \"Name\", \"Short Name\", \"Supress Detail Printing\", "
        "\"FASB-117 Account\", \"Controls Journal\", \"Last Ref Num Used\", \"Allocate Salaries\", "
        "\"Exclude From Allocations\", \"IsControlJournal\") VALUES (:parent, :level, :number, 0, "
        ":name, :short, :suppress, :fasb, :controls, :lastRef, :designator, :exclude, :isControl)",
        p);
    r.handle = books_.ScalarValue("SELECT last_insert_rowid()").AsInteger();
  } else {
    p.emplace_back("h", Value(r.handle));
    books_.Execute(
        "UPDATE \"Segments\" SET \"FKey_Parent\" = :parent, \"Segment\" = :level, "
        "\"SegmentNumber\" = :number, \"Name\" = :name, \"Short Name\" = :short, "
        "\"Supress Detail Printing\" = :suppress, \"FASB-117 Account\" = :fasb, "
        "\"Controls Journal\" = :controls, \"Last Ref Num Used\" = :lastRef, "
        "\"Allocate Salaries\" = :designator, \"Exclude From Allocations\" = :exclude, "
        "\"IsControlJournal\" = :isControl WHERE \"PKey_Segment\" = :h",
        p);
  }
}

bool TdmCOASetup::Save() {
  SegmentRecord& r = current_;
  // A receivables object code without a receivable type defaults to rtRec before validation.
  if (r.level == kObjectCodeLevel && r.controlsJournal == kReceivablesRegister &&
      r.receivableType == 0)
    r.receivableType = rtRec;
  // A sub account with no short name takes the first 15 characters of its name.
  if (r.level == kSubAccountLevel && Trim(r.shortName).empty())
    r.shortName = Utf8Left(Trim(r.name), kShortNameWidth);
  if (!Validate()) return false;
  {
    store::WriteScope w(books_);
    WriteSegment(r);
    if (r.level == kObjectCodeLevel) {
      // The old row is deleted and at most one new row is inserted, so each object code has at
      // most one receivable type. A code that stops controlling receivables loses it.
      schema::CreateTableIfNeeded(&books_, schema::kReceivableType);
      books_.Execute("DELETE FROM \"qxReceivableType\" WHERE \"hSegment\" = :h",
                     {{"h", Value(r.handle)}});
      if (r.controlsJournal == kReceivablesRegister)
        books_.Execute(
            "INSERT INTO \"qxReceivableType\" (\"hSegment\", \"hReceivableType\") VALUES (:h, :t)",
            {{"h", Value(r.handle)}, {"t", Value(r.receivableType)}});
      // Runs after WriteSegment, so a new object code already has the handle its sub accounts need
      // as parent.
      for (auto& line : subAccounts_) {
        if (line.deleted) {
          // Lines never saved have nothing to delete. Stored lines are removed with their accounts
          // and related rows.
          if (line.handle > 0) RemoveSegmentRows(line.handle);
          continue;
        }
        if (line.handle > 0) {
          // Only the number and the name of a sub account are edited in the grid.
          books_.Execute(
              "UPDATE \"Segments\" SET \"SegmentNumber\" = :number, \"Name\" = :name WHERE "
              "\"PKey_Segment\" = :h",
              {{"number", Value(line.number)},
               {"name", Value(line.name)},
               {"h", Value(line.handle)}});
          continue;
        }
        // New lines are written as full segments with the object code as parent.
        SegmentRecord sub;
        sub.level = kSubAccountLevel;
        sub.parent = r.handle;
        sub.number = line.number;
        sub.name = line.name;
        sub.shortName = Utf8Left(line.name, kShortNameWidth);
        WriteSegment(sub);
        // The new handle is recorded so later edits to this line update the row instead of
        // inserting again.
        line.handle = sub.handle;
      }
    }
    w.Commit();
  }
  // Account lists are marked stale only after the commit.
  if (cache_) cache_->MarkStale();
  // Reloading drops deleted lines and returns the lines in number order.
  LoadSubAccounts();
  return true;
}

// ---------------------------------------------------------------------------------------
// Sub accounts

bool TdmCOASetup::SubAccountsEnabled() {
  // Only object codes, and only when the chart uses sub accounts, can have sub accounts.
  if (!UsesSubAccounts() || current_.level != kObjectCodeLevel) return false;
  if (IsNew()) return true;
  const bool hasSubs = std::any_of(subAccounts_.begin(), subAccounts_.end(),
                                   [](const SubAccountLine& l) { return !l.deleted; });
  // A stored object code allows sub accounts when it already has live ones or when none of its
  // accounts has been posted to.
  return hasSubs || !UsedForPosting(current_.handle);
}

bool TdmCOASetup::OpenSubAccounts() {
  if (!UsesSubAccounts() || current_.level != kObjectCodeLevel) return false;
  if (IsNew()) {
    // A new object code must be saved first so its sub accounts get a parent handle. Declining or
    // a failed save keeps the grid closed.
    if (!prompts_.YesNo(msg::kSaveBeforeSubAccounts)) return false;
    if (!Save()) return false;
  }
  return SubAccountsEnabled();
}

bool TdmCOASetup::AddSubAccount(int64_t number, const std::string& name) {
  // The blank line is validated through ChangeSubAccount and removed again on failure, so the
  // buffer stays unchanged.
  subAccounts_.push_back({0, 0, "", false});
  if (!ChangeSubAccount(subAccounts_.size() - 1, number, name)) {
    subAccounts_.pop_back();
    return false;
  }
  return true;
}

bool TdmCOASetup::ChangeSubAccount(size_t index, int64_t number, const std::string& name) {
  if (index >= subAccounts_.size()) throw Error("No such sub account line");
  SubAccountLine& line = subAccounts_[index];
  const std::string trimmed = Trim(name);
  if (number == 0) return Refuse(msg::kAllZeros);
  if (number < 0 || number > MaxNumber(kSubAccountLevel))
    return Refuse(
        Sprintf("A Sub Account number has %d digits at most.", Level(kSubAccountLevel).size));
  // Duplicates are checked only among the grid's undeleted lines. The database is checked when the
  // object code is validated.
  for (size_t i = 0; i < subAccounts_.size(); ++i)
    if (i != index && !subAccounts_[i].deleted && subAccounts_[i].number == number)
      return Refuse(msg::kSubNumberUsed);
  if (trimmed.empty()) return Refuse(msg::kSubNeedsName);
  if (auto bad = CheckText("Name", trimmed)) return Refuse(*bad);
  if (Utf8Length(trimmed) > kNameWidth)
    return Refuse(Sprintf("A name has %d characters at most.", kNameWidth));
  // A stored sub account used by an account keeps its number.
  if (line.handle > 0 && line.number != number && PartOfAnAccount(line.handle))
    return Refuse("This sub account is part of an account, so its number cannot be changed.");
  line.number = number;
  line.name = trimmed;
  return true;
}

bool TdmCOASetup::RemoveSubAccount(size_t index) {
  if (index >= subAccounts_.size()) throw Error("No such sub account line");
  SubAccountLine& line = subAccounts_[index];
  // A line never saved is erased at once. A stored line is only marked, and Save removes it.
  if (line.handle == 0) {
    subAccounts_.erase(subAccounts_.begin() + static_cast<long>(index));
    return true;
  }
  // A sub account with postings or a beginning balance is refused.
  if (UsedForPosting(line.handle)) return Refuse(msg::kUsedForPosting);
  line.deleted = true;
  return true;
}

// ---------------------------------------------------------------------------------------
// The printed segment list

std::vector<SegmentPrintLine> TdmCOASetup::SegmentPrintList() {
  std::vector<SegmentPrintLine> out;
  const auto& defs = defs_.SegmentDefs();
  ControlAccountTypes types(registry_);
  // Ids 1 to 3 have fixed names. Any other nonzero id, including the in-kind register, takes its
  // name from the registered types.
  auto registerName = [&](int id) -> std::string {
    switch (id) {
      case kNoRegister:
        return "";
      case kBankRegister:
        return "Bank";
      case kReceivablesRegister:
        return "Receivable";
      case kPayablesRegister:
        return "Payable";
      default:
        return types.NameOf(id);
    }
  };
  store::Query q(books_, "SELECT * FROM \"Segments\"");
  for (q.Open(); !q.Eof(); q.Next()) {
    const SegmentRow r = ReadSegmentRow(q);
    // Rows with a level outside fund to sub account are skipped.
    if (r.level < kFundLevel || r.level > kSubAccountLevel) continue;
    SegmentPrintLine line{
        r.level,  Level(r.level).name,
        r.number, defs[r.level - 1].Format(r.number),
        r.name,   r.level == kObjectCodeLevel ? registerName(r.controlsJournal) : "",
        ""};
    if (r.level == kObjectCodeLevel && r.controlsJournal == kReceivablesRegister)
      line.receivableType = ReceivableTypeLetter(ReceivableTypeOf(r.handle));
    out.push_back(std::move(line));
  }
  // The three system object codes have no Segments rows, so they are added here to appear in the
  // list.
  const std::pair<int64_t, const char*> system[3] = {
      {defs_.NetAssetClosingCode(), "Net Asset Closing"},
      {defs_.DueToDueFromCode(), "Due To/Due From Other Funds"},
      {defs_.UndepositedFundsCode(), "Undeposited Funds"}};
  for (const auto& [number, name] : system)
    out.push_back({kObjectCodeLevel, Level(kObjectCodeLevel).name, number, defs[4].Format(number),
                   name, "", ""});
  // Lines are sorted by level, then by number. The stable sort keeps equal pairs in query order.
  std::stable_sort(out.begin(), out.end(),
                   [](const SegmentPrintLine& a, const SegmentPrintLine& b) {
                     return a.level != b.level ? a.level < b.level : a.number < b.number;
                   });
  return out;
}

// ---------------------------------------------------------------------------------------
// Deleting

bool TdmCOASetup::UsedForPosting(int64_t h) {
  if (h <= 0 || !books_.TableExists(schema::kCoa)) return false;
  // Checks whether any account containing the segment has a nonzero beginning balance or, when the
  // journal exists, a debit or credit journal row.
  std::string sql = std::string("SELECT 1 FROM \"qxCOAInfo_V1\" AS c WHERE ") +
                    kAccountsWithSegment + " AND (COALESCE(c.\"Beginning Balance\", 0) <> 0";
  if (books_.TableExists(schema::kJournal))
    sql +=
        " OR EXISTS (SELECT 1 FROM \"qxJournal_V1\" WHERE \"FKey_AccountNumber_Debit\" = "
        "c.\"KAccountNumber\") OR EXISTS (SELECT 1 FROM \"qxJournal_V1\" WHERE "
        "\"FKey_AccountNumber_Credit\" = c.\"KAccountNumber\")";
  sql += ") LIMIT 1";
  return !books_.ScalarValue(sql, {{"h", Value(h)}}).IsEmpty();
}

std::string TdmCOASetup::DeleteQuestion(int64_t h) const {
  store::Query q(books_, "SELECT * FROM \"Segments\" WHERE \"PKey_Segment\" = :h");
  q.SetParam("h", Value(h));
  q.Open();
  // A handle with no row gives an empty question.
  if (q.Eof()) return {};
  const SegmentRow r = ReadSegmentRow(q);
  const SegmentLevelInfo level = Level(r.level);
  return Sprintf("Delete %s %s %s and every account that contains it?", level.name,
                 defs_.SegmentDefs()[r.level - 1].Format(r.number), r.name);
}

void TdmCOASetup::RemoveSegmentRows(int64_t h) {
  const Value level = books_.ScalarValue(
      "SELECT \"Segment\" FROM \"Segments\" WHERE \"PKey_Segment\" = :h", {{"h", Value(h)}});
  // Handles are collected before anything is deleted, because afterwards the sub accounts can no
  // longer be found by parent. The caller must provide the write scope.
  std::vector<int64_t> removed{h};
  if (level.AsInteger() == kObjectCodeLevel) {
    store::Query subs(
        books_, "SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"FKey_Parent\" = :hSegment");
    subs.SetParam("hSegment", Value(h));
    for (subs.Open(); !subs.Eof(); subs.Next()) removed.push_back(subs.FieldAt(0).AsInteger());
  }
  // Only accounts holding this handle are deleted here.
  if (books_.TableExists(schema::kCoa))
    books_.Execute(std::string("DELETE FROM \"qxCOAInfo_V1\" WHERE ") + kAccountsWithSegment,
                   {{"h", Value(h)}});
  if (level.AsInteger() == kObjectCodeLevel)
    books_.Execute("DELETE FROM SEGMENTS WHERE FKEY_PARENT = :hSegment", {{"hSegment", Value(h)}});
  books_.Execute("DELETE FROM \"Segments\" WHERE \"PKey_Segment\" = :h", {{"h", Value(h)}});
  const bool exclusions = books_.TableExists(schema::kExclusionList);
  const bool receivables = books_.TableExists(schema::kReceivableType);
  // The handles removed, including an object code's sub accounts, lose their exclusion and
  // receivable-type rows.
  for (int64_t s : removed) {
    if (exclusions)
      books_.Execute("DELETE FROM \"ExclusionList\" WHERE \"hSegment\" = :h", {{"h", Value(s)}});
    if (receivables)
      books_.Execute("DELETE FROM \"qxReceivableType\" WHERE \"hSegment\" = :h", {{"h", Value(s)}});
  }
}

bool TdmCOASetup::DeleteSegment(int64_t h) {
  if (books_
          .ScalarValue("SELECT 1 FROM \"Segments\" WHERE \"PKey_Segment\" = :h", {{"h", Value(h)}})
          .IsEmpty())
    return Refuse("This segment no longer exists.");
  // Deleting is refused once any account containing the segment has been posted to.
  if (UsedForPosting(h)) return Refuse(msg::kUsedForPosting);
  {
    store::WriteScope w(books_);
    RemoveSegmentRows(h);
    w.Commit();
  }
  if (cache_) cache_->MarkStale();
  // When the buffer shows the deleted segment, it is reset to a new one at the same level and
  // parent.
  if (current_.handle == h) StartNew(current_.level, current_.parent);
  return true;
}

}  // namespace mb::accounts
