// Saving, numbering, keys, balances and deleting of vendors, clients and other names.
#include <gtest/gtest.h>

#include "names/name_lookups.h"
#include "names/names_text.h"
#include "names/update_name_info.h"
#include "names_fixture.h"
#include "store/key_counters.h"

namespace mb::test {
namespace {

using names::TdmVendor;
using names::VendorRecord;

// gtest builds a new fixture object for each TEST_F, so vendors_, clients_, others_ and the
// posting counter in NamesFixture start afresh in every test below.
class NameRules : public ::testing::Test, public NamesFixture {};

TEST_F(NameRules, VendorChecksRunInOrderAndRefuseWithoutStoringAnything) {
  struct Case {
    const char* what;
    std::function<void(VendorRecord&)> change;
    const char* field;
    const char* message;
  };
  // Each case breaks one rule of an otherwise valid vendor. The first case breaks both name and
  // number, yet only the Name message is expected: the checks run in a fixed order and the first
  // one that fails is reported.
  const Case cases[] = {
      {"no name, no number",
       [](VendorRecord& v) {
         // A name of only a blank counts as missing, not as a one-character name.
         v.name.name = " ";
         v.name.number.clear();
       },
       "Name", "Name Is Required."},
      {"no number", [](VendorRecord& v) { v.name.number.clear(); }, "Number",
       "Vendor Number Is Required."},
      {"no payables account", [](VendorRecord& v) { v.apAccount = 0; }, "FKey_AccountNumber_AP",
       "Accounts Payable Account Is Required."},
      {"no terms", [](VendorRecord& v) { v.terms = 0; }, "VendorTerms",
       "Vendor Terms Is Required."},
      {"indiv/corp X", [](VendorRecord& v) { v.indivCorp = "X"; }, "IndivCorp",
       "Invalid Indiv/Corp Setting."},
      {"indiv/corp lower case", [](VendorRecord& v) { v.indivCorp = "c"; }, "IndivCorp",
       "Invalid Indiv/Corp Setting."},
      {"indiv/corp empty", [](VendorRecord& v) { v.indivCorp.clear(); }, "IndivCorp",
       "Invalid Indiv/Corp Setting."},
      {"1099 without tax id",
       [](VendorRecord& v) {
         // The fixture's Vendor() sets no tax id, so marking the vendor for 1099 with a known box
         // trips the tax-id rule rather than the box rule.
         v.print1099 = true;
         v.box1099 = "7";
       },
       "Fed_Tax_ID", "Federal Tax ID is Required for 1099 Vendor."},
      {"tax id not nine digits", [](VendorRecord& v) { v.fedTaxId = "12-345678"; }, "Fed_Tax_ID",
       "Federal Tax ID must have nine digits."},
      {"unknown 1099 box", [](VendorRecord& v) { v.box1099 = "99"; }, "BoxNo_1099",
       "'99' is not a 1099 box."},
      {"unknown terms", [](VendorRecord& v) { v.terms = 77; }, "VendorTerms",
       "77 is not a payment term of the company."},
      {"expense account as payables", [this](VendorRecord& v) { v.apAccount = Supplies(); },
       "FKey_AccountNumber_AP", "The Accounts Payable Account must be a payables control account."},
      {"five address lines", [](VendorRecord& v) { v.name.address = "a\nb\nc\nd\ne"; }, "Address",
       "Address can have at most four lines."},
      {"name too long", [](VendorRecord& v) { v.name.name = std::string(101, 'n'); }, "Name",
       "Name can have at most 100 characters."},
      {"control character in the contact", [](VendorRecord& v) { v.name.contact = "a\tb"; },
       "Contact", "Contact may not contain control characters."},
  };
  // Every case starts from a fresh valid vendor, so the changes of earlier cases cannot leak into
  // later ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VendorRecord v = Vendor("V100", "Acme Supply");
    c.change(v);
    // Clearing the prompts makes LastText below show only what this Save said.
    Prompts().Clear();
    EXPECT_FALSE(vendors_.Save(v));
    EXPECT_EQ(Prompts().LastText(), c.message);
    EXPECT_EQ(vendors_.LastProblem().field, c.field);
    // A refused save assigns no key and writes neither the name row nor the vendor row.
    EXPECT_EQ(v.name.key, 0);
    EXPECT_EQ(NameRows(), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM \"qxVendor_V1\""), 0);
  }
}

