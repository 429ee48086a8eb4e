// Table: a cursor over one stored table, in the order of a chosen index.
//
// The cursor never loads the table: each move asks the store for the rows after (or
// before) the current row's index key, a few dozen at a time, and drops what it read ahead
// as soon as anything in the database changes. Ranges and key searches run as SQL on the
// index's columns. Posting writes one row with bound parameters; text wider than its
// field is refused before anything is written.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"
#include "store/dataset.h"

namespace mb::store {

class Table : public Dataset {
 public:
  Table(Database& db, std::string_view tableName);
  ~Table() override;

  // The name as given (without ".db"), or as stored once opened.
  const std::string& TableName() const { return tableName_; }
  Database& Db() const;
  bool Exists() const;

  // Opens the table for restructuring inside an ExclusiveScope on its database (throws
  // without one). The scope, not the table, decides whether the work is kept.
  void OpenExclusive();
  bool Exclusive() const { return exclusive_; }
  // Fields and indexes as stored (valid once opened).
  const TableDef& Definition() const { return def_; }

  // Chooses the index by name ("" = primary) or by its fields ("A;B"). Without a primary
  // index the rows come in the order they were written.
  void SetIndexName(std::string_view name);
  void SetIndexFieldNames(std::string_view fieldList);
  const IndexDef& CurrentIndex() const { return index_; }

  // Finds the first row whose leading index fields equal the values; false leaves the
  // cursor where it was.
  bool FindKey(const std::vector<Value>& key);
  // Moves to the first row whose index key is at or after the values.
  bool FindNearest(const std::vector<Value>& key);
  // Restricts the rows to index keys between start and end (leading fields, inclusive)
  // and moves to the first of them.
  void SetRange(const std::vector<Value>& start, const std::vector<Value>& end);
  void CancelRange();
  bool HasRange() const { return !rangeStart_.empty() || !rangeEnd_.empty(); }

  // Re-reads the current row from the store.
  void Refresh();
  // Forces posted rows to disk.
  void FlushBuffers();
  // Rebuilds the table with a new definition keeping its rows; the table must be open
  // exclusively.
  void Restructure(const TableDef& newDef);
  // Deletes every row (within the range when one is set).
  void EmptyTable();

  int RecordCount() override;

  // Called by the database when it is destroyed.
  void DatabaseGone() { db_ = nullptr; }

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
  Value PrepareFieldValue(const Field& f, const Value& v) override;

 private:
  struct OrderCol {
    std::string name;  // empty for rowid
    int defIndex = -1;
    bool nocase = false;
  };
  struct RowData {
    int64_t rowid = 0;
    Record values;  // data fields in definition order
  };

  void ApplyIndex(const IndexDef& idx);
  std::string SelectList() const;
  std::string ColExpr(const OrderCol& c) const;
  std::string OrderBy(bool forward) const;
  // Appends the range condition; params are appended in order (positional '?').
  void RangeSql(std::string& where, std::vector<Value>& params) const;
  void AfterSql(const std::vector<Value>& key, bool forward, std::string& where,
                std::vector<Value>& params) const;
  std::vector<Value> KeyOf(const RowData& r) const;
  std::vector<RowData> Fetch(const std::string& where, const std::vector<Value>& params,
                             bool forward, int limit);
  bool LoadRow(const RowData& r);
  bool LoadByRowid(int64_t rowid);
  bool Step(bool forward);
  void DropReadAhead() { ahead_.clear(); }
  std::string QuotedName() const;
  void CheckWidths() const;
  int64_t RunCached(const std::string& sql, const std::vector<Value>& params);

  Database* db_;
  std::string tableName_;
  TableDef def_;
  IndexDef index_;
  std::string indexName_;       // requested index name
  std::string indexFieldList_;  // requested index fields
  std::vector<OrderCol> order_;
  std::vector<int> fieldOfDef_;  // dataset field index of each definition field
  std::vector<Value> rangeStart_, rangeEnd_;
  bool exclusive_ = false;

  RowData cur_;
  bool hasCur_ = false;
  std::deque<RowData> ahead_;
  int64_t aheadStamp_ = 0;
};

}  // namespace mb::store
