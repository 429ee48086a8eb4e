// A company with a small chart of accounts, for tests of posting and the screens.
//
// "Test Org": fund size 2, cost centre 1 "Department" of size 3, object code size 4, no
// sub accounts, books closed 12/31/2025. Funds 01 General Fund and 02 Restricted Fund;
// departments 100 Administration and 200 Programs; object codes 1010 Checking (bank),
// 1200 Accounts Receivable (receivables, type R), 2010 Accounts Payable (payables), 5010
// Contributions (income), 6010 Salaries and 6100 Supplies (expense). Every object code is
// linked to every fund and department (24 accounts) and each fund has its three system
// accounts.
#pragma once

#include <string>

#include "accounts/account_structure.h"
#include "support/company_fixture.h"

namespace mb::test {

class BooksFixture : public CompanyFixture {
 public:
  // Creates and opens the company with its chart.
  BooksFixture();

  // Adds a Segments row; returns its handle.
  int64_t AddSegment(int level, int64_t number, const std::string& name, int controlsJournal = 0);
  // Links an object code to a fund and department (segment numbers); returns the account
  // handle.
  int64_t Link(int64_t fund, int64_t department, int64_t objectCode);
  // The handle of an account by its shown number ("01-100-6100").
  int64_t Account(const std::string& shown);
  // The handle of a segment by level and number.
  int64_t Segment(int level, int64_t number);
  // A fund's system account handle (types of accounts::system_accounts).
  int64_t SystemAccount(int64_t fundNumber, int type);
};

}  // namespace mb::test
