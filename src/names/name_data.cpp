#include "names/name_data.h"

#include "core/format.h"
#include "names/names_text.h"
#include "store/statement.h"

namespace mb::names {

TdmNameData::TdmNameData(company::CompanyServices& services) : TdmCustomName(services, kOtherName) {
  list_.AddField("Number", store::FieldType::Text, 12);
  list_.AddField("Name", store::FieldType::Text, 100);
  list_.AddField("Telephone", store::FieldType::Text, 20);
  list_.AddField("Contact", store::FieldType::Text, 45);
  list_.AddField("Pkey_Names", store::FieldType::Integer);
  list_.Open();
}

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
  r.nameType = kOtherName;
  store::WriteScope w(Books());
  if (auto p = Check(r)) return Refuse(std::move(*p));
  NameRecord saved = r;
  WriteName(saved);
  w.Commit();
  r = std::move(saved);
  if (listLoaded_) Refresh();
  return true;
}

bool TdmNameData::Delete(int64_t key) {
  Prompts& prompts = services_.GetPrompts();
  auto r = LoadName(key);
  if (!r) {
    prompts.Information(text::kNameNotFound);
    return false;
  }
  if (NameHasJournalRows(key)) {
    prompts.Information(text::kNameHasActivity);
    return false;
  }
  if (!prompts.YesNo(Sprintf(text::kDeleteName, r->name))) return false;
  if (!DeleteName(key)) {
    prompts.Information(text::kNameHasActivity);
    return false;
  }
  if (list_.LocateKey(key)) list_.Delete();
  return true;
}

void TdmNameData::Refresh() {
  listLoaded_ = true;
  const int64_t current = list_.CurrentKey();
  list_.DisableControls();
  list_.EmptyTable();
  store::Statement s(Books(),
                     "SELECT \"Number\", \"Name\", \"Telephone\", \"Contact\", \"Pkey_Names\" "
                     "FROM \"qxName_V1\" WHERE \"Fkey_NameType\" = 0 ORDER BY \"Name\"");
  while (s.Step())
    list_.AppendRecord({Value(s.ColumnRaw(0).AsString()), Value(s.ColumnRaw(1).AsString()),
                        Value(s.ColumnRaw(2).AsString()), Value(s.ColumnRaw(3).AsString()),
                        Value(s.ColumnInt(4))});
  list_.SortBy(list_.SortField());
  if (current == 0 || !list_.LocateKey(current)) list_.First();
  list_.EnableControls();
}

}  // namespace mb::names
