#include "ui/common/field_text.h"

#include "ui/common/qt_prompts.h"

namespace mb::ui {

using store::FieldType;

QString FieldDisplayText(const store::Field& field, const Value& v) {
  if (v.IsEmpty()) return {};
  switch (field.Type()) {
    case FieldType::Money:
    case FieldType::Bcd:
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
      return ToQt(v.AsMoney().ToString());
    case FieldType::Date:
      return ToQt(v.AsDate().ToUs());
    default:
      return ToQt(v.AsString());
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
