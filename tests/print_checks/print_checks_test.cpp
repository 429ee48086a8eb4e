// Printing checks: the list of checks waiting, numbering, the questions after printing,
// posting onto the bank with the fund balancing rebuilt, the stub lists and the amount in
// words.
#include <gtest/gtest.h>

#include "checks/check_fixture.h"
#include "core/amount_words.h"
#include "entry/dm_print_checks.h"
#include "store/database.h"

namespace mb::test {
namespace {

using entry::StubEntry;
using entry::TdmPrintChecks;
namespace text = entry::print_checks_text;

// Each case pairs an amount string with its expected words. Dollars are written as words, with the
// number words capitalised and hundred, thousand and million in lower case. A comma follows each
// thousand or million group. Then come " and", the cents as NN/100 and ten asterisks. Zero dollars
// gives no words at all, so 0.01 begins with " and".
TEST(AmountInWords, WritesDollarsInWordsAndCentsAsAFraction) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"0.01", " and 01/100**********"},
      {"0.75", " and 75/100**********"},
      {"1.00", "One and 00/100**********"},
      {"15.00", "Fifteen and 00/100**********"},
      {"20.00", "Twenty and 00/100**********"},
      {"100.00", "One hundred and 00/100**********"},
      {"110", "One hundred Ten and 00/100**********"},
      {"1234.50", "One thousand, Two hundred Thirty Four and 50/100**********"},
      {"1000000.00", "One million and 00/100**********"},
      {"1000011.00", "One million, Eleven and 00/100**********"},
      {"999999999.99",
       "Nine hundred Ninety Nine million, Nine hundred Ninety Nine thousand, Nine hundred "
       "Ninety Nine and 99/100**********"},
  };
  // The amount string is streamed into the failure message so a failing case names itself.
  for (const auto& [amount, words] : cases) EXPECT_EQ(AmountInWords(M(amount)), words) << amount;
  // 999999999.99 is the largest case that passes, and one cent more is refused with Error.
  // NumberInWords refuses negatives the same way.
  EXPECT_THROW(AmountInWords(M("1000000000.00")), Error);
  EXPECT_THROW(NumberInWords(-1), Error);
}

// Builds n entries named INV-1 to INV-n, each for 10 dollars, so the line and column where each
// one lands in StubText can be predicted.
std::vector<StubEntry> Bills(int n) {
  std::vector<StubEntry> v;
  for (int i = 1; i <= n; ++i) v.push_back({"INV-" + std::to_string(i), M("10")});
  return v;
}

// Splits on '\n' and keeps empty pieces. The text after the last newline is always pushed, so text
// with no newline gives one element and a trailing newline gives an empty last element.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = s.find('\n', start)) != std::string::npos; start = at + 1)
    out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

// Three entries fit on a line, so nineteen lines hold 57 entries. With 60 entries the nineteen
// full lines are followed by a twentieth line holding only the more marker, and INV-58 to INV-60
// are not shown.
TEST(StubText, ThreeEntriesALineAndMoreAfterNineteenLines) {
  const auto sixty = Lines(entry::StubText(Bills(60)));
  ASSERT_EQ(sixty.size(), 20u);
  EXPECT_EQ(sixty.back(), text::kMore);
  // Index 18 is the nineteenth line, which holds INV-55, INV-56 and INV-57.
  EXPECT_NE(sixty[18].find("INV-57"), std::string::npos);
  // Exactly nineteen full lines need no "MORE".
  EXPECT_EQ(Lines(entry::StubText(Bills(57))).size(), 19u);
  // Ten entries make 3 + 3 + 3 + 1, so four lines.
  const auto ten = Lines(entry::StubText(Bills(10)));
  ASSERT_EQ(ten.size(), 4u);
  // Each entry is its name padded to 15 characters and its amount, with a dollar sign,
  // right-aligned in 14. Entries are joined by tabs, with no tab after the last one on a line.
  EXPECT_EQ(ten[0],
            "INV-1          \t        $10.00\tINV-2          \t        $10.00\t"
            "INV-3          \t        $10.00");
  EXPECT_EQ(ten[3], "INV-10         \t        $10.00");
  // An entry of 0 is left out but keeps its place among the three.
  auto withZero = Bills(4);
  withZero[1].amount = Money();
  const auto z = Lines(entry::StubText(withZero));
  ASSERT_EQ(z.size(), 2u);
  EXPECT_EQ(z[0].find("INV-2"), std::string::npos);
  EXPECT_EQ(z[1].substr(0, 5), "INV-4");
}

