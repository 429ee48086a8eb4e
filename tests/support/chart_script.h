// The setup of a small organisation as mirabook-cli commands, shared by the tests that
// compare the command line with the windows.
//
// Hope House: fund size 2, department of size 3, object code size 4, books closed
// 12/31/2025; funds 01 General Fund and 02 Restricted Fund, department 100
// Administration; object codes 1010 Checking (bank, last check 1000), 1200 Accounts
// Receivable (receivables, type E), 2010 Accounts Payable (payables), 5010 Contributions
// (FASB-117) and 6100 Supplies (designator SALARIES); balance-sheet codes linked to both
// funds with department 100, revenue and expense codes to fund 01 only.
#pragma once

#include <string>
#include <vector>

namespace mb::test {

std::vector<std::vector<std::string>> HopeHouseChartScript();

}  // namespace mb::test
