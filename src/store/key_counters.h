// Named handle counters kept in the company table DB_HKEYS.
//
// A value is always taken inside a write transaction (the caller's, or one of its own),
// so two running copies never receive the same handle: BEGIN IMMEDIATE serialises them.
// When the store stays locked through every attempt the result is 0, "no handle".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "store/database.h"

namespace mb::store {

// Counter names and their start values.
namespace counters {
inline constexpr std::string_view kTransaction = "tqxJournal_MainKey_Transaction";
inline constexpr int64_t kTransactionStart = 950000000;
inline constexpr std::string_view kJournalRow = "tqxJournal_MainPkey_Journal";
inline constexpr int64_t kJournalRowStart = 1000000000;
inline constexpr std::string_view kAccount = "qxCOAInfo_V1";
inline constexpr int64_t kAccountStart = 910000000;
inline constexpr std::string_view kName = "qxName_v1";
inline constexpr int64_t kNameStart = 1;
inline constexpr std::string_view kToDo = "ToDo";
inline constexpr int64_t kToDoStart = 10000;
inline constexpr std::string_view kInTransit = "hInTransit";
inline constexpr int64_t kInTransitStart = 949950000;
inline constexpr std::string_view kAllocationSet = "PA_hSet";
inline constexpr int64_t kAllocationSetStart = 10000;
inline constexpr std::string_view kAllocationLine = "PA_hLine";
inline constexpr int64_t kAllocationLineStart = 50000;
}  // namespace counters

class KeyCounters {
 public:
  enum class Mode {
    Increment,  // the stored value grows by 1 and is returned
    Set,        // the stored value becomes the given value
    AtLeast,    // raised to the given value when below it, else grown by 1
  };

  explicit KeyCounters(Database& db);

  // Attempts at locking the counter row; never negative ("Illegal retry value").
  void SetRetryCount(int retries);
  int RetryCount() const { return retries_; }

  // Takes a value. A counter met for the first time is created holding `start`, which is
  // returned. Returns 0 when the counter could not be locked.
  int64_t Take(std::string_view name, int64_t start, Mode mode = Mode::Increment,
               int64_t given = 0);
  // Takes `count` consecutive values in increment mode inside the caller's write scope and
  // returns the first: the values `count` single takes would have handed out, for one
  // counter update. A missing counter starts at `start`. Throws outside a write scope.
  int64_t TakeBlock(std::string_view name, int64_t start, int64_t count);
  // Gives a value back: when the counter still holds it, it is lowered by 1.
  void GiveBack(std::string_view name, int64_t value);
  // The stored value, or nullopt when the counter does not exist.
  std::optional<int64_t> Peek(std::string_view name);

 private:
  void EnsureTable();
  std::optional<int64_t> Stored(std::string_view name);
  void Store(std::string_view name, int64_t value, bool exists);
  Database& db_;
  int retries_ = 5;
  bool tableSeen_ = false;
};

// Named integers of the company (table RefStore), such as the next check number.
class RefStore {
 public:
  explicit RefStore(Database& db);
  // A value never written reads as 1.
  int64_t Read(std::string_view key);
  // Inserts the value or replaces it; writing 0 to an existing value keeps it.
  void Write(std::string_view key, int64_t value);

 private:
  Database& db_;
};

}  // namespace mb::store
