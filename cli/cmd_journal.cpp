// post | import journal | check | rebalance-funds | journal show | journal class |
// journal rebuild-fund-balancing
#include <fstream>
#include <optional>
#include <set>
#include <unordered_map>

#include "accounts/account_numbers.h"
#include "cli/cli.h"
#include "core/format.h"
#include "journal/books_check.h"
#include "journal/journal_import.h"
#include "journal/posting.h"
#include "journal/rebalance.h"
#include "store/statement.h"

namespace mb::cli {

namespace {

using journal::PostProblem;

// "ACCOUNT:AMOUNT[:DESCRIPTION]"; the description may hold further colons.
journal::PostLine ParseLineArg(const std::string& text) {
  // Runs the journal commands: post a transaction, import a journal file, check the books,
  // rebalance funds, show a transaction's rows, translate journal classes, and rebuild one
  // transaction's fund balancing. Before each command that writes, the access right is derived
  // from the journal class through AccessLabelFor. A class with no screen label requires the
  // administrator instead. Post and import send their data through the posting engine. The engine
  // returns problems that RefuseWith prints as error prompts before ending the command as refused.
  // JournalShow reads a transaction's own rows, its reversing copies and its fund balancing
  // through the engine's store, and prints the shown account numbers.
  const auto first = text.find(':');
  if (first == std::string::npos)
    throw UsageError("--line '" + text + "' must be ACCOUNT:AMOUNT[:DESCRIPTION]");
  journal::PostLine l;
  // The split works like the entry command's lines: "6100:125.50:Postage: March" gives account
  // "6100", amount "125.50" and description "Postage: March". The amount stays text for the poster
  // to check.
  l.account = text.substr(0, first);
  const auto second = text.find(':', first + 1);
  l.amount =
      text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (second != std::string::npos) l.description = text.substr(second + 1);
  return l;
}

// Every problem is shown, not only the first, and then the command ends as refused.
[[noreturn]] void RefuseWith(Session& s, const std::vector<PostProblem>& problems) {
  for (const auto& p : problems) s.GetPrompts().Error(p.Text());
  throw Refused();
}

// The right a transaction of this class needs once users exist: the label of the screen
// that enters it (the screen the registers open it in). Nothing for a class no screen of
// this program enters.
std::optional<char> AccessLabelFor(journal::TJrnlEnum c) {
  using journal::TJrnlEnum;
  // Classes that share a stored number are the same transactions (301000).
  switch (journal::JrnlClassOfNumber(journal::JrnlClassNumber(c))) {
    case TJrnlEnum::jeAPCHECK:
    case TJrnlEnum::jeCDCHECK:
    case TJrnlEnum::jeVOIDCHECK:
      return 'M';  // Cash Disbursements
    case TJrnlEnum::jeAPBILL:
      return 'O';  // Vendor Invoices
    case TJrnlEnum::jeARBILL:
      return 'P';  // Client Billing
    case TJrnlEnum::jeARPAYMENT:
    case TJrnlEnum::jeARCASHPAYMENT:
    case TJrnlEnum::jePLEDGEPAYMENT:
    case TJrnlEnum::jeCASHGIFT:
      return 'L';  // Cash Receipts
    case TJrnlEnum::jeGENJRNL:
      return 'N';  // Journal Entries
    case TJrnlEnum::jeDEPOSITEDFUNDS:
      return 'Q';  // Make Deposit
    // Any class not named above, such as the reversing or fund-balancing classes, gets no label,
    // and RequireAccessForClass then asks for administrator rights.
    default:
      return std::nullopt;
  }
}

// A class with a label needs that screen's right, and any other class needs the administrator.
void RequireAccessForClass(Session& s, journal::TJrnlEnum c) {
  if (const auto label = AccessLabelFor(c)) {
    s.RequireAccess(*label);
  } else {
    s.RequireAdministrator();
  }
}

void RequireAccessForClass(Session& s, const std::string& classText) {
  const auto c = journal::ParseJrnlClass(classText);
  if (!c) return;  // the poster names the class as unknown
  RequireAccessForClass(s, *c);
}

// The order is: check the arguments, check the access right for the class, build the PostRequest,
// open the company, then prepare and post. Nothing is posted unless Prepare reports no problems.
int Post(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("class", "CLASS", "journal class: member name (jeCDCHECK), short name or number")
      .Option("date", "DATE", "accounting date, mm/dd/yyyy or YYYY-MM-DD")
      .Option("ref", "R", "reference (check or invoice number)")
      .Option("name", "NAME", "payee, vendor or client (name or number)")
      .Option("memo", "TEXT", "the transaction's memo")
      .Option("control", "ACCOUNT", "control account (bank, payables, receivables)")
      .Option("side", "debit|credit", "the side the control account takes")
      .Flag("reversing", "also write a reversing copy dated the first of the next month")
      .Option("line", "ACCOUNT:AMOUNT[:DESCRIPTION]", "a line", true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli post --class CLASS --date DATE [--ref R] [--name NAME] [--memo TEXT]\n"
        "         [--control ACCOUNT --side debit|credit] [--reversing] --line "
        "ACCOUNT:AMOUNT[:DESC]...\n"
        "With --control every line is a row between the control account and the line's account.\n"
        "Without it every line is one-sided: a positive amount debits the account, a negative one\n"
        "credits it, and the lines must balance. Prints the new transaction's handle.\n%s",
        args.Help().c_str());
    return 0;
  }
  if (!args.Get("class")) throw UsageError("--class is required");
  if (!args.Get("date")) throw UsageError("--date is required");
  if (args.All("line").empty()) throw UsageError("at least one --line is required");
  // --control and --side must be given together or not at all.
  if (args.Get("control") && !args.Get("side"))
    throw UsageError("--control needs --side debit|credit");
  if (args.Get("side") && !args.Get("control")) throw UsageError("--side needs --control");

