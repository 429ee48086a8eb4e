// enter journal | recurring list | recurring create: journal entries and recurring entries
// through the data modules of their windows.
#include "cli/cli.h"
#include "cli/entry_allocation.h"
#include "core/format.h"
#include "entry/dm_journal.h"
#include "entry/dm_recurring.h"

namespace mb::cli {

namespace {

// Saves general journal entries and lists or copies recurring entries by driving the window data
// modules TdmJournal and TdmRecurringEntries, the same path those windows take. EnterJournal
// checks every argument and resolves every account before it opens a transaction, so a bad line
// stops the command before anything is stored. RecurringList and RecurringCreate both load the
// recurring module through ReadRecurring, so for a given date the list shows the same offered
// entries that create would copy. Each command checks its access label before it opens the
// company. RegisterEnterCommands puts the three commands in the command table.
constexpr char kJournalEntriesLabel = 'N';
constexpr char kRecurringEntriesLabel = 'W';

// One parsed --line, kept as text. The amount is parsed only after the company is open.
struct LineArg {
  std::string account, amount, description;
};

// "ACCOUNT:SIGNED_AMOUNT[:DESCRIPTION]"; the description may hold further colons.
LineArg ParseLine(const std::string& text) {
  // Only the first two colons split the text. "1010:-25.00:Rent: May" gives account "1010", amount
  // "-25.00" and description "Rent: May". "1010:5" gives amount "5" and an empty description, and
  // "1010" alone is a usage error.
  const auto first = text.find(':');
  if (first == std::string::npos)
    throw UsageError("--line '" + text + "' must be ACCOUNT:SIGNED_AMOUNT[:DESCRIPTION]");
  LineArg l;
  l.account = text.substr(0, first);
  const auto second = text.find(':', first + 1);
  l.amount =
      text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (second != std::string::npos) l.description = text.substr(second + 1);
  return l;
}

// Either --line or --allocate alone is enough. Every line is resolved before the transaction is
// opened, and the command prints "HANDLE REFERENCE" only after a save that produced a handle.
int EnterJournal(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("date", "DATE", "the entry's date, mm/dd/yyyy or YYYY-MM-DD")
      .Option("ref", "R", "the entry number (default: the next automatic one, J0326-001)")
      .Option("memo", "TEXT", "the entry's memo")
      .Flag("reversing", "also write a reversing copy dated the first of the next month")
      .Flag("recurring", "mark the entry recurring")
      .Option("line", "ACCOUNT:SIGNED_AMOUNT[:DESCRIPTION]",
              "a line: a positive amount debits the account, a negative one credits it", true)
      .Option("allocate", kAllocateValue,
              "lines of the point-of-entry allocation set SET sharing the signed AMOUNT", true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli enter journal --date DATE [--ref R] [--memo TEXT] [--reversing]\n"
        "         [--recurring] --line ACCOUNT:SIGNED_AMOUNT[:DESCRIPTION] ...\n"
        "         [--allocate SET:SIGNED_AMOUNT ...]\n"
        "Saves a general journal entry as the General Journal Entry window does and prints its\n"
        "handle and entry number. An entry whose debits and credits differ is refused unless\n"
        "--yes answers the window's question: it is then saved without fund balancing and an\n"
        "item is added to the to-do list.\n%s",
        args.Help().c_str());
    return 0;
  }
  // The usage checks come before the company is opened, so a malformed command never touches the
  // books.
  if (!args.Get("date")) throw UsageError("--date is required");
  if (args.All("line").empty() && args.All("allocate").empty())
    throw UsageError("at least one --line or --allocate is required");
  // The allocation arguments are parsed here, before any lookup. The accounts they name are
  // resolved only at the AllocatedLines call below.
  const std::vector<AllocateArg> allocations = ParseAllocateArgs(args, true);
  const Date date = ParseDateArg("--date", *args.Get("date"));
  // The reference, memo and each description are checked against limits of 15, 200 and 50.
  if (auto ref = args.Get("ref")) CheckTextArg("--ref", "Reference", *ref, 15);
  if (auto memo = args.Get("memo")) CheckTextArg("--memo", "Memo", *memo, 200);
  std::vector<LineArg> lines;
  for (const auto& l : args.All("line")) {
    lines.push_back(ParseLine(l));
    CheckTextArg("--line", "Description", lines.back().description, 50);
  }

