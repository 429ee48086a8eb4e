// The other-names module (TdmNameData): payees and payers of type 0 that are neither
// vendors nor clients. They have only the qxName_V1 row.
#pragma once

#include "names/custom_name.h"

namespace mb::names {

class TdmNameData : public TdmCustomName {
 public:
  explicit TdmNameData(company::CompanyServices& services);

  static NameRecord NewName() { return {}; }
  std::optional<NameRecord> Load(int64_t key) { return LoadName(key); }
  std::optional<FieldProblem> Check(const NameRecord& r);
  // Checks and saves the name row in one write scope.
  bool Save(NameRecord& r);
  // The list's Delete: refuses a name with activity, asks, deletes.
  bool Delete(int64_t key);

  // Number, Name, Telephone, Contact, Pkey_Names.
  NameList& List() { return list_; }
  void Refresh();

 private:
  NameList list_{"Names"};
  bool listLoaded_ = false;
};

}  // namespace mb::names