  // The right is checked from the class text before the company is opened. If the class text
  // cannot be parsed, no right is required here, and Prepare reports the unknown class.
  RequireAccessForClass(s, *args.Get("class"));
  journal::PostRequest r;
  r.journalClass = *args.Get("class");
  r.date = *args.Get("date");
  r.reference = args.GetOr("ref", "");
  r.name = args.GetOr("name", "");
  r.memo = args.GetOr("memo", "");
  r.control = args.GetOr("control", "");
  r.side = args.GetOr("side", "");
  r.reversing = args.Has("reversing");
  for (const auto& l : args.All("line")) r.lines.push_back(ParseLineArg(l));

  s.OpenCompany();
  journal::JournalPoster poster(s.Services());
  journal::PreparedPosting prepared;
  // Prepare fills prepared and returns any problems it finds. Post runs only when that list is
  // empty, and a handle of 0 from Post counts as refused.
  const auto problems = poster.Prepare(r, prepared);
  if (!problems.empty()) RefuseWith(s, problems);
  const int64_t h = poster.Post(prepared);
  if (h == 0) throw Refused();
  // The handle first (scripts read it), then the reference the transaction was saved with.
  const std::string reference = poster.Header().FieldByName("Reference").AsString();
  // With reference "1042" the output is "57 1042". With an empty reference it is "57", with no
  // trailing space.
  std::printf("%lld%s%s\n", static_cast<long long>(h), reference.empty() ? "" : " ",
              reference.c_str());
  return 0;
}

int ImportJournal(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("FILE", 1, 1);
  args.Flag("allow-duplicates", "also post transactions an earlier import already brought in");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli import journal FILE [--allow-duplicates]\n"
        "FILE is comma-separated with a header row naming the columns\n"
        "txn,date,class,reference,name,memo,control,side,account,amount,description.\n"
        "Rows with the same txn make one transaction. The whole file is checked first; any\n"
        "problem is reported with its line number and nothing is stored. Transactions an\n"
        "earlier import brought in (same date, class, reference, name, accounts and amounts)\n"
        "are skipped and counted unless --allow-duplicates is given.\n%s",
        args.Help().c_str());
    return 0;
  }
  // The file is opened before the company, so a path that cannot be read fails without opening the
  // books.
  const std::string path = args.Positionals().front();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Cannot read the file " + path);

  s.OpenCompany();
  journal::ImportOptions options;
  options.allowDuplicates = args.Has("allow-duplicates");
  // Every class in the file needs its screen's right, asked once per class before
  // anything is written.
  options.checkClasses = [&](const std::set<journal::TJrnlEnum>& classes) {
    for (const journal::TJrnlEnum c : classes) RequireAccessForClass(s, c);
  };
  const journal::ImportResult r =
      journal::ImportJournal(s.Services(), in, s.GetProgress(), options);
  // Any problem in the file ends the command as refused with every problem listed. The help text
  // promises that nothing is stored in that case.
  if (!r.problems.empty()) RefuseWith(s, r.problems);
  std::printf("Imported %zu transactions (%lld journal rows with fund balancing).\n",
              r.transactions, static_cast<long long>(r.rows));
  // The skipped count is printed only when an earlier import already brought some transactions in.
  if (r.skipped > 0)
    std::printf(
        "Skipped %zu transactions already imported before (--allow-duplicates imports them).\n",
        r.skipped);
  return 0;
}

