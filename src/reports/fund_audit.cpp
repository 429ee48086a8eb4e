/*
 * Builds the due to / due from audit from a self-join of the journal that pairs each
 * fund-balancing row dated in the range with the rows of the transaction it balances. AuditBuilder
 * folds those pairs into FundAuditLines, and BuildFundAudit checks the dates before running it.
 * FundAuditRows turns the lines into the table the layout reads, and FundAuditReport joins the
 * layout, the rows and the header parameters. The builder loads the account list once, caches
 * names and memos per handle, and maps each line key to the line's index, so repeated pairs add to
 * one line. An account that cannot be found stops the build with a FundAuditError holding the
 * row's fields, which WriteFundAuditError can save.
 */
#include "reports/fund_audit.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "accounts/account_structure.h"
#include "journal/jrnl_class.h"
#include "reports/model/account_list.h"
#include "reports/report_export.h"
#include "reports/report_parts.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports {

using store::FieldType;

namespace {

// "bal" is the balancing row and "org" each row of the transaction it balances, joined where org's
// Key_Transaction equals bal's FKey_Trans. Run binds :cls, :from and :to. Only bal's date is
// tested, so a source row may be dated outside the range. DISTINCT drops repeated pairs, and the
// ORDER BY brings the pairs of one source transaction together in source-date order, which is the
// order lines are created in.
constexpr const char* kPairsSql =
    "SELECT DISTINCT org.\"Pkey_Journal\" AS \"hEntry\", bal.\"Key_Transaction\" AS "
    "\"hTransaction\", org.\"Amount\" AS \"Amount\", bal.\"DateOfTransaction\" AS "
    "\"DateOfTransaction\", bal.\"Reference\" AS \"DueReference\", "
    "bal.\"FKey_AccountNumber_Debit\" AS \"hDebit\", bal.\"FKey_AccountNumber_Credit\" AS "
    "\"hCredit\", bal.\"Hkey_JournalClass\" AS \"hSrcJournalClass\", org.\"Reference\" AS "
    "\"SrcReference\", org.\"DateOfTransaction\" AS \"SrcDateOfTransaction\", "
    "org.\"Fkey_Name\" AS \"hName\", org.\"FKey_AccountNumber_Debit\" AS \"hOrgDebit\", "
    "org.\"FKey_AccountNumber_Credit\" AS \"hOrgCredit\", org.\"Key_Transaction\" AS "
    "\"hOrgTransaction\", org.\"Hkey_JournalClass\" AS \"hOrgJournalClass\", "
    "org.\"Description\" AS \"Description\", bal.\"Pkey_Journal\" AS \"hBalEntry\" "
    "FROM \"qxJournal_V1\" AS bal, \"qxJournal_V1\" AS org "
    "WHERE org.\"Key_Transaction\" = bal.\"FKey_Trans\" AND bal.\"Hkey_JournalClass\" = :cls "
    "AND bal.\"DateOfTransaction\" BETWEEN :from AND :to "
    "ORDER BY org.\"DateOfTransaction\", org.\"Key_Transaction\", bal.\"Pkey_Journal\", "
    "org.\"Pkey_Journal\"";

// Goes from the class number to its class and then to its short name. The result is used in header
// references and memos.
std::string ClassShortName(int64_t number) {
  return journal::JrnlClassName(journal::JrnlClassOfNumber(number));
}

// Every field of the current result row, "name= value" one a line.
std::string RowDump(store::Query& q) {
  std::string out;
  for (int i = 0; i < q.FieldCount(); ++i) {
    store::Field& f = q.FieldAt(i);
    // Each pair starts with CR LF, so the dump can follow a message directly, as Account's errors
    // append it.
    out += "\r\n" + f.Name() + "= " + f.AsString();
  }
  return out;
}

// Lives for one build and writes its lines straight into the FundAudit it was given. The caches
// and line index below start empty for each builder.
class AuditBuilder {
 public:
  // list_ is built on registry_, which is declared before it and so is constructed first. Keep
  // that member order. Both loads finish before Run can look up any account.
  AuditBuilder(company::CompanyServices& services, FundAudit& audit)
      : services_(services), audit_(audit), list_(services, registry_) {
    list_.LoadSegments();
    list_.LoadAccounts();
  }

