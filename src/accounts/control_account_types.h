// The kinds of register an object code can control ("Bank", "Receivables", ...), kept in
// the user's settings so that further kinds can be registered beside the built-in four.
//
// Each type is a section under kControlAccountTypesKey holding its id in "DB_OID". The
// program writes the four built-in types at start-up; an object code stores the id in
// Segments."Controls Journal" (0 = none).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings.h"

namespace mb::accounts {

inline constexpr std::string_view kControlAccountTypesKey =
    "SOFTWARE\\Corvane\\Common\\ControlAccountTypes";

// Register ids of Segments."Controls Journal".
enum ControlRegister : int {
  kNoRegister = 0,
  kBankRegister = 1,
  kReceivablesRegister = 2,
  kPayablesRegister = 3,
  kInKindRegister = 4,
};

class ControlAccountTypes {
 public:
  explicit ControlAccountTypes(Registry& registry) : registry_(registry) {}

  // Writes "Bank" 1, "Receivables" 2, "Payables" 3 and "In Kind Transfer" 4.
  void WriteBuiltInTypes();
  // The id of a type name (case ignored), or -1 when it is not registered.
  int64_t IdOf(std::string_view typeName);
  void SetId(std::string_view typeName, int64_t id);
  // Every registered type with its id, sorted by name.
  std::vector<std::pair<std::string, int64_t>> List();
  // The name registered for an id, or "" when none.
  std::string NameOf(int64_t id);

 private:
  Registry& registry_;
};

}  // namespace mb::accounts