// Exit codes: 0 when the books are clean, even if some transactions were accepted out of balance,
// and 1 when any problem is found.
int Check(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("format", "text|csv|json", "output format of the problems found");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli check [--format F]\n"
        "Verifies the books: the store's integrity, every transaction with its fund-balancing\n"
        "rows netting to zero in every fund, no missing or orphaned fund balancing. Exits 1\n"
        "when anything is wrong.\n%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  s.OpenCompany();
  const journal::BooksCheckResult r = journal::CheckBooks(s.Services());
  // Transactions accepted out of balance are listed apart, after the problems: a choice,
  // not damage, and no reason to fail. Scripts get them as rows of their own kind.
  const auto addAccepted = [&](Output& out) {
    for (const auto& p : r.acceptedOutOfBalance)
      out.Add({p.kind, std::to_string(p.transaction), p.detail});
  };
  if (format != Format::Text) {
    // Scripts get every row (problems, then transactions accepted out of balance) on
    // standard output, an empty list when the books are clean; the summary goes to stderr.
    Output out({"Problem", "Transaction", "Detail"});
    for (const auto& p : r.problems)
      out.Add({p.kind, p.transaction ? std::to_string(p.transaction) : std::string(), p.detail});
    addAccepted(out);
    out.Print(format);
    std::fprintf(stderr, "Checked %lld transactions and %lld journal rows: %zu problems found.\n",
                 static_cast<long long>(r.transactions), static_cast<long long>(r.rows),
                 r.problems.size());
    // Clean() decides the exit code. The accepted out-of-balance rows do not affect it.
    return r.Clean() ? 0 : 1;
  }
  // In text mode on clean books, the summary goes to standard output. The accepted out-of-balance
  // rows follow under their own heading, if there are any.
  if (r.Clean()) {
    std::printf("Checked %lld transactions and %lld journal rows: no problems found.\n",
                static_cast<long long>(r.transactions), static_cast<long long>(r.rows));
    if (r.acceptedOutOfBalance.empty()) return 0;
    if (format == Format::Text)
      std::printf("Accepted out of balance by the user, without fund balancing:\n");
    Output accepted({"Problem", "Transaction", "Detail"});
    addAccepted(accepted);
    accepted.Print(format);
    return 0;
  }
  // In text mode with problems, the rows go to standard output and the summary goes to standard
  // error.
  Output out({"Problem", "Transaction", "Detail"});
  for (const auto& p : r.problems)
    out.Add({p.kind, p.transaction ? std::to_string(p.transaction) : std::string(), p.detail});
  addAccepted(out);
  out.Print(format);
  std::fprintf(stderr, "Checked %lld transactions and %lld journal rows: %zu problems found.\n",
               static_cast<long long>(r.transactions), static_cast<long long>(r.rows),
               r.problems.size());
  return 1;
}

