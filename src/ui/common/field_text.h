// How a field's value reads in the widgets bound to it: the shown text (with the field's
// display format) and the text offered for editing, which SetText reads back unchanged.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "store/dataset.h"

namespace mb::ui {

// Money and BCD "1,234.56" (or the field's numeric mask), dates "mm/dd/yyyy" (or the
// field's date mask), booleans "True"/"False", everything else as its text.
QString FieldDisplayText(const store::Field& field, const Value& v);
// Plain text for an editor: amounts without separators ("1234.50"), dates "mm/dd/yyyy".
QString FieldEditText(const store::Field& field, const Value& v);
// Why text typed into an editor of the field cannot be stored, naming the field by
// `caption`, or nothing when it may go on to the field (whose own rules still apply):
//   text     not valid UTF-8, control characters (a memo allows line breaks and tabs),
//            more characters than the field holds;
//   date     not a date ("13/45/2025");
//   amounts  more than two decimals: money is entered in whole cents.
std::optional<std::string> TypedTextRefusal(const store::Field& field, std::string_view caption,
                                            std::string_view typed);
// Numbers are shown right-aligned.
bool FieldIsNumeric(const store::Field& field);
// A key value for item data of lists (integers as qlonglong, text as QString).
QVariant ToVariant(const Value& v);
Value FromVariant(const QVariant& v);

}  // namespace mb::ui
