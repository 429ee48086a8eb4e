// How report values become text: numeric masks for money and numbers, date and time
// masks, booleans and text patterns.
#pragma once

#include <string>
#include <string_view>

#include "core/date.h"
#include "core/value.h"

namespace mb::reports {

// Formats a value with a mask (see Element::format). Without a mask: money ",0.00",
// integers plainly, dates "mm/dd/yyyy", date-times "mm/dd/yyyy hh:mm am/pm", booleans
// "True"/"False", text as it is. An empty value gives "".
std::string FormatValue(const Value& value, std::string_view mask);

// Date and time masks: "yyyy", "yy", "mmmm" (January), "mmm" (Jan), "mm", "m", "dddd"
// (Monday), "ddd" (Mon), "dd", "d", "hh", "h", "nn" or "mm"/"m" right after an hour
// (minutes), "ss", "s", "am/pm" (also "AM/PM", "a/p"), text in quotes copied as it is; any
// other character is copied. With "am/pm" the hour runs 1 to 12.
std::string FormatDateTimeMask(DateTime when, std::string_view mask);

// A value written plainly for data files: money "-1234.50" (two to four decimals), dates
// "mm/dd/yyyy", date-times "mm/dd/yyyy hh:mm:ss", booleans "True"/"False".
std::string PlainText(const Value& value);

// True for values printed as numbers (money, integers, floats).
bool IsNumeric(const Value& value);

}  // namespace mb::reports
