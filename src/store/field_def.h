// Field, index and table definitions, shared by stored tables and in-memory datasets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace mb::store {

enum class FieldType {
  Integer,  // 32-bit signed in the books; held as 64-bit
  Short,    // short integer
  AutoInc,  // auto-increment integer; gets its value on post
  Money,    // exact ten-thousandths
  Bcd,      // decimal number, exact ten-thousandths
  Float,    // floating value
  Date,
  DateTime,
  Boolean,
  Text,  // fixed-width text; Size is the width in characters
  Memo,  // text of any length
  Blob,
};

struct FieldDef {
  std::string name;
  FieldType type = FieldType::Integer;
  int size = 0;  // width of a Text field; a Text field without width is 20 characters wide
  bool required = false;
};

struct IndexDef {
  std::string name;                 // "" for the primary index
  std::vector<std::string> fields;  // in key order
  bool primary = false;
  bool unique = false;
  bool caseInsensitive = false;
  // An order a cursor may ask for that has no index in the file: the store serves it with
  // an ordered read (SQL ORDER BY) and never builds it.
  bool orderOnly = false;
};

struct TableDef {
  std::string name;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;

  const FieldDef* FindField(std::string_view fieldName) const;
  const IndexDef* FindIndex(std::string_view indexName) const;
};

const char* FieldTypeName(FieldType t);
// The width a Text field really has (20 when none is given).
int EffectiveWidth(const FieldDef& f);
// Converts a value to the kind a field of the given type holds; throws mb::Error when the
// value cannot be read as that type. Empty stays empty.
Value CoerceToField(const Value& v, FieldType type);
// Splits "A;B;C" into names.
std::vector<std::string> SplitFieldList(std::string_view list);

}  // namespace mb::store
