// The pop-up calculator's arithmetic: an immediate-execution calculator with the four
// operations, percent, sign change, clear, clear entry and backspace.
#pragma once

#include <string>

namespace mb::shell {

class Calculator {
 public:
  // Feeds one key: '0'-'9', '.', '+', '-', '*', '/', '=' (or Enter '\r'), '%', 'n' (sign),
  // 'C' (clear), 'E' (clear entry), '\b' (backspace). Returns false for any other key.
  bool Key(char key);

  void Digit(int digit);
  void Point();
  void Operator(char op);
  void Equals();
  void Percent();
  void Negate();
  void Clear();
  void ClearEntry();
  void Backspace();

  // What the display shows.
  std::string Display() const;
  bool HasError() const { return !error_.empty(); }

 private:
  long double EntryValue() const;
  bool Apply(long double rhs);
  void ShowValue(long double v);

  std::string entry_ = "0";
  long double accumulator_ = 0;
  char pending_ = 0;
  bool startNewEntry_ = true;
  bool typed_ = false;  // an entry was typed since the last operator
  std::string error_;
};

// A number as the calculator shows it: up to 15 significant digits, no trailing zeros.
std::string FormatCalculatorNumber(long double v);

}  // namespace mb::shell
