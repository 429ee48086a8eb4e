// close-books: moves the books-closed date to the end of a month through the books-closing
// module the "Books Closing" window drives, under the same right.
#include "banking/books_closing.h"
#include "cli/cli.h"
#include "core/format.h"

namespace mb::cli {

namespace {

int CloseBooks(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("date", "DATE", "close the books as of the end of this date's month (required)");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli close-books --date DATE [--yes]\n"
        "  Moves the books-closed date to the last day of DATE's month. Dates on or before\n"
        "  it can no longer be posted. Asks for confirmation; --yes answers Yes.\n%s",
        args.Help().c_str());
    return 0;
  }
  const auto date = args.Get("date");
  if (!date) throw UsageError("close-books needs --date DATE");
  const Date chosen = ParseDateArg("date", *date);
  s.RequireAccess('X');  // Books Closing
  s.OpenCompany();
  banking::BooksClosing module(s.Services());
  if (!module.Close(chosen)) return 1;
  std::printf("Books closed as of %s.\n", module.LastClosed().ToUs().c_str());
  return 0;
}

}  // namespace

void RegisterPeriodCommands(CommandTable& table) {
  table.Add({"close-books", "", "close the books as of a month end", CloseBooks});
}

}  // namespace mb::cli
