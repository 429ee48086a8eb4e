// A company with vendors and bills for the tests of checks and of the open-bill list.
//
// Bills are posted through the engine as the bill screen posts them: the vendor's payables
// account credited, an expense debited, the vendor as name, class 501000, with a
// BillInfo_V1 row for the due date.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "entry/dm_write_checks.h"
#include "journal/entry/dm_ancestor.h"
#include "store/mem_table.h"
#include "support/books_fixture.h"

namespace mb::test {

inline Money M(const char* text) { return *Money::Parse(text); }

class CheckFixture : public BooksFixture {
 public:
  CheckFixture();

  struct VendorFields {
    std::string number;
    std::string name;
    std::string address;
    std::string checkMemo;
    bool inactive = false;
    Money openingBalance;
    int64_t defaultAccount = 0;
  };
  int64_t AddVendor(const VendorFields& v);
  // An other name (type 0) with an address.
  int64_t AddOtherName(const std::string& name, const std::string& address = {});

  // A journal row written as it stands (a row an older program or an import left); its
  // transaction handle.
  int64_t InsertRow(int64_t debit, int64_t credit, Money amount, int64_t name,
                    const std::string& reference, int64_t journalClass = 0);
  // A bill of one line; its transaction handle.
  int64_t AddBill(int64_t vendor, Date date, const std::string& invoice, Money amount, Date due,
                  int64_t expense = 0);

  std::unique_ptr<entry::TdmWriteChecks> OpenChecks(
      entry::TdmWriteChecks::Mode mode = entry::TdmWriteChecks::Mode::Checks);

  struct Row {
    int64_t debit, credit;
    Money amount;
    std::string reference;
    int64_t name, journalClass, trans, entry;
  };
  // The rows of a transaction, fund balancing left out.
  std::vector<Row> Rows(int64_t h);
  Value Scalar(const std::string& sql, int64_t h);
  // Balance of a bill as the open-bill list of its vendor shows it (nullopt: not listed).
  std::optional<std::pair<Money, Money>> Listed(int64_t vendor, int64_t bill);

  Date today = Date::Ymd(2026, 6, 15);
  int64_t bank = Account("01-100-1010");
  int64_t bank2 = Account("01-200-1010");
  int64_t ap = Account("01-100-2010");
  int64_t supplies = Account("01-100-6100");
  int64_t salaries = Account("01-100-6010");
};

}  // namespace mb::test
