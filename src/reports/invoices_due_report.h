// "Vendor Invoices To Be Paid": the open bills shown on the Pay Bills screen, each with its
// due date, invoice number, amount and balance, and the total of the balances. The open-bill
// list fills the rows (DateDue, InvoiceNumber, AmountOfInvoice, BalanceDue).
#pragma once

#include <memory>
#include <string>

#include "reports/report.h"
#include "store/mem_table.h"

namespace mb::reports {

ReportDefinition InvoicesDueLayout();
std::shared_ptr<Report> InvoicesDueReport(std::shared_ptr<store::MemTable> rows,
                                          const std::string& companyName);

}  // namespace mb::reports
