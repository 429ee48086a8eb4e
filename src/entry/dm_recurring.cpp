/*
 * Builds the Recurring Entries list from qxRecurring rows joined to general-journal transactions.
 * The full set stays in entries_, and list_ shows only those offered on transDate_. Load reads and
 * sorts the entries, and Refilter rebuilds the visible table whenever the date changes. Ticks are
 * kept in both entries_ and list_, so they survive a refilter. CreateEntries copies each ticked,
 * offered entry through the journal engine, moves the recurring mark onto the copy in the same
 * commit, then reloads.
 */
#include "entry/dm_recurring.h"

#include <algorithm>

#include "core/format.h"
#include "entry/dm_journal.h"
#include "store/query.h"

namespace mb::entry {

using store::FieldType;
namespace text = recurring_text;

// The journal is opened before transDate_ is read from the engine's clock. The field order here
// must match the order of values in Refilter's AppendRecord.
TdmRecurringEntries::TdmRecurringEntries(company::CompanyServices& services)
    : services_(services), engine_(services) {
  engine_.OpenJournal();
  transDate_ = engine_.Today();
  list_.AddField("hTransaction", FieldType::Integer);
  list_.AddField("DateOfTransaction", FieldType::Date);
  list_.AddField("Reference", FieldType::Text, 15);
  list_.AddField("DebitAmount", FieldType::Money);
  list_.AddField("CreditAmount", FieldType::Money);
  list_.AddField("Memo", FieldType::Text, 200);
  list_.AddField("DateLastRun", FieldType::Date);
  list_.AddField("IsSelected", FieldType::Boolean);
  list_.Open();
}

TdmRecurringEntries::~TdmRecurringEntries() = default;

// transDate_ is reset because a date taken from the old clock would no longer match the engine's
// today.
void TdmRecurringEntries::SetClock(std::function<Date()> today) {
  engine_.SetClock(std::move(today));
  transDate_ = engine_.Today();
}

// Answers true only when the table exists and holds at least one row; a missing table and an empty
// one both show kNoneDefined.
bool TdmRecurringEntries::CheckDefined() {
  store::Database& db = services_.CompanyDb();
  if (db.TableExists("qxRecurring") &&
      !db.ScalarValue("SELECT 1 FROM \"qxRecurring\" LIMIT 1").IsEmpty())
    return true;
  services_.GetPrompts().Information(text::kNoneDefined);
  return false;
}

void TdmRecurringEntries::Load() {
  entries_.clear();
  store::Database& db = services_.CompanyDb();
  // With no qxRecurring table, entries_ stays empty and Refilter still empties list_.
  if (!db.TableExists("qxRecurring")) {
    Refilter();
    return;
  }
  // One line per general-journal transaction with a recurring mark: its debit and credit
  // totals, memo and last run.
  store::Query q(db,
                 "SELECT j.\"Key_Transaction\" AS h, Min(j.\"DateOfTransaction\") AS d, "
                 "Min(j.\"Reference\") AS ref, "
                 "Sum(CASE WHEN j.\"FKey_AccountNumber_Debit\" > 0 THEN j.\"Amount\" ELSE 0 END) "
                 "AS deb, "
                 "Sum(CASE WHEN j.\"FKey_AccountNumber_Credit\" > 0 THEN j.\"Amount\" ELSE 0 "
                 "END) AS cred, "
                 "Min(r.\"DateLastRun\") AS lastRun, "
                 "(SELECT t.\"Memo\" FROM \"qxJournalTransInfo_V1\" t WHERE t.\"hThisTransaction\" "
                 "= j.\"Key_Transaction\" LIMIT 1) AS memo "
                 "FROM \"qxRecurring\" r JOIN \"qxJournal_V1\" j ON j.\"Key_Transaction\" = "
                 "r.\"hTransaction\" WHERE j.\"Hkey_JournalClass\" BETWEEN 901000 AND 990000 "
                 "GROUP BY j.\"Key_Transaction\"");
  q.Open();
  while (!q.Eof()) {
    Entry e;
    e.hTransaction = q.FieldByName("h").AsInteger();
    e.date = Date::ParseIso(q.FieldByName("d").AsString()).value_or(Date());
    e.reference = q.FieldByName("ref").AsString();
    // The sums come back as raw integers and are turned into Money with FromRaw.
    e.debits = Money::FromRaw(q.FieldByName("deb").AsInteger());
    e.credits = Money::FromRaw(q.FieldByName("cred").AsInteger());
    e.lastRun = Date::ParseIso(q.FieldByName("lastRun").AsString()).value_or(Date());
    e.memo = q.FieldByName("memo").AsString();
    entries_.push_back(std::move(e));
    q.Next();
  }
  q.Close();
  // Entries sharing date and reference keep the query's order, since the sort is stable.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.reference < b.reference;
  });
  Refilter();
}

// For a last run on the 15th: the start of that month, plus one month, minus one day gives that
// month's last day. The date must be later, so the entry is offered from the first of the next
// month. An empty lastRun is always offered.
bool TdmRecurringEntries::OfferedOn(Date lastRun, Date date) {
  // One run per calendar month: offered again from the first of the next month.
  return lastRun.IsEmpty() || date > lastRun.StartOfMonth().AddMonths(1).AddDays(-1);
}