// A saved vendor has a row in the shared name table and one in the vendor table; the count below
// checks the second.
TEST_F(NameRules, VendorsThatPassAreSavedWithBothRows) {
  VendorRecord plain = Vendor("V1", "Not for 1099");
  ASSERT_TRUE(vendors_.Save(plain)) << Prompts().LastText();

  VendorRecord person = Vendor("V2", "Pat Doe");
  person.print1099 = true;
  person.box1099 = "7";
  person.indivCorp = "I";
  std::string digits, message;
  // The individual form 123-45-6789 parses to the bare nine digits, which is what is stored;
  // FormatFedTaxId puts the hyphens back in the form that matches indivCorp.
  ASSERT_TRUE(names::ParseFedTaxId("123-45-6789", "I", digits, message));
  person.fedTaxId = digits;
  ASSERT_TRUE(vendors_.Save(person)) << Prompts().LastText();

  auto loaded = vendors_.Load(person.name.key);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->fedTaxId, "123456789");
  EXPECT_EQ(names::FormatFedTaxId(loaded->fedTaxId, loaded->indivCorp), "123-45-6789");
  EXPECT_TRUE(loaded->print1099);
  EXPECT_EQ(loaded->box1099, "7");
  EXPECT_EQ(loaded->name.nameType, names::kVendorName);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxVendor_V1\""), 2);
  auto first = vendors_.Load(plain.name.key);
  ASSERT_TRUE(first);
  // The plain vendor never set indivCorp, yet it loads as "C" and not for 1099.
  EXPECT_EQ(first->indivCorp, "C");
  EXPECT_FALSE(first->print1099);
}

// A corporation's id is typed as 99-9999999 and an individual's as 999-99-9999. Nine bare digits
// pass for either kind, and an empty entry passes as empty.
TEST_F(NameRules, TaxIdEntryFormsFollowIndivCorp) {
  struct Case {
    const char* typed;
    const char* kind;
    const char* digits;  // nullptr: refused
  };
  // For example, "123-45-6789" with "C" is refused because the hyphens sit where an individual's
  // id has them, although the digits are the same nine as in the accepted rows.
  const Case cases[] = {{"12-3456789", "C", "123456789"},
                        {"123-45-6789", "I", "123456789"},
                        {"123456789", "C", "123456789"},
                        {"123456789", "I", "123456789"},
                        {"123-45-6789", "C", nullptr},
                        {"12-3456789", "I", nullptr},
                        {"12-345678", "C", nullptr},
                        {"12-345678a", "C", nullptr},
                        {"", "C", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + c.kind);
    std::string digits, message;
    const bool ok = names::ParseFedTaxId(c.typed, c.kind, digits, message);
    EXPECT_EQ(ok, c.digits != nullptr);
    if (c.digits) {
      EXPECT_EQ(digits, c.digits);
    }
  }
  std::string digits, message;
  // A refused corporate entry gets a message that names the corporate form.
  names::ParseFedTaxId("1", "C", digits, message);
  EXPECT_EQ(message, "Federal Tax ID must be entered as 99-9999999 for a corporation.");
}

