/*
 * Turns the text typed into an amount field into a Money value and stores it. AutoDecimalOn reads
 * the per-module switch, AmountFromTypedText filters and parses the text, and EnterAmountText
 * chains the two and writes the result into the field.
 */
#include "journal/auto_decimal.h"

#include <string>

#include "core/errors.h"
#include "core/format.h"

namespace mb::journal {

bool AutoDecimalOn(Registry& registry, AmountEntryKind kind) {
  if (kind == AmountEntryKind::EntryModule)
    return registry.ReadBool(reg::kPreferencesKey, "UserPreferences", "DecimalPreference", false);
  return registry.ReadBool(reg::kMirabookKey, "MirabookDetails", "Decimal", false);
}

Money AmountFromTypedText(std::string_view typed, bool autoDecimal, AmountEntryKind kind) {
  std::string kept;
  for (char c : typed) {
    const bool digit = c >= '0' && c <= '9';
    if (digit || c == '.') {
      kept += c;
    } else if (c == '-') {
      // Entry modules keep every minus sign, so a later one reaches Money::Parse. Names modules
      // keep it only before any digit or point: "12-3" becomes "123".
      if (kind == AmountEntryKind::EntryModule || kept.empty()) kept += c;
    }
  }
  // Text with nothing kept, such as "abc" or a lone "-", gives zero instead of a parse error.
  if (kept.empty() || kept == "-") return Money();
  const auto amount = Money::Parse(kept);
  if (!amount) throw Error(Sprintf("'%s' is not a valid amount", std::string(typed)));
  // The point test uses the filtered text, so "1,234" becomes "1234" and, with the switch on,
  // 12.34.
  if (autoDecimal && kept.find('.') == std::string::npos) return amount->MulDiv(1, 100);
  return *amount;
}

bool TakesAmountEntryRule(const store::Field& field) {
  return field.Type() == store::FieldType::Money || field.Type() == store::FieldType::Bcd;
}

void EnterAmountText(store::Field& field, std::string_view typed, Registry& registry,
                     AmountEntryKind kind) {
  const Money amount = AmountFromTypedText(typed, AutoDecimalOn(registry, kind), kind);
  store::Dataset& ds = field.Owner();
  // The field is written only after the dataset is put in edit state, which it may not be when the
  // text arrives.
  if (!ds.Editing()) ds.Edit();
  field.Set(Value(amount));
}

}  // namespace mb::journal