// Joins CheckFixture's company and check helpers to gtest. bankB is a bank account in fund 02,
// while the checks' supplies line is in fund 01.
class PrintChecksTest : public CheckFixture, public ::testing::Test {
 protected:
  int64_t bankB = Account("02-100-1010");

  // A check to be printed for `amount` on the supplies of fund 01.
  int64_t ToBePrinted(int64_t payee, const char* amount) {
    auto m = OpenChecks();
    EXPECT_TRUE(m->SetToBePrinted(true));
    m->SetDate(Date::Ymd(2026, 3, 10));
    EXPECT_TRUE(m->SetPayee(payee));
    m->SetAmount(M(amount));
    m->AddLine(supplies);
    // On a refused save the last prompt text is printed, so the failure shows why.
    EXPECT_TRUE(m->Save()) << Prompts().LastText();
    // The saved check's handle, which is its Key_Transaction in the journal and in the print list.
    return m->LastSaved();
  }

  std::unique_ptr<TdmPrintChecks> OpenPrint() {
    auto dm = std::make_unique<TdmPrintChecks>(Services());
    // The screen's clock is pinned to the fixture's today, so the closed and too-late date limits
    // do not depend on the real date.
    dm->SetClock([this] { return today; });
    EXPECT_TRUE(dm->Open()) << Prompts().LastText();
    return dm;
  }

  // Prints every listed check on bankB dated 06/01/2026 from 1001; `printed` counts calls.
  bool Run(TdmPrintChecks& dm, int* printed = nullptr, bool printerOk = true) {
    dm.SetBank(bankB);
    dm.SetCheckDate(Date::Ymd(2026, 6, 1));
    dm.SelectAll(true);
    // The callback receives the rows to print and the details flag. Its return value stands for
    // the printer's outcome, so printerOk=false acts as a cancelled printer.
    return dm.Print([&](std::shared_ptr<store::MemTable> rows, bool) {
      if (printed) *printed = rows->RecordCount();
      return printerOk;
    });
  }

  // A separate TdmPrintChecks answers the query, so the number does not come from the screen under
  // test.
  int64_t Next() { return TdmPrintChecks(Services()).NextCheckNumber(bankB); }
  // Reads the check's first journal row; at(0) throws if the check has no rows.
  std::string Ref(int64_t h) { return Rows(h).at(0).reference; }
  int64_t Credit(int64_t h) { return Rows(h).at(0).credit; }

  // Funds whose debits and credits differ over the check and its fund balancing.
  int64_t FundsOutOfBalance(int64_t h) {
    // Counts debits as positive and credits as negative per fund, over the check's own rows plus
    // the class 991000 rows linked to it through FKey_Trans. It counts the funds whose sum is not
    // zero, so 0 means every fund balances.
    return Scalar(
               "SELECT COUNT(*) FROM (SELECT f, SUM(a) s FROM ("
               "SELECT C.\"Fund\" f, J.\"Amount\" a FROM \"qxJournal_V1\" J JOIN \"qxCOAInfo_V1\" "
               "C ON C.\"KAccountNumber\" = J.\"FKey_AccountNumber_Debit\" WHERE "
               "J.\"Key_Transaction\" = :h OR (J.\"FKey_Trans\" = :h AND "
               "J.\"Hkey_JournalClass\" = 991000) UNION ALL "
               "SELECT C.\"Fund\", -J.\"Amount\" FROM \"qxJournal_V1\" J JOIN \"qxCOAInfo_V1\" "
               "C ON C.\"KAccountNumber\" = J.\"FKey_AccountNumber_Credit\" WHERE "
               "J.\"Key_Transaction\" = :h OR (J.\"FKey_Trans\" = :h AND "
               "J.\"Hkey_JournalClass\" = 991000)) GROUP BY f HAVING SUM(a) <> 0)",
               h)
        .AsInteger();
  }
  // Counts the fund-balancing rows, class 991000, that are linked to the check.
  int64_t FundBalancingRows(int64_t h) {
    return Scalar(
               "SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"FKey_Trans\" = :h AND "
               "\"Hkey_JournalClass\" = 991000",
               h)
        .AsInteger();
  }
};

