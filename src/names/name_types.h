// The kinds of names (vendor, client, other, ...), the four receivable types of a client
// and the federal tax id forms of a vendor.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mb::names {

// Fkey_NameType of qxName_V1.
enum NameType : int {
  kOtherName = 0,
  kVendorName = 1,
  kClientName = 2,
  kEmployeeName = 4,
  kDonorName = 10,
};

// "Other", "Vendor", "Client", "Employee", "Donor"; "" for any other value.
std::string NameTypeLabel(int64_t type);
// The type of a label (case ignored), or nullopt.
std::optional<NameType> NameTypeOfLabel(std::string_view label);

// The pseudo accounts that opening balances of names are posted against.
inline constexpr int64_t kVendorOpeningAccount = 909999996;  // debit of vendor opening rows
inline constexpr int64_t kClientOpeningAccount = 909999995;  // credit of client opening rows

// Receivable types, in their order (TReceivableTypes); 0 is "Invalid".
enum TReceivableType : int { rtInvalid = 0, rtRec = 1, rtEdu = 2, rtCandM = 3, rtMedi = 4 };
inline constexpr std::array<TReceivableType, 4> kReceivableTypes{rtRec, rtEdu, rtCandM, rtMedi};

// Names and client-table fields of one receivable type.
struct TReceivableTypeInfo {
  // Throws "Unknow RecvType" for a type outside the four.
  static const TReceivableTypeInfo& Of(int type);
  TReceivableType type;
  char code;                // 'R', 'E', 'C', 'M'
  std::string_view name;    // "Regular", "Education", "Customer", "Medicare"
  std::string_view suffix;  // "Reg", "Edu", "Cust", "Med"
  std::string AccountField() const { return "FKey_AccountNumber_" + std::string(suffix); }
  std::string OpeningBalanceField() const { return "OpeningBalance_" + std::string(suffix); }
};
// 0-based slot of a type in a client's arrays (type 1 -> 0).
inline size_t Slot(TReceivableType t) { return static_cast<size_t>(t) - 1; }

// Federal tax ids are stored as nine digits. A corporation ("C") enters its employer number
// as 99-9999999, an individual ("I") as 999-99-9999; nine digits without hyphens are taken
// for either. Sets `digits` (empty for an empty entry) or, returning false, `message`.
bool ParseFedTaxId(std::string_view typed, std::string_view indivCorp, std::string& digits,
                   std::string& message);
// The stored digits in the entry form of the kind; other text is returned as it is.
std::string FormatFedTaxId(std::string_view stored, std::string_view indivCorp);
// True for exactly nine ASCII digits.
bool IsNineDigits(std::string_view text);

}  // namespace mb::names