// Vendor, client and other-name keys come from the same counter. A deleted key is not handed out
// again, and a row written with a higher key pushes the next key above it.
TEST_F(NameRules, KeysKeepGrowingAfterDeletionsAndStayAboveTheTable) {
  const int64_t a = SavedVendor("V1", "A");
  const int64_t b = SavedVendor("V2", "B");
  EXPECT_GT(b, a);
  ASSERT_TRUE(vendors_.DeleteVendor(b));
  // The client gets a key above the deleted vendor's, so deleting b did not give its key back and
  // clients draw from the vendors' counter.
  const int64_t c = SavedClient("C1", "C");
  EXPECT_GT(c, b);
  // A row written with a key beyond the counter (another program, an old copy of the books).
  Books().Execute(
      "INSERT INTO \"qxName_V1\" (\"Pkey_Names\", \"Name\", \"Fkey_NameType\") "
      "VALUES (500, 'Old', 0)");
  // With row 500 already in the table, the next save skips past it to 501 instead of colliding.
  names::NameRecord n;
  n.name = "Next";
  ASSERT_TRUE(others_.Save(n));
  EXPECT_EQ(n.key, 501);
  ASSERT_TRUE(others_.DeleteName(501));
  ASSERT_TRUE(others_.DeleteName(500));
  names::NameRecord m;
  m.name = "After";
  ASSERT_TRUE(others_.Save(m));
  // After 500 and 501 are deleted, the next key is still 502: the counter does not fall back to
  // the table's highest key.
  EXPECT_EQ(m.key, 502);
  // Peek reads 502, the same value as the last key handed out.
  EXPECT_EQ(store::KeyCounters(Books()).Peek(store::counters::kName), 502);
}

// Vendor, client and other numbers each have their own uniqueness check, so a vendor 100 and a
// client 100 can coexist, but not two of either.
TEST_F(NameRules, NumbersAreUniqueWithinOneTypeOnly) {
  SavedVendor("100", "Vendor Hundred");
  SavedClient("100", "Client Hundred");  // the same number as a client is fine

  auto v = Vendor("100", "Second Vendor");
  EXPECT_FALSE(vendors_.Save(v));
  EXPECT_EQ(Prompts().LastText(), "Duplicate Vendor Number.");
  auto c = Client("100", "Second Client");
  EXPECT_FALSE(clients_.Save(c));
  EXPECT_EQ(Prompts().LastText(), "Duplicate Customer Number.");

  // Changing another vendor's number to a used one is refused too; keeping one's own is not.
  const int64_t key = SavedVendor("200", "Two Hundred");
  // Re-saving a vendor that keeps its own number passes; only taking another vendor's number is
  // refused.
  auto edited = *vendors_.Load(key);
  edited.name.contact = "Sam";
  EXPECT_TRUE(vendors_.Save(edited));
  edited.name.number = "100";
  EXPECT_FALSE(vendors_.Save(edited));
  EXPECT_EQ(Prompts().LastText(), "Duplicate Vendor Number.");

  // Other names have no number on their screen: two without one are fine.
  names::NameRecord a, b;
  a.name = "Walk-in";
  b.name = "Walk-in 2";
  EXPECT_TRUE(others_.Save(a));
  EXPECT_TRUE(others_.Save(b));
  names::NameRecord d;
  d.name = "Numbered";
  d.number = "100";
  // The check for other names looks only at other names, so 100 is free here even though a vendor
  // and a client use it.
  EXPECT_TRUE(others_.Save(d));  // 100 is a vendor and a client number, not an other's
  names::NameRecord e;
  e.name = "Numbered twice";
  e.number = "100";
  EXPECT_FALSE(others_.Save(e));
  EXPECT_EQ(Prompts().LastText(), "Duplicate Number.");
}

