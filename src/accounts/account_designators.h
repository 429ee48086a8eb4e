// Account designators: named kinds of expense ("SALARIES") that cost allocations can pick
// expense object codes by. The list lives in "AccountDesignators.cfg" in the company
// directory, one "NAME=number" line each, sorted by name; an expense object code stores
// its designator's number in Segments."Allocate Salaries".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mb::accounts {

inline constexpr std::string_view kDesignatorsFile = "AccountDesignators.cfg";

class AccountDesignators {
 public:
  // Reads the file of the company directory; a missing file gives "SALARIES=1".
  explicit AccountDesignators(std::filesystem::path companyDirectory);

  void Reload();
  // Sorted by name.
  const std::vector<std::pair<std::string, int64_t>>& Items() const { return items_; }
  // The number of a name (case ignored), or nullopt.
  std::optional<int64_t> NumberOf(std::string_view name) const;
  // The name of a number, or "".
  std::string NameOf(int64_t number) const;
  // Why a name cannot be a designator, or "" when it can (names are one line of text
  // without "=").
  static std::string CheckName(std::string_view name);
  // Adds a name with the highest number in use plus 1, writes the file and returns the
  // number; a name already listed returns its number. Throws mb::Error on a bad name or
  // when the file cannot be written.
  int64_t Add(std::string_view name);

 private:
  void Save() const;
  std::filesystem::path path_;
  std::vector<std::pair<std::string, int64_t>> items_;
};

}  // namespace mb::accounts
