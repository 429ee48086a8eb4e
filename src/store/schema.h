// The tables of the books: every field in order with its type and width, every key and
// index. The system database holds qxSysInfo; the company database every other table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"
#include "store/field_def.h"

namespace mb::schema {

// Table names.
inline constexpr std::string_view kSysInfo = "qxSysInfo";
inline constexpr std::string_view kHKeys = "DB_HKEYS";
inline constexpr std::string_view kRefStore = "RefStore";
inline constexpr std::string_view kSegments = "Segments";
inline constexpr std::string_view kReceivableType = "qxReceivableType";
inline constexpr std::string_view kCoa = "qxCOAInfo_V1";
inline constexpr std::string_view kJournal = "qxJournal_V1";
inline constexpr std::string_view kJournalClassIdx = "HKey_JournalClass";
inline constexpr std::string_view kJournalBackLinkIdx = "FKey_Trans";
// Debit and credit totals of every account and month (Month yyyymm, 0 for undated rows).
inline constexpr std::string_view kPeriodBalance = "JournalPeriodBalance";
inline constexpr std::string_view kTransInfo = "qxJournalTransInfo_V1";
inline constexpr std::string_view kCheckInfo = "qxCheckInfo_V1";
inline constexpr std::string_view kGenJrnlInfo = "qxGenJrnlInfo_V1";
inline constexpr std::string_view kRecurring = "qxRecurring";
inline constexpr std::string_view kBillInfo = "BillInfo_V1";
inline constexpr std::string_view kRevenueInfo = "RevenueInfo";
inline constexpr std::string_view kArPaymentInfo = "ARPaymentInfo_V1";
inline constexpr std::string_view kInTransit = "InTransitHistory";
inline constexpr std::string_view kName = "qxName_V1";
inline constexpr std::string_view kVendor = "qxVendor_V1";
inline constexpr std::string_view kReceivable = "qxReceivable_V1";
inline constexpr std::string_view kTerms = "qxVTerms_V1";
inline constexpr std::string_view k1099 = "qxV1099_v1";
inline constexpr std::string_view kBudgets = "qxBudgets_V1";
inline constexpr std::string_view kPreAllocHeader = "qxPreAllocationHeader";
inline constexpr std::string_view kPreAllocDist = "qxPreAllocationDistribution";
inline constexpr std::string_view kExclusionList = "ExclusionList";
inline constexpr std::string_view kSetList = "qxSetList";
inline constexpr std::string_view kSetManager = "SetManager";
inline constexpr std::string_view kToDo = "qxToDoList";
// Upgrade steps already applied to a company (ours; not read by any rule of the books).
inline constexpr std::string_view kUpgradeLog = "qxUpgradeLog";

// The company table of the system database.
const store::TableDef& SysInfo();
// Every table of a company database, in creation order.
const std::vector<store::TableDef>& CompanyTables();
// The tables a new company receives (every company table except those a module creates
// and drops on its own, such as InTransitHistory).
std::vector<const store::TableDef*> NewCompanyTables();
// A company or system table by name (case ignored, ".db" allowed); nullptr when unknown.
const store::TableDef* FindTable(std::string_view name);

// Creates the named table when the database lacks it. A missing name or database is a
// programming error with the messages of the books.
bool CreateTableIfNeeded(store::Database* db, std::string_view name);

// The period balances as the journal gives them: one total per account and month (yyyymm,
// 0 for an undated row), by account then month. A row counts on a side whose account is
// above 0 when its amount is not 0 and neither account is `printed` (checks still to be
// printed post nothing). Amounts in ten-thousandths; a sum past 64 bits throws.
struct PeriodTotal {
  int64_t account = 0;
  int64_t month = 0;
  int64_t debit = 0, credit = 0;
  int64_t debitRows = 0, creditRows = 0;
};
std::vector<PeriodTotal> PeriodTotalsOfJournal(store::Database& db, int64_t printed);
// Creates the period-balance table when missing and fills it anew from the journal; the
// caller's write scope must be open.
void RefillPeriodBalances(store::Database& db, int64_t printed);

}  // namespace mb::schema
