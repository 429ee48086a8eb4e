/*
 * Keeps the designator list in memory, sorted by name with case ignored. Reload reads it from the
 * company directory's file, and Save rewrites the whole file after each new name that Add inserts.
 */
#include "accounts/account_designators.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "core/format.h"

namespace mb::accounts {

AccountDesignators::AccountDesignators(std::filesystem::path companyDirectory)
    : path_(std::move(companyDirectory) / kDesignatorsFile) {
  Reload();
}

void AccountDesignators::Reload() {
  items_.clear();
  std::ifstream in(path_);
  // Only a file that cannot be opened gives the SALARIES default; an empty file gives an empty
  // list.
  if (!in) {
    items_.emplace_back("SALARIES", 1);
    return;
  }
  std::string line;
  // Lines are skipped when they lack "=", have an empty name or number, or have a number with
  // trailing text ("12a"). For repeated names (case ignored), the first line wins.
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = Trim(line.substr(0, eq));
    const std::string number = Trim(line.substr(eq + 1));
    if (name.empty() || number.empty()) continue;
    int64_t n = 0;
    try {
      size_t used = 0;
      n = std::stoll(number, &used);
      if (used != number.size()) continue;
    } catch (const std::exception&) {
      continue;
    }
    if (!NumberOf(name)) items_.emplace_back(name, n);
  }
  std::sort(items_.begin(), items_.end(),
            [](const auto& a, const auto& b) { return ToUpper(a.first) < ToUpper(b.first); });
}

std::optional<int64_t> AccountDesignators::NumberOf(std::string_view name) const {
  for (const auto& [n, number] : items_)
    if (EqualsNoCase(n, name)) return number;
  return std::nullopt;
}

std::string AccountDesignators::NameOf(int64_t number) const {
  for (const auto& [n, value] : items_)
    if (value == number) return n;
  return {};
}

std::string AccountDesignators::CheckName(std::string_view name) {
  const std::string trimmed = Trim(name);
  if (trimmed.empty()) return "An account designator needs a name.";
  for (char c : trimmed)
    if (c == '=' || static_cast<unsigned char>(c) < 0x20)
      return "An account designator name cannot contain \"=\" or control characters.";
  return {};
}

// A new name gets the highest number plus one: with SALARIES=1 and RENT=4 it gets 5, so gaps are
// never reused. An empty list starts at 1.
int64_t AccountDesignators::Add(std::string_view name) {
  const std::string problem = CheckName(name);
  if (!problem.empty()) throw Error(problem);
  const std::string trimmed = Trim(name);
  if (auto existing = NumberOf(trimmed)) return *existing;
  int64_t highest = 0;
  for (const auto& [n, number] : items_) highest = std::max(highest, number);
  items_.emplace_back(trimmed, highest + 1);
  std::sort(items_.begin(), items_.end(),
            [](const auto& a, const auto& b) { return ToUpper(a.first) < ToUpper(b.first); });
  Save();
  return highest + 1;
}

void AccountDesignators::Save() const {
  std::ostringstream text;
  for (const auto& [n, number] : items_) text << Sprintf("%s=%d", n, number) << "\n";
  // Writing to a ".tmp" file and renaming it over the target means a failed write leaves the old
  // file in place. The inner scope closes the stream before the rename.
  const std::filesystem::path tmp = path_.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << text.str();
    if (!out) throw Error(Sprintf("Cannot write %s", path_.string()));
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path_, ec);
  if (ec) throw Error(Sprintf("Cannot write %s: %s", path_.string(), ec.message()));
}

}  // namespace mb::accounts
