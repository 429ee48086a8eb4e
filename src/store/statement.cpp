/*
 * Wraps one prepared SQLite statement with typed binding and typed reading. The constructor
 * prepares the SQL once with the persistent flag. When preparation fails it throws a StoreError
 * carrying the SQLite message and the SQL text. Values bind by name or 1-based position through
 * one switch over the Value kind: money goes in as its raw integer, and dates go in as ISO text or
 * NULL. Callers step the rows and read each column in its stored form with ColumnRaw, and
 * FromStored turns that into the field type the table defines. FieldTypeFromDecl and DeclForField
 * translate between declared column types and field types in both directions.
 */
#include "store/statement.h"

#include <cctype>

#include "core/errors.h"
#include "core/format.h"
#include "store/database.h"

namespace mb::store {

namespace {

// Dates and date-times are stored as ISO text; an empty one as NULL.
template <typename D>
int BindIsoOrNull(sqlite3_stmt* stmt, int position, const D& d) {
  // An empty date binds NULL rather than empty text, so the column later reads back as empty
  // through FromStored.
  if (d.IsEmpty()) return sqlite3_bind_null(stmt, position);
  const std::string s = d.ToIso();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because s is a local string
  // destroyed when this function returns.
  return sqlite3_bind_text(stmt, position, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

}  // namespace

// Doubles each embedded double quote and wraps the result in double quotes, so the name a"b
// becomes "a""b" and cannot end the identifier early.
std::string QuoteIdent(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

Statement::Statement(Database& db, std::string_view sql) : db_(db), sql_(sql) {
  if (!db.IsOpen()) throw StoreError("The database is not open");
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db.Raw(), sql_.c_str(), static_cast<int>(sql_.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt_, &tail);
  if (rc != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db.Raw());
    throw StoreError(Sprintf("%s\nin SQL: %s", msg, sql_), rc);
  }
  // SQLite reports success but yields no statement when the text holds no SQL, such as only
  // whitespace or a comment, so that case is caught separately.
  if (stmt_ == nullptr) throw StoreError("Empty SQL statement");
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

int Statement::ParameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

// A name without a prefix gets ':' put in front, so "Acct" is looked up as ":Acct", while "@Acct"
// and "$Acct" are looked up as given. An index of 0 means the statement has no such parameter, and
// nothing is bound.
bool Statement::BindIfPresent(std::string_view name, const Value& v) {
  if (name.empty()) return false;
  const bool prefixed = name[0] == ':' || name[0] == '@' || name[0] == '$';
  const std::string key = prefixed ? std::string(name) : ":" + std::string(name);
  const int idx = sqlite3_bind_parameter_index(stmt_, key.c_str());
  if (idx == 0) return false;
  Bind(idx, v);
  return true;
}

void Statement::Bind(std::string_view name, const Value& v) {
  if (!BindIfPresent(name, v))
    throw StoreError(Sprintf("Parameter '%s' not found in SQL: %s", std::string(name), sql_));
}

// Booleans bind as 1 or 0 and money as its raw integer. A failed bind goes to the database's
// ThrowError together with the SQLite return code.
void Statement::Bind(int position, const Value& v) {
  int rc = SQLITE_OK;
  switch (v.Kind()) {
    case ValueKind::Empty:
      rc = sqlite3_bind_null(stmt_, position);
      break;
    case ValueKind::Integer:
      rc = sqlite3_bind_int64(stmt_, position, *v.Get<int64_t>());
      break;
    case ValueKind::Money:
      rc = sqlite3_bind_int64(stmt_, position, v.Get<Money>()->Raw());
      break;
    case ValueKind::Float:
      rc = sqlite3_bind_double(stmt_, position, *v.Get<double>());
      break;
    case ValueKind::Boolean:
      rc = sqlite3_bind_int64(stmt_, position, *v.Get<bool>() ? 1 : 0);
      break;
    case ValueKind::Date:
      rc = BindIsoOrNull(stmt_, position, *v.Get<Date>());
      break;
    case ValueKind::DateTime:
      rc = BindIsoOrNull(stmt_, position, *v.Get<DateTime>());
      break;
    case ValueKind::Text: {
      const std::string& s = *v.Get<std::string>();
      rc = sqlite3_bind_text(stmt_, position, s.c_str(), static_cast<int>(s.size()),
                             SQLITE_TRANSIENT);
      break;
    }
    case ValueKind::Blob: {
      const auto& b = v.Get<Blob>()->bytes;
      rc = sqlite3_bind_blob(stmt_, position, b.data(), static_cast<int>(b.size()),
                             SQLITE_TRANSIENT);
      break;
    }
  }
  if (rc != SQLITE_OK) db_.ThrowError("bind", rc);
}

// The error message is read before sqlite3_reset so that it describes this step. The reset leaves
// the statement ready to run again after the throw.
bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const std::string msg = sqlite3_errmsg(db_.Raw());
  sqlite3_reset(stmt_);
  throw StoreError(msg, rc);
}

// Steps past every row without reading it, then takes the change count of the connection's most
// recent statement. The reset that follows also clears the bindings, so the next run starts with
// every parameter NULL.
int64_t Statement::Run() {
  while (Step()) {
  }
  const int64_t changes = sqlite3_changes64(db_.Raw());
  Reset();
  return changes;
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::ColumnName(int i) const {
  const char* n = sqlite3_column_name(stmt_, i);
  return n ? n : "";
}

// Empty for an expression or computed result column, because SQLite gives no declared type for
// those.
std::string Statement::ColumnDeclType(int i) const {
  const char* d = sqlite3_column_decltype(stmt_, i);
  return d ? d : "";
}

// Text is copied using its byte length, so embedded NUL bytes survive. NULL, and any other type,
// gives an empty Value.
Value Statement::ColumnRaw(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return Value(static_cast<int64_t>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      return Value(std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, i));
      const int n = sqlite3_column_bytes(stmt_, i);
      return Value(Blob{std::vector<unsigned char>(p, p + n)});
    }
    default:
      return Value();
  }
}

// An empty value stays empty for every field type. For money and BCD, a stored integer is taken as
// raw ten-thousandths (12345 becomes 1.2345), a stored float is rounded, and any other kind goes
// through AsMoney.
Value FromStored(const Value& raw, FieldType type) {
  if (raw.IsEmpty()) return raw;
  switch (type) {
    case FieldType::Money:
    case FieldType::Bcd:
      if (const int64_t* i = raw.Get<int64_t>()) return Value(Money::FromRaw(*i));
      if (const double* d = raw.Get<double>()) return Value(Money::RoundedFromDouble(*d));
      return Value(raw.AsMoney());
    case FieldType::Date:
      // An empty text date reads as an empty value instead of being converted.
      if (raw.Kind() == ValueKind::Text && raw.Get<std::string>()->empty()) return Value();
      return Value(raw.AsDate());
    case FieldType::DateTime:
      if (raw.Kind() == ValueKind::Text && raw.Get<std::string>()->empty()) return Value();
      return Value(raw.AsDateTime());
    default:
      return CoerceToField(raw, type);
  }
}

Value Statement::Column(int i, FieldType type) const { return FromStored(ColumnRaw(i), type); }

// The declaration is trimmed and upper-cased, and size is reset so that only character types
// report a width. For example, "varchar(15) " becomes "VARCHAR(15)", which gives Text, and atoi
// after the '(' gives 15. "DECIMAL(10,2)" gives Bcd with size 0. On false, type is left unchanged.
bool FieldTypeFromDecl(std::string_view declIn, FieldType& type, int& size) {
  const std::string decl = ToUpper(Trim(declIn));
  size = 0;
  auto starts = [&](std::string_view p) { return decl.rfind(p, 0) == 0; };
  auto width = [&]() {
    const size_t open = decl.find('(');
    if (open == std::string::npos) return 0;
    return std::atoi(decl.c_str() + open + 1);
  };
  if (decl.empty()) return false;
  if (starts("VARCHAR") || starts("CHAR") || starts("NVARCHAR")) {
    type = FieldType::Text;
    size = width();
  } else if (decl == "TEXT" || decl == "MEMO" || decl == "CLOB") {
    type = FieldType::Memo;
  } else if (starts("INTEGER") || decl == "INT" || decl == "BIGINT" || decl == "LONGINT") {
    type = FieldType::Integer;
  } else if (decl == "SMALLINT" || decl == "SHORT") {
    type = FieldType::Short;
  } else if (decl == "AUTOINC") {
    type = FieldType::AutoInc;
  } else if (decl == "MONEY" || decl == "CURRENCY") {
    type = FieldType::Money;
  } else if (decl == "BCD" || starts("DECIMAL") || starts("NUMERIC")) {
    type = FieldType::Bcd;
  } else if (decl == "REAL" || decl == "FLOAT" || decl == "DOUBLE") {
    type = FieldType::Float;
  } else if (decl == "DATE") {
    type = FieldType::Date;
  } else if (decl == "DATETIME" || decl == "TIMESTAMP") {
    type = FieldType::DateTime;
  } else if (decl == "BOOLEAN" || decl == "BOOL" || decl == "LOGICAL") {
    type = FieldType::Boolean;
  } else if (decl == "BLOB") {
    type = FieldType::Blob;
  } else {
    return false;
  }
  return true;
}

// An AutoInc field is declared INTEGER, so FieldTypeFromDecl reads that column back as Integer,
// not AutoInc.
std::string DeclForField(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Integer:
      return "INTEGER";
    case FieldType::Short:
      return "SMALLINT";
    case FieldType::AutoInc:
      return "INTEGER";
    case FieldType::Money:
      return "MONEY";
    case FieldType::Bcd:
      return "BCD";
    case FieldType::Float:
      return "REAL";
    case FieldType::Date:
      return "DATE";
    case FieldType::DateTime:
      return "DATETIME";
    case FieldType::Boolean:
      return "BOOLEAN";
    case FieldType::Text:
      // The width written for a text field comes from EffectiveWidth, the same width CheckWidths
      // enforces.
      return Sprintf("VARCHAR(%d)", EffectiveWidth(f));
    case FieldType::Memo:
      return "TEXT";
    case FieldType::Blob:
      return "BLOB";
  }
  // Reached only for a value outside the enumeration.
  return "TEXT";
}

}  // namespace mb::store
