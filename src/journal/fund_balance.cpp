/*
 * Maps each chart account to its fund and object code, and gathers one transaction's journal rows
 * into buckets keyed by the due to / due from accounts of the funds involved, then turns those
 * buckets into balancing rows. Load fills both indexes of AccountFundMap. The accumulator only
 * holds a reference to that map, so the map must be loaded first and must outlive the accumulator.
 * Update runs once per row, Rows and FirstDate read the buckets, and TakeMessages hands over
 * lookup failures.
 */
#include "journal/fund_balance.h"

#include "accounts/account_structure.h"
#include "core/format.h"
#include "journal/jrnl_class.h"
#include "store/statement.h"

namespace mb::journal {

void AccountFundMap::Load(store::Database& company) {
  Clear();
  store::Statement s(company,
                     "SELECT \"KAccountNumber\", \"Fund\", \"Object Code\" FROM \"qxCOAInfo_V1\"");
  while (s.Step()) {
    const int64_t account = s.ColumnInt(0);
    const Entry e{s.ColumnInt(1), s.ColumnInt(2)};
    accounts_[account] = e;
    // For a duplicate fund and object pair, emplace keeps the first account, while accounts_ keeps
    // the last row of a duplicate account number.
    byFundAndObject_.emplace(std::make_pair(e.fund, e.objectCode), account);
  }
}

void AccountFundMap::Clear() {
  accounts_.clear();
  byFundAndObject_.clear();
}

const AccountFundMap::Entry* AccountFundMap::Find(int64_t account) const {
  auto it = accounts_.find(account);
  return it == accounts_.end() ? nullptr : &it->second;
}

int64_t AccountFundMap::FindByFundAndObject(int64_t fund, int64_t objectCode) const {
  auto it = byFundAndObject_.find({fund, objectCode});
  return it == byFundAndObject_.end() ? 0 : it->second;
}

int64_t AccountFundMap::DueToDueFromOf(int64_t fund) const {
  return FindByFundAndObject(fund, accounts::system_accounts::kDueToDueFromBase - fund);
}

int64_t FundBalanceAccumulator::BalancingAccount(int64_t account) {
  // A missing account keeps fund -1 and is then looked up like any fund, which can add a second
  // message.
  int64_t fund = -1;
  if (const auto* e = accounts_.Find(account)) {
    fund = e->fund;
  } else {
    messages_.push_back(Sprintf("Can't find KAccountNumber %d in FundBalance_Update", account));
  }
  if (fund == 0) return 0;
  const int64_t objectCode = accounts::system_accounts::kDueToDueFromBase - fund;
  const int64_t due = accounts_.FindByFundAndObject(fund, objectCode);
  if (due == 0) {
    messages_.push_back(
        Sprintf("Can't find Fund/ObjectCode %d %d in FundBalance_Update", fund, objectCode));
    return -1;
  }
  return due;
}

void FundBalanceAccumulator::Update(const JournalRow& row, int64_t balancedTransaction,
                                    int64_t userId, Date today) {
  const int64_t dr = row.FKey_AccountNumber_Debit;
  const int64_t cr = row.FKey_AccountNumber_Credit;
  // The names' opening balances are written against pseudo accounts that belong to no fund;
  // balancing them would write a due to / due from row against no account.
  if (accounts::system_accounts::IsOpeningBalanceAccount(dr) ||
      accounts::system_accounts::IsOpeningBalanceAccount(cr))
    return;
  std::pair<int64_t, int64_t> key;
  Money amount = row.Amount;
  if (dr != 0 && cr != 0) {
    if (cr == accounts::system_accounts::kToBePrinted) return;
    const int64_t dueCr = BalancingAccount(cr);
    // The credit side's due account becomes the bucket's debit. For example, debiting a fund-1
    // account and crediting a fund-2 account gives bucket (due of fund 2, due of fund 1).
    key = {dueCr, BalancingAccount(dr)};
  } else if (dr != 0 || cr != 0) {
    key = {BalancingAccount(dr != 0 ? dr : cr), 0};
    // Debits are negated so a one-sided bucket sums with signs; Rows turns a negative sum into a
    // credit.
    if (dr != 0) amount = -amount;
  } else {
    return;
  }
  // Only a new key builds the row, so the first row's date and reference describe the bucket;
  // later rows only add to Amount.
  auto [it, inserted] = buckets_.try_emplace(key);
  JournalRow& b = it->second;
  if (inserted) {
    b.FKey_AccountNumber_Debit = key.first;
    b.FKey_AccountNumber_Credit = key.second;
    b.DateOfTransaction = row.DateOfTransaction;
    b.DateOriginallyPosted = today;
    b.DateLastModified = today;
    b.FKey_UserId_PostedBy = userId;
    b.FKey_UserId_ModifiedBy = userId;
    b.Description = Sprintf("%s: %s", JrnlClassName(TJrnlEnum::jeFUNDBALANCE), row.Reference);
    b.Fkey_Name = 0;
    b.Hkey_JournalClass = kFundBalanceClass;
    b.Fkey_Journal = 0;
    b.FKey_Trans = balancedTransaction;
  }
  b.Amount += amount;
}

std::vector<JournalRow> FundBalanceAccumulator::Rows() const {
  std::vector<JournalRow> rows;
  for (const auto& [key, bucket] : buckets_) {
    JournalRow r = bucket;
    if (r.FKey_AccountNumber_Credit == 0) {
      const int64_t account = r.FKey_AccountNumber_Debit;
      // Example: a debit of 50 and a credit of 30 to one fund sum to -20, which becomes a credit
      // of 20.
      if (r.Amount.IsNegative()) {
        r.FKey_AccountNumber_Debit = 0;
        r.FKey_AccountNumber_Credit = account;
        r.Amount = r.Amount.Abs();
      }
    }
    // Equal accounts, such as both sides in one fund or two -1 lookups, need no balancing row.
    if (r.FKey_AccountNumber_Debit == r.FKey_AccountNumber_Credit || r.Amount.IsZero()) continue;
    rows.push_back(std::move(r));
  }
  return rows;
}

Date FundBalanceAccumulator::FirstDate() const {
  // buckets_ is ordered by key, so this is the smallest key's date, not the earliest row's.
  return buckets_.empty() ? Date() : buckets_.begin()->second.DateOfTransaction;
}

std::vector<std::string> FundBalanceAccumulator::TakeMessages() {
  std::vector<std::string> out;
  out.swap(messages_);
  return out;
}

}  // namespace mb::journal