int RebalanceFunds(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli rebalance-funds\n"
        "Rebuilds the fund-balancing transaction of every transaction of the organization in\n"
        "one step; fund balancing that is already right, and its reference, stay as they are.\n%s",
        args.Help().c_str());
    return 0;
  }
  s.RequireAccess('^');  // Rebalance Funds
  s.OpenCompany();
  journal::TqxSrcJrnl engine(s.Services());
  // The journal must be opened before RebalanceFunds uses the engine.
  engine.OpenJournal();
  const auto r = journal::RebalanceFunds(engine, s.GetProgress());
  // Each message from the rebalance run is shown as a warning, and the counts are printed
  // afterwards.
  for (const auto& m : r.messages) s.GetPrompts().Warning(m);
  std::printf(
      "Rebalanced funds of %lld transactions: %lld rebuilt, %lld without fund balancing any more, "
      "%lld orphaned fund-balancing transactions removed.\n",
      static_cast<long long>(r.transactions), static_cast<long long>(r.rebuilt),
      static_cast<long long>(r.removed), static_cast<long long>(r.orphansRemoved));
  return 0;
}

// Shown account numbers of the accounts given (each found by its handle; the chart is not
// read whole for the few accounts of one transaction).
std::unordered_map<int64_t, std::string> ShownAccounts(company::CompanyServices& svc,
                                                       const std::vector<int64_t>& accounts) {
  // The result maps each account handle to its shown number. Handles that are not found are left
  // out, and callers fall back to the raw handle.
  std::unordered_map<int64_t, std::string> shown;
  // Without definitions, or when no accounts are given, the map stays empty and every account
  // prints as its handle.
  if (!svc.HasDefinitions() || accounts.empty()) return shown;
  accounts::SegmentLookup segments;
  segments.Load(svc.CompanyDb());
  // The statement is prepared once, then reset and rebound for each account, so each handle costs
  // one lookup.
  store::Statement st(svc.CompanyDb(),
                      "SELECT \"Fund\", \"Cost Center 1\", \"Cost Center 2\", \"Cost Center 3\", "
                      "\"Object Code\", \"Sub Account\" FROM \"qxCOAInfo_V1\" "
                      "WHERE \"KAccountNumber\" = :a");
  for (int64_t account : accounts) {
    // Handle 0 (no account on that side) and handles already looked up are skipped, so a repeated
    // account is queried only once.
    if (account == 0 || shown.count(account)) continue;
    st.Reset();
    st.Bind("a", Value(account));
    if (!st.Step()) continue;
    accounts::AccountSegments a;
    // The six columns are read in the order of the SELECT into the segment handles that
    // DisplayedAccountNumber combines.
    for (int i = 0; i < 6; ++i) a.handles[static_cast<size_t>(i)] = st.ColumnInt(i);
    shown[account] = accounts::DisplayedAccountNumber(a, segments, svc.Definitions());
  }
  return shown;
}

int JournalShow(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("TRANSACTION", 1, 1).Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli journal show TRANSACTION [--format F]\n"
        "Lists the rows of a transaction, then those of its reversing copy and fund balancing.\n%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  // The handle is parsed before the company is opened, so a non-numeric argument fails early.
  const int64_t h = ParseIntArg("TRANSACTION", args.Positionals().front());
  s.OpenCompany();
  journal::TqxSrcJrnl engine(s.Services());
  engine.OpenJournal();
  auto& st = engine.Store();
  std::vector<int64_t> transactions{h};
  // The order of transactions is: the transaction itself; then each reversing copy, each followed
  // by its own fund balancing; then the fund balancing of the transaction itself.
  for (int64_t copy : st.TransactionsByBackLink(h, journal::kReversingClass)) {
    transactions.push_back(copy);
    for (int64_t fb : st.TransactionsByBackLink(copy, journal::kFundBalanceClass))
      transactions.push_back(fb);
  }
  for (int64_t fb : st.TransactionsByBackLink(h, journal::kFundBalanceClass))
    transactions.push_back(fb);
  std::vector<std::vector<journal::JournalRow>> rows;
  std::vector<int64_t> used;
  for (int64_t t : transactions) {
    rows.push_back(st.ReadTransaction(t));
    for (const auto& r : rows.back()) {
      // Both sides are collected, zeros included. ShownAccounts skips the zeros and the
      // duplicates.
      used.push_back(r.FKey_AccountNumber_Debit);
      used.push_back(r.FKey_AccountNumber_Credit);
    }
  }
  const auto shown = ShownAccounts(s.Services(), used);
  auto account = [&](int64_t a) -> std::string {
    // A side with no account prints as an empty cell.
    if (a == 0) return "";
    auto it = shown.find(a);
    return it != shown.end() ? it->second : std::to_string(a);
  };
  Output out({"Transaction", "Entry", "Class", "Date", "Reference", "Debit", "Credit", "Amount",
              "Description", "Back Link", "Memo"});
  bool any = false;
  for (size_t ti = 0; ti < transactions.size(); ++ti) {
    // The memo belongs to the transaction, so every row of a transaction repeats it, and it is
    // empty when there is none.
    const std::string memo = st.Memo(transactions[ti]).value_or("");
    for (const auto& r : rows[ti]) {
      any = true;
      out.Add({std::to_string(r.Key_Transaction), std::to_string(r.Pkey_Journal),
               journal::JrnlClassName(journal::JrnlClassOfNumber(r.Hkey_JournalClass)),
               r.DateOfTransaction.ToUs(), r.Reference, account(r.FKey_AccountNumber_Debit),
               account(r.FKey_AccountNumber_Credit), r.Amount.Format(Money::Style::Plain),
               r.Description, r.FKey_Trans ? std::to_string(r.FKey_Trans) : std::string(), memo});
    }
  }
  // The error is raised only when none of the collected transactions has a row.
  if (!any) throw Error(Sprintf("Transaction %d has no journal rows.", h));
  out.Print(format);
  return 0;
}

