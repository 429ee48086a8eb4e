// The payables and receivables reports' tables on journal rows written as the entry
// screens leave them: bills, checks paying them (linked by FKey_Trans), checks still to be
// printed (credited to 909999999), voided checks (amount 0), checks straight to an
// expense, invoices and receipts. Books closed 12/31/2025.
#include <gtest/gtest.h>

#include "journal/src_jrnl.h"
#include "names/names_fixture.h"
#include "reports/names/aging_report.h"
#include "reports/names/names_reports.h"
#include "reports/names/reports_fm.h"
#include "reports/report_export.h"

namespace mb::reports {
namespace {

using test::NamesFixture;

// Journal classes given to the rows below. The to-be-printed account and the account helpers come
// from the fixture.
constexpr int64_t kBill = 501000, kCheck = 801000, kExpenseCheck = 811000, kInvoice = 401000,
                  kReceipt = 201000;

// Turns a money literal into Money. The result is dereferenced without a check, so only texts that
// parse are passed.
Money M(const char* text) { return *Money::Parse(text); }

class NameReportsTest : public ::testing::Test, public NamesFixture {
 protected:
  // Writes a journal row as it stands; a new transaction unless `transaction` is given.
  int64_t Row(Date date, int64_t debit, int64_t credit, const char* amount, int64_t name,
              int64_t journalClass, int64_t backLink = 0, int64_t transaction = 0,
              const std::string& reference = "R") {
    // The engine is opened only for its store, which hands out the transaction handle and row key.
    // The write scope commits the single row.
    journal::TqxSrcJrnl engine(Services());
    engine.OpenJournal();
    store::WriteScope w(Books());
    journal::JournalRow r;
    // Passing an existing transaction puts several rows into one, as when one check pays several
    // bills.
    r.Key_Transaction = transaction ? transaction : engine.Store().NewTransactionHandle();
    r.Pkey_Journal = engine.Store().NewRowKeys(1);
    r.Amount = M(amount);
    r.FKey_AccountNumber_Debit = debit;
    r.FKey_AccountNumber_Credit = credit;
    r.Fkey_Name = name;
    r.DateOfTransaction = date;
    r.Reference = reference;
    // The description is "memo " plus the reference, for example "memo B1".
    r.Description = "memo " + reference;
    r.Hkey_JournalClass = journalClass;
    r.FKey_Trans = backLink;
    engine.Store().Insert(r);
    w.Commit();
    return r.Key_Transaction;
  }
  int64_t Bill(int64_t vendor, Date d, const char* amount, const std::string& ref = "B") {
    // A bill debits Supplies and credits the payables account, in a new transaction unless one is
    // given.
    return Row(d, Supplies(), Ap(), amount, vendor, kBill, 0, 0, ref);
  }
  int64_t Pay(int64_t vendor, int64_t bill, Date d, const char* amount, int64_t txn = 0,
              int64_t credit = 0) {
    // A payment debits payables and credits the bank unless another credit account is given; these
    // tests pass the to-be-printed account. FKey_Trans links it to the bill it pays, and its
    // reference is always "CHK".
    return Row(d, Ap(), credit ? credit : Bank(), amount, vendor, kCheck, bill, txn, "CHK");
  }

  // A row of a table by Number, as "field=value" of the named fields.
  static std::map<std::string, Money> RowOf(store::MemTable& t, const std::string& number) {
    // Rows whose Number differs are skipped, and an empty money value counts as zero. "found"
    // marks that a row matched, so a number with no row gives an empty map.
    std::map<std::string, Money> out;
    for (int r = 0; r < t.RecordCount(); ++r) {
      if (t.ValueAt(r, t.FieldByName("Number").Index()).AsString() != number) continue;
      for (int f = 0; f < t.FieldCount(); ++f)
        if (t.FieldAt(f).Type() == store::FieldType::Money)
          out[t.FieldAt(f).Name()] =
              t.ValueAt(r, f).IsEmpty() ? Money() : t.ValueAt(r, f).AsMoney();
      out["found"] = Money::FromUnits(1);
    }
    return out;
  }

