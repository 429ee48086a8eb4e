/*
 * Adds a payee typed on an entry screen as a new name, or rewrites a known payee's name row.
 * AddUpdateNames_Dispatch checks the texts first. For key 0 it then asks the user and calls
 * AddNewName; otherwise it updates the row by key. Database errors on either path are rethrown
 * wrapped with the method name.
 */
#include "names/update_name_info.h"

#include "core/errors.h"
#include "core/format.h"
#include "names/custom_name.h"
#include "names/names_text.h"

namespace mb::names {

// Stops at the first problem: a blank name, then the 100-character name field, then the address.
// Only that one problem is shown to the user.
bool TdmUpdateNameInfo::CheckTexts(const NameInfo& info) {
  std::optional<FieldProblem> p;
  if (Trim(info.name).empty()) p = FieldProblem{"Name", text::kNameRequired};
  if (!p) p = CheckField("Name", "Name", info.name, 100);
  if (!p) p = CheckAddress("Address", "Address", info.address);
  if (!p) return true;
  services_.GetPrompts().Information(p->message);
  return false;
}

int64_t TdmUpdateNameInfo::AddNewName(NameInfo& info) {
  try {
    store::Database& db = services_.CompanyDb();
    store::WriteScope w(db);
    TdmCustomName names(services_, static_cast<NameType>(info.nameType));
    // The key comes from TdmCustomName for the record's type and is also used as the number, so
    // key 57 is stored with number "57". An empty address is stored as a null value.
    const int64_t key = names.GetNextKey();
    const std::string number = std::to_string(key);
    db.Execute(
        "INSERT INTO \"qxName_V1\" (\"Pkey_Names\", \"Name\", \"Number\", \"Address\", "
        "\"Fkey_NameType\") VALUES (:k, :name, :number, :address, :type)",
        {{"k", Value(key)},
         {"name", Value(info.name)},
         {"number", Value(number)},
         {"address", info.address.empty() ? Value() : Value(info.address)},
         {"type", Value(info.nameType)}});
    w.Commit();
    info.key = key;
    info.number = number;
    return key;
  } catch (const std::exception& e) {
    RethrowWrapped(e, "AddNewName");
  }
}

bool TdmUpdateNameInfo::AddUpdateNames_Dispatch(NameInfo& info) {
  if (!CheckTexts(info)) return false;
  if (info.key == 0) {
    if (!services_.GetPrompts().YesNo(Sprintf(text::kAddAsOtherName, info.name))) return false;
    AddNewName(info);
    return true;
  }
  try {
    store::Database& db = services_.CompanyDb();
    store::WriteScope w(db);
    const int64_t changed = db.Execute(
        "UPDATE \"qxName_V1\" SET \"Name\" = :name, \"Address\" = :address, "
        "\"Fkey_NameType\" = :type WHERE \"Pkey_Names\" = :k",
        {{"k", Value(info.key)},
         {"name", Value(info.name)},
         {"address", info.address.empty() ? Value() : Value(info.address)},
         {"type", Value(info.nameType)}});
    // A count of zero means no row has that key. Throwing here inside the scope skips Commit.
    if (changed == 0) throw Error(Sprintf("Cannot find name %d", info.key));
    w.Commit();
    return true;
  } catch (const std::exception& e) {
    RethrowWrapped(e, "AddUpdateNames_Dispatch");
  }
}

}  // namespace mb::names
