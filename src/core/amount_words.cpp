/*
 * Spells numbers up to 999,999,999 in three-digit groups and builds check amounts from them.
 * NumberInWords peels off groups by dividing by 1000, words each with GroupWords and its scale,
 * and puts higher groups in front, joined by commas; AmountInWords then appends the cents as
 * digits.
 */
#include "core/amount_words.h"

#include <array>
#include <string_view>

#include "core/errors.h"

namespace mb {

namespace {

constexpr std::array<std::string_view, 10> kUnits{"",     "One", "Two",   "Three", "Four",
                                                  "Five", "Six", "Seven", "Eight", "Nine"};
constexpr std::array<std::string_view, 10> kTens{"",      "Ten",   "Twenty",  "Thirty", "Forty",
                                                 "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
constexpr std::array<std::string_view, 9> kTeens{"Eleven",    "Twelve",   "Thirteen",
                                                 "Fourteen",  "Fifteen",  "Sixteen",
                                                 "Seventeen", "Eighteen", "Nineteen"};

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// 0 .. 999.
std::string GroupWords(int g) {
  std::string text;
  const int rest = g % 100;
  // Ten is not a teen: it takes kTens[1] with an empty unit and Trimmed drops the trailing blank;
  // 40 likewise gives Forty.
  if (rest >= 11 && rest <= 19) {
    text = kTeens[rest - 11];
  } else {
    text = Trimmed(std::string(kTens[rest / 10]) + " " + std::string(kUnits[rest % 10]));
  }
  // 305 gives Three hundred Five; 100 gives One hundred.
  if (g >= 100) text = Trimmed(std::string(kUnits[g / 100]) + " hundred " + text);
  return text;
}

}  // namespace

std::string NumberInWords(int64_t n) {
  if (n < 0 || n > kLargestNumberInWords)
    throw Error("Can't express more than 999,999,999 in words");
  constexpr std::array<std::string_view, 3> kScales{"", " thousand", " million"};
  std::string text;
  for (size_t i = 0; i < kScales.size() && n > 0; ++i, n /= 1000) {
    const int group = static_cast<int>(n % 1000);
    // A zero group adds nothing, so 1,000,034 gives One million, Thirty Four; the loop stops once
    // n reaches 0, so 0 gives empty text.
    if (group == 0) continue;
    const std::string words = GroupWords(group) + std::string(kScales[i]);
    text = Trimmed(text.empty() ? words : words + ", " + text);
  }
  return text;
}

std::string AmountInWords(Money amount) {
  const int64_t cents = amount.Cents();
  // Amounts above the limit throw from NumberInWords with the same message.
  if (cents < 0) throw Error("Can't express more than 999,999,999 in words");
  std::string text = NumberInWords(cents / 100) + " and ";
  // The cents are written as two digits, so 1234.05 ends in 05/100.
  const int c = static_cast<int>(cents % 100);
  text += static_cast<char>('0' + c / 10);
  text += static_cast<char>('0' + c % 10);
  text += "/100";
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text + "**********";
}

}  // namespace mb