// Client saves are refused for no accounts, no terms, no number, or an account of the wrong
// receivable type; none of these refusals writes a name row.
TEST_F(NameRules, ClientChecksAndReceivableAccounts) {
  auto c = Client("C1", "Alpha");
  c.accounts = {};
  EXPECT_FALSE(clients_.Save(c));
  EXPECT_EQ(Prompts().LastText(), "At least one Client Account Number Is Required.");
  c = Client("C1", "Alpha");
  c.terms = 0;
  EXPECT_FALSE(clients_.Save(c));
  EXPECT_EQ(Prompts().LastText(), "Client Terms Is Required.");
  c = Client("", "Alpha");
  EXPECT_FALSE(clients_.Save(c));
  EXPECT_EQ(Prompts().LastText(), "Client Number Is Required.");
  c = Client("C1", "Alpha");
  c.accounts = {};
  // Slot turns a receivable type into its index in accounts. Putting the type R control account
  // into the Education slot fails, because that slot takes only type E accounts.
  c.accounts[names::Slot(names::rtEdu)] = Ar();  // a type R account in the Education slot
  EXPECT_FALSE(clients_.Save(c));
  EXPECT_EQ(Prompts().LastText(),
            "The Education account must be a receivable control account of type E.");
  EXPECT_EQ(clients_.LastProblem().field, "FKey_AccountNumber_Edu");
  EXPECT_EQ(NameRows(), 0);

  c = Client("C1", "Alpha");
  c.openingBalances[names::Slot(names::rtRec)] = Money::FromUnits(40);
  ASSERT_TRUE(clients_.Save(c)) << Prompts().LastText();
  // Setting the same account again keeps the slot's opening balance of 40, while switching to a
  // different account below clears it to zero.
  names::TdmCustomer::SetReceivableAccount(c, names::rtRec, Ar());
  EXPECT_EQ(c.openingBalances[names::Slot(names::rtRec)], Money::FromUnits(40));
  names::TdmCustomer::SetReceivableAccount(c, names::rtRec, Account("02-100-1200"));
  EXPECT_TRUE(c.openingBalances[names::Slot(names::rtRec)].IsZero());
  // rtCandM's account is stored in the FKey_AccountNumber_Cust column.
  EXPECT_EQ(names::TReceivableTypeInfo::Of(names::rtCandM).AccountField(),
            "FKey_AccountNumber_Cust");
  // 5 is not a receivable type that Of accepts, so it throws instead of returning info.
  EXPECT_THROW(names::TReceivableTypeInfo::Of(5), Error);
}

TEST_F(NameRules, StartClearsAccountsOfReceivableTypesTheChartNoLongerHas) {
  const int64_t a = SavedClient("C1", "Alpha");
  const int64_t b = SavedClient("C2", "Beta");
  // The chart has type R accounts only; an Education account left on the clients is
  // cleared, the Regular one kept.
  Books().Execute("UPDATE \"qxReceivable_V1\" SET \"FKey_AccountNumber_Edu\" = :a",
                  {{"a", Value(Account("02-100-1200"))}});
  // Start finds account slots whose receivable type the chart lacks and sets them to 0 on every
  // client, leaving the Regular slot that matches the chart.
  clients_.Start();
  for (int64_t key : {a, b}) {
    const auto c = clients_.Load(key);
    EXPECT_EQ(c->accounts[names::Slot(names::rtEdu)], 0);
    EXPECT_EQ(c->accounts[names::Slot(names::rtRec)], Ar());
  }
}

