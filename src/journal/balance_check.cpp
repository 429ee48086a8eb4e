/*
 * Compares an entry's header amount with the sum of its lines. It scans the lines dataset from its
 * first row to its end and reads the header field once.
 */
#include "journal/balance_check.h"

#include "core/errors.h"

namespace mb::journal {

Money TBalanceCheck::Sum() {
  store::Field& amount = detail_.FieldByName(DetailFieldName);
  // An editing line is zeroed and posted before the scan. First() and Next() would otherwise move
  // off a row that has not been posted.
  if (detail_.Editing()) {
    amount.Set(Value(Money()));
    detail_.Post();
  }
  store::BookmarkKeeper keep(detail_);
  Money total;
  detail_.First();
  while (!detail_.Eof()) {
    total += amount.AsMoney();
    detail_.Next();
  }
  return total;
}

bool TBalanceCheck::InBalance() {
  try {
    const Money total = Sum();
    return total == master_.FieldByName(MasterFieldName).AsMoney();
  } catch (const AbortError&) {
    throw;
  } catch (const std::exception& e) {
    RethrowWrapped(e, "TBalanceCheck.InBalance");
  }
}

Money TBalanceCheck::DetailTotal() {
  try {
    return Sum();
  } catch (const AbortError&) {
    throw;
  } catch (const std::exception& e) {
    RethrowWrapped(e, "TBalanceCheck.InBalance");
  }
}

}  // namespace mb::journal