  // Through date for the agings and ledgers below.
  const Date through = Date::Ymd(2026, 6, 30);
};

TEST_F(NameReportsTest, AgingBucketsByWholeDaysOfTheBillDate) {
  const struct {
    int days;
    const char* bucket;
  } cases[] = {{0, "0to30"},   {30, "0to30"},  {31, "31to60"}, {60, "31to60"},
               {61, "61to90"}, {90, "61to90"}, {91, "Over90"}, {170, "Over90"}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string number = "A" + std::to_string(++n);
    // Each case gets its own vendor, A1 to A8, with one 10.00 bill dated c.days before the through
    // date.
    Bill(SavedVendor(number, "Vendor " + number), through.AddDays(-c.days), "10.00");
  }
  TdmAgingReport aging(Services(), 0);
  auto t = aging.Compute(Ap(), through, {});
  ASSERT_EQ(t->RecordCount(), 8);
  n = 0;
  for (const auto& c : cases) {
    auto row = RowOf(*t, "A" + std::to_string(++n));
    for (const char* b : {"0to30", "31to60", "61to90", "Over90"})
      EXPECT_EQ(row[b], std::string(b) == c.bucket ? M("10") : Money()) << c.days << " " << b;
    EXPECT_EQ(row["Total"], M("10"));
  }
}

TEST_F(NameReportsTest, AgingMatchesPaymentsToBillsAndSkipsNamesWithPaymentsOnly) {
  const int64_t early = SavedVendor("V1", "Early Paid");
  const int64_t rest = SavedVendor("V2", "Left Over");
  const int64_t only = SavedVendor("V3", "Payments Only");
  const int64_t mixed = SavedVendor("V4", "Checks Of Every Kind");
  // V1: a bill before the books closed is paid in the window: its payment lowers the next
  // bill (a higher transaction key).
  const int64_t old = Bill(early, Date::Ymd(2025, 11, 1), "70.00");
  Pay(early, old, Date::Ymd(2026, 1, 5), "30.00");
  // V1's 70 bill predates the close and is not aged itself. Its 30 payment comes off this 100
  // bill, leaving 70 in 0to30.
  Bill(early, Date::Ymd(2026, 6, 20), "100.00");
  // V2: the only bill comes first; a later payment of an outside bill has no bill to lower
  // and comes off the total and 0-30.
  Bill(rest, Date::Ymd(2026, 2, 1), "50.00");
  const int64_t outside = Row(Date::Ymd(2025, 10, 1), Supplies(), Ap(), "25.00", rest, kBill);
  // The back link is 1000 above the outside bill's key. V2 then shows its 50 bill in Over90 (149
  // days old), -25 in 0to30 and 25 in all.
  Pay(rest, outside + 1000, Date::Ymd(2026, 6, 1), "25.00");
  // V3: payments only.
  Pay(only, old, Date::Ymd(2026, 3, 1), "5.00");
  // V4: a bill paid by a check still to be printed, another paid by a voided check, and a
  // check straight to an expense (a bill of -Amount).
  const int64_t b1 = Bill(mixed, Date::Ymd(2026, 6, 1), "40.00");
  // A payment through the to-be-printed account still lowers its bill: 40 - 15 = 25.
  Pay(mixed, b1, Date::Ymd(2026, 6, 2), "15.00", 0, kToBePrintedCheckAccount);
  const int64_t b2 = Bill(mixed, Date::Ymd(2026, 6, 3), "20.00");
  // The voided 0.00 check leaves b2 at 20.
  Pay(mixed, b2, Date::Ymd(2026, 6, 4), "0.00");
  Row(Date::Ymd(2026, 6, 5), Supplies(), Bank(), "8.00", mixed, kExpenseCheck);

  TdmAgingReport aging(Services(), NameSide::Payables);
  auto t = aging.Compute(Ap(), through, {});
  auto v1 = RowOf(*t, "V1");
  EXPECT_EQ(v1["Total"], M("70"));
  EXPECT_EQ(v1["0to30"], M("70"));
  auto v2 = RowOf(*t, "V2");
  EXPECT_EQ(v2["Total"], M("25"));
  EXPECT_EQ(v2["Over90"], M("50"));
  EXPECT_EQ(v2["0to30"], M("-25"));
  // A vendor with payments only gets no row at all.
  EXPECT_TRUE(RowOf(*t, "V3").empty());
  auto v4 = RowOf(*t, "V4");
  EXPECT_EQ(v4["Total"], M("37"));  // 40 - 15 + 20 - 8
  EXPECT_EQ(v4["0to30"], M("37"));

  // The range and the kinds.
  t = aging.Compute(Ap(), through, {"V2", "V4"});
  // The list of Numbers limits the table to those two names.
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_THROW(
      {
        try {
          // An unknown aging type throws this exact message. The inner catch checks the message
          // and rethrows so EXPECT_THROW still sees the Error.
          TdmAgingReport bad(Services(), 2);
        } catch (const Error& e) {
          EXPECT_STREQ(e.what(), "Unknown AgingReportType");
          throw;
        }
      },
      Error);
}

TEST_F(NameReportsTest, ThroughDateRulesOfTheTwoAgings) {
  const int64_t v = SavedVendor("V1", "Acme");
  const int64_t c = SavedClient("C1", "School");
  Bill(v, Date::Ymd(2026, 1, 10), "12.00");
  // The payables aging below, with an empty through date, counts this 1/10 bill, so that empty
  // date does not cut it off.
  Row(Date::Ymd(2026, 1, 10), Ar(), Income(), "30.00", c, kInvoice);
  // Payables: an empty through date is today.
  EXPECT_EQ(TdmAgingReport(Services(), NameSide::Payables).Compute(Ap(), Date(), {})->RecordCount(),
            1);
  // Receivables: taken as entered, so an empty one selects nothing.
  TdmReportsFm fm(Services());
  NameReportRequest r;
  r.kind = NameReportKind::ArAging;
  r.account = Ar();
  EXPECT_TRUE(fm.Print(r)->IsEmpty());
  r.through = through;
  auto report = fm.Print(r);
  ASSERT_FALSE(report->IsEmpty());
  std::ostringstream text;
  WriteTextExport(*report, text);
  // The 30.00 invoice of 1/10 is 171 days old on 6/30. The three earlier buckets print blank, and
  // Over90 and the total show 30.00.
  EXPECT_NE(text.str().find("\"C1\",\"School\",\" \",\" \",\" \",\"30.00\",\"30.00\""),
            std::string::npos)
      << text.str();
  // On the totals row, empty buckets print as $0.00 and every amount carries a dollar sign.
  EXPECT_NE(text.str().find("\"T O T A L S\",\"$0.00\",\"$0.00\",\"$0.00\",\"$30.00\",\"$30.00\""),
            std::string::npos)
      << text.str();
}

TEST_F(NameReportsTest, SubsidiaryLedgerProvesTheControlAccount) {
  auto vendor = Vendor("V1", "Acme");
  vendor.openingBalance = M("100.00");
  ASSERT_TRUE(vendors_.Save(vendor)) << Prompts().LastText();
  const int64_t v = vendor.name.key;
  const int64_t b = Bill(v, Date::Ymd(2026, 2, 1), "60.00");
  Pay(v, b, Date::Ymd(2026, 2, 10), "20.00", 0, kToBePrintedCheckAccount);
  // A check straight to an expense does not touch the payables account.
  Row(Date::Ymd(2026, 2, 11), Supplies(), Bank(), "9.00", v, kExpenseCheck);
  Bill(v, Date::Ymd(2026, 7, 1), "500.00");  // after the through date
  TdmNamesReports names(Services());
  auto t = names.SubsidiaryLedger(NameSide::Payables, Ap(), through, {});
  ASSERT_EQ(t->RecordCount(), 1);
  // 100 opening + 60 bill - 20 payment = 140. The expense check and the July bill are left out.
  EXPECT_EQ(RowOf(*t, "V1")["Balance"], M("140"));

  const int64_t c = SavedClient("C1", "School");
  Row(Date::Ymd(2026, 3, 1), Ar(), Income(), "80.00", c, kInvoice);
  Row(Date::Ymd(2026, 3, 9), Bank(), Ar(), "30.00", c, kReceipt);
  t = names.SubsidiaryLedger(NameSide::Receivables, Ar(), through, {});
  // 80 invoiced - 30 received = 50.
  EXPECT_EQ(RowOf(*t, "C1")["Balance"], M("50"));
  try {
    names.SubsidiaryLedger(NameSide::Receivables, Ap(), through, {});
    ADD_FAILURE() << "a payables account is not a receivables account";
  } catch (const Error& e) {
    // Asking for receivables against the payables account throws, and the message names the
    // account's key.
    EXPECT_EQ(std::string(e.what()), "Invalid Receivable Account (" + std::to_string(Ap()) + ")");
  }
}

TEST_F(NameReportsTest, VendorDetailLines) {
  auto vendor = Vendor("V1", "Acme");
  vendor.openingBalance = M("10.00");
  ASSERT_TRUE(vendors_.Save(vendor)) << Prompts().LastText();
  const int64_t v = vendor.name.key;
  const Date d1 = Date::Ymd(2026, 3, 1);
  Bill(v, Date::Ymd(2026, 2, 1), "5.00");  // before the start: into the opening
  const int64_t b1 = Bill(v, Date::Ymd(2026, 3, 2), "100.00", "B1");
  const int64_t b2 = Bill(v, Date::Ymd(2026, 3, 3), "50.00", "B2");
  const int64_t b3 = Bill(v, Date::Ymd(2026, 3, 4), "25.00", "B3");
  // One check pays all three.
  const int64_t check = Pay(v, b1, Date::Ymd(2026, 3, 10), "100.00");
  Pay(v, b2, Date::Ymd(2026, 3, 10), "50.00", check);
  Pay(v, b3, Date::Ymd(2026, 3, 10), "25.00", check);
  Pay(v, b1, Date::Ymd(2026, 3, 11), "0.00");                               // voided
  Pay(v, b2, Date::Ymd(2026, 3, 12), "7.00", 0, kToBePrintedCheckAccount);  // not shown
  Row(Date::Ymd(2026, 3, 13), Supplies(), Bank(), "8.00", v, kExpenseCheck, 0, 0, "EXP");

  TdmNamesReports names(Services());
  NameDetail d = names.VendorDetail({}, d1, Date::Ymd(2026, 3, 31));
  store::MemTable& l = *d.lines;
  auto money = [&](int row, const char* f) {
    const Value& x = l.ValueAt(row, l.FieldByName(f).Index());
    return x.IsEmpty() ? Money() : x.AsMoney();
  };
  auto text = [&](int row, const char* f) {
    return l.ValueAt(row, l.FieldByName(f).Index()).AsString();
  };
  ASSERT_EQ(l.RecordCount(), 7);  // opening, three bills, the check, the void, the expense
  EXPECT_EQ(text(0, "RefAccount"), "OPENING BALANCE");
  // The 10 opening plus the 5.00 February bill before the start gives 15, dated the day before the
  // start.
  EXPECT_EQ(money(0, "OpeningBalance"), M("15"));
  EXPECT_EQ(l.ValueAt(0, l.FieldByName("DateOfTransaction").Index()).AsDate(),
            Date::Ymd(2026, 2, 28));
  EXPECT_EQ(money(1, "Credit"), M("100"));
  EXPECT_EQ(text(1, "Journal"), "AP BILL");
  // The three rows of the one check show as one debit line of 100 + 50 + 25 = 175, journal CD-AP.
  EXPECT_EQ(money(4, "Debit"), M("175"));
  EXPECT_EQ(money(4, "Credit"), Money());
  EXPECT_EQ(text(4, "Journal"), "CD-AP");
  // The voided check stays as a line with nothing on either side, while the to-be-printed check
  // gets no line.
  EXPECT_EQ(money(5, "Debit") + money(5, "Credit"), Money());  // the voided check
  EXPECT_EQ(text(6, "Reference"), "EXP");
  EXPECT_EQ(money(6, "Credit"), M("8"));
  // The balance after the expense check is 15 + 175 - 175 + 8 = 23.
  EXPECT_EQ(money(6, "Balance"), M("23"));  // the vendor's balance after the line
  Money running;
  for (int r = 0; r < l.RecordCount(); ++r) running += money(r, "RunningBalanceCalc");
  EXPECT_EQ(running, M("23"));  // 15 + 175 - 175 + 8
}

TEST_F(NameReportsTest, BillingSummaryCountsOnlyTheYearToDate) {
  const int64_t c = SavedClient("C1", "School");
  SavedClient("C2", "Nothing Billed");
  Row(Date::Ymd(2026, 1, 15), Ar(), Income(), "100.00", c, kInvoice);
  Row(Date::Ymd(2026, 3, 10), Ar(), Income(), "40.00", c, kInvoice);
  Row(Date::Ymd(2026, 3, 20), Bank(), Ar(), "60.00", c, kReceipt);
  // Inside the period but before the year to date: not counted at all.
  Row(Date::Ymd(2025, 12, 20), Bank(), Ar(), "999.00", c, kReceipt);
  TdmNamesReports names(Services());
  // The period runs from 12/1/2025 to 3/31/2026 for receivable type "R", and the year to date is
  // all of 2026. C2, with nothing billed, gets no row.
  auto t = names.BillingSummary({}, Date::Ymd(2025, 12, 1), Date::Ymd(2026, 3, 31), "R",
                                Date::Ymd(2026, 1, 1), Date::Ymd(2026, 12, 31));
  ASSERT_EQ(t->RecordCount(), 1);
  auto row = RowOf(*t, "C1");
  // Billed is 100 + 40 and received is the 60 receipt. The 999 receipt falls in the period but not
  // the year, and is counted in neither.
  EXPECT_EQ(row["PeriodBilled"], M("140"));
  EXPECT_EQ(row["PeriodReceived"], M("60"));
  EXPECT_EQ(row["YTDBilled"], M("140"));
  EXPECT_EQ(row["YTDReceived"], M("60"));
  try {
    names.BillingSummary({}, Date::Ymd(2026, 1, 1), Date::Ymd(2026, 1, 31), "X",
                         Date::Ymd(2026, 1, 1), Date::Ymd(2026, 12, 31));
    ADD_FAILURE();
  } catch (const Error& e) {
    // An unknown receivable type code throws, quoting the code in braces.
    EXPECT_STREQ(e.what(), "Invalid Receivable Type Code {X}");
  }
}

TEST_F(NameReportsTest, ListingsLeaveOutVendorsWithoutTermsAndMarkUnknownAccounts) {
  SavedVendor("V2", "beta");
  SavedVendor("V1", "Zeta");
  auto gone = Vendor("V3", "Gamma");
  // Terms key 2 is deleted below, so V3 points at terms that no longer exist and is left out of
  // both listings.
  gone.terms = 2;
  ASSERT_TRUE(vendors_.Save(gone)) << Prompts().LastText();
  Books().Execute("DELETE FROM \"qxVTerms_V1\" WHERE \"Pkey_ID\" = 2");
  TdmNamesReports names(Services());
  for (bool byName : {false, true}) {
    auto t = names.VendorListing({}, byName);
    ASSERT_EQ(t->RecordCount(), 2);
    // By number V1 comes first. By name "beta" comes before "Zeta", so names are not compared byte
    // by byte, where "Z" would come first.
    EXPECT_EQ(t->ValueAt(0, 0).AsString(), byName ? "V2" : "V1");
    EXPECT_EQ(t->ValueAt(0, t->FieldByName("AccountNumber").Index()).AsString(), "01-100-2010");
  }

  const int64_t c = SavedClient("C1", "School");
  const int64_t inactive = Account("02-100-1200");
  Books().Execute("UPDATE \"qxCOAInfo_V1\" SET \"IsInActive\" = 1 WHERE \"KAccountNumber\" = :k",
                  {{"k", Value(inactive)}});
  Books().Execute(
      "UPDATE \"qxReceivable_V1\" SET \"FKey_AccountNumber_Med\" = :i, "
      "\"FKey_AccountNumber_Edu\" = :r WHERE \"Fkey_Names\" = :c",
      {{"i", Value(inactive)}, {"r", Value(Ar())}, {"c", Value(c)}});
  // The chart cache is marked stale after the raw UPDATE so the listing sees the account as
  // inactive.
  Services().ChartOfAccountsCache().MarkStale();
  auto t = names.ClientListing({}, false);
  ASSERT_EQ(t->RecordCount(), 1);
  auto field = [&](const char* f) { return t->ValueAt(0, t->FieldByName(f).Index()).AsString(); };
  EXPECT_EQ(field("AccountNumber_R"), "01-100-1200");
  // The inactive account set in the Med field prints as "<<UNKNOWN>>".
  EXPECT_EQ(field("AccountNumber_M"), "<<UNKNOWN>>");
  EXPECT_EQ(field("AccountNumber_E"), "");  // a regular account in the education field
  EXPECT_EQ(field("AccountNumber_C"), "");
}

TEST_F(NameReportsTest, ClientDetailOpeningAndLines) {
  auto client = Client("C1", "School");
  client.openingBalances[names::Slot(names::rtRec)] = M("50.00");
  ASSERT_TRUE(clients_.Save(client)) << Prompts().LastText();
  const int64_t c = client.name.key;
  Row(Date::Ymd(2026, 1, 20), Ar(), Income(), "30.00", c, kInvoice);  // before the start
  Row(Date::Ymd(2026, 2, 5), Ar(), Income(), "120.00", c, kInvoice, 0, 0, "INV");
  Row(Date::Ymd(2026, 2, 9), Bank(), Ar(), "70.00", c, kReceipt, 0, 0, "REC");
  TdmARDetailByClient detail(Services());
  NameDetail d = detail.Compute({}, Date::Ymd(2026, 2, 1), Date::Ymd(2026, 2, 28), Ar());
  store::MemTable& l = *d.lines;
  ASSERT_EQ(l.RecordCount(), 3);
  auto money = [&](int row, const char* f) {
    const Value& x = l.ValueAt(row, l.FieldByName(f).Index());
    return x.IsEmpty() ? Money() : x.AsMoney();
  };
  // 50 opening + 30 invoiced before the start = 80.
  EXPECT_EQ(money(0, "Balance"), M("80"));
  EXPECT_EQ(money(1, "Debit"), M("120"));
  EXPECT_EQ(money(2, "Credit"), M("70"));
  Money running;
  for (int r = 0; r < 3; ++r) running += money(r, "RunningBalanceCalc");
  // 80 + 120 - 70 = 130.
  EXPECT_EQ(running, M("130"));
  // The payables account is refused for a receivables detail.
  EXPECT_THROW(detail.Compute({}, Date::Ymd(2026, 2, 1), Date::Ymd(2026, 2, 28), Ap()), Error);
}

}  // namespace
}  // namespace mb::reports
