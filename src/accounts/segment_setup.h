// The segment setup data module (TdmCOASetup): the funds, cost centres, object codes and
// sub accounts of a company with every rule of adding, changing and deleting them. The
// segment setup screen, its add/edit dialog and the command line all work through it.
//
// Editing follows the dialog: Start a new segment or Load a stored one into the edit
// buffer (Current()), change it, then Save() validates and writes the segment, its
// receivable type and its pending sub-account changes in one transaction. Refusals are
// told through the prompts and leave the books unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/account_designators.h"
#include "accounts/account_listing.h"
#include "accounts/account_numbers.h"
#include "accounts/account_structure.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "store/database.h"

namespace mb::accounts {

// Messages of the segment rules.
namespace segment_messages {
inline constexpr const char* kAlreadyAssigned = "This number has already been assigned.";
inline constexpr const char* kAllZeros = "A segment number cannot be all zeros.";
inline constexpr const char* kReservedDueTo =
    "This number is reserved for DueTo/DueFrom Other Fund.";
inline constexpr const char* kNeedName = "You must assign a name.";
inline constexpr const char* kNeedShortName = "You must assign a Short Name.";
inline constexpr const char* kNumberNotValid = "Number is not valid";
inline constexpr const char* kNotInChart = "This number is not in your defined chart of accounts";
inline constexpr const char* kSaveBeforeSubAccounts =
    "This object code must be saved before you can add sub accounts.  Do you wish to save it now?";
inline constexpr const char* kSubNumberUsed = "This number has already been used.";
inline constexpr const char* kSubNeedsName = "You must define a sub account name";
inline constexpr const char* kUsedForPosting =
    "Cannot delete this segment.  It has been used for Journal Posting";
inline constexpr const char* kNoCompany = "hCompany is not greater than 0 in TfrmCOASetup.Execute";
}  // namespace segment_messages

// The classes of object codes as the object-code form names them, from the eight class
// starts: 0 "Current Asset", 1 "Fixed Asset", 2 "Other Asset", 3 "Current Liability",
// 4 "Other Liability" (the range from LongLiabilities), 5 "Net Asset", 6 "Revenue",
// 7 "Expense".
enum ObjectCodeClass : int {
  kOcCurrentAsset = 0,
  kOcFixedAsset,
  kOcOtherAsset,
  kOcCurrentLiability,
  kOcOtherLiability,
  kOcNetAsset,
  kOcRevenue,
  kOcExpense,
};
std::string ObjectCodeClassName(int objectCodeClass);

struct SegmentLevelInfo {
  int level = 0;
  std::string name;  // "Fund", the cost-centre names, "Object Code", "Sub Account"
  int size = 0;
};

// A line of the printed segment list.
struct SegmentPrintLine {
  int level = 0;
  std::string levelName;  // "Fund", the cost-centre names, "Object Code", "Sub Account"
  int64_t number = 0;
  std::string numberText;  // under the level's mask
  std::string name;
  std::string registerName;    // "Bank", "Receivable", "Payable", or another registered type
  std::string receivableType;  // R, E, C or M for receivables object codes
};

// The edit buffer of one segment.
struct SegmentRecord {
  int64_t handle = 0;  // 0 while not saved
  int level = 0;
  int64_t parent = 0;  // the object code of a sub account
  std::optional<int64_t> number;
  std::string name;
  std::string shortName;
  bool suppressDetail = false;
  bool fasb117 = false;
  int controlsJournal = 0;
  int64_t lastRefNumUsed = 0;
  int64_t designator = 0;  // Allocate Salaries
  bool excludeFromAllocations = false;
  int receivableType = 0;  // 1-4 for receivables object codes
};

// A sub account in the object code's grid; changes are held until the object code saves.
struct SubAccountLine {
  int64_t handle = 0;  // 0 for a new one
  int64_t number = 0;
  std::string name;
  bool deleted = false;
};

// A control register offered on the object-code form.
struct RegisterChoice {
  std::string name;  // "None", "Bank", "Receivables", ...
  int id = 0;
};

class TdmCOASetup {
 public:
  TdmCOASetup(store::Database& books, const StaticAccountDefinitions& defs, Registry& registry,
              Prompts& prompts, ChartCache* cache = nullptr);

  // The screen needs an open company; throws the Part's text otherwise.
  static void CheckCompany(int64_t companyHandle);

