// Walks the whole journal one transaction at a time, each with the rows of the
// fund-balancing transactions that point back at it: what checking and rebalancing the
// books work on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "journal/journal_store.h"
#include "store/database.h"

namespace mb::journal {

struct TransactionGroup {
  int64_t owner = 0;                  // the transaction's handle
  std::vector<JournalRow> rows;       // its own rows (none for orphaned fund balancing)
  std::vector<JournalRow> balancing;  // rows of class 991000 pointing back at it
};

// Calls visit for every group in ascending order of the owner's handle. Returns the number
// of journal rows read.
int64_t ForEachTransactionGroup(store::Database& db,
                                const std::function<void(const TransactionGroup&)>& visit);

// Whether the rows (one-sided lines included) debit as much as they credit.
bool RowsBalance(const std::vector<JournalRow>& rows);

}  // namespace mb::journal
