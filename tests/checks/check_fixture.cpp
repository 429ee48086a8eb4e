/*
 * Builds the company data for the check and open-bill tests. Vendors are saved through the vendor
 * module, while other names and loose journal rows are written straight into the tables. Bills are
 * posted through a local poster that connects a header table and a line table to the journal
 * engine. AddBill and OpenChecks both run on the fixture's `today` clock, so results do not depend
 * on the real date. The read helpers return the journal rows of a transaction, single SQL values,
 * and a bill's open-list balances.
 */
#include "checks/check_fixture.h"

#include <gtest/gtest.h>

#include "entry/invoices_due.h"
#include "journal/jrnl_class.h"
#include "names/vendor.h"
#include "store/database.h"

namespace mb::test {

namespace {

// The posting side of the bill screen: payables in the header (credited), expense lines.
class BillPoster : public journal::TdmAncestor {
 public:
  // Connects the bill tables to the journal engine. The header's hAP account is credited for the
  // header Amount, so each line's account takes the debit side. The engine is given pointers to
  // `header` and `lines`, so a poster must stay where it was built while it posts.
  explicit BillPoster(company::CompanyServices& s) : TdmAncestor(s) {
    using store::FieldType;
    header.AddField("hThisTransaction", FieldType::Integer);
    header.AddField("DateOfTransaction", FieldType::Date);
    header.AddField("Reference", FieldType::Text, 15);
    header.AddField("hVendor", FieldType::Integer);
    header.AddField("hAP", FieldType::Integer);
    header.AddField("Amount", FieldType::Money);
    lines.AddField("hAccount", FieldType::Integer);
    lines.AddField("Amount", FieldType::Money);
    lines.AddField("hThisEntry", FieldType::Integer);
    auto& e = SrcJrnl();
    e.DataSets.Control = &header;
    e.DataSets.Detail = &lines;
    e.ControlFields.AccountNumber = "hAP";
    e.ControlFields.AccountNumberType = journal::TisDBCR::isCredit;
    e.ControlFields.hName = "hVendor";
    e.ControlFields.Amount = "Amount";
    e.ControlFields.DateOfTransaction = "DateOfTransaction";
    e.ControlFields.Reference = "Reference";
    e.ControlFields.SetJournalClass(journal::TJrnlEnum::jeAPBILL);
    e.DetailFields.AccountNumber = "hAccount";
    e.DetailFields.Amount = "Amount";
    e.LinkingFields.hThisEntry = "hThisEntry";
    e.LinkingFields.hThisTransaction = "hThisTransaction";
    e.SetAllowAddNew(true);
    header.Open();
    lines.Open();
  }
  store::MemTable header{"Bill"}, lines{"BillLines"};
};

}  // namespace

CheckFixture::CheckFixture() {}

// Saves through the vendor module, with payables fixed to the fixture's ap account. A failed save
// is reported with the last prompt text, but the key is still returned.
int64_t CheckFixture::AddVendor(const VendorFields& vendor) {
  names::TdmVendor dm(Services());
  auto v = names::TdmVendor::NewVendor();
  v.name.number = vendor.number;
  v.name.name = vendor.name;
  v.name.address = vendor.address;
  v.name.defaultAccount = vendor.defaultAccount;
  v.apAccount = ap;
  v.terms = 4;
  v.checkMemo = vendor.checkMemo;
  v.openingBalance = vendor.openingBalance;
  EXPECT_TRUE(dm.Save(v)) << Prompts().LastText();
  // Inactive is set afterwards by a direct update keyed on the new name's key, not through the
  // vendor record.
  if (vendor.inactive)
    Books().Execute("UPDATE \"qxVendor_V1\" SET \"Inactive\" = 1 WHERE \"Fkey_Names\" = :k",
                    {{"k", Value(v.name.key)}});
  return v.name.key;
}

int64_t CheckFixture::AddOtherName(const std::string& name, const std::string& address) {
  // The new key is the highest existing name key plus one, or 1 on an empty table. The same key is
  // also stored as the name's Number, with name type 0.
  const int64_t key =
      Books()
          .ScalarValue("SELECT COALESCE(MAX(\"Pkey_Names\"), 0) + 1 FROM \"qxName_V1\"")
          .AsInteger();
  Books().Execute(
      "INSERT INTO \"qxName_V1\" (\"Pkey_Names\", \"Name\", \"Number\", \"Address\", "
      "\"Fkey_NameType\") VALUES (:k, :n, :k, :a, 0)",
      {{"k", Value(key)}, {"n", Value(name)}, {"a", Value(address)}});
  return key;
}

int64_t CheckFixture::AddBill(int64_t vendor, Date date, const std::string& invoice, Money amount,
                              Date due, int64_t expense) {
  // The header is filled and posted before the single line is appended, and SaveTransaction then
  // balances payables against the expense. An `expense` of 0 falls back to supplies. The due date
  // is not part of the posting, so it goes into BillInfo_V1 afterwards under the saved handle.
  BillPoster p(Services());
  p.SetClock([this] { return today; });
  p.SrcJrnl().NewTransaction();
  p.StartNewTransaction();
  p.header.Edit();
  p.header.FieldByName("DateOfTransaction").Set(Value(date));
  p.header.FieldByName("Reference").Set(Value(invoice));
  p.header.FieldByName("hVendor").Set(Value(vendor));
  p.header.FieldByName("hAP").Set(Value(ap));
  p.header.FieldByName("Amount").Set(Value(amount));
  p.header.Post();
  p.lines.Append();
  p.lines.FieldByName("hAccount").Set(Value(expense ? expense : supplies));
  p.lines.FieldByName("Amount").Set(Value(amount));
  p.lines.Post();
  EXPECT_TRUE(p.SaveTransaction()) << Prompts().LastText();
  const int64_t h = p.ThisTransaction();
  Books().Execute("INSERT INTO \"BillInfo_V1\" (\"hThisTransaction\", \"DateDue\") VALUES (:h, :d)",
                  {{"h", Value(h)}, {"d", Value(due)}});
  return h;
}

int64_t CheckFixture::InsertRow(int64_t debit, int64_t credit, Money amount, int64_t name,
                                const std::string& reference, int64_t journalClass) {
  // Writes one row straight to the store inside a write scope, bypassing the posting rules. The
  // row gets a fresh transaction handle and one row key, and is always dated 2025-12-31. An
  // account of 0 on either side is stored as given.
  journal::TqxSrcJrnl engine(Services());
  engine.OpenJournal();
  store::WriteScope w(Books());
  journal::JournalRow r;
  r.Key_Transaction = engine.Store().NewTransactionHandle();
  r.Pkey_Journal = engine.Store().NewRowKeys(1);
  r.Amount = amount;
  r.FKey_AccountNumber_Debit = debit;
  r.FKey_AccountNumber_Credit = credit;
  r.Fkey_Name = name;
  r.DateOfTransaction = Date::Ymd(2025, 12, 31);
  r.Reference = reference;
  r.Hkey_JournalClass = journalClass;
  engine.Store().Insert(r);
  w.Commit();
  return r.Key_Transaction;
}

std::unique_ptr<entry::TdmWriteChecks> CheckFixture::OpenChecks(entry::TdmWriteChecks::Mode mode) {
  // The module runs on the `today` clock. It is returned even when Open fails, so the test can
  // still inspect it.
  auto m = std::make_unique<entry::TdmWriteChecks>(Services(), mode);
  m->SetClock([this] { return today; });
  EXPECT_TRUE(m->Open(0)) << Prompts().LastText();
  return m;
}

std::vector<CheckFixture::Row> CheckFixture::Rows(int64_t h) {
  std::vector<Row> out;
  journal::TqxSrcJrnl engine(Services());
  engine.OpenJournal();
  // Each stored row of transaction h becomes one Row, in the order the store returns them.
  for (const auto& r : engine.Store().ReadTransaction(h))
    out.push_back({r.FKey_AccountNumber_Debit, r.FKey_AccountNumber_Credit, r.Amount, r.Reference,
                   r.Fkey_Name, r.Hkey_JournalClass, r.FKey_Trans, r.Fkey_Journal});
  return out;
}

Value CheckFixture::Scalar(const std::string& sql, int64_t h) {
  // Every query has the handle bound as :h, so a query that needs no handle still mentions :h, for
  // example as ":h = 0" with 0 passed.
  return Books().ScalarValue(sql, {{"h", Value(h)}});
}

std::optional<std::pair<Money, Money>> CheckFixture::Listed(int64_t vendor, int64_t bill) {
  entry::TdmInvoicesDue list(Services());
  // nullopt when the vendor's list can't be built or the bill isn't on it, as with a fully paid
  // bill. Otherwise the invoice amount and the balance due.
  if (!list.Build(vendor, 0) || !list.LocateBill(bill)) return std::nullopt;
  return std::make_pair(list.Bills().FieldByName("AmountOfInvoice").AsMoney(),
                        list.Bills().FieldByName("BalanceDue").AsMoney());
}

}  // namespace mb::test