// Does not open the company. Everything here comes from the built-in class table.
int JournalClass(Session&, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("[CLASS]", 0, 1).Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli journal class [CLASS] [--format F]\n"
        "Translates a journal class given as member name, short name or stored number; without\n"
        "one lists every class.\n%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  Output out({"Member", "Number", "Short Name", "Range Start", "Range End"});
  // Each class prints its member name, stored number, short name and number range.
  auto add = [&](journal::TJrnlEnum c) {
    const auto i = journal::DescribeJrnlClass(c);
    out.Add({i.memberName, std::to_string(i.number), i.shortName, std::to_string(i.rangeStart),
             std::to_string(i.rangeEnd)});
  };
  if (args.Positionals().empty()) {
    // Without an argument, every class of the table is listed in table order.
    for (const auto& e : journal::JrnlClassTable()) add(e.member);
  } else {
    const auto c = journal::ParseJrnlClass(args.Positionals().front());
    if (!c) throw Error("'" + args.Positionals().front() + "' is not a journal class.");
    add(*c);
  }
  out.Print(format);
  return 0;
}

int JournalRebuild(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("TRANSACTION", 1, 1);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli journal rebuild-fund-balancing TRANSACTION\n"
        "Replaces the fund-balancing rows of one transaction by freshly built ones.\n%s",
        args.Help().c_str());
    return 0;
  }
  // Rebuilding one transaction always requires administrator rights, whatever its class.
  s.RequireAdministrator();
  s.OpenCompany();
  // The transaction is passed as the raw argument text. A false result ends the command as
  // refused, and the success message is printed only after TestRebuild returns true.
  if (!journal::TestRebuild(s.Services(), args.Positionals().front())) throw Refused();
  std::printf("Rebuilt the fund balancing of transaction %s.\n",
              args.Positionals().front().c_str());
  return 0;
}

}  // namespace

// An empty second word registers a command that has no subcommand, such as "post" or "check".
void RegisterJournalCommands(CommandTable& table) {
  table.Add({"post", "", "post one transaction through the posting engine", Post});
  table.Add({"import", "journal", "post every transaction of a journal file", ImportJournal});
  table.Add({"check", "", "verify the books: integrity and fund balance", Check});
  table.Add(
      {"rebalance-funds", "", "rebuild the fund balancing of every transaction", RebalanceFunds});
  table.Add({"journal", "show", "list the rows of a transaction", JournalShow});
  table.Add({"journal", "class", "translate journal classes", JournalClass});
  table.Add({"journal", "rebuild-fund-balancing", "rebuild one transaction's fund balancing",
             JournalRebuild});
}

}  // namespace mb::cli
