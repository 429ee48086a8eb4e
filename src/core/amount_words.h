// The amount of a check in words, as the check forms print it: "One thousand, Two hundred
// Thirty Four and 50/100" followed by ten asterisks, so nothing can be written after it.
#pragma once

#include <cstdint>
#include <string>

#include "core/money.h"

namespace mb {

// The largest whole number NumberInWords can write.
inline constexpr int64_t kLargestNumberInWords = 999'999'999;

// The words of 0 .. 999,999,999 ("" for 0); throws Error "Can't express more than
// 999,999,999 in words" above that (and for a negative number).
std::string NumberInWords(int64_t n);

// The amount rounded to cents: the words of its dollars, " and ", the cents as two digits,
// "/100", the first letter in capitals and ten asterisks.
std::string AmountInWords(Money amount);

}  // namespace mb