TEST_F(PrintChecksTest, TheListShowsEachWaitingCheckWithItsPayeeAddressAndTotal) {
  const int64_t gas = AddOtherName("Gas Co", "1 Main St");
  const int64_t h = ToBePrinted(gas, "25.50");
  auto dm = OpenPrint();
  auto& c = dm->Checks();
  ASSERT_EQ(c.RecordCount(), 1);
  EXPECT_EQ(c.FieldByName("Key_Transaction").AsInteger(), h);
  EXPECT_EQ(c.FieldByName("Name").AsString(), "Gas Co");
  EXPECT_EQ(c.FieldByName("Address").AsString(), "1 Main St");
  EXPECT_EQ(c.FieldByName("DisplayAccountNumber").AsString(), "01-100-6100");
  EXPECT_EQ(c.FieldByName("TotalAmount").AsMoney(), M("25.50"));
  // Nothing is selected after Open, so the total to pay starts at zero; toggling the current row
  // adds its 25.50.
  EXPECT_EQ(dm->TotalToPay(), Money());
  dm->ToggleCurrent();
  EXPECT_EQ(dm->TotalToPay(), M("25.50"));
  // The fixture company has four bank accounts, and FindBank turns a display number into the
  // account's handle.
  EXPECT_EQ(dm->BankAccounts().RecordCount(), 4);
  EXPECT_EQ(dm->FindBank("02-100-1010"), bankB);
}

TEST_F(PrintChecksTest, AllPrintedPostsThemNumberedOnTheBankWithBalancedFunds) {
  const int64_t payee = AddOtherName("Landlord");
  const int64_t a = ToBePrinted(payee, "10"), b = ToBePrinted(payee, "20"),
                c = ToBePrinted(payee, "30");
  auto dm = OpenPrint();
  // Answers are used in the order asked: 1001 for the starting number, then Yes to whether all
  // printed correctly.
  Prompts().AnswerText("1001").AnswerYes();
  int printed = 0;
  ASSERT_TRUE(Run(*dm, &printed)) << Prompts().LastText();
  // All three checks reach the printer in one call.
  EXPECT_EQ(printed, 3);
  EXPECT_TRUE(Prompts().Saw(text::kPrintedCorrectly));
  EXPECT_EQ(Ref(a), "1001");
  EXPECT_EQ(Ref(b), "1002");
  EXPECT_EQ(Ref(c), "1003");
  // The next number follows the last one used: 1003 + 1.
  EXPECT_EQ(Next(), 1004);
  for (int64_t h : {a, b, c}) {
    for (const auto& r : Rows(h)) {
      EXPECT_EQ(r.credit, bankB);
      EXPECT_EQ(r.journalClass, 811000);
      EXPECT_EQ(r.name, payee);
    }
    // The date chosen at print time replaces the 2026-03-10 date the check was saved with.
    EXPECT_EQ(Scalar("SELECT \"DateOfTransaction\" FROM \"qxJournal_V1\" WHERE "
                     "\"Key_Transaction\" = :h",
                     h)
                  .AsDate(),
              Date::Ymd(2026, 6, 1));
    // The bank is in fund 02, the supplies in fund 01: balancing rows tie them.
    EXPECT_GT(FundBalancingRows(h), 0);
    EXPECT_EQ(FundsOutOfBalance(h), 0);
  }
  // Posted checks leave the waiting list.
  EXPECT_EQ(dm->Checks().RecordCount(), 0);
}

TEST_F(PrintChecksTest, AFailedCheckAndTheRestStayWaitingWhileTheEarlierOnesPost) {
  const int64_t payee = AddOtherName("Landlord");
  const int64_t a = ToBePrinted(payee, "10"), b = ToBePrinted(payee, "20"),
                c = ToBePrinted(payee, "30");
  auto dm = OpenPrint();
  // 1001 starts the numbering, No says not all printed correctly, and 1002 is given at the
  // bad-check question. Only a, numbered 1001, posts; b and the checks after it go back to waiting
  // without a reference.
  Prompts().AnswerText("1001").AnswerNo().AnswerText("1002");
  ASSERT_TRUE(Run(*dm));
  EXPECT_TRUE(Prompts().Saw(text::kBadPrompt));
  EXPECT_EQ(Ref(a), "1001");
  EXPECT_EQ(Credit(a), bankB);
  for (int64_t h : {b, c}) {
    EXPECT_EQ(Credit(h), entry::kToBePrintedAccount);
    EXPECT_EQ(Ref(h), "");
  }
  // The next number becomes 1002, the number given at the bad-check question.
  EXPECT_EQ(Next(), 1002);
  EXPECT_EQ(dm->Checks().RecordCount(), 2);
}