// Any journal row that carries the name blocks deletion, even a row dated before the
// beginning-balances date that no longer counts in the balance.
TEST_F(NameRules, NamesWithAnyJournalRowCannotBeDeleted) {
  const int64_t vendor = SavedVendor("V1", "Acme");
  const int64_t client = SavedClient("C1", "Beta");
  names::NameRecord other;
  other.name = "Gamma";
  ASSERT_TRUE(others_.Save(other));
  // Rows dated before the beginning-balances date only: the books were closed after them.
  PostForName(vendor, Date::Ymd(2026, 1, 5), Ap(), Supplies(), "10.00");
  PostForName(client, Date::Ymd(2026, 1, 5), Income(), Ar(), "10.00");
  PostForName(other.key, Date::Ymd(2026, 1, 5), Bank(), Supplies(), "10.00");
  SetBooksClosed(Date::Ymd(2026, 3, 31));
  // All three rows fall before the closed date, so the vendor's balance is zero, yet the delete
  // below is still refused.
  EXPECT_TRUE(vendors_.Balance(vendor).IsZero());

  EXPECT_FALSE(vendors_.Delete(vendor));
  EXPECT_EQ(Prompts().LastText(), "This vendor has activity and cannot be deleted.");
  Prompts().Clear();
  // The client delete first asks for confirmation. With Yes answered it then checks activity and
  // refuses, so both texts are recorded in that order.
  Prompts().AnswerYes();
  EXPECT_FALSE(clients_.Delete(client));
  EXPECT_EQ(Prompts().Texts(),
            (std::vector<std::string>{"Delete Customer 'Beta' From System?",
                                      "This client has activity.  Cannot delete."}));
  EXPECT_FALSE(others_.Delete(other.key));
  EXPECT_EQ(Prompts().LastText(),
            "There is activity associated with the name.  You must first delete the \n"
            "activity before you can delete this name.");
  // DeleteVendor refuses as well, and afterwards all three names and their vendor and receivable
  // rows are still there.
  EXPECT_FALSE(vendors_.DeleteVendor(vendor));
  EXPECT_EQ(NameRows(), 3);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxVendor_V1\""), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxReceivable_V1\""), 1);

  // Without activity: asked, then both rows go.
  const int64_t idle = SavedVendor("V2", "Idle");
  Prompts().Clear();
  // Answering No to the confirmation leaves the vendor in place; answering Yes then removes both
  // its rows.
  Prompts().AnswerNo();
  EXPECT_FALSE(vendors_.Delete(idle));
  EXPECT_EQ(Prompts().LastText(), "Delete Vendor 'Idle' From System?");
  Prompts().AnswerYes();
  EXPECT_TRUE(vendors_.Delete(idle));
  EXPECT_FALSE(vendors_.Load(idle));
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxVendor_V1\""), 1);
  // idle's name row is gone, so deleting it again as an other name throws.
  EXPECT_THROW(others_.DeleteName(idle), Error);
}

// The balance is the opening balance plus the net of the payables account's rows dated after the
// beginning-balances date: 100 + 250.25 − 50.00 = 300.25. Rows on or before the date and rows that
// do not touch the payables account are left out.
TEST_F(NameRules, VendorBalanceCountsRowsAfterTheBeginningBalancesDateOnly) {
  auto v = Vendor("V1", "Acme");
  v.openingBalance = Money::FromUnits(100);
  ASSERT_TRUE(vendors_.Save(v));
  const int64_t key = v.name.key;
  // The date is first set to June 30 so that the November and December rows can be posted, then
  // moved to December 31 so that they fall on or before it.
  SetBooksClosed(Date::Ymd(2025, 6, 30));  // open for the rows dated up to the date
  PostForName(key, Date::Ymd(2025, 11, 1), Ap(), Supplies(), "1000.00");  // before: no
  PostForName(key, Date::Ymd(2025, 12, 31), Ap(), Supplies(), "500.00");  // on it: no
  SetBooksClosed(Date::Ymd(2025, 12, 31));
  PostForName(key, Date::Ymd(2026, 1, 1), Ap(), Supplies(), "250.25");  // bill: +
  PostForName(key, Date::Ymd(2026, 2, 1), Bank(), Ap(), "50.00");       // payment: -
  PostForName(key, Date::Ymd(2026, 2, 1), Bank(), Supplies(), "7.00");  // other accounts
  EXPECT_EQ(vendors_.Balance(key), *Money::Parse("300.25"));
  // TdmNameActivity counts only the account's rows without the opening balance: 250.25 − 50.00 =
  // 200.25.
  EXPECT_EQ(names::TdmNameActivity(Services()).Balance(key, Ap()), *Money::Parse("200.25"));

  SavedVendor("V2", "Zero");
  // Refresh rebuilds the list, so the second vendor saved after the balances shows up as one of
  // two rows.
  vendors_.Refresh();
  auto& list = vendors_.List();
  ASSERT_EQ(list.RecordCount(), 2);
  ASSERT_TRUE(list.LocateKey(key));
  EXPECT_EQ(list.FieldByName("Balance").AsMoney(), *Money::Parse("300.25"));
  // The total sums the list balances: 300.25 for Acme and 0 for the new vendor.
  EXPECT_EQ(vendors_.Total(), *Money::Parse("300.25"));

  // A vendor with a balance cannot be made inactive; one without can, and is then hidden.
  EXPECT_FALSE(vendors_.SetInactive(key, true));
  EXPECT_EQ(Prompts().LastText(),
            "Inactive can be changed only while the vendor's balance is zero.");
  ASSERT_TRUE(vendors_.SetInactive(*vendors_.FindByNumber("V2"), true));
  vendors_.Refresh();
  // With inactive vendors hidden only Acme remains; shown again, V2 carries the "x" mark.
  vendors_.ShowInactive(false);
  EXPECT_EQ(list.RecordCount(), 1);
  vendors_.ShowInactive(true);
  // Searching by "v2" finds V2, so the number search ignores case.
  ASSERT_TRUE(list.SearchByNumber("v2"));
  EXPECT_EQ(list.FieldByName("Mark").AsString(), "x");
}

