// A prepared SQLite statement with typed binding and column reading.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "core/value.h"
#include "store/field_def.h"

namespace mb::store {

class Database;

class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds by name (":name", with or without the colon) or 1-based position.
  // Throws when the statement has no such parameter.
  void Bind(std::string_view name, const Value& v);
  void Bind(int position, const Value& v);
  // Binds only when the statement has the parameter.
  bool BindIfPresent(std::string_view name, const Value& v);
  int ParameterCount() const;

  // Steps once; true when a row is ready.
  bool Step();
  // Runs to completion; returns the number of rows changed.
  int64_t Run();
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int i) const;
  // The declared type of a result column that reads a table column directly, else "".
  std::string ColumnDeclType(int i) const;
  // The column in its stored form: integer, float, text, blob or empty.
  Value ColumnRaw(int i) const;
  // The column converted to a field type (money as ten-thousandths, dates from ISO text).
  Value Column(int i, FieldType type) const;
  int64_t ColumnInt(int i) const { return sqlite3_column_int64(stmt_, i); }

  const std::string& Sql() const { return sql_; }
  sqlite3_stmt* Raw() { return stmt_; }

 private:
  Database& db_;
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Maps a declared column type to a field type ("VARCHAR(15)" -> Text of width 15).
// Returns false for an unknown or missing type.
bool FieldTypeFromDecl(std::string_view decl, FieldType& type, int& size);
// The declared type written for a field.
std::string DeclForField(const FieldDef& f);
// Converts a stored value to a field type.
Value FromStored(const Value& raw, FieldType type);

}  // namespace mb::store
