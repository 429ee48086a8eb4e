/*
 * Reads one company's qxSysInfo row into a CompanyRow by field name. Two name tables fill the
 * class-start and segment-size arrays in their declared order. LoadCompanyRow needs an open system
 * database that holds the table. It returns nullopt when either is missing or when no row has the
 * handle.
 */
#include "accounts/company_row.h"

#include "store/query.h"
#include "store/schema.h"

namespace mb::accounts {

// The order must match CompanyRow::classStart: index 0 is current assets and index 7 is expense.
const char* const kClassStartFields[8] = {"CurrentAssets",      "FixedAssets",     "OtherAssets",
                                          "CurrentLiabilities", "LongLiabilities", "NetAsset",
                                          "Income",             "Expense"};
// The order must match CompanyRow::sizes: fund, three cost centres, object code, then sub account.
const char* const kSizeFields[6] = {"Fund Size",          "Cost Center 1 Size",
                                    "Cost Center 2 Size", "Cost Center 3 Size",
                                    "Object Code Size",   "Sub Account Size"};

Date CompanyRow::PostingLockDate() const {
  // An empty DateLastBooksClosed falls back to Books Closed Date. Otherwise only its date part is
  // used.
  return dateLastBooksClosed.IsEmpty() ? booksClosed : dateLastBooksClosed.DatePart();
}

std::optional<CompanyRow> LoadCompanyRow(store::Database& system, int64_t handle) {
  if (!system.IsOpen() || !system.TableExists(schema::kSysInfo)) return std::nullopt;
  store::Query q(system, "SELECT * FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h");
  q.SetParam("h", Value(handle));
  q.Open();
  if (q.Eof()) return std::nullopt;
  CompanyRow r;
  auto f = [&](const char* name) -> store::Field* { return q.FindField(name); };
  r.handle = q.FieldByName("Pkey_Company").AsInteger();
  r.name = q.FieldByName("Company Name").AsString();
  r.subDirectory = q.FieldByName("SubDirectory").AsString();
  r.fiscalStartMonth = static_cast<int>(q.FieldByName("Fiscal Year Start Month").AsInteger());
  // A month outside 1 to 12, such as 0 from an empty field or 13, becomes January.
  if (r.fiscalStartMonth < 1 || r.fiscalStartMonth > 12) r.fiscalStartMonth = 1;
  r.booksClosed = q.FieldByName("Books Closed Date").AsDate();
  // FindField allows this column to be absent. When it is, dateLastBooksClosed stays empty and
  // PostingLockDate uses booksClosed.
  if (store::Field* d = f("DateLastBooksClosed")) r.dateLastBooksClosed = d->AsDateTime();
  // Only CurrentAssets decides whether the class starts count as empty, even when the other seven
  // hold values.
  r.classStartEmpty = q.FieldByName("CurrentAssets").IsNull();
  for (int i = 0; i < 8; ++i) r.classStart[i] = q.FieldByName(kClassStartFields[i]).AsInteger();
  r.netAssetClosing = q.FieldByName("NetAssetClsAccnt").AsInteger();
  r.undepositedFunds = q.FieldByName("UndepositedFunds").AsInteger();
  r.dueToDueFrom = q.FieldByName("DueToDueFrom").AsInteger();
  for (int i = 0; i < 6; ++i) r.sizes[i] = static_cast<int>(q.FieldByName(kSizeFields[i]).AsInteger());
  // Builds the names "Cost Center 1 Name" to "Cost Center 3 Name".
  for (int i = 0; i < 3; ++i)
    r.costCenterNames[i] = q.FieldByName("Cost Center " + std::to_string(i + 1) + " Name").AsString();
  r.lockChanges = q.FieldByName("LockChanges").AsBool();
  r.lockOpeningBalances = q.FieldByName("LockOpeningBalances").AsBool();
  return r;
}

}  // namespace mb::accounts