  void Run() {
    store::Database& books = services_.CompanyDb();
    // Without a journal table the audit keeps no lines.
    if (!books.TableExists(schema::kJournal)) return;
    store::Query q(books, kPairsSql);
    // The balancing class and the inclusive BETWEEN range apply to the balancing row only.
    q.SetParam("cls", Value(journal::kFundBalanceClass));
    q.SetParam("from", Value(audit_.from));
    q.SetParam("to", Value(audit_.to));
    // Every pair goes through Take, which may drop it, start a line or add to one.
    for (q.Open(); !q.Eof(); q.Next()) Take(q);
  }

 private:
  // Turns a lookup exception or a null result into a FundAuditError carrying the handle and the
  // row dump. Callers therefore never see null.
  model::TAbstractMirabookAccount* Account(int64_t handle, store::Query& q) {
    model::TAbstractMirabookAccount* a = nullptr;
    try {
      a = list_.FindOrCreateAccount(handle);
    } catch (const std::exception& e) {
      throw FundAuditError(std::string(e.what()) + "\r\nLooking for: " + std::to_string(handle) +
                           RowDump(q));
    }
    if (!a) throw FundAuditError("Nil pointer" + RowDump(q));
    return a;
  }

  // The due to / due from account of the fund of an account; 0 for no account.
  int64_t DueOf(int64_t handle, store::Query& q) {
    if (handle == 0) return 0;
    const int64_t fund = Account(handle, q)->Fund().Handle();
    // The due account's handle is the base less the fund's handle. Two accounts of one fund
    // therefore give equal results, which is how Take spots single-fund rows.
    return accounts::system_accounts::kDueToDueFromBase - fund;
  }

  std::string AccountText(int64_t handle, store::Query& q) {
    auto* a = Account(handle, q);
    return a->AccountNumberText() + " " + a->AccountName();
  }

  // A handle of 0 or below leaves name and number as they are; the line defaults are empty. Found
  // and not-found handles are both cached, the latter as an empty pair, so each handle is queried
  // at most once.
  void NameOf(int64_t h, std::string& name, std::string& number) {
    if (h <= 0) return;
    auto it = names_.find(h);
    if (it == names_.end()) {
      std::pair<std::string, std::string> found;
      store::Database& books = services_.CompanyDb();
      if (books.TableExists(schema::kName)) {
        store::Query q(books,
                       "SELECT \"Name\", \"Number\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h");
        q.SetParam("h", Value(h));
        q.Open();
        if (!q.Eof())
          found = {q.FieldByName("Name").AsString(), q.FieldByName("Number").AsString()};
      }
      it = names_.emplace(h, std::move(found)).first;
    }
    name = it->second.first;
    number = it->second.second;
  }

  // Cached per transaction like NameOf. The memo is empty when the info table or its row is
  // missing.
  std::string TransactionMemo(int64_t h) {
    auto it = memos_.find(h);
    if (it != memos_.end()) return it->second;
    std::string memo;
    store::Database& books = services_.CompanyDb();
    if (books.TableExists(schema::kTransInfo)) {
      store::Query q(
          books, "SELECT \"Memo\" FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = :h");
      q.SetParam("h", Value(h));
      q.Open();
      if (!q.Eof()) memo = q.FieldByName("Memo").AsString();
    }
    return memos_.emplace(h, memo).first->second;
  }

