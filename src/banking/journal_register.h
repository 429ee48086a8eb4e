// The journal register: every journal entry (classes 901000 to 990000, reversing entries
// included) and every fund-balancing entry (991000), one line per transaction with its
// debit and credit totals, in date and reference order. A text filter keeps the lines in
// which any shown column contains the text. A double click opens the entry in its screen;
// a fund-balancing entry opens the transaction it balances.
//
// The window (TfrmJournalRegister) binds to this module; the command line's journal
// register listing is meant to call the same operations.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "banking/intf_forms.h"
#include "core/date.h"
#include "core/money.h"
#include "store/mem_table.h"

namespace mb::company {
class CompanyServices;
}

namespace mb::banking {

namespace journal_register_messages {
inline constexpr std::string_view kCaption = "Journal Register";
inline constexpr std::string_view kEntriesTab = "Journal Entries";
inline constexpr std::string_view kFundBalancingTab = "Fund Balancing Entries";
inline constexpr std::string_view kPrintCaption = "Activity From %s to %s";
inline constexpr std::string_view kInvalidDateRange = "Invalid Date Range!";
inline constexpr std::string_view kLoading = "Loading Journal Register...";
}  // namespace journal_register_messages

struct JournalRegisterLine {
  int64_t hTransaction = 0;
  Date dateOfTransaction;
  std::string reference;
  Money debitAmount;
  Money creditAmount;
  int64_t hJournalClass = 0;
  int64_t hSourceTransaction = 0;  // FKey_Trans: what a fund-balancing entry balances
  std::string memo;
};

enum class JournalRegisterTab { Entries = 0, FundBalancing = 1 };

class TdmJournalRegister {
 public:
  explicit TdmJournalRegister(company::CompanyServices& services);

  // Reads both lists; the last line of each is current.
  void Load();

  int ShownCount(JournalRegisterTab tab) const;
  const JournalRegisterLine& Shown(JournalRegisterTab tab, int i) const;
  const std::vector<JournalRegisterLine>& AllLines(JournalRegisterTab tab) const;

  // Keeps the lines of both tabs whose date, reference, amounts or memo contain the text
  // (case ignored); "" shows everything.
  void SetTextFilter(std::string text);
  const std::string& TextFilter() const { return filterText_; }

  // Double click: a fund-balancing line opens its source transaction (with the class that
  // transaction was stored with); any other line opens itself. Class 990000 opens in the
  // journal entry screen as a reversing entry. True when a screen showed it.
  bool OpenLine(JournalRegisterTab tab, int shownIndex, TIntfForms& forms);

  // Printing: From after To answers "Invalid Date Range!" (false).
  bool CheckPrintRange(Date from, Date to);
  // The lines of a tab dated from From up to To, as a table for the report.
  std::shared_ptr<store::MemTable> PrintRows(JournalRegisterTab tab, Date from, Date to) const;
  static std::string PrintCaption(Date from, Date to);

 private:
  void LoadEntries();
  void LoadFundBalancing();
  bool Passes(const JournalRegisterLine& l) const;
  void Refilter();

  company::CompanyServices& services_;
  std::vector<JournalRegisterLine> lines_[2];
  std::vector<int> shown_[2];
  std::string filterText_;
};

}  // namespace mb::banking
