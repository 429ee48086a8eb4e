/*
 * Converts name-type values to labels and back, gives the fixed description of each receivable
 * type, and parses and formats federal tax ids. A typed tax id is stored as nine digits by
 * ParseFedTaxId and shown again by FormatFedTaxId. Both pick their pattern from the indiv/corp
 * code, and only "C" selects the corporation form.
 */
#include "names/name_types.h"

#include "core/errors.h"
#include "core/format.h"

namespace mb::names {

namespace {

struct TypeLabel {
  NameType type;
  std::string_view label;
};
constexpr TypeLabel kLabels[] = {{kOtherName, "Other"},
                                 {kVendorName, "Vendor"},
                                 {kClientName, "Client"},
                                 {kEmployeeName, "Employee"},
                                 {kDonorName, "Donor"}};

// Entries are kept in receivable-type order so that Of can index by type minus one.
const std::array<TReceivableTypeInfo, 4> kInfo{{{rtRec, 'R', "Regular", "Reg"},
                                                {rtEdu, 'E', "Education", "Edu"},
                                                {rtCandM, 'C', "Customer", "Cust"},
                                                {rtMedi, 'M', "Medicare", "Med"}}};

// Pattern '9' accepts any ASCII digit, and every other pattern character must match exactly with
// equal lengths. So "12-3456789" matches "99-9999999", but "12-345678" does not.
bool Matches(std::string_view text, std::string_view pattern) {
  // pattern: '9' a digit, '-' a hyphen
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i]) return false;
  }
  return true;
}

std::string DigitsOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

}  // namespace

std::string NameTypeLabel(int64_t type) {
  for (const auto& l : kLabels)
    if (l.type == type) return std::string(l.label);
  return {};
}

std::optional<NameType> NameTypeOfLabel(std::string_view label) {
  const std::string t = Trim(label);
  for (const auto& l : kLabels)
    if (EqualsNoCase(t, l.label)) return l.type;
  return std::nullopt;
}

// Any type outside 1 to 4 throws, including rtInvalid (0). For example, type 3 returns kInfo[2],
// the Customer entry.
const TReceivableTypeInfo& TReceivableTypeInfo::Of(int type) {
  if (type < rtRec || type > rtMedi) throw Error("Unknow RecvType");
  return kInfo[static_cast<size_t>(type - 1)];
}

bool IsNineDigits(std::string_view text) { return Matches(text, "999999999"); }

bool ParseFedTaxId(std::string_view typed, std::string_view indivCorp, std::string& digits,
                   std::string& message) {
  const std::string t = Trim(typed);
  const bool corporation = indivCorp == "C";
  // An entry box shows its hyphens before anything is typed: that is no tax id.
  if (t.find_first_not_of("- ") == std::string::npos) {
    digits.clear();
    return true;
  }
  // Nine bare digits are accepted for either kind. A hyphenated entry must follow the kind's own
  // pattern, so an individual who types "12-3456789" is refused with the individual message.
  if (IsNineDigits(t) || Matches(t, corporation ? "99-9999999" : "999-99-9999")) {
    digits = DigitsOnly(t);
    return true;
  }
  message = corporation ? "Federal Tax ID must be entered as 99-9999999 for a corporation."
                        : "Federal Tax ID must be entered as 999-99-9999 for an individual.";
  return false;
}

std::string FormatFedTaxId(std::string_view stored, std::string_view indivCorp) {
  if (!IsNineDigits(stored)) return std::string(stored);
  const std::string s(stored);
  // For example, "123456789" becomes "12-3456789" for "C" and "123-45-6789" for any other code,
  // including "I" or an empty one.
  if (indivCorp == "C") return s.substr(0, 2) + "-" + s.substr(2);
  return s.substr(0, 3) + "-" + s.substr(3, 2) + "-" + s.substr(5);
}

}  // namespace mb::names
