/*
 * Turns field values into widget text and back. FieldDisplayText gives the shown form and
 * FieldEditText the plain form offered for editing, each chosen by the field's type.
 * TypedTextRefusal checks typed text before it may go on to the field. ToVariant and FromVariant
 * carry key values in list item data. Money and BCD share one branch in each switch, and an empty
 * value gives empty text in both text functions.
 */
#include "ui/common/field_text.h"

#include "core/format.h"
#include "core/text.h"
#include "ui/common/qt_prompts.h"

namespace mb::ui {

using store::FieldType;

QString FieldDisplayText(const store::Field& field, const Value& v) {
  if (v.IsEmpty()) return {};
  switch (field.Type()) {
    case FieldType::Money:
    case FieldType::Bcd:
      // A display format set on the field wins over the default thousands style.
      if (!field.displayFormat.empty())
        return ToQt(FormatMoneyMask(v.AsMoney(), field.displayFormat));
      return ToQt(v.AsMoney().Format(Money::Style::Thousands));
    case FieldType::Date:
      if (!field.displayFormat.empty()) return ToQt(v.AsDate().Format(field.displayFormat));
      return ToQt(v.AsDate().ToUs());
    default:
      return ToQt(v.AsString());
  }
}

QString FieldEditText(const store::Field& field, const Value& v) {
  if (v.IsEmpty()) return {};
  switch (field.Type()) {
    case FieldType::Money:
    case FieldType::Bcd:
      // No separators or mask here, so an editor starts from the plain amount.
      return ToQt(v.AsMoney().ToString());
    case FieldType::Date:
      return ToQt(v.AsDate().ToUs());
    default:
      return ToQt(v.AsString());
  }
}

std::optional<std::string> TypedTextRefusal(const store::Field& field, std::string_view caption,
                                            std::string_view typed) {
  // Text and memo fields get only the text checks: a text field is limited to the field's
  // effective width, and a memo (limit 0, memo kind) has no width limit. Both return here, before
  // the trimming below.
  switch (field.Type()) {
    case FieldType::Text:
      return CheckText(caption, typed, static_cast<size_t>(store::EffectiveWidth(field.Def())));
    case FieldType::Memo:
      return CheckText(caption, typed, 0, TextKind::kMemo);
    default:
      break;
  }
  // Other kinds pass the general text check first; text that is blank after trimming is let
  // through to the field.
  if (auto bad = CheckText(caption, typed)) return bad;
  const std::string trimmed = Trim(typed);
  if (trimmed.empty()) return std::nullopt;
  switch (field.Type()) {
    case FieldType::Date:
      if (!Date::Parse(trimmed))
        return Sprintf("%s: '%s' is not a valid date (mm/dd/yyyy).", std::string(caption), trimmed);
      return std::nullopt;
    case FieldType::Money:
    case FieldType::Bcd: {
      // Without a decimal point the data module may place one itself (automatic decimal
      // point); with one, what was typed is the amount.
      const size_t point = trimmed.find('.');
      if (point == std::string::npos) return std::nullopt;
      size_t end = point + 1;
      while (end < trimmed.size() && trimmed[end] >= '0' && trimmed[end] <= '9') ++end;
      std::string_view decimals(trimmed.data() + point + 1, end - point - 1);
      while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
      if (decimals.size() > 2)
        return Sprintf("%s can have at most two decimals (whole cents): '%s'.",
                       std::string(caption), trimmed);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

bool FieldIsNumeric(const store::Field& field) {
  switch (field.Type()) {
    case FieldType::Money:
    case FieldType::Bcd:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
      return true;
    default:
      return false;
  }
}

// Integers go as qlonglong and booleans as bool; every other kind, money and dates included, goes
// as its text.
QVariant ToVariant(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Empty:
      return {};
    case ValueKind::Integer:
      return QVariant::fromValue<qlonglong>(*v.Get<int64_t>());
    case ValueKind::Boolean:
      return QVariant(*v.Get<bool>());
    default:
      return QVariant(ToQt(v.AsString()));
  }
}

Value FromVariant(const QVariant& v) {
  // Invalid and null variants both become the empty value; the four integer types all become
  // int64_t.
  if (!v.isValid() || v.isNull()) return Value();
  switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return Value(static_cast<int64_t>(v.toLongLong()));
    case QMetaType::Bool:
      return Value(v.toBool());
    default:
      return Value(FromQt(v.toString()));
  }
}

}  // namespace mb::ui
