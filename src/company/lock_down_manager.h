// Accounts locked down against further entry (the opening-balance accounts), kept in the
// company's version file, section "LockedDownAccounts", key = the account handle.
#pragma once

#include <cstdint>
#include <filesystem>

namespace mb::company {

class TLockDownManager {
 public:
  explicit TLockDownManager(std::filesystem::path companyDirectory);
  // Read afresh at every call: another running copy may have locked it meanwhile.
  bool IsLockedDown(int64_t accountHandle) const;
  // Records the lock; like every write to the version file, only when the file exists.
  // Returns whether it was written.
  bool LockDown(int64_t accountHandle);

 private:
  std::filesystem::path file_;
};

}  // namespace mb::company
