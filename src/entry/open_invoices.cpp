/*
 * Builds per-invoice balances for clients from the journal. ClientReceivableAccounts reads one
 * client's four receivable accounts from qxReceivable_V1. ReadOpenInvoices first loads those
 * accounts for one client, or for every name in that table, and then walks the matching journal
 * rows in client order. Each row is sorted into an invoice row or a payment row and summed into a
 * record keyed by transaction. Records are dropped by balance when openOnly is set, and are then
 * given a due date and memo from RevenueInfo when that table exists. Both functions return empty
 * results when qxReceivable_V1 is missing.
 */
#include "entry/open_invoices.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "accounts/account_structure.h"
#include "store/query.h"

namespace mb::entry {

namespace {

namespace sys = accounts::system_accounts;

// The undeposited-funds accounts, one per fund, sit below their base handle.
constexpr int64_t kUndepositedLow = sys::kUndepositedFundsBase - 100000;
constexpr int64_t kUndepositedHigh = sys::kUndepositedFundsBase;

// Both queries select these columns, so AccountsOfRow and the Fkey_Names read below find the same
// fields.
constexpr const char* kReceivableColumns =
    "\"Fkey_Names\", \"FKey_AccountNumber_Reg\", \"FKey_AccountNumber_Med\", "
    "\"FKey_AccountNumber_Cust\", \"FKey_AccountNumber_Edu\"";

// Packs the current row's accounts in Reg, Med, Cust, Edu order. The query must be open and
// positioned on a row.
std::array<int64_t, 4> AccountsOfRow(store::Query& q) {
  return {q.FieldByName("FKey_AccountNumber_Reg").AsInteger(),
          q.FieldByName("FKey_AccountNumber_Med").AsInteger(),
          q.FieldByName("FKey_AccountNumber_Cust").AsInteger(),
          q.FieldByName("FKey_AccountNumber_Edu").AsInteger()};
}

bool IsReceivableOf(const std::array<int64_t, 4>& accounts, int64_t account) {
  // Handles below 1 never match, so an unset slot (0) cannot make a row whose debit is 0 look like
  // an invoice row.
  return account >= 1 && std::find(accounts.begin(), accounts.end(), account) != accounts.end();
}

}  // namespace

std::array<int64_t, 4> ClientReceivableAccounts(store::Database& books, int64_t client) {
  if (!books.TableExists("qxReceivable_V1")) return {};
  store::Query q(books, std::string("SELECT ") + kReceivableColumns +
                            " FROM \"qxReceivable_V1\" WHERE \"Fkey_Names\" = :c");
  q.SetParam("c", Value(client));
  q.Open();
  // With no row for the client, all four slots are 0, and IsReceivableOf then matches nothing.
  return q.Eof() ? std::array<int64_t, 4>{} : AccountsOfRow(q);
}

std::vector<OpenInvoice> ReadOpenInvoices(store::Database& books, const OpenInvoiceQuery& query) {
  std::vector<OpenInvoice> out;
  if (!books.TableExists("qxReceivable_V1")) return out;

  // The receivable accounts of the clients concerned.
  std::unordered_map<int64_t, std::array<int64_t, 4>> accountsOf;
  {
    store::Query q(books, std::string("SELECT ") + kReceivableColumns +
                              " FROM \"qxReceivable_V1\"" +
                              (query.client > 0 ? " WHERE \"Fkey_Names\" = :c" : ""));
    if (query.client > 0) q.SetParam("c", Value(query.client));
    q.Open();
    while (!q.Eof()) {
      accountsOf[q.FieldByName("Fkey_Names").AsInteger()] = AccountsOfRow(q);
      q.Next();
    }
  }
  // No receivable row for the client, or an empty table, means there is nothing to read.
  if (accountsOf.empty()) return out;

  const std::string nameFilter =
      query.client > 0 ? "\"Fkey_Name\" = :c"
                       : "\"Fkey_Name\" IN (SELECT \"Fkey_Names\" FROM \"qxReceivable_V1\")";
  // The ordering keeps each client's rows together and, within a client, orders them by FKey_Trans
  // and then Key_Transaction. It therefore decides which row opens a record (and so supplies its
  // reference and date) and the order of out.
  store::Query rows(
      books,
      "SELECT \"Key_Transaction\", \"Amount\", \"FKey_AccountNumber_Debit\", "
      "\"FKey_AccountNumber_Credit\", \"Fkey_Name\", \"FKey_Trans\", \"Reference\", "
      "\"DateOfTransaction\" FROM \"qxJournal_V1\" WHERE " +
          nameFilter +
          " AND \"Key_Transaction\" <> :cut AND NOT (\"FKey_AccountNumber_Credit\" BETWEEN :lo "
          "AND :hi) AND (\"DateOfTransaction\" > :bb OR \"FKey_AccountNumber_Debit\" = :ob OR "
          "\"FKey_AccountNumber_Credit\" = :ob) ORDER BY \"Fkey_Name\", \"FKey_Trans\", "
          "\"Key_Transaction\", \"Pkey_Journal\"");
  if (query.client > 0) rows.SetParam("c", Value(query.client));
  rows.SetParam("cut", Value(query.cutOff));
  rows.SetParam("lo", Value(kUndepositedLow));
  rows.SetParam("hi", Value(kUndepositedHigh));
  // Without a beginning-balances date every row counts.
  rows.SetParam("bb", Value(query.beginningBalances.IsEmpty() ? Date::Ymd(1900, 1, 1)
                                                              : query.beginningBalances));
  rows.SetParam("ob", Value(sys::kClientOpeningBalances));
  rows.Open();

  std::map<int64_t, size_t> indexOf;  // key -> record
  while (!rows.Eof()) {
    const int64_t name = rows.FieldByName("Fkey_Name").AsInteger();
    const int64_t h = rows.FieldByName("Key_Transaction").AsInteger();
    const int64_t debit = rows.FieldByName("FKey_AccountNumber_Debit").AsInteger();
    const int64_t back = rows.FieldByName("FKey_Trans").AsInteger();
    const Money amount = rows.FieldByName("Amount").AsMoney();
    // Every name the journal query returns has a qxReceivable_V1 row, so it was loaded above. If a
    // name were absent, operator[] would insert four zeros and every row of that name would count
    // as a payment.
    const auto& accounts = accountsOf[name];
    const bool invoiceRow = IsReceivableOf(accounts, debit);
    // For example, transaction 500 debits the client's receivable for 100.00 and is keyed 500 at
    // +100.00. A row of transaction 620 with FKey_Trans 500 for 40.00 is keyed 500 at -40.00,
    // which leaves a balance of 60.00 and received of 40.00. With FKey_Trans 0, that row would key
    // on 620 instead.
    const int64_t key = invoiceRow ? h : (back >= 1 ? back : h);
    const Money contribution = invoiceRow ? amount : -amount;
    // try_emplace stores out.size() only for a new key, and that is the index the push_back below
    // gives the new record.
    auto [it, fresh] = indexOf.try_emplace(key, out.size());
    if (fresh) {
      OpenInvoice inv;
      inv.hTransaction = key;
      inv.hClient = name;
      // A record opened by a payment row has no receivable account yet. A later invoice row of the
      // same key fills it in.
      inv.hAccount = invoiceRow ? debit : 0;
      inv.reference = rows.FieldByName("Reference").AsString();
      inv.date = rows.FieldByName("DateOfTransaction").AsDate();
      inv.invoiceAmount = contribution;
      inv.balance = contribution;
      if (!invoiceRow) inv.received = amount;
      out.push_back(std::move(inv));
    } else {
      OpenInvoice& inv = out[it->second];
      inv.balance += contribution;
      if (!invoiceRow) inv.received += amount;
      // Invoice rows add non-negative amounts, which raise invoiceAmount. Payment rows lower only
      // balance and raise received.
      if (!contribution.IsNegative()) inv.invoiceAmount += contribution;
      if (inv.hAccount == 0 && invoiceRow) inv.hAccount = debit;
    }
    rows.Next();
  }
  rows.Close();

  // A balance whose magnitude is at most 0.001 counts as settled.
  const Money threshold = *Money::Parse("0.001");
  if (query.openOnly)
    std::erase_if(out, [&](const OpenInvoice& inv) { return inv.balance.Abs() <= threshold; });

  const bool revenueInfo = books.TableExists("RevenueInfo");
  for (OpenInvoice& inv : out) {
    // Every record starts with the beginning-balances date as its due date, whether or not it has
    // a RevenueInfo row.
    inv.dateDue = query.beginningBalances;
    if (!revenueInfo) continue;
    // This runs one query per record. With no RevenueInfo row, the description stays empty. A null
    // DateDue keeps the beginning-balances date, but Memo is still read.
    store::Query info(books,
                      "SELECT \"DateDue\", \"Memo\" FROM \"RevenueInfo\" WHERE "
                      "\"hThisTransaction\" = :h");
    info.SetParam("h", Value(inv.hTransaction));
    info.Open();
    if (info.Eof()) continue;
    if (!info.FieldByName("DateDue").IsNull()) inv.dateDue = info.FieldByName("DateDue").AsDate();
    inv.description = info.FieldByName("Memo").AsString();
  }
  return out;
}

}  // namespace mb::entry
