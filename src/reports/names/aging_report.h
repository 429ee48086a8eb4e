// The payables and receivables aging (TdmAgingReport): what each vendor or client owes or
// is owed as of a through date, spread over the buckets 0-30, 31-60, 61-90 and over 90
// days by the date of each bill.
//
// The rows read are the journal rows of the names of one control account, dated from the
// books-closed date (its opening rows) through the through date:
// - payables: every row of a vendor whose payables account is the control account; a row
//   counts +Amount when it credits the control account and -Amount otherwise (a check that
//   debits an expense directly lowers what the vendor is owed);
// - receivables: rows that debit or credit the control account, of clients holding it in
//   one of their four receivable fields; +Amount when the row debits it.
// Rows with no back-link (FKey_Trans 0) are bills; the others are payments of the
// transaction they point at. For each name, bills are taken in transaction order and each
// is reduced by its own payments and by payments of earlier transactions not yet used (a
// payment of a bill before the window lowers the next bill). Payments left over after the
// name's last bill come off its total and its 0-30 bucket. A name with payments only has
// no row, nor does a name whose buckets are all zero.
//
// An empty through date means today for payables; for receivables it selects nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "company/company_services.h"
#include "core/date.h"
#include "reports/names/name_report_common.h"
#include "store/mem_table.h"

namespace mb::reports {

class TdmAgingReport {
 public:
  // kind 0 payables, 1 receivables; any other kind throws "Unknown AgingReportType".
  TdmAgingReport(company::CompanyServices& services, int kind);
  TdmAgingReport(company::CompanyServices& services, NameSide side);

  NameSide Side() const { return side_; }
  // Fills the table: Number, Name, Total, 0to30, 31to60, 61to90, Over90, hNumber, sorted
  // by Number without regard to case.
  std::shared_ptr<store::MemTable> Compute(int64_t controlAccount, Date through,
                                           const NameRange& range);
  // The journal rows the last Compute read.
  int64_t RowsRead() const { return rowsRead_; }

 private:
  company::CompanyServices& services_;
  NameSide side_;
  int64_t rowsRead_ = 0;
};

// The bucket of an age in days: 0 for 0-30, 1 for 31-60, 2 for 61-90, 3 for over 90.
int AgingBucket(int days);

}  // namespace mb::reports
