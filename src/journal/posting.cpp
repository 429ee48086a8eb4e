/*
 * Turns a text posting request into a saved journal transaction. Prepare checks and converts each
 * field, looking accounts and names up through caches, and returns the problems it finds while
 * filling a PreparedPosting as far as it can. Post loads that result into in-memory header and
 * line tables and has the TqxSrcJrnl engine save them. With a control account, each line carries
 * one account and a signed amount. Without one, lines are split by sign into debit and credit
 * accounts, and Bind switches on the out-of-balance hook that checks them.
 */
#include "journal/posting.h"

#include "accounts/account_numbers.h"
#include "core/format.h"
#include "core/text.h"
#include "store/statement.h"

namespace mb::journal {

namespace {

// These widths size the Reference and Description columns and are the limits Prepare checks, in
// UTF-8 characters.
constexpr int kReferenceWidth = 15;
constexpr int kDescriptionWidth = 50;

// Which text a request field may hold: one line, or (the memo) several.
struct TextField {
  const char* caption;
  const std::string* text;
  TextKind kind = TextKind::kLine;
};

}  // namespace

std::string PostProblem::Text() const {
  return line > 0 ? Sprintf("line %d: %s", line, message) : message;
}

// Maps the engine's header, line and linking fields to the column names that both transaction
// shapes share; the account number columns are set by Bind.
void BindCommonFields(TqxSrcJrnl& e, store::MemTable& header, store::MemTable& lines) {
  e.DataSets.Control = &header;
  e.DataSets.Detail = &lines;
  e.ControlFields.hName = "hName";
  e.ControlFields.Amount = "Amount";
  e.ControlFields.DateOfTransaction = "DateOfTransaction";
  e.ControlFields.Memo = "Memo";
  e.ControlFields.Reference = "Reference";
  e.DetailFields.Amount = "Amount";
  e.DetailFields.Description = "Description";
  e.LinkingFields.hThisEntry = "hThisEntry";
  e.LinkingFields.hThisTransaction = "hThisTransaction";
}

JournalPoster::JournalPoster(company::CompanyServices& services) : services_(services) {
  header_.AddField("hThisTransaction", store::FieldType::Integer);
  header_.AddField("DateOfTransaction", store::FieldType::Date);
  header_.AddField("Reference", store::FieldType::Text, kReferenceWidth);
  header_.AddField("hName", store::FieldType::Integer);
  header_.AddField("hControl", store::FieldType::Integer);
  header_.AddField("Amount", store::FieldType::Money);
  header_.AddField("Memo", store::FieldType::Memo);
  lines_.AddField("hAccount", store::FieldType::Integer);
  lines_.AddField("hDebit", store::FieldType::Integer);
  lines_.AddField("hCredit", store::FieldType::Integer);
  lines_.AddField("Amount", store::FieldType::Money);
  lines_.AddField("Description", store::FieldType::Text, kDescriptionWidth);
  lines_.AddField("hThisEntry", store::FieldType::Integer);
  header_.Open();
  lines_.Open();

  engine_ = std::make_unique<TqxSrcJrnl>(services);
  engine_->OpenJournal();
  TqxSrcJrnl& e = *engine_;
  BindCommonFields(e, header_, lines_);
  // A journal entry of one-sided lines balances when its debits equal its credits; the
  // header total of such an entry is the sum of every line and says nothing about that.
  e.OnOutOfBalanceTest = [this](TOutOfBalanceMsg& msg) {
    // Sums each line's amount as positive when hDebit is set and negative otherwise; for example,
    // a debit of 100 and credits of 60 and 40 net to 0. When Bind has not turned the check on, msg
    // is left unchanged.
    if (!checkDebitsEqualCredits_) return;
    Money net;
    lines_.First();
    while (!lines_.Eof()) {
      const Money a = lines_.FieldByName("Amount").AsMoney();
      net += lines_.FieldByName("hDebit").AsInteger() != 0 ? a : -a;
      lines_.Next();
    }
    msg.InBalance = net.TruncatedToCents().IsZero();
  };
  // Starts in the control-account shape on the credit side; Post binds again for each transaction.
  Bind(true, TisDBCR::isCredit);
}

JournalPoster::~JournalPoster() = default;

void JournalPoster::Bind(bool withControl, TisDBCR side) {
  TqxSrcJrnl& e = *engine_;
  if (withControl) {
    e.ControlFields.AccountNumber = "hControl";
    e.ControlFields.AccountNumberType = side;
    e.DetailFields.AccountNumber = "hAccount";
  } else {
    e.ControlFields.AccountNumber = "hDebit";
    e.ControlFields.AccountNumberType = TisDBCR::isDebit;
    e.DetailFields.AccountNumber = "hCredit";
  }
  // The debit-equals-credit test runs only for entries without a control account.
  checkDebitsEqualCredits_ = !withControl;
}

void JournalPoster::LoadAccounts() {
  accounts_.clear();
  store::Statement s(services_.CompanyDb(),
                     "SELECT \"KAccountNumber\", \"AccountNumber\", \"IsInActive\" FROM "
                     "\"qxCOAInfo_V1\"");
  // Keys are upper-cased stored account numbers; the map is filled once and serves every later
  // lookup until LoadAccounts runs again.
  while (s.Step())
    accounts_[ToUpper(s.ColumnRaw(1).AsString())] = {s.ColumnInt(0), s.ColumnInt(2) != 0};
  accountsLoaded_ = true;
}

const JournalPoster::AccountInfo* JournalPoster::FindAccount(const std::string& text) {
  if (!accountsLoaded_) LoadAccounts();
  // The text is trimmed, stripped of hyphens and upper-cased, so '10-200' and '10200 ' find the
  // same account; the returned pointer points into accounts_.
  const std::string stored = ToUpper(accounts::StripHyphens(Trim(text)));
  if (stored.empty()) return nullptr;
  auto it = accounts_.find(stored);
  return it == accounts_.end() ? nullptr : &it->second;
}

std::optional<int64_t> JournalPoster::FindName(const std::string& text) {
  const std::string key = ToUpper(Trim(text));
  // Misses are cached too, as an empty optional, so a name that is not found is queried only once
  // per poster.
  if (auto it = names_.find(key); it != names_.end()) return it->second;
  std::optional<int64_t> found;
  store::Database& db = services_.CompanyDb();
  if (db.TableExists("qxName_V1")) {
    // Matches name or number without regard to case; when several rows match, the lowest
    // Pkey_Names wins.
    const Value v = db.ScalarValue(
        "SELECT \"Pkey_Names\" FROM \"qxName_V1\" WHERE \"Name\" = :n COLLATE NOCASE OR "
        "\"Number\" = :n COLLATE NOCASE ORDER BY \"Pkey_Names\" LIMIT 1",
        {{"n", Value(Trim(text))}});
    if (!v.IsEmpty()) found = v.AsInteger();
  }
  names_[key] = found;
  return found;
}

std::vector<PostProblem> JournalPoster::Prepare(const PostRequest& r, PreparedPosting& out) {
  std::vector<PostProblem> problems;
  auto problem = [&](int line, std::string message) {
    problems.push_back({line > 0 ? line : r.sourceLine, std::move(message)});
  };
  out = PreparedPosting{};

  // Text that is not valid UTF-8 or holds control characters is refused before anything
  // looks it up; the field then counts as given but wrong.
  bool headerTextOk = true;
  for (const TextField& f :
       {TextField{"Class", &r.journalClass}, TextField{"Date", &r.date},
        TextField{"Reference", &r.reference}, TextField{"Name", &r.name},
        TextField{"Memo", &r.memo, TextKind::kMemo}, TextField{"Control account", &r.control},
        TextField{"Side", &r.side}}) {
    if (auto bad = CheckText(f.caption, *f.text, 0, f.kind)) {
      problem(0, std::move(*bad));
      headerTextOk = false;
    }
  }
  if (!headerTextOk) return problems;

  const auto cls = ParseJrnlClass(r.journalClass);
  if (Trim(r.journalClass).empty()) {
    problem(0, "The journal class is missing.");
  } else if (!cls || *cls == TJrnlEnum::jeINVALID) {
    problem(0, Sprintf("'%s' is not a journal class.", r.journalClass));
  } else if (*cls == TJrnlEnum::jeREVERSING || *cls == TJrnlEnum::jeFUNDBALANCE) {
    problem(0, Sprintf("Class %s is written by the posting engine itself.", JrnlMemberName(*cls)));
  } else {
    out.journalClass = *cls;
  }

  if (Trim(r.date).empty()) {
    problem(0, "The date is missing.");
  } else if (const auto d = Date::Parse(Trim(r.date)); !d) {
    problem(0, Sprintf("'%s' is not a date (use mm/dd/yyyy or YYYY-MM-DD).", r.date));
  } else {
    // The date is kept even when the engine's window check then reports it as on or before the
    // books-closed date, or as too far ahead.
    out.date = *d;
    switch (engine_->CheckDate(*d)) {
      case TqxSrcJrnl::DateCheck::OnOrBeforeBooksClosed:
        problem(0, std::string(src_jrnl_text::kBeforeBooksClosed));
        break;
      case TqxSrcJrnl::DateCheck::TooFarAhead:
        problem(0, std::string(src_jrnl_text::kTooFarAhead));
        break;
      case TqxSrcJrnl::DateCheck::InWindow:
        break;
    }
  }

  out.reference = Trim(r.reference);
  if (Utf8Length(out.reference) > kReferenceWidth)
    problem(0, Sprintf("The reference '%s' is longer than %d characters.", out.reference,
                       kReferenceWidth));
  // A blank name is allowed and left unset; a name that is given must be found.
  if (!Trim(r.name).empty()) {
    if (const auto n = FindName(r.name)) {
      out.name = *n;
    } else {
      problem(0, Sprintf("There is no name '%s'.", Trim(r.name)));
    }
  }
  out.memo = r.memo;
  out.reversing = r.reversing;

  // The side is compared trimmed and lower-cased, so 'Debit' and ' CREDIT' are both accepted.
  const std::string side = ToLower(Trim(r.side));
  if (!Trim(r.control).empty()) {
    if (const auto* a = FindAccount(r.control)) {
      if (a->inactive) {
        problem(0, Sprintf("The account %s is inactive.", Trim(r.control)));
      } else {
        out.control = a->handle;
      }
    } else {
      problem(0, Sprintf("'%s' is not an account of the chart of accounts.", Trim(r.control)));
    }
    if (side == "debit") {
      out.side = TisDBCR::isDebit;
    } else if (side == "credit") {
      out.side = TisDBCR::isCredit;
    } else {
      problem(0, side.empty()
                     ? std::string("The side of the control account (debit or credit) is missing.")
                     : Sprintf("'%s' is not a side (use debit or credit).", Trim(r.side)));
    }
  } else if (!side.empty()) {
    problem(0, "A side is given without a control account.");
  }

  if (r.lines.empty()) problem(0, "A transaction needs at least one line.");
  Money debits, credits;
  bool linesOk = true;
  for (const PostLine& l : r.lines) {
    // The problem count taken before the line shows afterwards whether this line added any.
    const size_t before = problems.size();
    PreparedPosting::Line line;
    bool lineTextOk = true;
    for (const TextField& f : {TextField{"Account", &l.account}, TextField{"Amount", &l.amount},
                               TextField{"Description", &l.description}}) {
      if (auto bad = CheckText(f.caption, *f.text)) {
        problem(l.sourceLine, std::move(*bad));
        lineTextOk = false;
      }
    }
    // A line whose text fails CheckText is skipped whole: it is not looked up and not added to
    // out.lines.
    if (!lineTextOk) {
      linesOk = false;
      continue;
    }
    const std::string accountText = Trim(l.account);
    if (accountText.empty()) {
      problem(l.sourceLine, "The account of the line is missing.");
    } else if (const auto* a = FindAccount(accountText)) {
      if (a->inactive) {
        problem(l.sourceLine, Sprintf("The account %s is inactive.", accountText));
      } else {
        line.account = a->handle;
      }
    } else {
      problem(l.sourceLine,
              Sprintf("'%s' is not an account of the chart of accounts.", accountText));
    }
    const EnteredAmount entered = ParseEnteredAmount(Trim(l.amount));
    if (const auto& amount = entered.amount; !amount) {
      problem(l.sourceLine, EnteredAmountMessage(entered.problem, "amount", l.amount));
    } else if (amount->IsZero()) {
      problem(l.sourceLine, std::string(src_jrnl_text::kZeroAmount));
    } else {
      // A negative amount counts toward credits and a positive one toward debits, each by its
      // absolute value; for example, 100, -60 and -40 give debits 100 and credits 100.
      line.amount = *amount;
      (amount->IsNegative() ? credits : debits) += amount->Abs();
    }
    line.description = l.description;
    if (Utf8Length(line.description) > kDescriptionWidth)
      problem(l.sourceLine, Sprintf("The description '%s' is longer than %d characters.",
                                    line.description, kDescriptionWidth));
    // Every line whose text passed is kept in out.lines, whether or not it has problems.
    out.lines.push_back(std::move(line));
    if (problems.size() != before) linesOk = false;
  }
  // The balance test runs only without a control account and only when every line was free of
  // problems, so a bad amount does not also raise an imbalance; for example, 100 and -50 report
  // debits 100 and credits 50.
  if (Trim(r.control).empty() && linesOk && debits != credits)
    problem(0, Sprintf("The journal entry does not balance: debits %s, credits %s.",
                       debits.Format(), credits.Format()));
  return problems;
}

int64_t JournalPoster::Post(const PreparedPosting& p) {
  TqxSrcJrnl& e = *engine_;
  // A control handle of 0 means no control account, which selects the debit-and-credit shape.
  const bool withControl = p.control != 0;
  Bind(withControl, p.side);
  e.ControlFields.SetJournalClass(p.journalClass);
  e.ReversingEntry = p.reversing;
  e.NewTransaction();

  // Both tables are emptied, so rows from an earlier Post are not saved again.
  header_.EmptyTable();
  lines_.EmptyTable();
  Money total;
  for (const auto& l : p.lines) {
    lines_.Append();
    lines_.FieldByName("Description").Set(Value(l.description));
    // With a control account, the signed amount goes to hAccount and the header total is the
    // signed sum. Without one, the sign picks hDebit or hCredit, the amount is stored positive and
    // the total adds absolute values; for example, 100, -60 and -40 give 200.
    if (withControl) {
      lines_.FieldByName("hAccount").Set(Value(l.account));
      lines_.FieldByName("Amount").Set(Value(l.amount));
      total += l.amount;
    } else {
      const bool debit = !l.amount.IsNegative();
      lines_.FieldByName("hDebit").Set(Value(debit ? l.account : int64_t{0}));
      lines_.FieldByName("hCredit").Set(Value(debit ? int64_t{0} : l.account));
      lines_.FieldByName("Amount").Set(Value(l.amount.Abs()));
      total += l.amount.Abs();
    }
    lines_.Post();
  }
  header_.Append();
  // 0 is written here, and the handle is read back from this same field after SaveTransaction.
  header_.FieldByName("hThisTransaction").Set(Value(int64_t{0}));
  header_.FieldByName("DateOfTransaction").Set(Value(p.date));
  header_.FieldByName("Reference").Set(Value(p.reference));
  header_.FieldByName("hName").Set(Value(p.name));
  header_.FieldByName("hControl").Set(Value(p.control));
  header_.FieldByName("Amount").Set(Value(total));
  header_.FieldByName("Memo").Set(Value(p.memo));
  header_.Post();

  // A failed save returns 0 instead of a handle.
  if (!e.SaveTransaction()) return 0;
  // First moves the header cursor back to its single row before the handle is read.
  header_.First();
  return header_.FieldByName("hThisTransaction").AsInteger();
}

}  // namespace mb::journal
