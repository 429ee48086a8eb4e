// Handles of stored things as types of their own.
//
// Every stored thing is known by an integer handle: a transaction by `Key_Transaction`, an
// account by `KAccountNumber`, a journal row (entry) by `Pkey_Journal`, a name by its name
// key, a user by the row id of the security tables. Inside a module and in stored rows they
// are plain integers; where a handle crosses from one module to another it travels as one
// of these types, so that passing an account where a transaction is expected does not
// compile. 0 means none, as in the books.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace mb {

template <typename Tag>
class Handle {
 public:
  constexpr Handle() = default;
  constexpr explicit Handle(int64_t value) : value_(value) {}

  constexpr int64_t Value() const { return value_; }
  constexpr bool IsNone() const { return value_ == 0; }
  constexpr explicit operator bool() const { return value_ != 0; }

  constexpr auto operator<=>(const Handle&) const = default;  // NOLINT(modernize-use-nullptr)

 private:
  int64_t value_ = 0;
};

using TransactionHandle = Handle<struct TransactionTag>;  // Key_Transaction
using EntryHandle = Handle<struct EntryTag>;              // Pkey_Journal
using AccountHandle = Handle<struct AccountTag>;          // KAccountNumber
using NameHandle = Handle<struct NameTag>;                // Pkey_Name
using UserHandle = Handle<struct UserTag>;                // a user of the security tables

}  // namespace mb

template <typename Tag>
struct std::hash<mb::Handle<Tag>> {
  size_t operator()(const mb::Handle<Tag>& h) const noexcept {
    return std::hash<int64_t>()(h.Value());
  }
};