  // The access label is required before the company is opened, so a user without the right never
  // opens it.
  s.RequireAccess(kJournalEntriesLabel);
  s.OpenCompany();
  entry::TdmJournal dm(s.Services());
  // FindAccount relies on the lookups loaded here, so this call must come before the first account
  // is resolved.
  dm.LoadLookups();
  // Every line is checked before anything is reserved or stored.
  std::vector<std::pair<int64_t, Money>> resolved;
  for (const auto& l : lines) {
    const int64_t account = dm.FindAccount(l.account);
    // FindAccount returns 0 when the name matches no account a journal entry may post to.
    if (account == 0)
      throw Error("--line: '" + l.account +
                  "' is not an active account a journal entry may post to.");
    const auto amount = Money::Parse(l.amount);
    if (!amount) throw UsageError("--line: '" + l.amount + "' is not an amount.");
    resolved.emplace_back(account, *amount);
  }
  // Allocation lines are resolved with the same account lookup as the explicit lines, and they are
  // appended after them.
  for (const auto& line : AllocatedLines(
           s, allocations, [&](const std::string& n) { return dm.FindAccount(n); },
           "a journal entry may post to")) {
    resolved.push_back(line);
    // An empty LineArg is pushed for each allocated line so that lines and resolved keep the same
    // length. The loop at AddLine indexes both by position, and allocated lines get an empty
    // description.
    lines.push_back({});
  }
  // The header values are set only after the transaction is opened. The date is set first so the
  // refusal check below can compare the date the module kept.
  dm.OpenTransaction(0, false);
  dm.SetHeaderValue("DateOfTransaction", Value(date));
  // A refused date was told and replaced: nothing is saved on another date.
  if (dm.GetTransactionDate() != date) throw Refused();
  if (auto ref = args.Get("ref")) dm.SetReference(*ref);
  if (auto memo = args.Get("memo")) dm.SetHeaderValue("Memo", Value(*memo));
  if (args.Has("reversing")) dm.SetHeaderValue("Reversing", Value(true));
  if (args.Has("recurring")) dm.SetHeaderValue("Recurring", Value(true));
  // Lines are added in order: the explicit --line values first, then the allocated ones.
  for (size_t i = 0; i < lines.size(); ++i)
    dm.AddLine(resolved[i].first, resolved[i].second, lines[i].description);
  // A save that reports success but leaves LastSaved at 0 is still treated as refused, so no
  // handle of 0 is ever printed.
  if (!dm.SaveIfNeeded() || dm.LastSaved() == 0) throw Refused();
  std::printf("%lld %s\n", static_cast<long long>(dm.LastSaved()), dm.LastSavedReference().c_str());
  return 0;
}

// Both recurring commands use this function. The list is loaded before the date is applied, so the
// date decides which loaded entries are offered.
void ReadRecurring(entry::TdmRecurringEntries& dm, Date date) {
  dm.Load();
  dm.SetTransDate(date);
}

// Prints every row of the module's list after ReadRecurring. The rows are printed in the list's
// own order, with amounts in plain money style and dates in US form.
int RecurringList(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("date", "DATE", "the date the entries would run on (default: today)")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli recurring list [--date DATE] [--format F]\n"
        "Lists the recurring entries offered on the date: those never run, or last run in an\n"
        "earlier month.\n%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  s.RequireAccess(kRecurringEntriesLabel);
  s.OpenCompany();
  entry::TdmRecurringEntries dm(s.Services());
  // Without --date, the date comes from the freshly built module's TransDate before anything is
  // loaded.
  const Date date = args.Get("date") ? ParseDateArg("--date", *args.Get("date")) : dm.TransDate();
  ReadRecurring(dm, date);
  Output out({"Transaction", "Date", "Reference", "Debits", "Credits", "Memo", "Last Run"});
  store::MemTable& list = dm.List();
  list.First();
  while (!list.Eof()) {
    // An entry that has never run has an empty DateLastRun, and it is printed as an empty cell
    // rather than as a formatted empty date.
    const Date lastRun = list.FieldByName("DateLastRun").AsDate();
    out.Add({list.FieldByName("hTransaction").AsString(),
             list.FieldByName("DateOfTransaction").AsDate().ToUs(),
             list.FieldByName("Reference").AsString(),
             list.FieldByName("DebitAmount").AsMoney().Format(Money::Style::Plain),
             list.FieldByName("CreditAmount").AsMoney().Format(Money::Style::Plain),
             list.FieldByName("Memo").AsString(), lastRun.IsEmpty() ? "" : lastRun.ToUs()});
    list.Next();
  }
  out.Print(format);
  return 0;
}

// The sequence is: check that recurring entries are defined, load them for the date, reject a bad
// date, select entries, then create the copies. Each copy is printed as "HANDLE REFERENCE".
int RecurringCreate(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("date", "DATE", "the date of the copies")
      .Option("ref", "R", "an offered entry to copy (default: every offered entry)", true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli recurring create --date DATE [--ref R ...]\n"
        "Copies the recurring entries offered on the date (or those named) as the Recurring\n"
        "Entries window does: each copy is dated DATE, numbered RG0426-001 and so on, and\n"
        "becomes the recurring entry in place of its source. Prints each copy's handle and\n"
        "entry number.\n%s",
        args.Help().c_str());
    return 0;
  }
  if (!args.Get("date")) throw UsageError("--date is required");
  const Date date = ParseDateArg("--date", *args.Get("date"));
  s.RequireAccess(kRecurringEntriesLabel);
  s.OpenCompany();
  entry::TdmRecurringEntries dm(s.Services());
  // CheckDefined must pass before the list is loaded. If it fails, the command ends as refused.
  if (!dm.CheckDefined()) throw Refused();
  ReadRecurring(dm, date);
  // DateError holds a message only when the module rejects the date, and that message is prefixed
  // with --date.
  if (const auto error = dm.DateError()) throw Error("--date: " + *error);
  const auto refs = args.All("ref");
  // Without --ref every offered entry is selected. With --ref, each name must select an offered
  // entry, and the first one that fails stops the command before any copy is made.
  if (refs.empty()) {
    dm.SelectAll();
  } else {
    for (const auto& r : refs)
      if (!dm.Select(r))
        throw Error(Sprintf("--ref: no recurring entry '%s' is offered on %s.", r, date.ToUs()));
  }
  // When nothing is offered, the command notes it on standard error and still exits 0.
  if (!dm.AnySelected()) {
    std::fprintf(stderr, "No recurring entry is offered on %s.\n", date.ToUs().c_str());
    return 0;
  }
  // ask=false creates the copies without the window's confirmation question.
  for (const auto& copy : dm.CreateEntries(/*ask=*/false))
    std::printf("%lld %s\n", static_cast<long long>(copy.copy), copy.reference.c_str());
  return 0;
}

}  // namespace

// Each entry gives the command word, the subcommand word, a one-line description and a handler.
void RegisterEnterCommands(CommandTable& table) {
  table.Add({"enter", "journal", "save a general journal entry", EnterJournal});
  table.Add({"recurring", "list", "list the recurring entries offered on a date", RecurringList});
  table.Add(
      {"recurring", "create", "copy the recurring entries offered on a date", RecurringCreate});
}

}  // namespace mb::cli
