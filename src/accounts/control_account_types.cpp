/*
 * Stores control-register types as sections under kControlAccountTypesKey in the Registry, each
 * with its id under kIdValue. List reads every section, and IdOf and NameOf both search its
 * result, so each lookup re-reads the registry.
 */
#include "accounts/control_account_types.h"

#include <algorithm>

#include "core/format.h"

namespace mb::accounts {

namespace {
constexpr std::string_view kIdValue = "DB_OID";
}  // namespace

void ControlAccountTypes::WriteBuiltInTypes() {
  SetId("Bank", kBankRegister);
  SetId("Receivables", kReceivablesRegister);
  SetId("Payables", kPayablesRegister);
  SetId("In Kind Transfer", kInKindRegister);
}

int64_t ControlAccountTypes::IdOf(std::string_view typeName) {
  for (const auto& [name, id] : List())
    if (EqualsNoCase(name, typeName)) return id;
  return -1;
}

void ControlAccountTypes::SetId(std::string_view typeName, int64_t id) {
  registry_.WriteInteger(kControlAccountTypesKey, typeName, kIdValue, id);
}

std::vector<std::pair<std::string, int64_t>> ControlAccountTypes::List() {
  std::vector<std::pair<std::string, int64_t>> out;
  for (const auto& name : registry_.SubSections(kControlAccountTypesKey)) {
    const int64_t id = registry_.ReadInteger(kControlAccountTypesKey, name, kIdValue, -1);
    // A section without a readable id reads as -1 and is left out.
    if (id >= 0) out.emplace_back(name, id);
  }
  // Names are compared upper-cased, so letter case does not change the order.
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return ToUpper(a.first) < ToUpper(b.first); });
  return out;
}

std::string ControlAccountTypes::NameOf(int64_t id) {
  // When two names share an id, the first in name order is returned.
  for (const auto& [name, typeId] : List())
    if (typeId == id) return name;
  return {};
}

}  // namespace mb::accounts
