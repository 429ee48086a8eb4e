// Query: an SQL select with named parameters whose rows are read like a table, and
// statements without a result.
//
// Parameters are written ":name" in the SQL and given with SetParam; values are always
// bound, never pasted into the text. Result columns that read a table column directly have
// that column's type (money, dates...). An expression column such as SUM("Amount") has no
// declared type: declare it with SetFieldType("Total", FieldType::Money), or its integers
// read as plain integers (for money: ten-thousandths).
//
// The rows stream from the store: moving forward is cheap; moving back re-runs the query.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "store/database.h"
#include "store/dataset.h"

namespace mb::store {

class Query : public Dataset {
 public:
  explicit Query(Database& db, std::string sql = {});
  ~Query() override;

  void SetSql(std::string sql);
  const std::string& Sql() const { return sql_; }
  Query& SetParam(std::string_view name, const Value& v);
  void ClearParams() { params_.clear(); }
  void SetFieldType(std::string_view column, FieldType type);

  // Runs the SQL as a statement without a result; returns the rows changed.
  int64_t ExecSql();

  int RecordCount() override;
  int RecNo() const override { return hasRow_ ? pos_ + 1 : -1; }
  bool ReadOnlyDataset() const override { return true; }

 protected:
  void DoOpen() override;
  void DoClose() override;
  bool DoFirst() override;
  bool DoLast() override;
  bool DoNext() override;
  bool DoPrior() override;
  void DoPost(bool inserting, const Bookmark& insertBefore) override;
  bool DoDelete() override;
  Bookmark DoGetBookmark() const override;
  bool DoGotoBookmark(const Bookmark& b) override;

 private:
  void Restart();
  bool StepRow();
  void LoadColumns();
  bool MoveTo(int pos);
  void BindAll(Statement& s);

  Database& db_;
  std::string sql_;
  Params params_;
  std::map<std::string, FieldType> declared_;  // lower-case column name -> type
  std::unique_ptr<Statement> own_;
  Statement* stmt_ = nullptr;
  Statement* cached_ = nullptr;
  std::vector<bool> typed_;
  int pos_ = -1;
  bool hasRow_ = false;
  bool started_ = false;
  bool exhausted_ = false;
};

}  // namespace mb::store
