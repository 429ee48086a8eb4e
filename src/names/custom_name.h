// The common base of the vendor, client and other-name modules (TdmCustomName): one name
// type each, the qxName_V1 row every name has, name keys, number checks, the journal
// activity of a name and its deletion; and the balance of a name in one account
// (TdmNameActivity).
//
// Rules every module keeps:
//  1. A new name's key comes from the counter of qxName_V1, raised first above the largest
//     key the table holds, inside the save's write scope: keys keep growing after names
//     are deleted and two running copies never share one.
//  2. A number is unique within one name type (an empty number is no number).
//  3. A name with any journal row, dated before the beginning-balances date or after, is
//     never deleted.
//  4. Every text is checked (valid UTF-8, no control characters, its width) before anything
//     is written; a refusal names the field and changes nothing stored.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/account_listing.h"
#include "company/company_services.h"
#include "core/money.h"
#include "core/progress.h"
#include "core/text.h"
#include "names/name_types.h"
#include "store/mem_table.h"

namespace mb::names {

// The qxName_V1 part of a name.
struct NameRecord {
  int64_t key = 0;  // Pkey_Names; 0 for a name not saved yet
  int64_t nameType = kOtherName;
  std::string name{};
  std::string number{};
  std::string address{};  // at most four lines
  std::string contact{};
  std::string telephone{};
  std::string fax{};
  std::string email{};
  std::string webAddress{};
  std::string country{};
  int64_t defaultAccount = 0;  // 0: none
  bool operator==(const NameRecord&) const = default;
};

// Why a save was refused: the stored field concerned (for the window to focus) and the
// message shown.
struct FieldProblem {
  std::string field;
  std::string message;
};

// What an entry screen needs of a name just saved in a name window: the window hands it
// over in memory when it closes.
struct SavedName {
  int64_t key = 0;
  int64_t nameType = 0;
  std::string number;
  std::string name;
  std::string address;
};

// Holds the name last saved while a name list is open for an entry screen.
class NameHandOff {
 public:
  void Offer(SavedName saved) { saved_ = std::move(saved); }
  // The name saved last, once; nullopt when none was saved.
  std::optional<SavedName> Take() {
    auto s = std::move(saved_);
    saved_.reset();
    return s;
  }

 private:
  std::optional<SavedName> saved_;
};

// Offers a name just saved to the hand-off, when there is one.
inline void OfferSaved(NameHandOff* handOff, const NameRecord& r) {
  if (handOff != nullptr) handOff->Offer({r.key, r.nameType, r.number, r.name, r.address});
}

// The list behind a list window: a MemTable of names with the incremental searches.
class NameList : public store::MemTable {
 public:
  using store::MemTable::MemTable;
  // Moves to the first row whose number / name starts with the text (case ignored),
  // sorting the list on that column first; false when none does (the cursor stays).
  bool SearchByNumber(std::string_view text);
  bool SearchByName(std::string_view text);
  // Sorts on one column ("Number", "Name", ...), keeping the current row.
  void SortBy(std::string_view field);
  const std::string& SortField() const { return sortField_; }
  // Moves to the row of a name; false when it is not listed.
  bool LocateKey(int64_t key);
  // The key of the current row, 0 when the list is empty.
  int64_t CurrentKey();

  // Re-reads the list: `fill` appends the rows; then the sort and the "Show Inactive"
  // filter are applied again and the name that was current stays current (else the first).
  void Reload(const std::function<void()>& fill);
  // Appends rows under a progress bar, each completed first by `balance` (its "Balance").
  void AppendWithBalances(std::vector<std::vector<Value>>& rows, Progress& progress,
                          std::string_view caption,
                          const std::function<Money(const std::vector<Value>& row)>& balance);
  // The fields every list starts with: Number, Name, Telephone, Contact and Pkey_Names,
  // after Mark (the inactive mark "x") when `marked`.
  void AddNameFields(bool marked);
  // The fields that end a vendor or client list, Inactive and Balance ("Current Balance");
  // opens the list, which hides its inactive names while "Show Inactive" is off.
  void AddBalanceFieldsAndOpen();
  void ShowInactive(bool show);
  bool ShowingInactive() const { return showInactive_; }
  // Sum of the listed "Balance" column.
  Money Total();

