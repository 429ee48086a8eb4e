// What may be stored in the text fields of a company's qxSysInfo row (name, address,
// phone and tax numbers), as typed in the setup wizard or on Company Information.
//
// Phone, fax and federal tax numbers are kept as digits only: "503-555-0100" is stored as
// "5035550100" and "93-1234567" as "931234567", so the usual separators never cost a digit
// of the field's width. Every other text is kept as typed, trimmed. A value that still does
// not fit, or holds control characters, is refused with a message naming the field; nothing
// is ever cut short.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mb::company {

// The field holds digits only (separators are dropped when it is typed).
bool HoldsDigitsOnly(std::string_view field);

// Characters a box for the field lets the user type: the field's width, with room for
// separators in a digits-only field.
int TypingWidth(std::string_view field);

// Reads `typed` as the value of the company field `field` (named `caption` in messages).
// Returns the refusal message, or nothing with `value` set to what is to be stored.
std::optional<std::string> ReadCompanyText(std::string_view field, std::string_view caption,
                                           std::string_view typed, std::string& value);

}  // namespace mb::company
