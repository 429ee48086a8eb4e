/*
 * Maps each journal class to its member name, stored number and short name through one constant
 * table indexed by the enum's integer value, and derives register families and ranges from those
 * numbers. Lookups from a member go through EntryOf, which falls back to the invalid row, while
 * lookups from a number or from text scan the table. TJrnlClass holds one member and fires its
 * handlers only when the value really changes.
 */
#include "journal/jrnl_class.h"

#include <cstdlib>

#include "core/format.h"

namespace mb::journal {

namespace {

using E = TJrnlEnum;

// Rows must stay in enum order because EntryOf indexes by the enum's value; jeMAKEDEPOSIT and
// jeDEPOSITEDFUNDS share 301000, and jeGENJRNL and jeREVERSING share the short name "GJ".
constexpr std::array<JrnlClassEntry, kJrnlClassCount> kTable{{
    {E::jeINVALID, "jeINVALID", 0, "Invalid"},
    {E::jeAPCHECK, "jeAPCHECK", 801000, "CD-AP"},
    {E::jeCDCHECK, "jeCDCHECK", 811000, "CD"},
    {E::jeVOIDCHECK, "jeVOIDCHECK", 801999, "CD VOID"},
    {E::jeAPBILL, "jeAPBILL", 501000, "AP BILL"},
    {E::jeARBILL, "jeARBILL", 401000, "AR BILL"},
    {E::jeARPAYMENT, "jeARPAYMENT", 201000, "CR-AR"},
    {E::jeGENJRNL, "jeGENJRNL", 901000, "GJ"},
    {E::jeMAKEDEPOSIT, "jeMAKEDEPOSIT", 301000, "DEPOSIT"},
    {E::jeREVERSING, "jeREVERSING", kReversingClass, "GJ"},
    {E::jeFUNDBALANCE, "jeFUNDBALANCE", kFundBalanceClass, "GJ-FB"},
    {E::jeDEPOSITEDFUNDS, "jeDEPOSITEDFUNDS", 301000, "Deposit"},
    {E::jeDEPOSITED, "jeDEPOSITED", 302000, "Deposited"},
    {E::jePLEDGERECEIPT, "jePLEDGERECEIPT", 400100, "Pledge"},
    {E::jePLEDGEPAYMENT, "jePLEDGEPAYMENT", 201100, "CR_PL"},
    {E::jeCASHGIFT, "jeCASHGIFT", 202100, "CashGift"},
    {E::jeWRITEOFF, "jeWRITEOFF", 420100, "WriteOff"},
    {E::jeARCASHPAYMENT, "jeARCASHPAYMENT", 220000, "CR"},
    {E::jeINKINDPAYMENT, "jeINKINDPAYMENT", 203100, "In Kind Payment"},
}};

const JrnlClassEntry& EntryOf(TJrnlEnum c) {
  const int i = static_cast<int>(c);
  // An out-of-range value falls back to the jeINVALID row, giving number 0 and name "Invalid"
  // rather than reading past the table.
  if (i < 0 || i >= kJrnlClassCount) return kTable[0];
  return kTable[static_cast<size_t>(i)];
}

}  // namespace

const std::array<JrnlClassEntry, kJrnlClassCount>& JrnlClassTable() { return kTable; }

std::string JrnlClassName(TJrnlEnum c) { return std::string(EntryOf(c).shortName); }
int64_t JrnlClassNumber(TJrnlEnum c) { return EntryOf(c).number; }
std::string JrnlMemberName(TJrnlEnum c) { return std::string(EntryOf(c).memberName); }

TJrnlEnum JrnlClassOfNumber(int64_t number) {
  // The sign is ignored, so -811000 finds jeCDCHECK just as 811000 does.
  const int64_t wanted = number < 0 ? -number : number;
  TJrnlEnum found = TJrnlEnum::jeINVALID;
  // No early exit, which makes the last match win: 301000 ends on jeDEPOSITEDFUNDS.
  for (const auto& e : kTable)
    if (e.number == wanted) found = e.member;
  return found;
}

JrnlFamily JrnlFamilyOf(TJrnlEnum c) {
  const int64_t n = JrnlClassNumber(c);
  // For jeCDCHECK, 811000 gives family 8 and remainder 11000.
  return {n / 100000, n % 100000};
}

int64_t JrnlRangeStart(TJrnlEnum c) { return JrnlFamilyOf(c).family * 100000; }
// For jeCDCHECK the range is 800000 to 890000; for jeREVERSING (990000) it is 900000 to 990000.
int64_t JrnlRangeEnd(TJrnlEnum c) { return JrnlFamilyOf(c).family * 100000 + 90000; }

JrnlClassInfo DescribeJrnlClass(TJrnlEnum c) {
  const auto& e = EntryOf(c);
  return {e.member,          std::string(e.memberName),
          e.number,          std::string(e.shortName),
          JrnlRangeStart(c), JrnlRangeEnd(c)};
}

std::optional<TJrnlEnum> ParseJrnlClass(std::string_view text) {
  const std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  // Member names are tried before numbers and short names.
  for (const auto& e : kTable)
    if (EqualsNoCase(e.memberName, t)) return e.member;
  // The text counts as numeric when it holds only digits with at most a leading minus and is not a
  // lone "-".
  const bool numeric = t.find_first_not_of("-0123456789") == std::string::npos &&
                       t.find('-', 1) == std::string::npos && t != "-";
  if (numeric) {
    char* end = nullptr;
    const long long n = std::strtoll(t.c_str(), &end, 10);
    if (end && *end == '\0') {
      const TJrnlEnum m = JrnlClassOfNumber(n);
      // "0" yields jeINVALID because that is the invalid row's number; any other unmatched number
      // yields nullopt.
      if (m != TJrnlEnum::jeINVALID || n == 0) return m;
      return std::nullopt;
    }
  }
  for (const auto& e : kTable)
    if (e.shortName == t) return e.member;
  // Reached only without an exact match, so "deposit" finds jeMAKEDEPOSIT, the first in table
  // order.
  for (const auto& e : kTable)
    if (EqualsNoCase(e.shortName, t)) return e.member;
  return std::nullopt;
}

void TJrnlClass::SetJournalClass(TJrnlEnum c) {
  // Repeating the current value fires no handler.
  if (c == class_) return;
  class_ = c;
  // OnChange always runs before OnInvalidJournalClass.
  if (OnChange) OnChange(c, Number(), Name());
  if (c == TJrnlEnum::jeINVALID && OnInvalidJournalClass) OnInvalidJournalClass(*this);
}

}  // namespace mb::journal
