// Journal classes: the kinds of transaction whose numbers every journal row carries in
// Hkey_JournalClass, their short names, the conversions between them and the register
// range each class navigates over; TJrnlClass holds one class for a module.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mb::journal {

// In table order; the numbers are stored, the order is what "member of a number" walks.
enum class TJrnlEnum : int {
  jeINVALID = 0,
  jeAPCHECK,
  jeCDCHECK,
  jeVOIDCHECK,
  jeAPBILL,
  jeARBILL,
  jeARPAYMENT,
  jeGENJRNL,
  jeMAKEDEPOSIT,
  jeREVERSING,
  jeFUNDBALANCE,
  jeDEPOSITEDFUNDS,
  jeDEPOSITED,
  jePLEDGERECEIPT,
  jePLEDGEPAYMENT,
  jeCASHGIFT,
  jeWRITEOFF,
  jeARCASHPAYMENT,
  jeINKINDPAYMENT,
};

inline constexpr int kJrnlClassCount = 19;
// The two classes the posting engine writes by itself.
inline constexpr int64_t kReversingClass = 990000;
inline constexpr int64_t kFundBalanceClass = 991000;

struct JrnlClassEntry {
  TJrnlEnum member;
  std::string_view memberName;  // "jeCDCHECK"
  int64_t number;               // stored in Hkey_JournalClass
  std::string_view shortName;   // "CD"
};
const std::array<JrnlClassEntry, kJrnlClassCount>& JrnlClassTable();

// The short name ("CD").
std::string JrnlClassName(TJrnlEnum c);
// The stored number (811000).
int64_t JrnlClassNumber(TJrnlEnum c);
// The member name as written in code ("jeCDCHECK").
std::string JrnlMemberName(TJrnlEnum c);
// The member of a stored number: its absolute value is compared with every number in table
// order and the last match wins (301000 is jeDEPOSITEDFUNDS); no match is jeINVALID.
TJrnlEnum JrnlClassOfNumber(int64_t number);

// The register family (first digit) and what remains of the number.
struct JrnlFamily {
  int64_t family = 0;
  int64_t remainder = 0;
};
JrnlFamily JrnlFamilyOf(TJrnlEnum c);
// A register covers every class number from family x 100000 to family x 100000 + 90000.
int64_t JrnlRangeStart(TJrnlEnum c);
int64_t JrnlRangeEnd(TJrnlEnum c);

// What the journal-class translator shows for one class.
struct JrnlClassInfo {
  TJrnlEnum member = TJrnlEnum::jeINVALID;
  std::string memberName;
  int64_t number = 0;
  std::string shortName;
  int64_t rangeStart = 0;
  int64_t rangeEnd = 0;
};
JrnlClassInfo DescribeJrnlClass(TJrnlEnum c);
// Reads a class typed as a member name ("jeCDCHECK", case ignored), a stored number
// ("811000", by the member-of-a-number rule) or a short name ("CD"; an exact spelling
// first, since "DEPOSIT" and "Deposit" are different classes, then without regard to case,
// the first in table order winning). nullopt when the text names no class.
std::optional<TJrnlEnum> ParseJrnlClass(std::string_view text);

// Holds one journal class for a module and tells its handlers when it changes.
class TJrnlClass {
 public:
  using TJrnlChangeEvent =
      std::function<void(TJrnlEnum jrnlClass, int64_t thisValue, const std::string& text)>;
  using TInvalidEvent = std::function<void(TJrnlClass& sender)>;

  TJrnlEnum JournalClass() const { return class_; }
  // Setting the value it already has does nothing; otherwise OnChange fires, and
  // OnInvalidJournalClass too when the new value is jeINVALID.
  void SetJournalClass(TJrnlEnum c);

  int64_t Number() const { return JrnlClassNumber(class_); }
  std::string Name() const { return JrnlClassName(class_); }
  void SetFromNumber(int64_t number) { SetJournalClass(JrnlClassOfNumber(number)); }
  int64_t RangeStart() const { return JrnlRangeStart(class_); }
  int64_t RangeEnd() const { return JrnlRangeEnd(class_); }

  TJrnlChangeEvent OnChange;
  TInvalidEvent OnInvalidJournalClass;

 private:
  TJrnlEnum class_ = TJrnlEnum::jeINVALID;
};

}  // namespace mb::journal