TEST_F(NameRules, AClientWithABalanceCannotBeMadeInactive) {
  const int64_t key = SavedClient("C1", "Beta");
  // PostForName credits its third argument and debits its fourth, so this debits the receivable
  // account by 80: a bill.
  PostForName(key, Date::Ymd(2026, 1, 10), Income(), Ar(), "80.00");  // billed
  // SetBalanceAccount picks which receivable account the client balances below are read from.
  clients_.SetBalanceAccount(Ar());
  EXPECT_EQ(clients_.Balance(key, Ar()), Money::FromUnits(80));
  EXPECT_FALSE(clients_.CanChangeInactive(key));
  EXPECT_FALSE(clients_.SetInactive(key, true));
  EXPECT_EQ(Prompts().LastText(),
            "Inactive can be changed only while the client's balance is zero.");
  EXPECT_FALSE(clients_.Load(key)->inactive);

  // Crediting the receivable account by 80 brings the balance back to zero, so the inactive change
  // is now allowed.
  PostForName(key, Date::Ymd(2026, 1, 20), Ar(), Bank(), "80.00");  // paid
  EXPECT_TRUE(clients_.SetInactive(key, true)) << Prompts().LastText();
  EXPECT_TRUE(clients_.Load(key)->inactive);

  // The receivable account with activity can no longer change.
  auto c = *clients_.Load(key);
  c.inactive = true;
  // The Regular slot has rows posted to Ar(), so moving it to another account is refused even
  // though the balance is zero.
  names::TdmCustomer::SetReceivableAccount(c, names::rtRec, Account("02-100-1200"));
  EXPECT_FALSE(clients_.Save(c));
  EXPECT_EQ(Prompts().LastText(),
            "The Regular account cannot be changed: the client has activity in it.");
}

// The list balance is the opening balance plus the posted activity: Alpha has 30 opening and Beta
// was billed 80, so the total is 110.
TEST_F(NameRules, ClientListBalancesAndCurrentBalances) {
  auto a = Client("C1", "Alpha");
  a.openingBalances[names::Slot(names::rtRec)] = Money::FromUnits(30);
  ASSERT_TRUE(clients_.Save(a));
  const int64_t b = SavedClient("C2", "Beta");
  PostForName(b, Date::Ymd(2026, 1, 10), Income(), Ar(), "80.00");
  ASSERT_TRUE(clients_.CheckBeforeListing());
  clients_.SetBalanceAccount(Ar());
  EXPECT_EQ(clients_.Total(), Money::FromUnits(110));
  // FindCustomer moves the list to Beta, and GethCustomer reports the key of the current row.
  ASSERT_TRUE(clients_.FindCustomer(b));
  EXPECT_EQ(clients_.GethCustomer(), b);
  EXPECT_EQ(clients_.List().FieldByName("Balance").AsMoney(), Money::FromUnits(80));
  // "al" matches Alpha, so the name search ignores case. A search that fails ("zz") leaves the
  // list on Alpha.
  EXPECT_TRUE(clients_.List().SearchByName("al"));
  EXPECT_EQ(clients_.GethCustomer(), a.name.key);
  EXPECT_FALSE(clients_.List().SearchByName("zz"));
  EXPECT_EQ(clients_.GethCustomer(), a.name.key);
  // Saving a client recomputes the list and its total.
  auto d = Client("C3", "Delta");
  d.openingBalances[names::Slot(names::rtRec)] = Money::FromUnits(5);
  // Saving Delta with an opening balance of 5 rebuilds the list right away: three rows and a total
  // of 110 + 5 = 115.
  ASSERT_TRUE(clients_.Save(d));
  EXPECT_EQ(clients_.List().RecordCount(), 3);
  EXPECT_EQ(clients_.Total(), Money::FromUnits(115));

  // The billing class counts in the current balances; the check class does not.
  const auto balances = clients_.CurrentBalances();
  ASSERT_EQ(balances.clients.size(), 3u);
  EXPECT_EQ(balances.clients[0].clientName, "Alpha");
  EXPECT_EQ(balances.clients[0].balance, Money::FromUnits(30));
  EXPECT_EQ(balances.clients[1].balance, Money::FromUnits(0));
}