TEST_F(PrintChecksTest, NoThenCancelTwicePostsNothingAndKeepsTheStartingNumber) {
  const int64_t payee = AddOtherName("Landlord");
  const int64_t a = ToBePrinted(payee, "10");
  ToBePrinted(payee, "20");
  ToBePrinted(payee, "30");
  auto dm = OpenPrint();
  // 1001, No, Cancel at the bad-number question, then No at the post-or-cancel question. Nothing
  // posts and the starting number 1001 stays next.
  Prompts().AnswerText("1001").AnswerNo().AnswerText(std::nullopt).AnswerNo();
  ASSERT_TRUE(Run(*dm));
  EXPECT_TRUE(Prompts().Saw(text::kPostOrCancel));
  EXPECT_EQ(Credit(a), entry::kToBePrintedAccount);
  EXPECT_EQ(Next(), 1001);
  EXPECT_EQ(dm->Checks().RecordCount(), 3);

  // "Yes" to the last question posts them all.
  Prompts().AnswerText("1001").AnswerNo().AnswerText(std::nullopt).AnswerYes();
  ASSERT_TRUE(Run(*dm));
  EXPECT_EQ(Ref(a), "1001");
  EXPECT_EQ(Next(), 1004);
}

TEST_F(PrintChecksTest, ThePrinterCancelledPostsNothing) {
  const int64_t a = ToBePrinted(AddOtherName("Landlord"), "10");
  auto dm = OpenPrint();
  Prompts().AnswerText("1001");
  // The printer returning false makes Print return false before any question about the result. The
  // next number stays 1, the bank's number before any check was posted.
  EXPECT_FALSE(Run(*dm, nullptr, false));
  EXPECT_EQ(Credit(a), entry::kToBePrintedAccount);
  EXPECT_EQ(Next(), 1);
  // The numbers given stay on the rows until the list is read again.
  EXPECT_EQ(dm->Checks().FieldByName("CheckNo").AsInteger(), 1001);
}

TEST_F(PrintChecksTest, RefusalsOfDateSelectionBankAndNumber) {
  ToBePrinted(AddOtherName("Landlord"), "10");
  auto dm = OpenPrint();
  // This callback always succeeds, but every case here stops before it is reached.
  auto print = [&] { return dm->Print([](auto, bool) { return true; }); };
  dm->SetBank(bankB);
  dm->SelectAll(true);
  struct DateCase {
    Date date;
    std::string_view refusal;  // empty: accepted (the number question follows)
  };
  // Each pair brackets a limit. 2025-12-31 is refused as closed and 2026-01-01 passes. 2028-06-15
  // passes and the next day is refused as too late.
  const std::vector<DateCase> cases{{Date::Ymd(2025, 12, 31), text::kDateClosed},
                                    {Date::Ymd(2026, 1, 1), {}},
                                    {Date::Ymd(2028, 6, 15), {}},
                                    {Date::Ymd(2028, 6, 16), text::kDateTooLate}};
  for (const auto& c : cases) {
    // Cleared for each case so Saw and LastText see only that case's prompts.
    Prompts().Clear();
    dm->SetCheckDate(c.date);
    // An accepted date goes on to the number question, where Cancel makes Print return false.
    if (c.refusal.empty()) Prompts().AnswerText(std::nullopt);  // Cancel at the number
    EXPECT_FALSE(print());
    if (c.refusal.empty())
      EXPECT_TRUE(Prompts().Saw(text::kStartPrompt)) << c.date.ToUs();
    else
      EXPECT_EQ(Prompts().LastText(), c.refusal) << c.date.ToUs();
  }
}

