/*
 * Checks and normalises text typed for qxSysInfo fields, using each text field's schema width as
 * its limit. Phone, fax and federal ID fields keep only their digits.
 */
#include "company/company_text.h"

#include "core/format.h"
#include "core/text.h"
#include "store/field_def.h"
#include "store/schema.h"

namespace mb::company {

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/' || c == '+';
}

// 0 for an unknown or non-text field, which the digit check treats as no limit.
int Width(std::string_view field) {
  const store::FieldDef* f = schema::SysInfo().FindField(field);
  return f && f->type == store::FieldType::Text ? store::EffectiveWidth(*f) : 0;
}

}  // namespace

bool HoldsDigitsOnly(std::string_view field) {
  return EqualsNoCase(field, "Phone Number") || EqualsNoCase(field, "Fax Number") ||
         EqualsNoCase(field, "Federal ID Number");
}

int TypingWidth(std::string_view field) {
  const int width = Width(field);
  // Digit-only fields get half their width again for separators: a width of 10 allows 15 typed
  // characters.
  return HoldsDigitsOnly(field) ? width + width / 2 : width;
}

std::optional<std::string> ReadCompanyText(std::string_view field, std::string_view caption,
                                           std::string_view typed, std::string& value) {
  const int width = Width(field);
  if (auto bad = CheckText(caption, typed)) return bad;
  std::string text = Trim(typed);
  // "(555) 123-4567" becomes "5551234567", ten digits, while a letter is refused. On any refusal
  // value is left untouched and the message is returned.
  if (HoldsDigitsOnly(field)) {
    std::string digits;
    for (char c : text) {
      if (c >= '0' && c <= '9') {
        digits += c;
      } else if (!IsSeparator(c)) {
        return Sprintf("%s may hold only digits (separators such as \"-\" are left out).",
                       std::string(caption));
      }
    }
    if (width > 0 && static_cast<int>(digits.size()) > width)
      return Sprintf("%s can have at most %d digits.", std::string(caption), width);
    value = std::move(digits);
    return std::nullopt;
  }
  if (auto bad = CheckText(caption, text, static_cast<size_t>(width))) return bad;
  value = std::move(text);
  return std::nullopt;
}

}  // namespace mb::company