TEST_F(NameRules, ListingNeedsAChartAndClientsAReceivableAccount) {
  EXPECT_TRUE(vendors_.CheckBeforeListing());
  Books().Execute("DELETE FROM \"qxCOAInfo_V1\"");
  // Marking the cache stale makes the check read the emptied table instead of a chart cached
  // before the DELETE.
  Services().ChartOfAccountsCache().MarkStale();
  EXPECT_FALSE(vendors_.CheckBeforeListing());
  EXPECT_EQ(Prompts().LastText(),
            "You must have a chart of accounts defined before you can add either clients or "
            "vendors");
}

// The opening balances lock as soon as the journal holds an opening row for the vendor, and Unlock
// overrides the lock. Clients are unaffected by a vendor opening row.
TEST_F(NameRules, OpeningBalancesLockByLockFileOrOpeningRow) {
  auto v = Vendor("V1", "Acme");
  v.openingBalance = Money::FromUnits(10);
  ASSERT_TRUE(vendors_.Save(v));
  EXPECT_FALSE(vendors_.OpeningBalancesLocked());
  // An opening row as the opening balances write it: debit the vendor pseudo account.
  Books().Execute(
      "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
      "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"Fkey_Name\") "
      "VALUES (1, 1, 100000, 909999996, :ap, :n)",
      {{"ap", Value(Ap())}, {"n", Value(v.name.key)}});
  // The row only needs to debit the vendor pseudo account with the name attached to count as an
  // opening row.
  EXPECT_TRUE(vendors_.OpeningBalancesLocked());
  v.openingBalance = Money::FromUnits(20);
  EXPECT_FALSE(vendors_.Save(v));
  EXPECT_EQ(Prompts().LastText(), "The vendor opening balances are locked.");
  // Unlock prompts once; after it, the changed opening balance saves even though the row is still
  // there.
  vendors_.Unlock();
  EXPECT_EQ(Prompts().LastText(), "Locking Overriden");
  EXPECT_TRUE(vendors_.Save(v));
  EXPECT_FALSE(clients_.OpeningBalancesLocked());
}

