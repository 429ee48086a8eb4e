/*
 * Looks up a table definition's fields and indexes by name, ignoring case, names field types,
 * gives a Text field its width, converts values to the kind a field type holds, and splits
 * semicolon-separated field lists. The lookups return pointers into the TableDef's own vectors, so
 * a pointer stays valid only while that vector is not resized.
 */
#include "store/field_def.h"

#include "core/errors.h"
#include "core/format.h"

namespace mb::store {

const FieldDef* TableDef::FindField(std::string_view fieldName) const {
  // This is a linear scan and the first case-insensitive match wins, so of two names that differ
  // only in case, the earlier one is returned.
  for (const auto& f : fields)
    if (EqualsNoCase(f.name, fieldName)) return &f;
  return nullptr;
}

const IndexDef* TableDef::FindIndex(std::string_view indexName) const {
  for (const auto& i : indexes)
    if (EqualsNoCase(i.name, indexName)) return &i;
  return nullptr;
}

const char* FieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Integer:
      return "integer";
    case FieldType::Short:
      return "short";
    case FieldType::AutoInc:
      return "auto-increment";
    case FieldType::Money:
      return "money";
    case FieldType::Bcd:
      return "BCD";
    case FieldType::Float:
      return "float";
    case FieldType::Date:
      return "date";
    case FieldType::DateTime:
      return "date-time";
    case FieldType::Boolean:
      return "boolean";
    case FieldType::Text:
      return "text";
    case FieldType::Memo:
      return "memo";
    case FieldType::Blob:
      return "blob";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer.
  return "?";
}

// A size of 0 or below falls back to 20: size 0 and size -1 both give 20, and size 8 gives 8.
int EffectiveWidth(const FieldDef& f) { return f.size > 0 ? f.size : 20; }

Value CoerceToField(const Value& v, FieldType type) {
  // Empty stays empty for every type, so a cleared field stays null instead of becoming 0 or empty
  // text.
  if (v.IsEmpty()) return v;
  switch (type) {
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
      // Each case returns the value unchanged when it already has the target kind, and otherwise
      // converts it through the Value accessor, which may throw.
      if (v.Kind() == ValueKind::Integer) return v;
      return Value(v.AsInteger());
    case FieldType::Money:
    case FieldType::Bcd:
      if (v.Kind() == ValueKind::Money) return v;
      return Value(v.AsMoney());
    case FieldType::Float:
      if (v.Kind() == ValueKind::Float) return v;
      return Value(v.AsDouble());
    case FieldType::Date:
      if (v.Kind() == ValueKind::Date) return v;
      return Value(v.AsDate());
    case FieldType::DateTime:
      if (v.Kind() == ValueKind::DateTime) return v;
      return Value(v.AsDateTime());
    case FieldType::Boolean:
      if (v.Kind() == ValueKind::Boolean) return v;
      return Value(v.AsBool());
    case FieldType::Text:
    case FieldType::Memo:
      if (v.Kind() == ValueKind::Text) return v;
      return Value(v.AsString());
    case FieldType::Blob:
      if (v.Kind() == ValueKind::Blob) return v;
      {
        // A non-blob value becomes a blob holding the bytes of its text form, one element per
        // byte.
        const std::string s = v.AsString();
        return Value(Blob{std::vector<unsigned char>(s.begin(), s.end())});
      }
  }
  return v;
}

std::vector<std::string> SplitFieldList(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  // The test is <= so the piece after the last semicolon is read too. For "A; ;B;": "A", then " "
  // (trimmed to nothing and skipped), then "B", then the empty tail. The result is {A, B}, and an
  // empty list gives no names.
  while (start <= list.size()) {
    size_t semi = list.find(';', start);
    if (semi == std::string_view::npos) semi = list.size();
    std::string name = Trim(list.substr(start, semi - start));
    if (!name.empty()) out.push_back(name);
    start = semi + 1;
  }
  return out;
}

}  // namespace mb::store
