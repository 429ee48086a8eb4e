/*
 * Reads the transactions of a journal-class range from qxJournal_V1, optionally only those with
 * one account on the debit or credit side, and steps through them in memory. The data source
 * returns one entry per Key_Transaction in ascending order. The navigator keeps that list, the
 * current handle and a flag for the new position. Each move first calls EnsureFresh, which
 * re-reads the list when a refresh is pending and places the current handle again if it has left
 * the list. Add and GoToTransaction splice single entries in through ReadOne, keeping the
 * ascending order that IndexOf's binary search needs.
 */
#include "journal/navigator.h"

#include <algorithm>

#include "store/statement.h"

namespace mb::journal {

namespace {

constexpr std::string_view kAllOfRangeSql =
    "SELECT \"Key_Transaction\", \"DateOfTransaction\", \"Reference\" FROM \"qxJournal_V1\" "
    "WHERE (\"Hkey_JournalClass\" BETWEEN :hStartRange AND :hEndRange)";
constexpr std::string_view kDebitSql =
    "SELECT \"Key_Transaction\", \"DateOfTransaction\", \"Reference\" FROM \"qxJournal_V1\" "
    "WHERE \"FKey_AccountNumber_Debit\" = :AccountNumber AND \"Hkey_JournalClass\" BETWEEN "
    ":hStartRange AND :hEndRange";
constexpr std::string_view kCreditSql =
    "SELECT \"Key_Transaction\", \"DateOfTransaction\", \"Reference\" FROM \"qxJournal_V1\" "
    "WHERE \"FKey_AccountNumber_Credit\" = :AccountNumber AND \"Hkey_JournalClass\" BETWEEN "
    ":hStartRange AND :hEndRange";

}  // namespace

// Any mode other than 1 or 2 gets the statement for the whole range.
std::string_view TSrcJrnlNavigatorDataSource::StatementOf(int mode) {
  switch (mode) {
    case kAccountAsDebit:
      return kDebitSql;
    case kAccountAsCredit:
      return kCreditSql;
    default:
      return kAllOfRangeSql;
  }
}

std::vector<TSrcJrnlNavigatorDataSource::Entry> TSrcJrnlNavigatorDataSource::Read(
    int mode, int64_t account, int64_t rangeStart, int64_t rangeEnd) {
  std::vector<Entry> out;
  if (!db_.IsOpen() || !db_.TableExists("qxJournal_V1")) return out;
  store::Statement s(db_, StatementOf(mode));
  s.Bind("hStartRange", Value(rangeStart));
  s.Bind("hEndRange", Value(rangeEnd));
  // Only the debit and credit statements carry :AccountNumber, so the account is bound for those
  // modes alone.
  if (mode == kAccountAsDebit || mode == kAccountAsCredit) s.Bind("AccountNumber", Value(account));
  // The rows of a transaction share its date and reference, so one entry per handle is the
  // distinct list; rows of one transaction mostly come together, which keeps the list small
  // before it is sorted.
  int64_t last = 0;
  while (s.Step()) {
    const int64_t key = s.ColumnInt(0);
    if (key == last && !out.empty()) continue;
    last = key;
    out.push_back({key, s.Column(1, store::FieldType::Date).AsDate(), s.ColumnRaw(2).AsString()});
  }
  // The stable sort and unique catch repeats that were not adjacent, keeping the first entry read
  // for each key; for example, keys 7, 7, 3, 7 are read as 7, 3, 7, sorted to 3, 7, 7 and left as
  // 3, 7.
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    return a.Key_Transaction < b.Key_Transaction;
  });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const Entry& a, const Entry& b) {
                          return a.Key_Transaction == b.Key_Transaction;
                        }),
            out.end());
  return out;
}

