// What the payables and receivables reports share: the range of name numbers a report
// covers, the two sides, and the control accounts a report may be asked for.
//
// A name is in the range when its Number lies from the start number to the end number,
// both included, compared as text; an empty end leaves that side open.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "store/statement.h"

namespace mb::reports {

enum class NameSide { Payables, Receivables };

struct NameRange {
  std::string from, to;  // Number of the first and last name; "" leaves that end open
  bool Contains(const std::string& number) const {
    return (from.empty() || number >= from) && (to.empty() || number <= to);
  }
};

// "AND <column> >= :rangeFrom AND <column> <= :rangeTo" for the ends that are set; bind
// them with BindRange.
std::string RangeCondition(const NameRange& range, const std::string& column);
void BindRange(store::Statement& s, const NameRange& range);

// A control account a report may be run for.
struct ControlAccount {
  int64_t handle = 0;
  std::string shownNumber;  // "01-100-2010"
  std::string name;
  int receivableType = 0;  // 1-4 for receivables, else 0
  std::string Text() const { return shownNumber + " " + name; }
};

// The active payables control accounts, or the active receivables control accounts of
// every type, by number.
std::vector<ControlAccount> ControlAccounts(company::CompanyServices& services, NameSide side);
// A control account of the side by handle; nullptr when it is not one.
const ControlAccount* FindControlAccount(const std::vector<ControlAccount>& accounts,
                                         int64_t handle);

// "number name" of every account of the chart (inactive ones too), by handle.
std::unordered_map<int64_t, std::string> AccountTexts(company::CompanyServices& services);

// The first day whose activity counts: the day after the books-closed date.
Date ActivityStart(company::CompanyServices& services);

}  // namespace mb::reports
