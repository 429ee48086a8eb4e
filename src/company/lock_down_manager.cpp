/*
 * Keeps one true-or-false flag per account handle in the LockedDownAccounts section of qxavc.vcf
 * under the company directory, opening a new IniFile on every call so nothing is cached between
 * calls.
 */
#include "company/lock_down_manager.h"

#include <string>

#include "core/ini_file.h"

namespace mb::company {

namespace {
constexpr const char* kSection = "LockedDownAccounts";
}

TLockDownManager::TLockDownManager(std::filesystem::path companyDirectory)
    : file_(std::move(companyDirectory) / "qxavc.vcf") {}

bool TLockDownManager::IsLockedDown(int64_t accountHandle) const {
  IniFile ini(file_, IniFile::WritePolicy::OnlyIfFileExists);
  // A handle with no entry reads as false.
  return ini.ReadBool(kSection, std::to_string(accountHandle), false);
}

bool TLockDownManager::LockDown(int64_t accountHandle) {
  IniFile ini(file_, IniFile::WritePolicy::OnlyIfFileExists);
  return ini.WriteBool(kSection, std::to_string(accountHandle), true);
}

}  // namespace mb::company
