// MemTable: an in-memory dataset, the datasets data modules bind to and reports fill.
//
// Fields are defined before Open. Rows keep the order they were posted in (Insert puts a
// row before the current one) until SortOn reorders them. A filter hides rows that fail a
// predicate; it is applied when set and on Refilter (a row posted while filtered stays
// visible until then).
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "store/dataset.h"

namespace mb::store {

struct SortOptions {
  bool descending = false;
  bool caseInsensitive = false;
};

class MemTable : public Dataset {
 public:
  explicit MemTable(std::string name = {});
  ~MemTable() override;

  // Definition; only while closed.
  Field& AddField(const FieldDef& def);
  Field& AddField(std::string name, FieldType type, int size = 0, bool required = false);
  // Copies the data fields of a table definition or another dataset.
  void DefineFrom(const TableDef& def);
  void CopyStructure(const Dataset& other);

  // Removes every row; the table stays open.
  void EmptyTable();
  // Appends a row through Append/Post (events run), setting the data fields in order.
  void AppendRecord(const std::vector<Value>& values);
  // Replaces the content with the rows of another dataset, matching fields by name.
  // No events run for the copied rows; calculated fields are computed.
  void LoadFrom(Dataset& source);

  int RecordCount() override;
  int RecNo() const override;
  // Moves to the 1-based visible row n (with scroll events); false when out of range.
  bool MoveTo(int recNo);

  // Values of visible rows without moving the cursor (grids and reports).
  const Value& ValueAt(int row, int field) const;
  // The current record's buffer while editing, the stored row otherwise.
  bool RowIsCurrent(int row) const;

  // Reorders the rows by the fields in fieldList ("A;B"); stable.
  void SortOn(std::string_view fieldList, SortOptions options = {});
  // Sorts with one option per field.
  void SortOn(const std::vector<std::pair<std::string, SortOptions>>& keys);

  using FilterFn = std::function<bool(Dataset&)>;
  void SetFilter(FilterFn predicate);
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }
  void Refilter();

  Value Lookup(std::string_view keyFieldList, const std::vector<Value>& values,
               std::string_view resultField) override;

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
  bool DoLocate(const std::vector<int>& fields, const std::vector<Value>& values,
                LocateOptions options) override;

 private:
  struct Row {
    int64_t id;
    Record values;
  };
  bool Load(int pos);
  bool PassesFilter(Row& r);
  void RebuildView(int64_t keepId);
  int ViewIndexOf(int64_t id) const;

  std::vector<std::unique_ptr<Row>> rows_;
  std::vector<Row*> view_;
  std::unordered_map<int64_t, Row*> byId_;
  int pos_ = -1;
  int64_t nextId_ = 1;
  FilterFn filter_;
  bool filtered_ = false;
};

}  // namespace mb::store