TSrcJrnlNavigatorDataSource::Entry TSrcJrnlNavigatorDataSource::ReadOne(int64_t handle) {
  // An unopened database, a missing table or a handle with no rows yields the handle with a
  // default date and an empty reference.
  Entry e{handle, Date(), {}};
  if (!db_.IsOpen() || !db_.TableExists("qxJournal_V1")) return e;
  store::Statement s(db_,
                     "SELECT \"DateOfTransaction\", \"Reference\" FROM \"qxJournal_V1\" WHERE "
                     "\"Key_Transaction\" = :h LIMIT 1");
  s.Bind("h", Value(handle));
  if (s.Step()) {
    e.DateOfTransaction = s.Column(0, store::FieldType::Date).AsDate();
    e.Reference = s.ColumnRaw(1).AsString();
  }
  return e;
}

void TMemNavSrcJrnlNavigator::InsertEntry(int64_t handle) {
  auto it = std::lower_bound(list_.begin(), list_.end(), handle,
                             [](const Entry& e, int64_t h) { return e.Key_Transaction < h; });
  list_.insert(it, source_.ReadOne(handle));
}

void TMemNavSrcJrnlNavigator::Reload() {
  list_ = source_.Read(mode_, account_, rangeStart_, rangeEnd_);
  needsRefresh_ = false;
}

void TMemNavSrcJrnlNavigator::EnsureFresh() {
  if (!needsRefresh_) return;
  Reload();
  if (atNew_ || current_ < 0) return;
  if (IndexOf(current_) >= 0) return;
  // The current transaction left the list: stand where it stood.
  auto it = std::lower_bound(list_.begin(), list_.end(), current_,
                             [](const Entry& e, int64_t h) { return e.Key_Transaction < h; });
  // Example: with list 3, 7, 9 and 7 current, 7 leaves and the reload gives 3, 9, so lower_bound
  // stands on 9, the next later transaction. Past the end it stands on the last one; on an empty
  // list it stands on new, or on nothing.
  if (it != list_.end()) {
    StandOn(static_cast<int>(it - list_.begin()));
  } else if (!list_.empty()) {
    StandOn(static_cast<int>(list_.size()) - 1);
  } else if (allowAddNew_) {
    StandOnNew();
  } else {
    current_ = -1;
  }
}

// The binary search depends on the list staying ascending; it returns -1 when the handle is
// absent.
int TMemNavSrcJrnlNavigator::IndexOf(int64_t handle) const {
  auto it = std::lower_bound(list_.begin(), list_.end(), handle,
                             [](const Entry& e, int64_t h) { return e.Key_Transaction < h; });
  if (it == list_.end() || it->Key_Transaction != handle) return -1;
  return static_cast<int>(it - list_.begin());
}

// The index is not checked; every caller passes one that lies inside the non-empty list.
void TMemNavSrcJrnlNavigator::StandOn(int index) {
  current_ = list_[static_cast<size_t>(index)].Key_Transaction;
  atNew_ = false;
}

void TMemNavSrcJrnlNavigator::StandOnNew() {
  atNew_ = true;
  current_ = 0;
}

const std::vector<TMemNavSrcJrnlNavigator::Entry>& TMemNavSrcJrnlNavigator::List() {
  EnsureFresh();
  return list_;
}

bool TMemNavSrcJrnlNavigator::Empty() { return List().empty(); }

bool TMemNavSrcJrnlNavigator::IsFirst() {
  EnsureFresh();
  return !atNew_ && !list_.empty() && current_ == list_.front().Key_Transaction;
}

bool TMemNavSrcJrnlNavigator::Next() {
  // EnsureFresh can itself move to new (the current transaction vanished, the list is empty and
  // AllowAddNew is set), so new is tested again after it.
  if (!Enabled() || atNew_) return false;
  EnsureFresh();
  if (atNew_) return false;
  const int64_t before = current_;
  const int i = IndexOf(current_);
  // A current handle outside the list, such as -1, moves to the first transaction.
  if (i < 0) {
    if (!list_.empty()) {
      StandOn(0);
    } else if (allowAddNew_) {
      StandOnNew();
    }
  } else if (i + 1 < static_cast<int>(list_.size())) {
    StandOn(i + 1);
  } else if (allowAddNew_) {
    StandOnNew();
  }
  // Stepping past the last without AllowAddNew leaves the position unchanged and answers false.
  return atNew_ || current_ != before;
}

