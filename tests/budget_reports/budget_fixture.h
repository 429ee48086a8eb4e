// The statement books ("Harbor Light Community Services": two funds, two departments,
// calendar fiscal years, entries in 2026 and 2027) with budgets written straight into the
// budget table through the store, one row per account and year as the budget screen saves
// them: twelve months, their total and DBCRAdjust (-1 revenue, +1 expense).
#pragma once

#include <array>
#include <string>

#include "../statements/statement_fixture.h"
#include "accounts/account_numbers.h"
#include "store/schema.h"

namespace mb::test {

class BudgetBooks : public StatementBooks {
 public:
  // The handle of an account by its segment numbers.
  int64_t Account(int64_t fund, int64_t dept, int64_t objectCode, int64_t sub = 0) {
    const auto& defs = Services().Definitions();
    const std::string number = accounts::StoredAccountNumber(
        defs.SegmentDefs(), {fund, dept, std::nullopt, std::nullopt, objectCode,
                             sub ? std::optional<int64_t>(sub) : std::nullopt});
    const int64_t h = Books()
                          .ScalarValue(
                              "SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\" WHERE "
                              "\"AccountNumber\" = :n",
                              {{"n", Value(number)}})
                          .AsInteger();
    EXPECT_NE(h, 0) << number;
    return h;
  }

  // A budget row: months Jan..Dec of the fiscal year (Jan = its first month).
  void SetBudget(int64_t account, int year, const std::array<const char*, 12>& months, int adjust) {
    store::Params p{{"a", Value(account)}, {"y", Value(year)}, {"d", Value(adjust)}};
    Money total;
    std::string names, values;
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
      const Money m = *Money::Parse(months[i]);
      total += m;
      names += std::string(", \"") + kMonths[i] + "\"";
      values += ", :m" + std::to_string(i);
      p.push_back({"m" + std::to_string(i), Value(m)});
    }
    p.push_back({"t", Value(total)});
    store::WriteScope scope(Books());
    Books().Execute(
        "INSERT INTO \"qxBudgets_V1\" (\"hAccountNumber\", \"Year\", \"Total\", "
        "\"DBCRAdjust\"" +
            names + ") VALUES (:a, :y, :t, :d" + values + ")",
        p);
    scope.Commit();
  }

  // Budgets for 2026: contributions 5,000.00 in February (as posted), grants 1,000.00 a
  // quarter in the restricted fund, supplies 100.00 a month in programs and full-time
  // salaries 1,000.00 in March in the restricted fund.
  void Budgets2026() {
    SetBudget(Account(1, 100, 5010), 2026,
              {"0", "5000", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, -1);
    SetBudget(Account(2, 200, 5020), 2026,
              {"0", "0", "1000", "0", "0", "1000", "0", "0", "1000", "0", "0", "1000"}, -1);
    SetBudget(Account(1, 200, 6100), 2026,
              {"100", "100", "100", "100", "100", "100", "100", "100", "100", "100", "100", "100"},
              1);
    SetBudget(Account(2, 200, 6010, 1), 2026,
              {"0", "0", "1000", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, 1);
  }
};

}  // namespace mb::test
