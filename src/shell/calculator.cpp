/*
 * Implements an immediate-execution calculator. The typed number is kept as text in entry_, a
 * running result in accumulator_, and the waiting operator in pending_. startNewEntry_ makes the
 * next digit replace what is shown, and typed_ records whether a new operand was entered since the
 * last operator. A non-empty error_ freezes arithmetic until a digit, a point, Clear or ClearEntry
 * resets the state. Key maps characters onto the handlers.
 */
#include "shell/calculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mb::shell {

std::string FormatCalculatorNumber(long double v) {
  if (v == 0) return "0";  // also turns -0 into 0
  char buf[64];
  // %.15Lg limits the display to 15 significant digits and drops trailing zeros, switching to
  // exponent form for very large or small values.
  std::snprintf(buf, sizeof buf, "%.15Lg", v);
  return buf;
}

bool Calculator::Key(char key) {
  if (key >= '0' && key <= '9') {
    Digit(key - '0');
  } else {
    switch (key) {
      case '.':
      case ',':
        Point();
        break;
      case '+':
      case '-':
      case '*':
      case '/':
        Operator(key);
        break;
      case '=':
      case '\r':
      case '\n':
        Equals();
        break;
      case '%':
        Percent();
        break;
      case 'n':
        Negate();
        break;
      case 'C':
      case 'c':
      // 27 is the Escape key, which behaves like Clear.
      case 27:
        Clear();
        break;
      case 'E':
        ClearEntry();
        break;
      case '\b':
        Backspace();
        break;
      default:
        return false;
    }
  }
  return true;
}

// Parses the entry text. Forms such as "5." and "-0" read as ordinary numbers.
long double Calculator::EntryValue() const { return std::strtold(entry_.c_str(), nullptr); }

void Calculator::ShowValue(long double v) {
  entry_ = FormatCalculatorNumber(v);
  startNewEntry_ = true;
}

void Calculator::Digit(int digit) {
  if (HasError()) Clear();
  if (startNewEntry_) {
    entry_ = "0";
    startNewEntry_ = false;
  }
  // The entry is capped at 20 characters, and further digits are ignored.
  if (entry_.size() >= 20) return;
  // A lone zero is replaced rather than extended, so typing 0 then 7 shows "7", and "-0" then 7
  // shows "-7".
  if (entry_ == "0")
    entry_ = std::to_string(digit);
  else if (entry_ == "-0")
    entry_ = "-" + std::to_string(digit);
  else
    entry_ += static_cast<char>('0' + digit);
  typed_ = true;
}

void Calculator::Point() {
  if (HasError()) Clear();
  if (startNewEntry_) {
    entry_ = "0";
    startNewEntry_ = false;
  }
  // A second point is ignored, so the entry keeps at most one.
  if (entry_.find('.') == std::string::npos) entry_ += '.';
  typed_ = true;
}

// With no pending operator the right operand simply becomes the result. A result on error leaves
// accumulator_ unchanged.
bool Calculator::Apply(long double rhs) {
  long double r = accumulator_;
  switch (pending_) {
    case '+':
      r = accumulator_ + rhs;
      break;
    case '-':
      r = accumulator_ - rhs;
      break;
    case '*':
      r = accumulator_ * rhs;
      break;
    case '/':
      if (rhs == 0) {
        error_ = "Cannot divide by zero";
        return false;
      }
      r = accumulator_ / rhs;
      break;
    default:
      r = rhs;
      break;
  }
  if (!std::isfinite(r)) {
    error_ = "Overflow";
    return false;
  }
  accumulator_ = r;
  return true;
}

void Calculator::Operator(char op) {
  if (HasError()) return;
  // Chained operators evaluate left to right. For example, "2 + 3 *" applies the + once 3 is typed
  // and shows 5. Pressing a second operator without typing only replaces pending_.
  if (pending_ && typed_) {
    if (!Apply(EntryValue())) return;
  } else if (!pending_) {
    accumulator_ = EntryValue();
  }
  pending_ = op;
  typed_ = false;
  ShowValue(accumulator_);
}

void Calculator::Equals() {
  if (HasError() || !pending_) {
    startNewEntry_ = true;
    return;
  }
  // "5 + =" adds the shown number to itself.
  const long double rhs = typed_ ? EntryValue() : accumulator_;
  if (!Apply(rhs)) return;
  pending_ = 0;
  typed_ = false;
  ShowValue(accumulator_);
}

void Calculator::Percent() {
  if (HasError()) return;
  // With an operation pending, the percent is taken of the accumulator, so "200 + 10 %" shows 20.
  // Setting typed_ makes that value the next operand.
  const long double v = pending_ ? accumulator_ * EntryValue() / 100 : EntryValue() / 100;
  entry_ = FormatCalculatorNumber(v);
  typed_ = true;
  startNewEntry_ = true;
}

void Calculator::Negate() {
  if (HasError()) return;
  // "0" is left unsigned; any other entry toggles its leading minus.
  if (entry_ == "0") return;
  entry_ = entry_[0] == '-' ? entry_.substr(1) : "-" + entry_;
  typed_ = true;
}

void Calculator::Clear() {
  entry_ = "0";
  accumulator_ = 0;
  pending_ = 0;
  startNewEntry_ = true;
  typed_ = false;
  error_.clear();
}

void Calculator::ClearEntry() {
  if (HasError()) {
    Clear();
    return;
  }
  entry_ = "0";
  startNewEntry_ = false;
  typed_ = false;
}

void Calculator::Backspace() {
  // After a result or an operator the shown number cannot be edited. Backspacing the last digit,
  // or the digit of "-5", leaves "0".
  if (HasError() || startNewEntry_) return;
  entry_.pop_back();
  if (entry_.empty() || entry_ == "-") entry_ = "0";
}

std::string Calculator::Display() const { return HasError() ? error_ : entry_; }

}  // namespace mb::shell
