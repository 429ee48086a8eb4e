// One company's row of qxSysInfo, read into plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/date.h"
#include "store/database.h"

namespace mb::accounts {

struct CompanyRow {
  int64_t handle = 0;  // Pkey_Company
  std::string name;    // Company Name
  std::string subDirectory;
  int fiscalStartMonth = 1;
  Date booksClosed;               // Books Closed Date
  DateTime dateLastBooksClosed;   // DateLastBooksClosed
  // Class starts in the order current assets, fixed assets, other assets, current
  // liabilities, long-term liabilities, net assets, income, expense (0 when empty).
  int64_t classStart[8] = {};
  bool classStartEmpty = true;  // CurrentAssets is empty
  int64_t netAssetClosing = 0;  // NetAssetClsAccnt
  int64_t undepositedFunds = 0;
  int64_t dueToDueFrom = 0;
  int sizes[6] = {};                // fund, cost centres 1-3, object code, sub account
  std::string costCenterNames[3];   // Cost Center 1..3 Name
  bool lockChanges = false;
  bool lockOpeningBalances = false;

  // The books-closed date the posting engine works from: DateLastBooksClosed when set,
  // else Books Closed Date.
  Date PostingLockDate() const;
};

// Reads the row with the given handle; nullopt when there is none (or no table).
std::optional<CompanyRow> LoadCompanyRow(store::Database& system, int64_t handle);
// The field names of the eight class starts, in class order.
extern const char* const kClassStartFields[8];
// The field names of the six segment sizes, in level order.
extern const char* const kSizeFields[6];

}  // namespace mb::accounts
