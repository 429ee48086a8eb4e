// The books fixture with the name modules and a way to post journal rows that carry a
// name: the control account is credited, the line account debited (the shape of a bill
// when the control is a payables account, of a receipt when it is a receivables account).
#pragma once

#include <string>

#include "journal/engine_fixture.h"
#include "names/customer.h"
#include "names/name_data.h"
#include "names/vendor.h"

namespace mb::test {

class NamesFixture : public EngineFixture {
 public:
  NamesFixture() : vendors_(Services()), clients_(Services()), others_(Services()) {}

  int64_t Ap() { return Account("01-100-2010"); }
  int64_t Ar() { return Account("01-100-1200"); }
  int64_t Bank() { return Account("01-100-1010"); }
  int64_t Supplies() { return Account("01-100-6100"); }
  int64_t Income() { return Account("01-100-5010"); }

  // Posts one row of the name: debit `debit`, credit `credit`.
  int64_t PostForName(int64_t name, Date date, int64_t credit, int64_t debit,
                      const std::string& amount) {
    Fill(date, "N" + std::to_string(++posted_), credit, {{debit, amount, "row"}});
    SetHeader("hName", Value(name));
    EXPECT_TRUE(engine_.SaveTransaction()) << Prompts().LastText();
    return HeaderHandle();
  }

  // Moves the beginning-balances date (books closed after the rows were posted).
  void SetBooksClosed(Date d) {
    Services().SystemDb().Execute(
        "UPDATE \"qxSysInfo\" SET \"Books Closed Date\" = :d WHERE \"Pkey_Company\" = :h",
        {{"d", Value(d)}, {"h", Value(Services().CompanyHandle())}});
    Services().ReloadCompanyValues();
    engine_.OpenJournal();  // the engine reads the date when it opens
    ASSERT_EQ(Services().BooksClosedDate(), d);
  }

  names::VendorRecord Vendor(const std::string& number, const std::string& name) {
    auto v = names::TdmVendor::NewVendor();
    v.name.number = number;
    v.name.name = name;
    v.apAccount = Ap();
    v.terms = 4;
    return v;
  }
  names::ClientRecord Client(const std::string& number, const std::string& name) {
    auto c = names::TdmCustomer::NewClient();
    c.name.number = number;
    c.name.name = name;
    c.accounts[names::Slot(names::rtRec)] = Ar();
    c.terms = 4;
    return c;
  }
  int64_t SavedVendor(const std::string& number, const std::string& name) {
    auto v = Vendor(number, name);
    EXPECT_TRUE(vendors_.Save(v)) << Prompts().LastText();
    return v.name.key;
  }
  int64_t SavedClient(const std::string& number, const std::string& name) {
    auto c = Client(number, name);
    EXPECT_TRUE(clients_.Save(c)) << Prompts().LastText();
    return c.name.key;
  }
  int64_t NameRows() { return Count("SELECT count(*) FROM \"qxName_V1\""); }

  names::TdmVendor vendors_;
  names::TdmCustomer clients_;
  names::TdmNameData others_;
  int posted_ = 0;
};

}  // namespace mb::test
