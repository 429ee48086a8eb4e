// Yearly 1099 reporting (Tdm1099Reporting): what each vendor marked for 1099 was paid by
// check in a calendar year, put in the column of the vendor's 1099 box, with the payer
// record (TPayer) the forms print and the vendors whose box has no column.
//
// Rules:
//  1. A vendor's amount is the sum over its journal rows of class jeAPCHECK dated in the
//     year: rows debiting the vendor's payables account count, rows crediting it are taken
//     off. Bills, voided checks (class jeVOIDCHECK) and checks to any other payables
//     account are not payments to report.
//  2. A vendor with nothing paid (not more than zero) is left out.
//  3. Boxes "1" to "8", "10" and "11" have a column; any other box, empty included, puts
//     the vendor on the error list. "Update all" sets box "7" on every listed vendor in one
//     write scope and loads the year again. Nothing else is ever written.
//  4. "Only report over $600.00" keeps the rows whose total is at least 600.00; it holds
//     for the list and for everything printed from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/money.h"
#include "core/progress.h"
#include "core/prompts.h"
#include "store/mem_table.h"

namespace mb::names {

inline constexpr const char* k1099Caption = "1099 Reporting";
inline constexpr const char* kErrorsCaption =
    "The following vendors do not have appropriate 1099 boxes assigned";
inline constexpr const char* kUpdateAllQuestion =
    "Update all listed vendors to use box 7 (Non-employee compensation)?";
inline constexpr const char* kUpdatedAll =
    "All vendors updated to Box 7 (Non-employee compensation).\n"
    "1099 information will now be reloaded.";
inline constexpr const char* kStatusPattern = "%d 1099's.  %d Forms Needed.";
inline constexpr const char* kNoInformation = "There is no 1099 information for the selected year.";
// Forms that print on one page.
inline constexpr int kFormsPerPage = 2;
// The threshold of "Only report over $600.00".
inline Money ReportingThreshold() { return Money::FromCents(60000); }

// The payer block of the forms.
struct TPayer {
  std::string line1;  // name
  std::string line2;  // street address
  std::string line3;  // "city, state zip"
  std::string fein;   // shown form, "12-3456789"
  std::string stateNumber;
  std::string telephone;  // shown form, "123-456-7890"
  std::string NameAddress() const { return line1 + "\n" + line2 + "\n" + line3; }
};

// The company as payer, from the company information.
TPayer CompanyPayer(const company::CompanyServices& services);
// The payer of the alignment test forms.
TPayer AlignmentPayer();

// A federal id as printed: 123-45-6789 for an individual ("I"), 12-3456789 otherwise. Ids
// that are not nine digits are shown as stored.
std::string DisplayFein(const std::string& digits, const std::string& indivCorp);

// The field of a row that holds a box's amount; empty when the box has no column.
std::string BoxField(const std::string& box);
// The amount fields of a row in box order (1-8, 10, 11, then line 13).
const std::vector<std::string>& AmountFields();

// A vendor whose box has no column.
struct Vendor1099Error {
  int64_t nameKey = 0;
  std::string number;
  std::string box;
  std::string name;
};

// The rows of the alignment test: three rows of X's with 99,999,999.99 in boxes 1 to 4.
std::shared_ptr<store::MemTable> AlignmentRows();
// An empty table with the fields of a reported vendor's row.
std::shared_ptr<store::MemTable> New1099Table();

class Tdm1099Reporting {
 public:
  Tdm1099Reporting(company::CompanyServices& services, Prompts& prompts);

  company::CompanyServices& Services() { return services_; }
  int Year() const { return year_; }
  void SetYear(int year) { year_ = year; }

  // Reads the vendors and their payments in the year; Errors() tells the vendors whose box
  // has no column.
  void Load(Progress& progress);
  void Load() {
    NullProgress none;
    Load(none);
  }

  // The reported rows, filtered by the over-600 option. Its fields: ReceipientName,
  // ReceipientAddr1, ReceipientAddr2, Address, ReceipientNumber, RecepientFEIN, the box
  // amounts (Rents ... StateIncomeTax), Line13Amount, Line13Title, hName and TotalAmount.
  store::MemTable& Rows() { return *rows_; }
  std::shared_ptr<store::MemTable> SharedRows() { return rows_; }
  int RowCount() { return rows_->RecordCount(); }
  int FormsNeeded() { return (RowCount() + kFormsPerPage - 1) / kFormsPerPage; }
  std::string StatusText();

  bool OverSixHundred() const { return overSixHundred_; }
  void SetOverSixHundred(bool on);

  // Sorted by vendor number.
  const std::vector<Vendor1099Error>& Errors() const { return errors_; }
  // "&Update all": asks, gives every listed vendor box "7", tells and loads again. False
  // when the user said No (nothing changed).
  bool UpdateAll();

  const TPayer& Payer() const { return payer_; }
  // Sum of every amount field of every row shown.
  Money TotalAmount();

 private:
  company::CompanyServices& services_;
  Prompts& prompts_;
  int year_;
  bool overSixHundred_ = false;
  std::shared_ptr<store::MemTable> rows_;
  std::vector<Vendor1099Error> errors_;
  TPayer payer_;
};

}  // namespace mb::names
