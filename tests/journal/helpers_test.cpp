// Journal classes, the balance check, the automatic decimal point and progress reporting.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/settings.h"
#include "journal/auto_decimal.h"
#include "journal/balance_check.h"
#include "journal/jrnl_class.h"
#include "journal/progress_tracker.h"
#include "store/mem_table.h"
#include "support/temp_dir.h"

namespace mb::test {
namespace {

using namespace journal;
using E = TJrnlEnum;

// Each listed number is expected to map to its member. The negative -811000 still gives jeCDCHECK,
// and numbers absent from the table (123, 0) give jeINVALID rather than failing.
TEST(JrnlClass, ConversionsFollowTheClassTable) {
  struct Case {
    int64_t number;
    E member;
  } members[] = {{301000, E::jeDEPOSITEDFUNDS}, {-811000, E::jeCDCHECK},    {123, E::jeINVALID},
                 {990000, E::jeREVERSING},      {991000, E::jeFUNDBALANCE}, {0, E::jeINVALID},
                 {203100, E::jeINKINDPAYMENT}};
  for (const auto& c : members) EXPECT_EQ(JrnlClassOfNumber(c.number), c.member) << c.number;

  // Each member's range is checked at both ends. jeINVALID's range runs from 0 to 90000.
  struct Range {
    E member;
    int64_t start, end;
  } ranges[] = {{E::jeCDCHECK, 800000, 890000},
                {E::jeARPAYMENT, 200000, 290000},
                {E::jeGENJRNL, 900000, 990000},
                {E::jeINVALID, 0, 90000}};
  for (const auto& r : ranges) {
    EXPECT_EQ(JrnlRangeStart(r.member), r.start);
    EXPECT_EQ(JrnlRangeEnd(r.member), r.end);
  }
  // The receipts register takes in pledges, gifts, in-kind and cash receipts; the general
  // journal takes reversing entries but not fund balancing.
  for (E m : {E::jePLEDGEPAYMENT, E::jeCASHGIFT, E::jeINKINDPAYMENT, E::jeARCASHPAYMENT})
    EXPECT_TRUE(JrnlClassNumber(m) >= 200000 && JrnlClassNumber(m) <= 290000);
  // jeREVERSING's number falls at or below the general journal's range end of 990000.
  // jeFUNDBALANCE's number (991000, from the table above) lies past it, so only reversing is
  // inside that range.
  EXPECT_LE(JrnlClassNumber(E::jeREVERSING), JrnlRangeEnd(E::jeGENJRNL));
  EXPECT_GT(JrnlClassNumber(E::jeFUNDBALANCE), JrnlRangeEnd(E::jeGENJRNL));
  // JrnlFamilyOf splits a member into a family and a remainder; these are the values expected for
  // jeVOIDCHECK.
  EXPECT_EQ(JrnlFamilyOf(E::jeVOIDCHECK).family, 8);
  EXPECT_EQ(JrnlFamilyOf(E::jeVOIDCHECK).remainder, 1999);
  // The fund-balancing member has a short name of its own. Reversing gets "GJ", the same text that
  // ParseJrnlClass reads as jeGENJRNL.
  EXPECT_EQ(JrnlClassName(E::jeFUNDBALANCE), "GJ-FB");
  EXPECT_EQ(JrnlClassName(E::jeREVERSING), "GJ");
}

// ParseJrnlClass accepts member names in any letter case, class numbers and short or display
// names. Letter case decides between "DEPOSIT" (jeMAKEDEPOSIT) and "Deposit" (jeDEPOSITEDFUNDS),
// yet "gj-fb" still finds jeFUNDBALANCE. A number outside the table, an unknown word and empty
// text all give nullopt.
TEST(JrnlClass, TranslatorReadsNamesNumbersAndShortNames) {
  struct Case {
    std::string text;
    std::optional<E> member;
  } cases[] = {{"jeCDCHECK", E::jeCDCHECK},
               {"jecdcheck", E::jeCDCHECK},
               {"811000", E::jeCDCHECK},
               {"301000", E::jeDEPOSITEDFUNDS},
               {"DEPOSIT", E::jeMAKEDEPOSIT},
               {"Deposit", E::jeDEPOSITEDFUNDS},
               {"GJ", E::jeGENJRNL},
               {"gj-fb", E::jeFUNDBALANCE},
               {"In Kind Payment", E::jeINKINDPAYMENT},
               {"123", std::nullopt},
               {"cheque", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseJrnlClass(c.text), c.member) << c.text;
  // DescribeJrnlClass bundles the member's name, its number and the end of its range into one
  // record.
  const auto info = DescribeJrnlClass(E::jeAPBILL);
  EXPECT_EQ(info.memberName, "jeAPBILL");
  EXPECT_EQ(info.number, 501000);
  EXPECT_EQ(info.rangeEnd, 590000);
}

// OnChange fires only when the class really changes. Setting jeAPBILL twice produces one call,
// carrying the member, its number and its display text.
TEST(JrnlClass, ComponentFiresOnceForEachChange) {
  TJrnlClass c;
  std::vector<std::tuple<E, int64_t, std::string>> changes;
  int invalid = 0;
  c.OnChange = [&](E m, int64_t v, const std::string& t) { changes.emplace_back(m, v, t); };
  c.OnInvalidJournalClass = [&](TJrnlClass&) { ++invalid; };
  c.SetJournalClass(E::jeAPBILL);
  c.SetJournalClass(E::jeAPBILL);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], std::make_tuple(E::jeAPBILL, int64_t{501000}, std::string("AP BILL")));
  // The negative number resolves to the same member as its positive form, which is a second
  // change.
  c.SetFromNumber(-990000);
  EXPECT_EQ(c.JournalClass(), E::jeREVERSING);
  // 42 matches no class, so OnInvalidJournalClass fires once. OnChange still counts a third
  // change, and the range start becomes 0, jeINVALID's start.
  c.SetFromNumber(42);
  EXPECT_EQ(invalid, 1);
  EXPECT_EQ(changes.size(), 3u);
  EXPECT_EQ(c.RangeStart(), 0);
}

// Adds a Money "Amount" column, opens the table and appends one row per amount. The parse result
// is dereferenced, so every string passed in must parse. The same table is returned for use
// inline.
store::MemTable& Lines(store::MemTable& t, const std::vector<std::string>& amounts) {
  t.AddField("Amount", store::FieldType::Money);
  t.Open();
  for (const auto& a : amounts) t.AppendRecord({Value(*Money::Parse(a))});
  return t;
}

TEST(BalanceCheck, ComparesTheLineSumWithTheHeaderExactly) {
  store::MemTable header, lines;
  header.AddField("Total", store::FieldType::Money);
  header.Open();
  header.AppendRecord({Value(*Money::Parse("100.00"))});
  Lines(lines, {"60.00", "39.9999"});
  TBalanceCheck check(header, lines, "Total", "Amount");
  EXPECT_FALSE(check.InBalance());
  EXPECT_EQ(check.DetailTotal(), *Money::Parse("99.9999"));
  // Raising the last line to 40.00 makes the sum exactly 100.00.
  lines.Last();
  lines.Edit();
  lines.FieldByName("Amount").Set(Value(*Money::Parse("40.00")));
  lines.Post();
  EXPECT_TRUE(check.InBalance());
  // The line being edited counts as 0 and is posted so.
  lines.Edit();
  lines.FieldByName("Amount").Set(Value(*Money::Parse("55.00")));
  // The 55.00 typed into the open edit is not summed, so only the first line's 60.00 remains.
  // Asking for the total takes the table out of edit mode.
  EXPECT_EQ(check.DetailTotal(), Money::FromUnits(60));
  EXPECT_FALSE(lines.Editing());
  // An unknown detail field makes InBalance throw mb::Error. Its text starts with "Error " and
  // names the method. ADD_FAILURE catches the case where nothing is thrown.
  TBalanceCheck wrong(header, lines, "Total", "NoSuchField");
  try {
    wrong.InBalance();
    ADD_FAILURE();
  } catch (const mb::Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Error ", 0), 0u);
    EXPECT_NE(std::string(e.what()).find(" raised in TBalanceCheck.InBalance"), std::string::npos);
  }
}

// With the switch on, digits without a point are read as cents ("12345" gives 123.45), while a
// typed point keeps whole units ("100." gives 100.00). Currency signs and thousands separators are
// stripped. Unreadable or empty text gives 0.00. Only NamesModule drops an inner hyphen: "12-5"
// gives 125.00, or -1.25 with a leading minus and the switch on.
TEST(AutoDecimal, TypedTextWithAndWithoutTheSwitch) {
  struct Case {
    std::string typed;
    bool autoDecimal;
    AmountEntryKind kind;
    std::string stored;
  } cases[] = {
      {"100", true, AmountEntryKind::EntryModule, "1.00"},
      {"100.", true, AmountEntryKind::EntryModule, "100.00"},
      {"12345", true, AmountEntryKind::EntryModule, "123.45"},
      {"12345", false, AmountEntryKind::EntryModule, "12345.00"},
      {"$1,234.5", false, AmountEntryKind::EntryModule, "1234.50"},
      {"-250", true, AmountEntryKind::EntryModule, "-2.50"},
      {"abc", true, AmountEntryKind::EntryModule, "0.00"},
      {"", false, AmountEntryKind::EntryModule, "0.00"},
      {"12-5", false, AmountEntryKind::NamesModule, "125.00"},
      {"-12-5", true, AmountEntryKind::NamesModule, "-1.25"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AmountFromTypedText(c.typed, c.autoDecimal, c.kind).ToString(), c.stored) << c.typed;
  // In EntryModule an inner hyphen or a second decimal point throws instead of being dropped.
  EXPECT_THROW(AmountFromTypedText("12-5", false, AmountEntryKind::EntryModule), mb::Error);
  EXPECT_THROW(AmountFromTypedText("1.2.3", false, AmountEntryKind::EntryModule), mb::Error);
}

TEST(AutoDecimal, EachKindOfModuleReadsItsOwnSwitch) {
  TempDir dir;
  Registry registry(dir.Path());
  store::MemTable t;
  t.AddField("Amount", store::FieldType::Money);
  t.AddField("Name", store::FieldType::Text, 10);
  t.Open();
  t.AppendRecord({Value(Money()), Value("x")});
  // Only the Money field takes the amount rule; the text field does not.
  EXPECT_TRUE(TakesAmountEntryRule(t.FieldByName("Amount")));
  EXPECT_FALSE(TakesAmountEntryRule(t.FieldByName("Name")));

  // EnterAmountText puts the record into edit mode itself. With nothing yet written to the
  // registry, "100" is stored as 100.00.
  EnterAmountText(t.FieldByName("Amount"), "100", registry, AmountEntryKind::EntryModule);
  EXPECT_TRUE(t.Editing());
  EXPECT_EQ(t.FieldByName("Amount").AsMoney(), Money::FromUnits(100));
  // DecimalPreference switches on the automatic decimal point for EntryModule only. NamesModule
  // keeps whole units until its own "Decimal" value is written under the other key.
  registry.WriteBool(reg::kPreferencesKey, "UserPreferences", "DecimalPreference", true);
  EnterAmountText(t.FieldByName("Amount"), "100", registry, AmountEntryKind::EntryModule);
  EXPECT_EQ(t.FieldByName("Amount").AsMoney(), Money::FromUnits(1));
  EnterAmountText(t.FieldByName("Amount"), "100", registry, AmountEntryKind::NamesModule);
  EXPECT_EQ(t.FieldByName("Amount").AsMoney(), Money::FromUnits(100));
  registry.WriteBool(reg::kMirabookKey, "MirabookDetails", "Decimal", true);
  EnterAmountText(t.FieldByName("Amount"), "100", registry, AmountEntryKind::NamesModule);
  EXPECT_EQ(t.FieldByName("Amount").AsMoney(), Money::FromUnits(1));
}

// Logs each caption and bar position as text so a test can compare the whole sequence; repaints
// are ignored.
class RecordingPane : public ProgressPane {
 public:
  void ShowCaption(std::string_view c) override { log.push_back("caption " + std::string(c)); }
  void SetBar(int p) override { log.push_back("bar " + std::to_string(p)); }
  void Repaint() override {}
  std::vector<std::string> log;
};

// Calls made before Register leave no trace. Afterwards, Start shows the caption and bar 0. Steps
// of 1 and then 2 out of 4 give 25 and 75. End resets the bar and clears the caption. With a total
// of 0, a single step jumps the bar to 100.
TEST(ProgramProgress, ShowsNothingUntilAPaneIsRegistered) {
  ProgramProgress progress;
  progress.Start("Saving Transaction...", 4);
  progress.Step();
  progress.End();
  RecordingPane pane;
  progress.Register(&pane);
  progress.Start("Saving Transaction...", 4);
  progress.Step();
  progress.Step(2);
  progress.End();
  progress.Start("Loading Transaction...", 0);
  progress.Step();
  EXPECT_EQ(pane.log, (std::vector<std::string>{
                          "caption Saving Transaction...", "bar 0", "bar 25", "bar 75", "bar 0",
                          "caption ", "caption Loading Transaction...", "bar 0", "bar 100"}));
}

}  // namespace
}  // namespace mb::test
