// The automatic decimal point of amount entry: with the switch on, an amount typed without a
// point is read in cents ("12345" stores 123.45); with a point it stands as typed. Entry
// modules and names modules each have their own switch in the registry, read at every entry.
#pragma once

#include <string_view>

#include "core/money.h"
#include "core/settings.h"
#include "store/dataset.h"

namespace mb::journal {

enum class AmountEntryKind {
  EntryModule,  // "Software\Corvane\MirabookAccounting" / UserPreferences / DecimalPreference
  NamesModule,  // "Mirabook" / MirabookDetails / Decimal; "-" only in first place
};

// Whether the switch of the kind of module is on.
bool AutoDecimalOn(Registry& registry, AmountEntryKind kind);

// The amount the typed text stands for: only "-", "." and digits are kept (an empty result
// is 0); with autoDecimal and no ".", the number is divided by 100. Throws mb::Error naming
// the text when what is left is not a number ("1.2.3").
Money AmountFromTypedText(std::string_view typed, bool autoDecimal, AmountEntryKind kind);

// Money and BCD fields take the rule.
bool TakesAmountEntryRule(const store::Field& field);

// Stores typed text in a money or BCD field: the dataset goes into edit state when it is not
// editing, and the field receives the amount; the switch is read from the registry now.
void EnterAmountText(store::Field& field, std::string_view typed, Registry& registry,
                     AmountEntryKind kind);

}  // namespace mb::journal
