/*
 * Keeps names of type kOtherName, which have only the qxName_V1 row. Check validates a record, and
 * Save runs Check and writes the row inside one write scope. Delete passes through the base's
 * ConfirmAndDelete with the other-name messages. Refresh loads the list, and Save reloads it only
 * after Refresh has loaded it once.
 */
#include "names/name_data.h"

#include "core/format.h"
#include "names/names_text.h"
#include "store/statement.h"

namespace mb::names {

TdmNameData::TdmNameData(company::CompanyServices& services) : TdmCustomName(services, kOtherName) {
  list_.AddNameFields(false);
  list_.Open();
}

// The number is checked for duplicates only on a new record or a changed number, so an unchanged
// number that collides is accepted. A stored key must still load.
std::optional<FieldProblem> TdmNameData::Check(const NameRecord& r) {
  if (Trim(r.name).empty()) return FieldProblem{"Name", text::kNameRequired};
  if (r.key < 0) return FieldProblem{"Fkey_Names", text::kInvalidLink};
  if (auto p = CheckNameText(r)) return p;
  if (auto p = CheckDefaultAccount(r)) return p;
  std::optional<NameRecord> stored;
  if (r.key != 0) {
    stored = LoadName(r.key);
    if (!stored) return FieldProblem{"Fkey_Names", text::kNameNotFound};
  }
  if ((!stored || stored->number != r.number) && NumberInUse(kOtherName, r.number, r.key))
    return FieldProblem{"Number", text::kDuplicateNumber};
  return std::nullopt;
}

bool TdmNameData::Save(NameRecord& r) {
  // The type is forced before Check, and the write scope is opened first, so a refusal leaves the
  // scope without Commit.
  r.nameType = kOtherName;
  store::WriteScope w(Books());
  if (auto p = Check(r)) return Refuse(std::move(*p));
  NameRecord saved = r;
  WriteName(saved);
  w.Commit();
  // r takes the written copy only after Commit.
  r = std::move(saved);
  if (listLoaded_) Refresh();
  return true;
}

bool TdmNameData::Delete(int64_t key) {
  return ConfirmAndDelete(
      key,
      {.notFound = text::kNameNotFound,
       .activityFirst = text::kNameHasActivity,
       .confirm = text::kDeleteName,
       .refused = text::kNameHasActivity},
      [this](int64_t k) { return DeleteName(k); }, list_);
}

void TdmNameData::Refresh() {
  listLoaded_ = true;
  list_.Reload([this] {
    // The literal 0 selects the type-0 names, and the column order matches the list's fields.
    store::Statement s(Books(),
                       "SELECT \"Number\", \"Name\", \"Telephone\", \"Contact\", \"Pkey_Names\" "
                       "FROM \"qxName_V1\" WHERE \"Fkey_NameType\" = 0 ORDER BY \"Name\"");
    while (s.Step())
      list_.AppendRecord({Value(s.ColumnRaw(0).AsString()), Value(s.ColumnRaw(1).AsString()),
                          Value(s.ColumnRaw(2).AsString()), Value(s.ColumnRaw(3).AsString()),
                          Value(s.ColumnInt(4))});
  });
}

}  // namespace mb::names