  // Adds a source row to the line of a key, making the line when it is new.
  void AddTo(const std::tuple<int64_t, int, int64_t, int64_t, int64_t>& key, int64_t debit,
             int64_t credit, store::Query& q) {
    // A source row paired with several balancing rows shows up more than once. counted_ holds the
    // source rows already on each line, so each amount is added once. For example, rows A (100)
    // and B (50) of one transaction on the same account and side give one line of 150, and a
    // second pair of A adds nothing.
    const int64_t hEntry = q.FieldByName("hEntry").AsInteger();
    auto it = lineOf_.find(key);
    if (it != lineOf_.end()) {
      FundAuditLine& l = audit_.lines[it->second];
      if (counted_[it->second].insert(hEntry).second)
        l.amount = l.amount + q.FieldByName("Amount").AsMoney();
      return;
    }
    // A new line starts with the first row's amount. References swap with the mode: journal mode
    // heads with the balancing class and the source reference, source mode with the source class
    // and the balancing reference.
    const bool journalMode = audit_.mode == FundAuditMode::JournalEntries;
    const std::string srcClass = ClassShortName(q.FieldByName("hOrgJournalClass").AsInteger());
    const std::string balClass = ClassShortName(q.FieldByName("hSrcJournalClass").AsInteger());
    const std::string srcRef = q.FieldByName("SrcReference").AsString();
    const std::string dueRef = q.FieldByName("DueReference").AsString();

    FundAuditLine l;
    l.hEntry = hEntry;
    l.hTransaction = journalMode ? q.FieldByName("hTransaction").AsInteger()
                                 : q.FieldByName("hOrgTransaction").AsInteger();
    l.amount = q.FieldByName("Amount").AsMoney();
    l.dateOfTransaction = q.FieldByName("DateOfTransaction").AsDate();
    l.srcDateOfTransaction = q.FieldByName("SrcDateOfTransaction").AsDate();
    l.hDebit = debit;
    l.hCredit = credit;
    l.hName = q.FieldByName("hName").AsInteger();
    NameOf(l.hName, l.name, l.number);
    if (journalMode) {
      l.headerReference = "[" + balClass + ": " + srcRef + "]";
      l.detailReference = dueRef;
      l.memo = srcClass + ": " + srcRef;
    } else {
      l.headerReference = "[" + srcClass + ": " + dueRef + "]";
      l.detailReference = srcRef;
      // The debit >= 1 test keeps a zero handle from reaching Account. A control account's debit
      // takes the transaction's memo, and any other the row's description.
      if (debit >= 1 && Account(debit, q)->ObjectCode().IsControlAccount())
        l.memo = TransactionMemo(q.FieldByName("hOrgTransaction").AsInteger());
      else
        l.memo = q.FieldByName("Description").AsString();
    }
    l.accountNumber = AccountText(debit >= 1 ? debit : credit, q);
    // lineOf_, counted_ and audit_.lines grow together, so the index stored in lineOf_ addresses
    // both vectors.
    lineOf_.emplace(key, audit_.lines.size());
    counted_.push_back({hEntry});
    audit_.lines.push_back(std::move(l));
  }

  void Take(store::Query& q) {
    const int64_t orgDebit = q.FieldByName("hOrgDebit").AsInteger();
    const int64_t orgCredit = q.FieldByName("hOrgCredit").AsInteger();
    // The balancing leaves out rows crediting the placeholder of checks still to be
    // printed, and a row with both sides in one fund moves no due to / due from account.
    if (orgCredit == accounts::system_accounts::kToBePrinted) return;
    if (orgDebit != 0 && orgCredit != 0 && DueOf(orgDebit, q) == DueOf(orgCredit, q)) return;

    const bool journalMode = audit_.mode == FundAuditMode::JournalEntries;
    // Journal mode crosses the sides. A source row debiting an account of fund 2 and crediting one
    // of fund 1 gives a debit on fund 1's due account and a credit on fund 2's.
    const int64_t debit = journalMode ? DueOf(orgCredit, q) : orgDebit;
    const int64_t credit = journalMode ? DueOf(orgDebit, q) : orgCredit;
    const int64_t txn = journalMode ? q.FieldByName("hTransaction").AsInteger()
                                    : q.FieldByName("hOrgTransaction").AsInteger();
    // When the balancing row lacks a side, one line holds both accounts under side 0. In source
    // mode the source row is also part of the key, which gives one line per source row; journal
    // mode uses 0, so those rows merge.
    const bool oneSided =
        q.FieldByName("hDebit").AsInteger() == 0 || q.FieldByName("hCredit").AsInteger() == 0;
    if (oneSided) {
      const int64_t entry = journalMode ? 0 : q.FieldByName("hEntry").AsInteger();
      AddTo({txn, 0, debit, credit, entry}, debit, credit, q);
      return;
    }
    // Side 1 is debit and side 2 is credit. Each nonzero side gets a line keyed by transaction and
    // account, so rows of one transaction on the same account and side add up.
    if (debit != 0) AddTo({txn, 1, debit, 0, 0}, debit, 0, q);
    if (credit != 0) AddTo({txn, 2, credit, 0, 0}, 0, credit, q);
  }

