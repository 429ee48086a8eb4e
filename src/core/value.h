// Value: one field value of a table row or dataset record.
//
// A tagged variant over the stored kinds: empty (NULL), integer, money, float, date,
// date-time, boolean, text and blob. The As... readers convert the way the screens expect
// (an empty value reads as 0, "", false or the empty date).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date.h"
#include "core/money.h"

namespace mb {

struct Blob {
  std::vector<unsigned char> bytes;
  bool operator==(const Blob&) const = default;
};

enum class ValueKind { Empty, Integer, Money, Float, Date, DateTime, Boolean, Text, Blob };

class Value {
 public:
  Value() = default;
  Value(int v) : v_(int64_t{v}) {}
  Value(int64_t v) : v_(v) {}
  Value(Money v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(Date v) : v_(v) {}
  Value(DateTime v) : v_(v) {}
  Value(bool v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(Blob v) : v_(std::move(v)) {}

  ValueKind Kind() const { return static_cast<ValueKind>(v_.index()); }
  bool IsEmpty() const { return v_.index() == 0; }

  // Conversions. Text is parsed where that makes sense and throws mb::Error when it cannot
  // be read; an empty value gives the zero of the kind.
  int64_t AsInteger() const;
  // An integer reads as whole units; a float is rounded to the nearest ten-thousandth.
  Money AsMoney() const;
  double AsDouble() const;
  Date AsDate() const;
  DateTime AsDateTime() const;
  bool AsBool() const;
  // Display text: money "1234.50", dates "mm/dd/yyyy", booleans "True"/"False".
  std::string AsString() const;
  const Blob& AsBlob() const;

  // Orders values for sorting and index searches: empty first, numbers by value (integers,
  // money and floats compare with each other), text by bytes or without regard to case.
  static int Compare(const Value& a, const Value& b, bool caseInsensitive = false);
  bool operator==(const Value& other) const { return Compare(*this, other) == 0 && sameKind(other); }

  template <typename T>
  const T* Get() const { return std::get_if<T>(&v_); }

 private:
  bool sameKind(const Value& o) const;
  std::variant<std::monostate, int64_t, Money, double, Date, DateTime, bool, std::string, Blob> v_;
};

}  // namespace mb
