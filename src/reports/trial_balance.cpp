/*
 * Builds the trial balance from the account model and turns it into a printable report.
 * BuildTrialBalance loads segments and accounts, registers one accumulator over the activity
 * range, posts opening balances and runs the journal, then makes one line per account and sorts
 * them. TrialBalanceRows copies the lines into a memory table whose sort order matches the fund
 * and cost-centre groups of TrialBalanceLayout, and TrialBalanceReport joins the two.
 * TdmGenerateTrialBalance is independent: it sums journal sides with SQL and writes one row per
 * account for the name reports.
 */
#include "reports/trial_balance.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "core/format.h"
#include "reports/model/account_list.h"
#include "reports/model/message_sources.h"
#include "reports/report_parts.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports {

using store::FieldType;

namespace {

// The stored account numbers by handle; accounts the model made in memory have none.
std::unordered_map<int64_t, std::string> StoredNumbers(store::Database& books) {
  std::unordered_map<int64_t, std::string> out;
  // With no chart table the map stays empty, so every line falls back to DigitsOf below.
  if (!books.TableExists(schema::kCoa)) return out;
  store::Query q(books, "SELECT \"KAccountNumber\", \"AccountNumber\" FROM \"qxCOAInfo_V1\"");
  q.Open();
  for (; !q.Eof(); q.Next())
    out[q.FieldByName("KAccountNumber").AsInteger()] = q.FieldByName("AccountNumber").AsString();
  return out;
}

// Keeps only the digits, so "01-100-1010" becomes "011001010". This is used as the stored number
// for accounts the query did not return.
std::string DigitsOf(const std::string& s) {
  std::string out;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

// The text widths here are the widths the report's fields are declared with.
std::shared_ptr<store::MemTable> RowsTable() {
  auto t = std::make_shared<store::MemTable>("TrialBalance");
  t->AddField("AccountNumber", FieldType::Text, 71);
  t->AddField("DebitAmount", FieldType::Money);
  t->AddField("CreditAmount", FieldType::Money);
  t->AddField("FundNumber", FieldType::Text, 20);
  t->AddField("FundName", FieldType::Text, 30);
  t->AddField("CostCenter1Number", FieldType::Text, 50);
  t->AddField("CostCenter1Name", FieldType::Text, 120);
  t->Open();
  return t;
}

}  // namespace

Money TrialBalance::TotalDebit() const {
  Money sum;
  // Credit-balance lines contribute zero here, because Debit() is zero for any balance that is not
  // positive; TotalCredit mirrors this.
  for (const auto& l : lines) sum = sum + l.Debit();
  return sum;
}

Money TrialBalance::TotalCredit() const {
  Money sum;
  for (const auto& l : lines) sum = sum + l.Credit();
  return sum;
}

TrialBalance BuildTrialBalance(company::CompanyServices& services, Date asOf) {
  TrialBalance tb;
  tb.asOf = asOf;
  model::TTrialBalanceParams params;
  params.endDate = asOf;
  params.company = model::RunCompany::Of(services);
  // The range is set before the definitions check, so even an empty trial balance carries its
  // title dates.
  tb.dateRange = params.EffectiveStart().ToUs() + " to " + asOf.ToUs();
  if (!services.HasDefinitions()) return tb;

  model::TNewAccumulatorController registry;
  model::TMirabookAccountList list(services, registry);
  // Segments are loaded before accounts, and the accumulators are cleared before the single
  // accumulator is registered. Opening balances are posted before the journal run, and the run
  // feeds the rule registered here.
  list.LoadSegments();
  list.LoadAccounts();
  registry.Clear();
  list.ClearAccumulators();
  registry.Register(kActualActivity, model::TTrialBalanceRule{params.EffectiveStart(), asOf});
  list.PostOpeningBalances(params);
  model::JournalSource journal(services.CompanyDb());
  list.Run(journal, params);
  // Makes Actual Activity the current accumulator before the loop below reads each account's
  // balance.
  registry.SetCurrentAccumulator(kActualActivity);

  const auto stored = StoredNumbers(services.CompanyDb());
  for (const auto& a : list.Accounts()) {
    TrialBalanceLine l;
    l.handle = a->Handle();
    l.shownNumber = a->AccountNumberText();
    auto it = stored.find(l.handle);
    l.storedNumber = it != stored.end() ? it->second : DigitsOf(l.shownNumber);
    l.name = a->AccountName();
    l.fundNumber = a->Fund().NumberText();
    l.fundName = a->Fund().Name();
    const model::TMirabookSegment& cc = a->SegmentOfLevel(accounts::kCostCenter1Level);
    // A handle above zero marks an account that has a first-level cost centre. Such lines show the
    // cost centre's name after five spaces; others show the object code's name.
    if (cc.Handle() > 0) {
      l.costCenterNumber = cc.NumberText();
      l.costCenterName = cc.Name();
      l.lineText = l.shownNumber + "     " + cc.Name();
    } else {
      l.lineText = l.shownNumber + " " + a->ObjectCode().Name();
    }
    l.balance = a->BalanceForDisplay();
    tb.lines.push_back(std::move(l));
  }
  // The keys compare as strings, so within a fund, accounts with no cost centre (an empty number)
  // come first, and "10" sorts before "2". The stable sort keeps the model's order among equal
  // keys.
  std::stable_sort(tb.lines.begin(), tb.lines.end(),
                   [](const TrialBalanceLine& x, const TrialBalanceLine& y) {
                     return std::tie(x.fundNumber, x.costCenterNumber, x.shownNumber) <
                            std::tie(y.fundNumber, y.costCenterNumber, y.shownNumber);
                   });
  return tb;
}

std::shared_ptr<store::MemTable> TrialBalanceRows(const TrialBalance& tb) {
  auto t = RowsTable();
  for (const auto& l : tb.lines) {
    t->Append();
    t->FieldByName("AccountNumber").Set(l.lineText);
    // A zero side leaves the field unset, so each row has an amount in at most one column.
    if (!l.Debit().IsZero()) t->FieldByName("DebitAmount").Set(l.Debit());
    if (!l.Credit().IsZero()) t->FieldByName("CreditAmount").Set(l.Credit());
    t->FieldByName("FundNumber").Set(l.fundNumber);
    t->FieldByName("FundName").Set(l.fundName);
    t->FieldByName("CostCenter1Number").Set(l.costCenterNumber);
    t->FieldByName("CostCenter1Name").Set(l.costCenterName);
    t->Post();
  }
  // Rewinds the cursor so the report starts reading from the first row.
  t->First();
  return t;
}

ReportDefinition TrialBalanceLayout() {
  ReportDefinition def;
  def.name = "Trial Balance";
  def.page = PageSetup::Letter();
  const FontSpec body = BodyFont(), bold = HeadingFont();
  const char* kAmount = "#,0.00;(#,0.00);";  // an empty or zero amount prints nothing

  ColumnSet cols(0, 2);
  cols.Add({"Account", "AccountNumber", 110})
      .Add({"Debit", "DebitAmount", 35, Align::Right, kAmount})
      .Add({"Credit", "CreditAmount", 35, Align::Right, kAmount});

  def.title = CompanyTitleBand(def.page, def.name, {TitleLineParameter("DateRange")});
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();

  // Both groups share this footer. Its sums use kBandScope, so each subtotal covers only the rows
  // of its own group.
  auto subtotalFooter = [&](Band& footer, int scope) {
    footer.height = 8;
    footer.Add(cols.RuleOver("DebitAmount", "CreditAmount", 0.8));
    footer.Add(TextAt("Subtotal:", cols.Cell("AccountNumber", 1.5, 4.5), bold, Align::Right));
    footer.Add(cols.SumUnder("DebitAmount", 1.5, 4.5, bold, {}, scope));
    footer.Add(cols.SumUnder("CreditAmount", 1.5, 4.5, bold, {}, scope));
  };

  GroupDef fund;
  fund.name = "Fund";
  fund.keyFields = {"FundNumber"};
  fund.exportCaption = "Fund Number";
  fund.header.height = 7;
  fund.header.Add(ComputedAt(
      [](const RowContext& c) {
        return "Fund Number: " + c.Text("FundNumber") + "   Fund Name: " + c.Text("FundName");
      },
      {0, 1.5, 150, 5}, FontSpec{"Sans", 9.5, true}));
  subtotalFooter(fund.footer, kBandScope);
  // Fund is added before Cost Center, matching the sort in BuildTrialBalance. The groups break
  // correctly only because the rows arrive in fund, then cost-centre order.
  def.AddGroup(std::move(fund));

  GroupDef center;
  center.name = "Cost Center";
  center.keyFields = {"CostCenter1Number"};
  center.exportCaption = "Cost Center";
  center.header.height = 6;
  center.header.Add(ComputedAt(
      [](const RowContext& c) {
        return "Cost Center: " + c.Text("CostCenter1Number") + " " + c.Text("CostCenter1Name");
      },
      {4, 1, 150, 4.5}, bold));
  subtotalFooter(center.footer, kBandScope);
  def.AddGroup(std::move(center));

  def.summary.height = 10;
  def.summary.Add(cols.RuleOver("DebitAmount", "CreditAmount", 1.5, 1));
  def.summary.Add(TextAt("Total:", cols.Cell("AccountNumber", 3, 5), bold, Align::Right));
  // The grand totals use kReportScope over every row, and use a dollar-sign format instead of the
  // detail format.
  def.summary.Add(cols.SumUnder("DebitAmount", 3, 5, bold, "$,0.00;($,0.00)", kReportScope));
  def.summary.Add(cols.SumUnder("CreditAmount", 3, 5, bold, "$,0.00;($,0.00)", kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> TrialBalanceReport(company::CompanyServices& services, Date asOf) {
  const TrialBalance tb = BuildTrialBalance(services, asOf);
  auto report = std::make_shared<Report>(TrialBalanceLayout(), TrialBalanceRows(tb));
  // These parameters feed the title band, whose DateRange line was declared in the layout.
  report->SetParameter(kCompanyNameLabel, services.CompanyName());
  report->SetParameter("DateRange", tb.dateRange);
  return report;
}

// ---------------------------------------------------------------------------------------
// The name reports' trial balance

TdmGenerateTrialBalance::TdmGenerateTrialBalance(company::CompanyServices& services)
    : services_(services) {}

std::shared_ptr<store::MemTable> TdmGenerateTrialBalance::Generate(Date asOf) {
  auto t = std::make_shared<store::MemTable>("TrialBalance");
  t->AddField("hAccount", FieldType::Integer);
  t->AddField("AccountNumber", FieldType::Text, 60);
  t->AddField("Account Name", FieldType::Text, 30);
  t->AddField("Amount", FieldType::Money);
  t->AddField("BeginningBalance", FieldType::Money);
  t->AddField("ObjectCodeNumber", FieldType::Integer);
  t->AddField("FundNumber", FieldType::Integer);
  t->AddField("hFund", FieldType::Integer);
  t->Open();
  if (!services_.HasDefinitions()) return t;

  store::Database& books = services_.CompanyDb();
  // Debit-positive journal totals per account up to the date (rows of no date count): one
  // grouped sum per side, read from that side's (account, date, amount) index alone.
  std::unordered_map<int64_t, Money> totals;
  if (books.TableExists(schema::kJournal)) {
    // Runs two grouped queries, one per side. The <> 0 condition skips rows that have no account
    // on that side.
    for (const bool debit : {true, false}) {
      const std::string side =
          debit ? "\"FKey_AccountNumber_Debit\"" : "\"FKey_AccountNumber_Credit\"";
      std::string sql =
          "SELECT " + side + ", sum(\"Amount\") FROM \"qxJournal_V1\" WHERE " + side + " <> 0";
      if (!asOf.IsEmpty())
        sql += " AND (\"DateOfTransaction\" IS NULL OR \"DateOfTransaction\" <= :asOf)";
      store::Query q(books, sql + " GROUP BY " + side);
      if (!asOf.IsEmpty()) q.SetParam("asOf", Value(asOf));
      for (q.Open(); !q.Eof(); q.Next()) {
        // sum() has no declared type: the stored ten-thousandths come back as an integer.
        const Money a = Money::FromRaw(q.FieldAt(1).AsInteger());
        Money& total = totals[q.FieldAt(0).AsInteger()];
        // Debits add and credits subtract. For example, an account with debits of 300 and credits
        // of 100 ends at 200.
        total = debit ? total + a : total - a;
      }
    }
  }

  model::TNewAccumulatorController registry;
  model::TMirabookAccountList list(services_, registry);
  list.LoadSegments();
  list.LoadAccounts();
  for (const auto& a : list.Accounts()) {
    t->Append();
    t->FieldByName("hAccount").Set(a->Handle());
    t->FieldByName("AccountNumber").Set(a->AccountNumberText());
    // The name is cut to 30 characters, the width declared for Account Name.
    t->FieldByName("Account Name").Set(a->AccountName().substr(0, 30));
    auto it = totals.find(a->Handle());
    // An account with no journal rows gets zero rather than an empty field.
    t->FieldByName("Amount").Set(it != totals.end() ? it->second : Money());
    t->FieldByName("BeginningBalance").Set(a->BeginningBalance());
    t->FieldByName("ObjectCodeNumber").Set(a->ObjectCode().Number());
    // The fund's own number, whatever the width of the fund segment.
    t->FieldByName("FundNumber").Set(a->Fund().Number());
    t->FieldByName("hFund").Set(a->Fund().Handle());
    // With the switch on, the journal total written above is replaced by the beginning balance.
    if (useBeginningBalance_) t->FieldByName("Amount").Set(a->BeginningBalance());
    t->Post();
  }
  // Rows come out in account-number text order, not in the order the model listed the accounts.
  t->SortOn("AccountNumber");
  t->First();
  return t;
}

}  // namespace mb::reports