  company::CompanyServices& services_;
  FundAudit& audit_;
  model::TNewAccumulatorController registry_;
  model::TMirabookAccountList list_;
  // The key is (transaction, side 0/1/2, first account, second account, source row or 0). The
  // value is the line's index in audit_.lines.
  std::map<std::tuple<int64_t, int, int64_t, int64_t, int64_t>, size_t> lineOf_;
  std::vector<std::set<int64_t>> counted_;  // source rows on each line
  std::unordered_map<int64_t, std::pair<std::string, std::string>> names_;
  std::unordered_map<int64_t, std::string> memos_;
};

}  // namespace

std::string FundAuditCaption(FundAuditMode mode) {
  return mode == FundAuditMode::JournalEntries ? "DueTo/Due From Other Funds Journal Entries Report"
                                               : "DueTo/Due From Other Funds Source Entries Report";
}

std::string FundAuditTitle(FundAuditMode mode) {
  return mode == FundAuditMode::JournalEntries ? "Due To/Due From Journal Entries"
                                               : "Due To/Due From Other Funds Source Entries";
}

// An empty books-closed date gives an empty start, so no default range is offered.
Date FundAuditDefaultStart(company::CompanyServices& services) {
  const Date closed = services.BooksClosedDate();
  return closed.IsEmpty() ? Date() : closed.AddDays(1);
}

FundAudit BuildFundAudit(company::CompanyServices& services, FundAuditMode mode, Date from,
                         Date to) {
  // The checks run in order: missing start, missing end, then a reversed range.
  if (from.IsEmpty()) throw Error("Enter the start date.");
  if (to.IsEmpty()) throw Error("Enter the end date.");
  if (to < from) throw Error("The end date is before the start date.");
  FundAudit audit;
  audit.mode = mode;
  audit.from = from;
  audit.to = to;
  // Without account definitions the builder could not load accounts. The audit comes back with its
  // mode and range but no lines.
  if (!services.HasDefinitions()) return audit;
  // A FundAuditError from the builder's lookups passes out of this call.
  AuditBuilder(services, audit).Run();
  return audit;
}

void WriteFundAuditError(const FundAuditError& e, const std::string& directory) {
  // The name is fixed, so each failure replaces the directory's earlier AuditError.RIP. The text
  // ends with CR LF.
  WriteFileAtomically(std::filesystem::path(directory) / "AuditError.RIP",
                      [&](std::ostream& out) { out << e.what() << "\r\n"; });
}

// One row per line, in the lines' order. The text widths cap what each field holds.
std::shared_ptr<store::MemTable> FundAuditRows(const FundAudit& audit) {
  auto t = std::make_shared<store::MemTable>("FundAudit");
  t->AddField("hTransaction", FieldType::Integer);
  t->AddField("HeaderReference", FieldType::Text, 40);
  t->AddField("DateOfTransaction", FieldType::Date);
  t->AddField("SrcDateOfTransaction", FieldType::Date);
  t->AddField("DetailReference", FieldType::Text, 15);
  t->AddField("Name", FieldType::Text, 100);
  t->AddField("Number", FieldType::Text, 12);
  t->AddField("AccountNumber", FieldType::Text, 120);
  t->AddField("Memo", FieldType::Memo);
  t->AddField("cDebitAmount", FieldType::Money);
  t->AddField("cCreditAmount", FieldType::Money);
  t->Open();
  for (const auto& l : audit.lines) {
    t->Append();
    t->FieldByName("hTransaction").Set(l.hTransaction);
    t->FieldByName("HeaderReference").Set(l.headerReference);
    t->FieldByName("DateOfTransaction").Set(Value(l.dateOfTransaction));
    t->FieldByName("SrcDateOfTransaction").Set(Value(l.srcDateOfTransaction));
    t->FieldByName("DetailReference").Set(l.detailReference);
    t->FieldByName("Name").Set(l.name);
    t->FieldByName("Number").Set(l.number);
    t->FieldByName("AccountNumber").Set(l.accountNumber);
    t->FieldByName("Memo").Set(l.memo);
    // This follows the same rule as DebitAmount/CreditAmount. The amount goes to debit when hDebit
    // is set and to credit otherwise, and the other column is left unset.
    if (l.hDebit >= 1)
      t->FieldByName("cDebitAmount").Set(l.amount);
    else
      t->FieldByName("cCreditAmount").Set(l.amount);
    t->Post();
  }
  // Rewinds so the report reads from the first row.
  t->First();
  return t;
}