void TdmRecurringEntries::SetTransDate(Date d) {
  transDate_ = d;
  Refilter();
}

// Entries not offered on the date lose their tick, so moving the date back to a day that offers
// them shows them unticked.
void TdmRecurringEntries::Refilter() {
  store::ControlsDisabler quiet(list_);
  list_.EmptyTable();
  for (Entry& e : entries_) {
    if (!OfferedOn(e.lastRun, transDate_)) {
      e.selected = false;
      continue;
    }
    list_.AppendRecord({Value(e.hTransaction), Value(e.date), Value(e.reference), Value(e.debits),
                        Value(e.credits), Value(e.memo),
                        e.lastRun.IsEmpty() ? Value() : Value(e.lastRun), Value(e.selected)});
  }
  list_.First();
}

// Flips the tick in entries_ (matched by hTransaction) and in the current row together, keeping
// both in step; an empty list does nothing.
void TdmRecurringEntries::ToggleCurrent() {
  if (list_.IsEmpty()) return;
  const int64_t h = list_.FieldByName("hTransaction").AsInteger();
  for (Entry& e : entries_)
    if (e.hTransaction == h) e.selected = !e.selected;
  list_.Edit();
  list_.FieldByName("IsSelected").Set(Value(!list_.FieldByName("IsSelected").AsBool()));
  list_.Post();
}

// Walks every row, so several offered entries with the same reference are all ticked; rows already
// ticked stay ticked.
bool TdmRecurringEntries::Select(const std::string& reference) {
  bool found = false;
  store::BookmarkKeeper keep(list_);
  list_.First();
  while (!list_.Eof()) {
    if (list_.FieldByName("Reference").AsString() == reference) {
      if (!list_.FieldByName("IsSelected").AsBool()) ToggleCurrent();
      found = true;
    }
    list_.Next();
  }
  return found;
}

// Only unticked rows are toggled, so nothing gets cleared.
void TdmRecurringEntries::SelectAll() {
  list_.First();
  while (!list_.Eof()) {
    if (!list_.FieldByName("IsSelected").AsBool()) ToggleCurrent();
    list_.Next();
  }
  list_.First();
}

// Reads entries_ and also requires the entry to be offered on the current date.
bool TdmRecurringEntries::AnySelected() {
  for (const Entry& e : entries_)
    if (e.selected && OfferedOn(e.lastRun, transDate_)) return true;
  return false;
}

std::optional<std::string> TdmRecurringEntries::DateError() const {
  const Date closed = engine_.BooksClosedDate();
  const Date last = closed.AddMonths(journal::kOpenPeriodMonths);
  // The window runs from after the books-closed date up to kOpenPeriodMonths months after it; an
  // empty date fails.
  if (transDate_.IsEmpty() || transDate_ <= closed || transDate_ > last)
    return Sprintf(text::kDateRange, closed.ToUs(), last.ToUs());
  return std::nullopt;
}

std::vector<RecurringCopy> TdmRecurringEntries::CreateEntries(bool ask) {
  std::vector<RecurringCopy> made;
  if (DateError()) return made;
  if (ask && !services_.GetPrompts().YesNo(text::kConfirmCreate)) return made;
  std::vector<const Entry*> chosen;
  for (const Entry& e : entries_)
    if (e.selected && OfferedOn(e.lastRun, transDate_)) chosen.push_back(&e);
  const int64_t user = services_.UserId().Value();
  store::Database& db = services_.CompanyDb();
  for (const Entry* e : chosen) {
    // The mark moves inside the copy's own store transaction: copy and mark land together.
    engine_.OnReadyToCommit = [&](bool&, int64_t copy) {
      db.Execute(
          "UPDATE \"qxRecurring\" SET \"DateLastRun\" = :d, \"hTransaction\" = :copy WHERE "
          "\"hTransaction\" = :source",
          {{"d", Value(transDate_)}, {"copy", Value(copy)}, {"source", Value(e->hTransaction)}});
    };
    const std::string reference = "R" + engine_.MakeReference('G', transDate_);
    int64_t copy = 0;
    // A failed copy ends the loop, and copies made before it stay made.
    if (!engine_.CopyTransaction(user, e->hTransaction, copy, reference, transDate_)) break;
    made.push_back({e->hTransaction, copy, reference});
  }
  // Cleared so later engine commits do not move recurring marks.
  engine_.OnReadyToCommit = nullptr;
  // Set, and kCreated shown, even when the loop broke early or nothing was chosen.
  created_ = true;
  services_.GetPrompts().Information(text::kCreated);
  // Reloads so the moved marks and run dates apply; the copies now hold the marks and are not
  // offered again this month.
  Load();
  return made;
}

bool TdmRecurringEntries::ConfirmExit() {
  if (created_) return true;
  return services_.GetPrompts().YesNo(text::kConfirmExit);
}

}  // namespace mb::entry
