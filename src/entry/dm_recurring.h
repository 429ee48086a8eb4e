// TdmRecurringEntries: the data module of the "Recurring Entries" screen.
//
// Lists the journal entries marked Recurring (a qxRecurring row) that may run on the
// chosen date: never run, or last run in an earlier calendar month (one run per month).
// Creating the ticked entries copies each one, dated the chosen date, with the reference
// "R" + "G" + month + year + "-" + three digits (RG0426-001), and moves the recurring
// mark (with the run date) to the copy, which is the recurring entry from then on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "journal/src_jrnl.h"
#include "store/mem_table.h"

namespace mb::entry {

namespace recurring_text {
inline constexpr std::string_view kCaption = "Recurring Entries";
inline constexpr std::string_view kNoneDefined =
    "You must first define recurring entries in General Journal.";
inline constexpr std::string_view kDateRange = "Date must be between %s and %s";
inline constexpr std::string_view kConfirmCreate = "Are you sure you want to create these entries?";
inline constexpr std::string_view kCreated = "Your entries have been created.";
inline constexpr std::string_view kConfirmExit = "Are you sure you want to exit recurring entries?";
}  // namespace recurring_text

// One copy made by CreateEntries.
struct RecurringCopy {
  int64_t source = 0;
  int64_t copy = 0;
  std::string reference;
};

class TdmRecurringEntries {
 public:
  explicit TdmRecurringEntries(company::CompanyServices& services);
  ~TdmRecurringEntries();

  // Any recurring entry is defined; otherwise says so (kNoneDefined) and answers false.
  bool CheckDefined();
  // Reads every recurring entry and keeps those offered on the date.
  void Load();
  Date TransDate() const { return transDate_; }
  // A new date refilters the list (ticks of entries still offered stay).
  void SetTransDate(Date d);
  // The offered entries, sorted by date and reference: hTransaction, DateOfTransaction,
  // Reference, DebitAmount, CreditAmount, Memo, DateLastRun, IsSelected.
  store::MemTable& List() { return list_; }
  // Whether an entry last run on lastRun may run on date.
  static bool OfferedOn(Date lastRun, Date date);

  // Ticks or clears the current entry.
  void ToggleCurrent();
  // Ticks the entry with this reference; false when none is offered.
  bool Select(const std::string& reference);
  void SelectAll();
  bool AnySelected();

  // The text for the date label when the date is outside the open window, else nothing.
  std::optional<std::string> DateError() const;
  // Create Entries: the date check (its text comes back in DateError), the question when
  // ask is true, then a copy of every ticked entry. The copies made (none when refused).
  std::vector<RecurringCopy> CreateEntries(bool ask = true);
  bool Created() const { return created_; }
  // Closing: asks unless entries were just created.
  bool ConfirmExit();

  void SetClock(std::function<Date()> today);

 private:
  void Refilter();
  struct Entry {
    int64_t hTransaction = 0;
    Date date;
    std::string reference;
    Money debits, credits;
    std::string memo;
    Date lastRun;
    bool selected = false;
  };

  company::CompanyServices& services_;
  journal::TqxSrcJrnl engine_;
  std::vector<Entry> entries_;
  store::MemTable list_{"mdRecurring"};
  Date transDate_;
  bool created_ = false;
};

}  // namespace mb::entry
