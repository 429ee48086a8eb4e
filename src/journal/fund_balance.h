// Fund balancing: the in-memory copy of every account's fund, the accumulator that puts the
// rows of a transaction into buckets keyed by the funds' due to / due from accounts
// (FundBalance_Update), and the conversion of the buckets into the rows of the
// fund-balancing transaction.
//
// For the fund with segment handle F the due to / due from account is the chart row whose
// Fund is F and whose Object Code is 908999996 - F. A row debiting Dr and crediting Cr for A
// adds A to the bucket (due(Cr), due(Dr)); a one-sided row adds its amount to (due(X), 0),
// negated for a debit; a row crediting the "to be printed" placeholder is left out. Written
// out, the buckets make every fund of the transaction net to zero.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "journal/journal_store.h"
#include "store/database.h"

namespace mb::journal {

class AccountFundMap {
 public:
  struct Entry {
    int64_t fund = 0;
    int64_t objectCode = 0;
  };

  // KAccountNumber, Fund and Object Code of every row of qxCOAInfo_V1.
  void Load(store::Database& company);
  void Clear();
  bool Empty() const { return accounts_.empty(); }
  size_t Size() const { return accounts_.size(); }
  const Entry* Find(int64_t account) const;
  // The account whose Fund and Object Code are these, or 0.
  int64_t FindByFundAndObject(int64_t fund, int64_t objectCode) const;
  // The account of a fund's due to / due from, or 0 when the fund has none.
  int64_t DueToDueFromOf(int64_t fund) const;

 private:
  std::unordered_map<int64_t, Entry> accounts_;
  std::map<std::pair<int64_t, int64_t>, int64_t> byFundAndObject_;
};

class FundBalanceAccumulator {
 public:
  explicit FundBalanceAccumulator(const AccountFundMap& accounts) : accounts_(accounts) {}

  // Empties the buckets (the messages stay until taken).
  void Clear() { buckets_.clear(); }
  bool Empty() const { return buckets_.empty(); }

  // Puts one row of the transaction being balanced into its bucket. A new bucket takes the
  // row's date, "GJ-FB: <the row's reference>" as description, the user, today's date and
  // the balanced transaction as back link.
  void Update(const JournalRow& row, int64_t balancedTransaction, int64_t userId, Date today);

  // The balancing account of an account: 0 for an account without a fund, -1 (with a
  // message) for an account missing from the chart or a fund without a due to / due from.
  int64_t BalancingAccount(int64_t account);

  // The rows of the fund-balancing transaction, in bucket order: a bucket with two accounts
  // stays as it is; a one-sided bucket becomes a debit when its amount is not negative, else
  // a credit of the absolute amount; buckets with equal accounts or a zero amount are left
  // out. Handles, transaction and reference are the caller's to fill.
  std::vector<JournalRow> Rows() const;
  // The date of the first bucket (empty when there is none).
  Date FirstDate() const;

  // Messages about accounts that could not be balanced, in the order they arose.
  std::vector<std::string> TakeMessages();

 private:
  const AccountFundMap& accounts_;
  std::map<std::pair<int64_t, int64_t>, JournalRow> buckets_;
  std::vector<std::string> messages_;
};

}  // namespace mb::journal