  // Levels the setup screen offers: fund, cost centre 1, cost centres 2 and 3 when used,
  // object code.
  std::vector<SegmentLevelInfo> Levels() const;
  SegmentLevelInfo Level(int level) const;
  bool UsesSubAccounts() const { return defs_.SegmentDefs()[5].used; }
  // "&New Fund", "&Delete Fund", "&Edit Fund".
  std::string NewCaption(int level) const;
  std::string DeleteCaption(int level) const;
  std::string EditCaption(int level) const;

  // The stored rows of a level sorted by number (sub accounts of an object code with
  // parent > 0).
  std::vector<SegmentRow> Rows(int level, int64_t parent = 0) const;
  std::optional<SegmentRow> FindByNumber(int level, int64_t number, int64_t parent = 0) const;
  // The receivable type (1-4) stored for an object code, 0 when none.
  int ReceivableTypeOf(int64_t objectCode) const;
  // The largest number of a level's size (9999 for four digits).
  int64_t MaxNumber(int level) const;

  // The class of an object-code number, or nullopt when it is outside the chart.
  std::optional<int> ClassOfNumber(int64_t number) const;
  // The registers offered for a class: "None" first, then the registered types by id;
  // empty for classes without a register (net assets, revenue, expense).
  std::vector<RegisterChoice> RegisterChoices(int objectCodeClass);
  AccountDesignators& Designators() { return designators_; }
  // Asks "Add %s to Account Designators" for a name not yet listed; on Yes adds it.
  // Returns the designator's number, or nullopt when it was not added.
  std::optional<int64_t> ChooseDesignator(const std::string& name);

  // The edit buffer.
  void StartNew(int level, int64_t parent = 0);
  // Loads a stored segment; false when there is none.
  bool Load(int64_t handle);
  SegmentRecord& Current() { return current_; }
  const SegmentRecord& Current() const { return current_; }
  bool IsNew() const { return current_.handle == 0; }
  // "Segment Setup: Add New Fund" / "Segment Setup: Edit Object Code".
  std::string DialogTitle() const;
  // A stored segment that is part of an account keeps its number.
  bool NumberReadOnly() const;
  // Clears the attributes the current number's class does not show (a register outside
  // the asset and liability classes, a check number outside bank, ...).
  void ClearAttributesOutsideClass();
  // Checks the buffer; shows the first failure and returns false.
  bool Validate();
  // Validates and writes the buffer with its receivable type and sub-account changes.
  // A new segment receives its handle and stays current.
  bool Save();

  // Sub accounts of the current object code.
  // Shown only when the company uses sub accounts; enabled for an object code that has
  // sub accounts or no postings.
  bool SubAccountsEnabled();
  // Before the grid opens: a new object code must be saved first (asks; Yes saves).
  bool OpenSubAccounts();
  const std::vector<SubAccountLine>& SubAccounts() const { return subAccounts_; }
  // Adds or changes a line of the grid; a number used by another line or an empty name is
  // refused with its message.
  bool AddSubAccount(int64_t number, const std::string& name);
  bool ChangeSubAccount(size_t index, int64_t number, const std::string& name);
  // Marks a line for removal; refused when its accounts have postings.
  bool RemoveSubAccount(size_t index);

  // The segment list printed after the chart: every segment and three lines for the system
  // object codes, sorted by level and number.
  std::vector<SegmentPrintLine> SegmentPrintList();

  // Deleting a segment with its accounts, sub accounts and allocation exclusions.
  bool UsedForPosting(int64_t segmentHandle);
  bool DeleteSegment(int64_t segmentHandle);
  // The confirmation the screen asks before deleting.
  std::string DeleteQuestion(int64_t segmentHandle) const;
  // True when an account holds the segment in one of its six segment columns.
  bool PartOfAnAccount(int64_t segmentHandle) const;

 private:
  std::array<int64_t, 8> ClassStarts() const;
  bool Refuse(const std::string& message);
  void LoadSubAccounts();
  void WriteSegment(SegmentRecord& r);
  void RemoveSegmentRows(int64_t segmentHandle);

  store::Database& books_;
  const StaticAccountDefinitions& defs_;
  Registry& registry_;
  Prompts& prompts_;
  ChartCache* cache_;
  AccountDesignators designators_;
  SegmentRecord current_;
  std::vector<SubAccountLine> subAccounts_;
};

}  // namespace mb::accounts