ReportDefinition FundAuditLayout(FundAuditMode mode) {
  ReportDefinition def;
  def.name = FundAuditTitle(mode);
  def.page = PageSetup::Letter(true);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  const char* kAmount = "#,0.00;(#,0.00);";

  ColumnSet cols(0, 2);
  cols.Add({"Date", "DateOfTransaction", 18, Align::Left, "mm/dd/yyyy"})
      .Add({"Reference", "DetailReference", 22})
      .Add({"Name", "Name", 40})
      .Add({"Account", "AccountNumber", 70})
      .Add({"Memo", "Memo", 50})
      .Add({"Debit", "cDebitAmount", 22, Align::Right, kAmount})
      .Add({"Credit", "cCreditAmount", 22, Align::Right, kAmount});

  def.title = CompanyTitleBand(def.page, def.name,
                               {TitleLineParameter("DateRange"), TitleLineParameter("Build")});
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();

  // The Transaction group keys on hTransaction. That is the balancing transaction in journal mode
  // and the source transaction in source mode.
  GroupDef txn;
  txn.name = "Transaction";
  txn.keyFields = {"hTransaction"};
  txn.exportCaption = "Transaction";
  txn.header.height = 6;
  // The group header prints the header reference followed by the source date in US form.
  txn.header.Add(ComputedAt(
      [](const RowContext& c) {
        return c.Text("HeaderReference") + "   " +
               c.FieldValue("SrcDateOfTransaction").AsDate().ToUs();
      },
      {0, 1, 150, 4.5}, bold));
  txn.footer.height = 7;
  txn.footer.Add(cols.RuleOver("cDebitAmount", "cCreditAmount", 0.8));
  // The footer sums within the group band; the summary below sums across the whole report, with
  // the dollar mask.
  txn.footer.Add(cols.SumUnder("cDebitAmount", 1.5, 4.5, bold, {}, kBandScope));
  txn.footer.Add(cols.SumUnder("cCreditAmount", 1.5, 4.5, bold, {}, kBandScope));
  def.AddGroup(std::move(txn));

  def.summary.height = 10;
  def.summary.Add(cols.RuleOver("cDebitAmount", "cCreditAmount", 1.5, 1));
  def.summary.Add(TextAt("Total:", cols.Cell("Memo", 3, 5), bold, Align::Right));
  def.summary.Add(cols.SumUnder("cDebitAmount", 3, 5, bold, "$,0.00;($,0.00)", kReportScope));
  def.summary.Add(cols.SumUnder("cCreditAmount", 3, 5, bold, "$,0.00;($,0.00)", kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> FundAuditReport(company::CompanyServices& services,
                                        const FundAudit& audit) {
  // The layout follows the audit's mode, so the title matches the lines' meaning.
  auto report = std::make_shared<Report>(FundAuditLayout(audit.mode), FundAuditRows(audit));
  report->SetParameter(kCompanyNameLabel, services.CompanyName());
  report->SetParameter("DateRange", "From " + audit.from.ToUs() + " to " + audit.to.ToUs());
  report->SetParameter("Build", "Build " + report->Version());
  return report;
}

std::shared_ptr<Report> FundAuditReport(company::CompanyServices& services, FundAuditMode mode,
                                        Date from, Date to) {
  // Date errors and FundAuditError from the build pass straight to the caller.
  return FundAuditReport(services, BuildFundAudit(services, mode, from, to));
}

}  // namespace mb::reports
