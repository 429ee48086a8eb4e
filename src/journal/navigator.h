// The navigator of a register: the stored transactions of a class range (optionally only
// those whose rows carry one account on the debit or the credit side), stepped through in
// the order they were first saved (ascending Key_Transaction, whatever their dates), with a
// "new" position past the last one.
//
//   list --next--> next transaction, past the last: new (AllowAddNew) or stay
//   new  --prior--> last transaction
//   any  --go to new--> new (AllowAddNew) or stay
//
// The list is read on first use and again before the next move after a refresh was asked
// for (a save, a new account, a new class range); the current transaction is kept when it is
// still in the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "store/database.h"

namespace mb::journal {

// Reads the list of a register with one of three statements.
class TSrcJrnlNavigatorDataSource {
 public:
  enum Mode : int { kAllOfRange = 0, kAccountAsDebit = 1, kAccountAsCredit = 2 };
  struct Entry {
    int64_t Key_Transaction = 0;
    Date DateOfTransaction;
    std::string Reference;
  };

  explicit TSrcJrnlNavigatorDataSource(store::Database& db) : db_(db) {}
  // One entry per transaction, ascending Key_Transaction.
  std::vector<Entry> Read(int mode, int64_t account, int64_t rangeStart, int64_t rangeEnd);
  // The entry of one transaction (an empty date and reference when it has no rows).
  Entry ReadOne(int64_t handle);
  static std::string_view StatementOf(int mode);

 private:
  store::Database& db_;
};

class TMemNavSrcJrnlNavigator {
 public:
  using Entry = TSrcJrnlNavigatorDataSource::Entry;

  explicit TMemNavSrcJrnlNavigator(store::Database& db) : source_(db) {}

  bool AllowAddNew() const { return allowAddNew_; }
  void SetAllowAddNew(bool allow) { allowAddNew_ = allow; }

  // Moves; each answers whether the position changed. Nothing moves while paused.
  bool Next();
  bool Prior();
  bool First();
  bool Last();
  bool GoToNew();
  // Makes the transaction current; one missing from the list is added to it (a register
  // may open a transaction of another account). False for a handle the list cannot hold.
  bool GoToTransaction(int64_t handle);

  // Mode 0: every transaction of the class range; 1 and 2: those whose rows carry the
  // account as debit or as credit. A change re-reads the list and stands on the first
  // transaction (on new when there is none).
  void SetAccount(int64_t account, int mode);
  int64_t Account() const { return account_; }
  int Mode() const { return mode_; }
  void SetClassRange(int64_t start, int64_t end);
  int64_t RangeStart() const { return rangeStart_; }
  int64_t RangeEnd() const { return rangeEnd_; }

  // After a save: the saved transaction is in the list and current.
  void Add(int64_t handle);
  // Drops the current transaction and stands on its neighbour, or on new when none is left
  // and AllowAddNew (else on nothing).
  void DeleteCurrent();

  // The current transaction: 0 on new, -1 on nothing.
  int64_t Current() const { return current_; }
  bool AtNew() const { return atNew_; }
  bool Empty();
  bool IsFirst();
  void Pause() { ++paused_; }
  void Resume() {
    if (paused_ > 0) --paused_;
  }
  bool Enabled() const { return paused_ == 0; }
  void Refresh() { needsRefresh_ = true; }
  bool NeedsRefresh() const { return needsRefresh_; }
  // The list, re-read first when it needs it.
  const std::vector<Entry>& List();

 private:
  void EnsureFresh();
  void Reload();
  int IndexOf(int64_t handle) const;
  void StandOn(int index);
  void StandOnNew();
  void InsertEntry(int64_t handle);

  TSrcJrnlNavigatorDataSource source_;
  std::vector<Entry> list_;
  int mode_ = 0;
  int64_t account_ = -1;
  int64_t rangeStart_ = 0;
  int64_t rangeEnd_ = 90000;
  int64_t current_ = -1;
  bool atNew_ = false;
  bool allowAddNew_ = false;
  int paused_ = 0;
  bool needsRefresh_ = true;
};

}  // namespace mb::journal