TEST_F(PrintChecksTest, SelectionBankAndANumberThatIsNotOne) {
  const int64_t a = ToBePrinted(AddOtherName("Landlord"), "10");
  auto dm = OpenPrint();
  dm->SetCheckDate(Date::Ymd(2026, 6, 1));
  auto print = [&] { return dm->Print([](auto, bool) { return true; }); };
  // With nothing selected and no bank, the selection is refused first.
  EXPECT_FALSE(print());
  EXPECT_EQ(Prompts().LastText(), text::kNoneSelected);
  dm->SelectAll(true);
  bool focused = false;
  // OnFocusBank is called when the bank is missing.
  dm->OnFocusBank = [&] { focused = true; };
  EXPECT_FALSE(print());
  EXPECT_EQ(Prompts().LastText(), text::kNoBank);
  EXPECT_TRUE(focused);
  // A number that is not one asks again, proposing the bank's next number.
  dm->SetBank(bankB);
  Prompts().Clear();
  // "10x1" is refused as not numeric and asked again, 77 is accepted, and Yes confirms the
  // printing.
  Prompts().AnswerText("10x1").AnswerText("77").AnswerYes();
  ASSERT_TRUE(print());
  EXPECT_TRUE(Prompts().Saw(text::kNotNumeric));
  EXPECT_EQ(Ref(a), "77");
  // Numbering went on from 77, so 78 is next.
  EXPECT_EQ(Next(), 78);

  // A check too large to write in words (lines may each hold less, not their sum) is
  // refused before anything is numbered.
  const int64_t huge = InsertRow(supplies, entry::kToBePrintedAccount, M("1000000000.00"),
                                 AddOtherName("Big Spender"), "", 811000);
  // The list is read again so the inserted row appears and can be selected.
  dm->Load();
  ASSERT_TRUE(dm->Select(huge));
  Prompts().Clear();
  EXPECT_FALSE(print());
  EXPECT_EQ(Prompts().LastText(), text::kTooLarge);
  // CheckNo stays 0 and the next number stays 78, showing the refusal comes before numbering.
  EXPECT_EQ(dm->Checks().FieldByName("CheckNo").AsInteger(), 0);
  EXPECT_EQ(Next(), 78);
}

TEST_F(PrintChecksTest, ABillPaymentStubListsTheBillsAndTheirAccounts) {
  const int64_t v = AddVendor({"V1", "Paper Supply", "2 Mill Rd"});
  AddBill(v, Date::Ymd(2026, 2, 1), "INV-A", M("120"), Date::Ymd(2026, 3, 1), supplies);
  AddBill(v, Date::Ymd(2026, 2, 2), "INV-B", M("80"), Date::Ymd(2026, 3, 1), salaries);
  auto pay = OpenChecks(entry::TdmWriteChecks::Mode::PayBills);
  Prompts().AnswerYes();
  auto& list = pay->InvoicesDue();
  ASSERT_TRUE(list.LocateInvoice(v, "INV-A"));
  list.SetAmount(M("50"));  // part of the bill: the stub shows the bill's total
  ASSERT_TRUE(list.LocateInvoice(v, "INV-B"));
  list.SetAmount(M("80"));
  // Pays 50 on INV-A and 80 on INV-B with one check to the vendor.
  ASSERT_TRUE(pay->PayBills(Date::Ymd(2026, 3, 5))) << Prompts().LastText();
  const int64_t check = pay->PaidChecks().at(0);

  auto dm = OpenPrint();
  // The details flag set here reaches the print callback as its second argument.
  dm->SetPrintDetails(true);
  std::shared_ptr<store::MemTable> printed;
  Prompts().AnswerText("5001").AnswerYes();
  dm->SetBank(bank);
  dm->SetCheckDate(Date::Ymd(2026, 6, 1));
  dm->SelectAll(true);
  ASSERT_TRUE(dm->Print([&](auto rows, bool details) {
    EXPECT_TRUE(details);
    printed = rows;
    return true;
  }));
  ASSERT_EQ(printed->RecordCount(), 1);
  printed->First();
  // The check is for 50 + 80 = 130, though the stub lists the bills' totals of 120 and 80.
  EXPECT_EQ(printed->FieldByName("AmountInWords").AsString(),
            "One hundred Thirty and 00/100**********");
  EXPECT_EQ(printed->FieldByName("Address").AsString(), "2 Mill Rd");
  EXPECT_EQ(printed->FieldByName("InvoicesPaid").AsString(),
            "INV-A          \t       $120.00\tINV-B          \t        $80.00");
  // Each paid bill's account is shown with the bill's amount, in the same column layout as the
  // invoices.
  EXPECT_EQ(printed->FieldByName("DisplayDetails").AsString(),
            "01-100-6100    \t       $120.00\t01-100-6010    \t        $80.00");
  for (const auto& r : Rows(check)) {
    EXPECT_EQ(r.credit, bank);
    EXPECT_EQ(r.reference, "5001");
    // Bill-payment check rows carry class 801000, where ordinary checks carry 811000.
    EXPECT_EQ(r.journalClass, 801000);
    EXPECT_GT(r.trans, 0);  // still linked to its bill
  }
  EXPECT_EQ(FundsOutOfBalance(check), 0);
}

TEST_F(PrintChecksTest, NothingWaitingClosesTheScreen) {
  TdmPrintChecks dm(Services());
  // With no checks waiting, Open shows kNoChecks and returns false.
  EXPECT_FALSE(dm.Open());
  EXPECT_EQ(Prompts().LastText(), text::kNoChecks);
}

}  // namespace
}  // namespace mb::test
