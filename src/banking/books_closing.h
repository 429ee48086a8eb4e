// Books closing: moves the open company's books-closed date forward to the end of a month.
//
// Every entry screen and the posting engine refuse dates on or before the books-closed date
// (`DateLastBooksClosed`, else `Books Closed Date`). Closing never goes backwards, and it is
// refused while a check dated before the new date still waits to be printed (a journal row
// crediting the to-be-printed placeholder account). The new date is stored in the company's
// `qxSysInfo` row in one write and the company values are reloaded, so the engine of every
// screen opened afterwards sees it.
//
// The window (TfrmBooksClosing) and `mirabook-cli close-books` both drive this module.
#pragma once

#include <string_view>

#include "core/date.h"

namespace mb::company {
class CompanyServices;
}

namespace mb::banking {

namespace books_closing_messages {
inline constexpr std::string_view kCaption = "Books Closing";
inline constexpr std::string_view kExplanation =
    "This routine will close your books as of the date below.\n"
    "Once you have closed the books as of that date,\n"
    "you will not be able to save any changes to your transactions\n"
    "prior to that date.";
inline constexpr std::string_view kCompanyMissing =
    "Error.  Cannot find the current company.  Please contact program vendor for support.";
inline constexpr std::string_view kBeforePrevious =
    "You cannot set the new books closed date prior to the previous books \nclosed date.";
inline constexpr std::string_view kChecksToPrint =
    "You have checks to be printed prior to the books close.  You must print \n"
    "these checks prior to closing the books";
inline constexpr std::string_view kYearEnd =
    "You are closing the books for the year.\n"
    "This will post closing entries for your\n"
    "revenue and expense accounts.  Do\n"
    "you wish to proceed?";
inline constexpr std::string_view kConfirm = "Are you sure you want to close the books?";
}  // namespace books_closing_messages

class BooksClosing {
 public:
  // Reads the open company's row; throws Error(kCompanyMissing) when it is gone. An empty
  // DateLastBooksClosed starts as Books Closed Date.
  explicit BooksClosing(company::CompanyServices& services);

  // "Last Close Date".
  Date LastClosed() const { return lastClosed_; }
  // What "Close Books As Of:" offers: one month after the last close.
  Date Proposed() const;
  // The closing date a chosen date gives: the last day of its month.
  static Date ClosingDateFor(Date chosen) { return chosen.EndOfMonth(); }
  // True when closing as of `closing` ends a fiscal year.
  bool IsYearEnd(Date closing) const;

  // Closes the books as of the end of the month of `chosen`: checks, asks, stores. False when
  // refused or not confirmed (nothing changed).
  bool Close(Date chosen);

 private:
  bool ChecksToPrintBefore(Date closing);

  company::CompanyServices& services_;
  Date lastClosed_;
};

}  // namespace mb::banking
