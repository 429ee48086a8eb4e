// A company with vendors for the bill-entry tests: books closed 12/31/2023, today 6/15/2024.
// Vendors V1 "Acme Supplies" (Net 30, address "1 Main St") and V2 "Best Paper" (Net 10)
// use the payables account 01-100-2010; V3 "Cold Water" uses 01-200-2010; V9 "Gone Ltd"
// is inactive. Checks paying a bill are posted through the engine directly.
#pragma once

#include <memory>

#include "entry/dm_vendor_invoices.h"
#include "names/names_fixture.h"

namespace mb::test {

inline Money M(const char* text) { return *Money::Parse(text); }

class BillsFixture : public NamesFixture {
 public:
  BillsFixture() {
    SetBooksClosed(Date::Ymd(2023, 12, 31));
    acme = AddVendor("V1", "Acme Supplies", Ap(), 4, "1 Main St");
    best = AddVendor("V2", "Best Paper", Ap(), 2);
    cold = AddVendor("V3", "Cold Water", Ap2(), 4);
    gone = AddVendor("V9", "Gone Ltd", Ap(), 4);
    names::VendorRecord v = *vendors_.Load(gone);
    v.inactive = true;
    EXPECT_TRUE(vendors_.Save(v)) << Prompts().LastText();
  }

  int64_t Ap2() { return Account("01-200-2010"); }
  int64_t Salaries() { return Account("01-100-6010"); }

  int64_t AddVendor(const std::string& number, const std::string& name, int64_t ap, int64_t terms,
                    const std::string& address = {}, int64_t defaultAccount = 0) {
    auto v = Vendor(number, name);
    v.apAccount = ap;
    v.terms = terms;
    v.name.address = address;
    v.name.defaultAccount = defaultAccount;
    EXPECT_TRUE(vendors_.Save(v)) << Prompts().LastText();
    return v.name.key;
  }

  std::unique_ptr<entry::TdmVendorInvoices> OpenModule() {
    auto m = std::make_unique<entry::TdmVendorInvoices>(Services());
    m->SetClock([] { return Date::Ymd(2024, 6, 15); });
    m->OpenBill(0);
    return m;
  }

  // A new bill of the vendor on the module, not saved.
  static void FillBill(entry::TdmVendorInvoices& m, int64_t vendor, Date date,
                       const std::string& ref,
                       const std::vector<std::pair<int64_t, const char*>>& lines) {
    m.SetHeaderValue("DateOfTransaction", Value(date));
    m.SetHeaderValue("Reference", Value(ref));
    EXPECT_TRUE(m.SetVendor(vendor));
    Money total;
    for (const auto& l : lines) total += M(l.second);
    m.SetHeaderValue("AmountDue", Value(total));
    for (const auto& [account, amount] : lines) m.AddLine(account, M(amount));
  }

  // A check of `amount` from the bank paying the bill (its line points back at the bill).
  int64_t PayBill(int64_t bill, int64_t vendor, const char* amount) {
    EngineFixture::Fill(Date::Ymd(2024, 3, 10), "1001", Bank(), {{Ap(), amount, "payment"}});
    SetHeader("hName", Value(vendor));
    lines_.First();
    lines_.Edit();
    lines_.FieldByName("hSourceTransaction").Set(Value(bill));
    lines_.Post();
    EXPECT_TRUE(engine_.SaveTransaction()) << Prompts().LastText();
    return HeaderHandle();
  }

  int64_t BillInfoRows(int64_t h) {
    return Books()
        .ScalarValue("SELECT count(*) FROM \"BillInfo_V1\" WHERE \"hThisTransaction\" = :h",
                     {{"h", Value(h)}})
        .AsInteger();
  }
  std::string AddressOf(int64_t name) {
    return Books()
        .ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h",
                     {{"h", Value(name)}})
        .AsString();
  }

  int64_t acme = 0, best = 0, cold = 0, gone = 0;
};

}  // namespace mb::test
