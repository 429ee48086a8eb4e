// The texts of the budget screens, used exactly as the bookkeeper sees them.
#pragma once

#include <string_view>

namespace mb::budget::messages {

inline constexpr std::string_view kCaption = "Budget";
inline constexpr std::string_view kNewYearCaption = "New Budget Year";
inline constexpr std::string_view kPrintCaption = "Monthly Budget Spreadsheet";

inline constexpr std::string_view kNothingToDelete = "There are no budget records to delete.";
// DeleteYear appends the year to this text, and asks kConfirmDeleteAgain only after a yes.
inline constexpr std::string_view kConfirmDelete =
    "Are you sure you want to delete the budget for the year: ";
inline constexpr std::string_view kConfirmDeleteAgain =
    "Are you absolutely sure?  You won't be able to recover the data once it's deleted!";
inline constexpr std::string_view kSaveChanges = "Do you want to save your changes?";

// ValidateNewYear fills this with the lowest and highest year that NewYearRange allows.
inline constexpr std::string_view kYearRange = "Year must be between %d and %d";
inline constexpr std::string_view kAlreadyCreated = "You have already created a budget for %d";
inline constexpr std::string_view kChoosePastFiscalYear = "Choose Past Fiscal Year:";
inline constexpr std::string_view kChoosePastBudgetYear = "Choose Past Budget Year:";

// NewYearConfirmation joins these texts in order. It starts with kConfirmNew and the year, then
// adds either kWithNo and kNoBeginningValues, or kStartingWith, the source kind and the source
// year followed by kNoChange or an increase or decrease with kOfDefaults. kStartingWith begins
// with a space because it follows the year directly.
inline constexpr std::string_view kConfirmNew = "You have chosen to create a new budget for ";
inline constexpr std::string_view kWithNo = "with no";
inline constexpr std::string_view kNoBeginningValues =
    "beginning values.  You will enter the budget amounts yourself.";
inline constexpr std::string_view kStartingWith = " starting with ";
inline constexpr std::string_view kActualAmountsFor = "the actual amounts for ";
inline constexpr std::string_view kBudgetAmountsFor = "the budget amounts for ";
inline constexpr std::string_view kNoChange = "no change of the default values.";
inline constexpr std::string_view kIncreaseOf = "an increase of ";
inline constexpr std::string_view kDecreaseOf = "a decrease of ";
// This is appended after the percentage by concatenation, not passed to Sprintf, so its % sign is
// literal.
inline constexpr std::string_view kOfDefaults = "% of the default values.";
inline constexpr std::string_view kInactiveNote =
    "NOTE:  Inactive G/L accounts will not be created as part of this budget.";

// Filters of the spreadsheet print.
inline constexpr std::string_view kFromAcct = "From Acct:";
inline constexpr std::string_view kThroughAcct = "Through Acct:";
inline constexpr std::string_view kForObjectCode = "For Object Code:";
inline constexpr std::string_view kUseAcctFilter = "Use Acct Filter:";
inline constexpr std::string_view kOnlyWithAmounts =
    "Print only those accounts that have at least one monthly amount.";
// WriteBudgetCsv writes this as the first cell of the totals row. ImportBudgetCsv skips a row
// whose trimmed first cell equals it exactly, so a change here affects both.
inline constexpr std::string_view kGrandTotals = "Grand Totals:";
inline constexpr std::string_view kFileCreated = "The file: %s has been created.";

// Our own refusals of bad input; each names the field.
inline constexpr std::string_view kNotAnAmount = "%s: \"%s\" is not an amount.";
// The %s is the caption of the field or the title of the month.
inline constexpr std::string_view kAmountTooLarge =
    "%s: an amount must lie between -99,999,999,999.99 and 99,999,999,999.99.";
// SetAmount and SetMonths fill the %s with the account's handle written as a number.
inline constexpr std::string_view kNoSuchAccount =
    "Account: %s is not an active revenue or expense account.";
inline constexpr std::string_view kNoYearLoaded = "Year: no budget year is open.";
// SetAmount and SetAmountText pass the month 1-based, so index 12 shows as 13.
inline constexpr std::string_view kBadMonth = "Month: %s is not a month of the budget year.";
// ValidateNewYear fills this with the percentage in plain format.
inline constexpr std::string_view kBadPercentage =
    "Percentage: \"%s\" must be a number from 0 to 1,000.";
inline constexpr std::string_view kBadDecrease = "Percentage: a decrease cannot exceed 100%.";
inline constexpr std::string_view kNoPastBudget =
    "Choose Past Budget Year: there is no budget for %d.";
// The three numbers are the chosen year and the first and last fiscal years of the journal, both 0
// when there is no journal.
inline constexpr std::string_view kNoPastActuals =
    "Choose Past Fiscal Year: %d must be a fiscal year between %d and %d.";

}  // namespace mb::budget::messages
