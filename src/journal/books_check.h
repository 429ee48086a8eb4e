// Verifying the books: the store's own check of every page and record, every journal index
// holding one entry per row, the period balances agreeing with the journal month by month,
// and for every transaction that its
// rows with its fund-balancing rows net to zero in every fund, that no transaction lacks the
// fund balancing it needs, and that no fund-balancing rows or reversing copies are left
// pointing at a transaction that is gone; that no row holds more than the largest amount
// and no sum over the journal overflows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "company/company_services.h"

namespace mb::journal {

struct BooksProblem {
  std::string kind;         // "integrity", "fund out of balance", "missing fund balancing", ...
  int64_t transaction = 0;  // 0 when the problem is not one transaction's
  std::string detail;
};

struct BooksCheckResult {
  int64_t transactions = 0;  // transactions other than fund balancing
  int64_t rows = 0;          // journal rows read
  std::vector<BooksProblem> problems;
  // Transactions a user let through out of balance (kind "accepted out of balance"): they
  // have no fund balancing by choice, which is no damage.
  std::vector<BooksProblem> acceptedOutOfBalance;
  bool Clean() const { return problems.empty(); }
};

// Reads the whole journal once; changes nothing.
BooksCheckResult CheckBooks(company::CompanyServices& services);

}  // namespace mb::journal