// The entry screen's dispatch asks before adding an unknown payee as an other name. No adds
// nothing; Yes adds it with its key as its number. A second dispatch with that key updates the
// stored address instead of adding a new name.
TEST_F(NameRules, EntryScreensAddPayeesAsOtherNames) {
  names::TdmUpdateNameInfo update(Services());
  names::NameInfo info;
  info.name = "Corner Store";
  info.address = "1 Main St\nTown";
  Prompts().AnswerNo();
  EXPECT_FALSE(update.AddUpdateNames_Dispatch(info));
  EXPECT_EQ(Prompts().LastText(),
            "Corner Store will be added as an Other Name.  To add as a Vendor or Client, \n"
            "please use Vendor or Client edit.");
  EXPECT_EQ(NameRows(), 0);
  Prompts().AnswerYes();
  ASSERT_TRUE(update.AddUpdateNames_Dispatch(info));
  EXPECT_GT(info.key, 0);
  EXPECT_EQ(info.number, std::to_string(info.key));
  info.address = "2 Main St";
  ASSERT_TRUE(update.AddUpdateNames_Dispatch(info));
  EXPECT_EQ(others_.Load(info.key)->address, "2 Main St");

  // The vendor window hands the saved name to the entry screen in memory.
  names::NameHandOff handOff;
  // With handOff set, a successful vendor save leaves a copy of the saved name in it. Take hands
  // it over once and then returns nothing.
  vendors_.handOff = &handOff;
  auto v = Vendor("V9", "Hand Off");
  v.name.address = "PO Box 9";
  ASSERT_TRUE(vendors_.Save(v));
  auto saved = handOff.Take();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->key, v.name.key);
  EXPECT_EQ(saved->address, "PO Box 9");
  EXPECT_FALSE(handOff.Take());
}

TEST_F(NameRules, LookupsReadTheTemplateTables) {
  const auto terms = names::ListTerms(Books());
  ASSERT_FALSE(terms.empty());
  // The terms come sorted by termType, ties allowed.
  for (size_t i = 1; i < terms.size(); ++i) EXPECT_LE(terms[i - 1].termType, terms[i].termType);
  // The term text matches regardless of case.
  EXPECT_EQ(names::FindTermByText(Books(), "net 30")->daysToNet, 30);
  const auto boxes = names::List1099Boxes(Books());
  ASSERT_EQ(boxes.size(), 10u);
  EXPECT_EQ(names::Find1099Box(Books(), "Nonemployee compensation")->id, "7");
  // Find1099Box matches box descriptions, and "9" is not one, so it finds nothing.
  EXPECT_FALSE(names::Find1099Box(Books(), "9"));
}

// A CRLF ends a line like LF does, a trailing newline adds no line ("a\r\nb\n" is 2), and a blank
// line between two others counts ("a\n\nb" is 3).
TEST(NameHelpers, AddressLinesAndTypedAmounts) {
  // The edit windows stop Enter at four lines by this count.
  const std::pair<const char*, size_t> addresses[] = {
      {"", 0}, {"1 Main St", 1}, {"a\nb\nc\nd", 4}, {"a\r\nb\n", 2}, {"a\n\nb", 3}};
  for (const auto& [text, lines] : addresses)
    EXPECT_EQ(names::AddressLineCount(text), lines) << text;

  Money m = Money::FromUnits(7);
  // ParseNameAmount returns a problem only on refusal. A blank entry is accepted and sets the
  // amount to zero, and thousands separators are accepted.
  EXPECT_FALSE(names::ParseNameAmount("OpeningBalance", "Opening Balance", "  ", m));
  EXPECT_TRUE(m.IsZero());
  EXPECT_FALSE(names::ParseNameAmount("OpeningBalance", "Opening Balance", "1,234.50", m));
  EXPECT_EQ(m, *Money::Parse("1234.50"));
  // "12x" yields a problem naming the field and label, and leaves m at its earlier 1234.50.
  auto p = names::ParseNameAmount("CreditLimit", "Credit Limit", "12x", m);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->field, "CreditLimit");
  EXPECT_EQ(p->message, "Credit Limit must be an amount.");
  EXPECT_EQ(m, *Money::Parse("1234.50"));  // a refusal leaves the amount

  // An empty tax-id entry box still shows its hyphens.
  std::string digits = "x", message;
  // An entry of only hyphens and blanks counts as empty and clears digits, but a partial id like
  // "12-" is refused.
  EXPECT_TRUE(names::ParseFedTaxId("-", "C", digits, message));
  EXPECT_EQ(digits, "");
  EXPECT_TRUE(names::ParseFedTaxId(" - - ", "I", digits, message));
  EXPECT_FALSE(names::ParseFedTaxId("12-", "C", digits, message));
}

}  // namespace
}  // namespace mb::test
