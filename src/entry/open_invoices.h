// The open invoices of clients: what is still owed on each invoice (and on each client
// opening balance), read from the journal rows that carry the client's name.
//
// How a client's rows add up:
//   1. Rows whose credit account is an undeposited-funds account are left out (a deposit
//      moves a receipt into the bank; it pays nothing), and so are the rows of the cut-off
//      transaction (the receipt being edited), so its amounts can be shown as received now.
//   2. A row dated on or before the beginning-balances date counts only when it is a
//      client opening balance (either side 909999995): older invoices were settled into
//      the beginning balances.
//   3. A row debiting one of the client's receivable accounts belongs to the invoice of its
//      own transaction (+amount; that account is the invoice's). Any other row is a payment
//      or credit of the transaction it links back to (FKey_Trans), or of its own transaction
//      when it links nowhere (-amount).
//   4. The first row of a key opens its record with its reference; later rows add to the
//      balance (and to the invoice amount when they add). Keys whose balance is not zero
//      (beyond 0.001) are open.
// Due date and description come from the invoice's RevenueInfo row; an opening balance has
// none and falls due on the beginning-balances date.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "store/database.h"

namespace mb::entry {

struct OpenInvoice {
  int64_t hTransaction = 0;  // the invoice (hSourceTransaction of a payment)
  int64_t hClient = 0;
  int64_t hAccount = 0;  // the receivable account the invoice debits (0: a credit)
  std::string reference;
  Date date;                // of the first row of the invoice
  Date dateDue;             // RevenueInfo.DateDue, or the beginning-balances date
  std::string description;  // RevenueInfo.Memo
  Money invoiceAmount;
  Money balance;
  Money received;  // what the payments and credits of the key took off
};

struct OpenInvoiceQuery {
  int64_t client = 0;      // 0: every client (every name with a qxReceivable_V1 row)
  int64_t cutOff = 0;      // a transaction whose rows are left out (0: none)
  Date beginningBalances;  // the company's Books Closed Date
  bool openOnly = true;    // false: settled invoices too (balance 0)
};

// The client's four receivable accounts (Reg, Med, Cust, Edu as stored; 0 where unset).
std::array<int64_t, 4> ClientReceivableAccounts(store::Database& books, int64_t client);

// The invoices of the query in the order their keys were first met (invoices by
// transaction, then payments without an invoice); for every client, ordered by client.
std::vector<OpenInvoice> ReadOpenInvoices(store::Database& books, const OpenInvoiceQuery& query);

}  // namespace mb::entry
