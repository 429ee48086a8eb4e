// Payees created or changed from an entry screen (TdmUpdateNameInfo): a check or receipt
// whose payee is typed in adds it as an other name; a changed address is written back to
// the payee's name row.
#pragma once

#include <cstdint>
#include <string>

#include "company/company_services.h"

namespace mb::names {

struct NameInfo {
  int64_t key = 0;  // 0: a payee not in the names yet
  std::string number;
  std::string name;
  std::string address;
  int64_t nameType = 0;
};

class TdmUpdateNameInfo {
 public:
  explicit TdmUpdateNameInfo(company::CompanyServices& services) : services_(services) {}

  // A new payee (key 0) is added as an other name after the user agrees; a known one gets
  // the record's name, address and type. False when the user declined or a text was
  // refused (with its message); nothing is stored then.
  bool AddUpdateNames_Dispatch(NameInfo& info);
  // Appends the name with a new key; sets the record's key and number (the key in decimal).
  int64_t AddNewName(NameInfo& info);

 private:
  bool CheckTexts(const NameInfo& info);
  company::CompanyServices& services_;
};

}  // namespace mb::names
