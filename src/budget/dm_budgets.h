// The organisation's budgets: one per fiscal year, twelve monthly amounts per revenue and
// expense account, kept in qxBudgets_V1 (key hAccountNumber;Year).
//
// A budget year Y is named after the calendar year in which its fiscal year ends: with a
// July fiscal year, year 2005 runs from July 2004 to June 2005, and the month field Jan
// holds July 2004, Dec June 2005. The account model reads the same rows (each month x
// DBCRAdjust as a debit), so DBCRAdjust is -1 for revenue accounts (below the first expense
// object code) and +1 for expense accounts, and amounts are kept in the accounts' normal
// sign.
//
// TdmBudgets edits one year at a time in the in-memory table mdBudgets, one row per active
// revenue or expense account:
//   hAccountNumber, AccountNumber, Account Name, Total, Jan..Dec, Year, DBCRAdjust,
//   ObjectCodeNumber
// Rules:
//  1. Total is always the sum of the twelve months. Typing a month recomputes it; typing a
//     Total spreads it over the months (SpreadTotal).
//  2. Spreading gives every month the total / 12 cut to whole cents (toward zero), and the
//     last month the rest, so the months add up to the total exactly.
//  3. Saving writes every row of the year (found by account and year, or appended) in one
//     write scope: all or nothing.
//  4. Bad input is refused with a message that names the field, and changes nothing.
//  5. Deleting asks twice; creating a year checks the year against the journal's fiscal
//     years and refuses a year that already has a budget.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "store/mem_table.h"

namespace mb::company {
class CompanyServices;
}

namespace mb::budget {

inline constexpr int kMonths = 12;
// The stored month fields, in fiscal order (Jan is the fiscal year's first month).
inline constexpr std::array<const char*, kMonths> kMonthFields{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The largest amount a month or a total may hold (99,999,999,999.99).
inline constexpr Money kMaxAmount = Money::FromRaw(999999999999900);

// One account's budget for a year.
struct BudgetLine {
  int64_t account = 0;        // KAccountNumber
  std::string accountNumber;  // shown form
  std::string accountName;
  int64_t objectCode = 0;
  int dbcrAdjust = 1;
  std::array<Money, kMonths> months{};
  Money Total() const;
};

// The total spread over twelve months (rule 2).
std::array<Money, kMonths> SpreadTotal(Money total);

// The first day of month i (0 = Jan) of budget year `year`.
Date BudgetMonthDate(int year, int fiscalStartMonth, int i);
// "mmm yy" of that month ("Jul 04").
std::string BudgetMonthTitle(int year, int fiscalStartMonth, int i);

// Parses an amount typed for the field `caption`; nullopt after telling why (the message
// names the field) when it is not an amount or too large. An empty text is zero.
std::optional<Money> ParseBudgetAmount(std::string_view caption, std::string_view text,
                                       std::string* error);

enum class BudgetDefaults { None, PastActuals, PastBudget };

// What "New Budget Year" asks for.
struct NewBudgetYear {
  int year = 0;
  BudgetDefaults defaults = BudgetDefaults::None;
  int sourceYear = 0;  // the past fiscal year or budget year of the defaults
  Money percentage{};  // 0 = no change; 5.00 = five per cent
  bool decrease = false;
};

class TdmBudgets {
 public:
  explicit TdmBudgets(company::CompanyServices& services);

  // The budget years in ascending order (rows without a Year are skipped).
  std::vector<int> Years();
  bool HasBudget(int year);

  // Fills mdBudgets with the year's budget (zeros for accounts without a row).
  void LoadYear(int year);
  // 0 before a year is loaded.
  int Year() const { return year_; }
  store::MemTable& Budgets() { return grid_; }
  // The grid's rows as budget lines, in grid order.
  std::vector<BudgetLine> Lines();

  // Month i of the loaded year.
  Date MonthDate(int i) const;
  std::string MonthTitle(int i) const;
  // The grid's row of an account by its shown number; nullopt when it is none of the
  // year's accounts.
  std::optional<int64_t> FindAccount(std::string_view shownNumber);

  // Edits (each posts the row and keeps Total the sum of the months). False with a message
  // when refused; nothing changes then.
  bool SetAmount(int64_t account, int month, Money amount);
  bool SetAmountText(int64_t account, int month, std::string_view text);
  bool SetMonths(int64_t account, const std::array<Money, kMonths>& months);
  bool Spread(int64_t account, Money total);

  // The grid differs from what was loaded or last saved.
  bool Modified();
  // Writes the loaded year (rule 3). False when refused.
  bool Save();
  // Back to the stored year.
  void Cancel();
  // Deletes a year after both questions. False when refused or not confirmed.
  bool DeleteYear(int year);
  // Leaving the screen: with changes asks "Do you want to save your changes?"; Yes saves,
  // No drops them, Cancel stays. True when the screen may close.
  bool CanClose();

  // The years "New Budget Year" offers: the fiscal years of the journal's dates and the
  // year after the last, so the coming year can be budgeted before it starts. Without
  // journal rows: the fiscal year after the books-closed date and the one after it.
  std::pair<int, int> NewYearRange();
  // The first and last fiscal year the journal has dates in; nullopt without dates.
  std::optional<std::pair<int, int>> JournalYears();
  // Checks the choices; false after telling why.
  bool ValidateNewYear(const NewBudgetYear& choice);
  // The confirmation text of the choices.
  std::string NewYearConfirmation(const NewBudgetYear& choice) const;
  // Validates, asks the confirmation, writes the year from its defaults (one write scope)
  // and loads it. False when refused or not confirmed.
  bool CreateYear(const NewBudgetYear& choice);

 private:
  struct Snapshot {
    Money total;
    std::array<Money, kMonths> months{};
  };
  std::vector<BudgetLine> AccountLines();
  int DbcrAdjust(int64_t objectCode) const;
  bool Refuse(std::string_view message);
  bool Locate(int64_t account);
  void WriteMonths(const std::array<Money, kMonths>& months);
  void RecomputeTotal();
  void TakeSnapshot();
  std::vector<BudgetLine> Defaults(const NewBudgetYear& choice);
  void WriteYear(int year, const std::vector<BudgetLine>& lines);

  company::CompanyServices& services_;
  store::MemTable grid_{"mdBudgets"};
  int year_ = 0;
  bool filling_ = false;
  std::vector<std::pair<int64_t, Snapshot>> snapshot_;
};

}  // namespace mb::budget