 private:
  bool Search(std::string_view field, std::string_view text);
  std::string sortField_ = "Number";
  bool showInactive_ = true;
  bool filtersInactive_ = false;
};

// The balance of a name in one account from the journal: rows of the name dated after the
// beginning-balances date, credits to the account less debits to it.
class TdmNameActivity {
 public:
  explicit TdmNameActivity(company::CompanyServices& services);
  Money Balance(int64_t name, int64_t account);
  Date StartDate() const { return startDate_; }

 private:
  store::Database& books_;
  Date startDate_;
};

class TdmCustomName {
 public:
  TdmCustomName(company::CompanyServices& services, NameType type);
  virtual ~TdmCustomName() = default;

  NameType Type() const { return type_; }
  store::Database& Books() { return services_.CompanyDb(); }
  company::CompanyServices& Services() { return services_; }

  // A new key from the counter of qxName_V1 (rule 1). Runs in its own write scope or the
  // caller's.
  int64_t GetNextKey();
  // True when a name of the type other than exceptKey has the number.
  bool NumberInUse(int64_t nameType, std::string_view number, int64_t exceptKey = 0);
  // True when a journal row of the name has the account as debit or credit; false for 0.
  bool NameHasActivityInAccount(int64_t account, int64_t name);
  bool NameHasJournalRows(int64_t name);
  // Deletes the qxName_V1 row unless the name has journal rows (then false). Runs in the
  // caller's write scope or its own.
  bool DeleteName(int64_t key);

  // Whether the list window may open; shows why not.
  virtual bool CheckBeforeListing();

  // The qxName_V1 row of a name of this module's type.
  std::optional<NameRecord> LoadName(int64_t key);
  // The name's key by its number within this module's type.
  std::optional<int64_t> FindByNumber(std::string_view number);

  // The problem of the last refused save.
  const FieldProblem& LastProblem() const { return lastProblem_; }

  // The chart as cached; nullptr for an unknown handle.
  const accounts::ChartEntry* ChartAccount(int64_t handle);
  // An account by its shown or stored number.
  const accounts::ChartEntry* ChartAccountByText(std::string_view text);
  // Every account of the chart (the choices of the default account).
  std::vector<accounts::ChartEntry> ChartAccounts();

 protected:
  // Text, width and address checks of the name row; `addressField` names the address.
  std::optional<FieldProblem> CheckNameText(const NameRecord& r);
  // The default account, when set, must be an account of the chart.
  std::optional<FieldProblem> CheckDefaultAccount(const NameRecord& r);
  // Inserts (taking a key when r.key is 0) or updates the name row, in the caller's scope.
  void WriteName(NameRecord& r);
  // Shows the problem, keeps it and returns false.
  bool Refuse(FieldProblem p);

  // Deletes the name row and then its rows of the subsidiary table in one write scope;
  // false (nothing deleted) when the name has journal rows.
  bool DeleteNameAndRows(int64_t key, std::string_view subsidiaryTable);
  // The list's Delete: the name must exist (else `notFound`); with `activityFirst` set a
  // name with journal rows is refused before asking; `confirm` ("...'%s'...") asks; a
  // refused `remove` tells `refused`. The deleted name leaves `list`.
  struct DeleteTexts {
    std::string notFound;
    const char* activityFirst = nullptr;
    const char* confirm = nullptr;
    const char* refused = nullptr;
  };
  bool ConfirmAndDelete(int64_t key, const DeleteTexts& texts,
                        const std::function<bool(int64_t)>& remove, NameList& list);

  // Opening balances of names are locked by the lock file's key of their pseudo account or
  // by any journal row with that account in `journalField`, unless unlocked.
  bool PseudoAccountLocked(int64_t account, std::string_view journalField);
  // The hidden "Unlock" command: the lock reads false for this module from now on.
  void Unlock();

  company::CompanyServices& services_;
  NameType type_;
  FieldProblem lastProblem_;
  bool unlocked_ = false;
};

// Checks one text field: nullopt or the problem naming the field.
std::optional<FieldProblem> CheckField(std::string_view field, std::string_view caption,
                                       std::string_view text, size_t width,
                                       TextKind kind = TextKind::kLine);
// The lines of an address as the four-line rule counts them (a trailing break adds none).
size_t AddressLineCount(std::string_view text);
// An amount typed into a name's amount box: empty is 0; text that is no amount is refused
// naming the field.
std::optional<FieldProblem> ParseNameAmount(std::string_view field, std::string_view caption,
                                            std::string_view text, Money& amount);
// An address of at most four lines (text rules of a memo).
std::optional<FieldProblem> CheckAddress(std::string_view field, std::string_view caption,
                                         std::string_view text);

}  // namespace mb::names
