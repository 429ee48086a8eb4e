/*
 * Closes the company's books on a chosen date. The constructor reads the last closing from the
 * company's qxSysInfo row in the system database, and Proposed and IsYearEnd work from it. Close
 * refuses a date before that closing, and refuses while checks dated earlier still wait to be
 * printed. Otherwise it asks for confirmation, writes DateLastBooksClosed in one write and
 * refreshes the company values.
 */
#include "banking/books_closing.h"

#include "accounts/account_structure.h"
#include "company/company_services.h"
#include "core/errors.h"
#include "core/prompts.h"
#include "store/database.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::banking {

namespace msg = books_closing_messages;

BooksClosing::BooksClosing(company::CompanyServices& services) : services_(services) {
  store::Query q(services_.SystemDb(),
                 "SELECT \"Books Closed Date\", \"DateLastBooksClosed\" FROM \"qxSysInfo\" "
                 "WHERE \"Pkey_Company\" = :h");
  q.SetParam("h", Value(services_.CompanyHandle()));
  q.Open();
  if (q.Eof()) throw Error(std::string(msg::kCompanyMissing));
  const DateTime last = q.FieldByName("DateLastBooksClosed").AsDateTime();
  // DateLastBooksClosed wins when set; otherwise the older Books Closed Date is used.
  lastClosed_ = last.IsEmpty() ? q.FieldByName("Books Closed Date").AsDate() : last.DatePart();
}

Date BooksClosing::Proposed() const {
  if (lastClosed_.IsEmpty()) return Date::Today();
  // With no closing yet, today is proposed; otherwise one month after the last closing.
  return lastClosed_.AddMonths(1);
}

bool BooksClosing::IsYearEnd(Date closing) const {
  // A closing is a year end when the next day starts a fiscal year, for example 12/31 when that
  // year starts on 1/1.
  const Date next = closing.AddDays(1);
  return services_.FiscalYearStartOf(next) == next;
}

bool BooksClosing::ChecksToPrintBefore(Date closing) {
  // Checks still to print are journal rows crediting the to-be-printed system account; one such
  // row dated before the closing is enough.
  const Value found = services_.CompanyDb().ScalarValue(
      "SELECT 1 FROM \"qxJournal_V1\" WHERE \"FKey_AccountNumber_Credit\" = :placeholder "
      "AND \"DateOfTransaction\" < :closing LIMIT 1",
      {{"placeholder", Value(accounts::system_accounts::kToBePrinted)},
       {"closing", Value(closing)}});
  return !found.IsEmpty();
}

bool BooksClosing::Close(Date chosen) {
  Prompts& prompts = services_.GetPrompts();
  const Date closing = ClosingDateFor(chosen);
  // Closing again on the same date passes; only an earlier date is refused.
  if (!lastClosed_.IsEmpty() && closing < lastClosed_) {
    prompts.Information(msg::kBeforePrevious, msg::kCaption);
    return false;
  }
  if (ChecksToPrintBefore(closing)) {
    prompts.Information(msg::kChecksToPrint, msg::kCaption);
    return false;
  }
  if (!prompts.YesNo(IsYearEnd(closing) ? msg::kYearEnd : msg::kConfirm, msg::kCaption))
    return false;

  store::Database& sys = services_.SystemDb();
  store::WriteScope scope(sys);
  sys.Execute("UPDATE \"qxSysInfo\" SET \"DateLastBooksClosed\" = :d WHERE \"Pkey_Company\" = :h",
              {{"d", Value(DateTime::FromDate(closing))}, {"h", Value(services_.CompanyHandle())}});
  scope.Commit();
  // Reloading lets company values reflect the new date, and setting lastClosed_ makes the next
  // Proposed advance from it.
  services_.ReloadCompanyValues();
  lastClosed_ = closing;
  return true;
}

}  // namespace mb::banking
