// Bringing an older company up to date. Runs every time a company is opened, before any
// module uses its tables. Each step first looks whether it is needed, so running them
// again changes nothing; a step that changed stored data is recorded in qxUpgradeLog.
#pragma once

#include <string>
#include <string_view>

#include "core/ini_file.h"
#include "core/prompts.h"
#include "store/database.h"

namespace mb::store {

// Compares dotted version numbers ("1.0.1.314" < "1.0.2"); missing parts count as 0 and
// an empty text is below every version.
int CompareVersions(std::string_view a, std::string_view b);

struct UpgradeContext {
  Database& company;
  Database& system;
  IniFile& versionFile;  // the company's "qxavc.vcf"
  Prompts& prompts;
  std::string programVersion;
};

// Field widths, DefaultAccount, AccountNumberIdx, the journal's wide class and back-link
// indexes, the journal's index set and its period balances, in that order.
void RunSchemaUpgrades(UpgradeContext& ctx);
// The "BooksClose" step tied to the version file: adds qxSysInfo.DateLastBooksClosed to a
// system database that lacks it.
void RunBooksCloseUpgrade(UpgradeContext& ctx);
// True when the named step was recorded as applied to this company.
bool UpgradeApplied(Database& company, std::string_view step);

}  // namespace mb::store