bool TMemNavSrcJrnlNavigator::Prior() {
  if (!Enabled()) return false;
  EnsureFresh();
  // From new, Prior goes to the last transaction; on an empty list it stays on new.
  if (atNew_) {
    if (list_.empty()) return false;
    StandOn(static_cast<int>(list_.size()) - 1);
    return true;
  }
  const int64_t before = current_;
  const int i = IndexOf(current_);
  if (i < 0) {
    if (list_.empty()) return false;
    StandOn(static_cast<int>(list_.size()) - 1);
  } else if (i > 0) {
    StandOn(i - 1);
  }
  return current_ != before;
}

bool TMemNavSrcJrnlNavigator::First() {
  if (!Enabled()) return false;
  EnsureFresh();
  if (list_.empty()) return false;
  const bool moved = atNew_ || current_ != list_.front().Key_Transaction;
  StandOn(0);
  return moved;
}

bool TMemNavSrcJrnlNavigator::Last() {
  if (!Enabled()) return false;
  EnsureFresh();
  if (list_.empty()) return false;
  const bool moved = atNew_ || current_ != list_.back().Key_Transaction;
  StandOn(static_cast<int>(list_.size()) - 1);
  return moved;
}

bool TMemNavSrcJrnlNavigator::GoToNew() {
  if (!Enabled() || !allowAddNew_) return false;
  const bool moved = !atNew_;
  StandOnNew();
  return moved;
}

bool TMemNavSrcJrnlNavigator::GoToTransaction(int64_t handle) {
  if (!Enabled() || handle <= 0) return false;
  EnsureFresh();
  // A transaction outside the current filter is spliced in and stays until the next re-read.
  if (IndexOf(handle) < 0) InsertEntry(handle);
  const bool moved = atNew_ || current_ != handle;
  current_ = handle;
  atNew_ = false;
  return moved;
}

void TMemNavSrcJrnlNavigator::SetAccount(int64_t account, int mode) {
  // The same account and mode return at once, even with a refresh pending; a change re-reads right
  // away instead of waiting for EnsureFresh.
  if (account == account_ && mode == mode_) return;
  account_ = account;
  mode_ = mode;
  Reload();
  if (!list_.empty()) {
    StandOn(0);
  } else {
    StandOnNew();
  }
}

void TMemNavSrcJrnlNavigator::SetClassRange(int64_t start, int64_t end) {
  if (start == rangeStart_ && end == rangeEnd_) return;
  rangeStart_ = start;
  rangeEnd_ = end;
  // Only marks the list stale; it is re-read on the next move or List call.
  needsRefresh_ = true;
}

void TMemNavSrcJrnlNavigator::Add(int64_t handle) {
  if (handle <= 0) return;
  // While a re-read is pending, the saved transaction is left for that re-read to bring in.
  if (!needsRefresh_ && IndexOf(handle) < 0) InsertEntry(handle);
  current_ = handle;
  atNew_ = false;
}

void TMemNavSrcJrnlNavigator::DeleteCurrent() {
  EnsureFresh();
  const int i = IndexOf(current_);
  if (i >= 0) list_.erase(list_.begin() + i);
  // On new the current handle is 0, so nothing is removed and the position stays.
  if (atNew_) return;
  if (list_.empty()) {
    if (allowAddNew_) {
      StandOnNew();
    } else {
      current_ = -1;
    }
    return;
  }
  // The entry after the deleted one slides into its index, so that index is kept; for example,
  // deleting 9 from 3, 7, 9 gives min(2, 1) = 1, which is 7. A current handle that was not in the
  // list goes to the first entry.
  const int at = i < 0 ? 0 : std::min(i, static_cast<int>(list_.size()) - 1);
  StandOn(at);
}

}  // namespace mb::journal
