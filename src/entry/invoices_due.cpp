/*
 * Builds, from the journal, the list of vendor bills that still carry a balance, and tracks the
 * amount the user means to pay on each. Build first reads each vendor's payables account. It then
 * reads the vendor's journal rows and folds each one into a TPaymentRecord through
 * TPaymentRecordList::FindOrAdd. Next it reads due dates and vendor names, and loads the unsettled
 * records into bills_ in one pass through a read-only RowSource. Edits of Amount or PayAll reach
 * AmountChanged through field OnChange handlers; it caps the amount and reports a TPaymentChange.
 * The shared quiet_ flag silences those handlers during loads and bulk resets.
 */
#include "entry/invoices_due.h"

#include <algorithm>

#include <unordered_map>

#include "core/format.h"
#include "store/schema.h"
#include "store/statement.h"

namespace mb::entry {

using store::FieldType;
namespace text = invoices_due_text;

namespace {

// Balances within this many ten-thousandths of zero are settled (0.001).
constexpr int64_t kSettled = 10;
// Position of DateDue among the list's data fields.
constexpr size_t kDueColumn = 4;

// Opens an edit only when none is open, and posts only the edit it opened, so a caller already
// editing keeps its edit open. quiet_ is not touched, so the field's OnChange handler still runs
// and reports.
void SetQuiet(store::Dataset& ds, const std::string& field, const Value& v) {
  const bool started = !ds.Editing();
  if (started) ds.Edit();
  ds.FieldByName(field).Set(v);
  if (started) ds.Post();
}

TPaymentRecord MakeRecord(int64_t key) {
  TPaymentRecord r;
  r.key = key;
  return r;
}

// The list's rows as built, read once by MemTable::LoadFrom: the list is filled in one load,
// without the field events of appending row by row.
class RowSource : public store::Dataset {
 public:
  // Copies only the shape's data fields, in their order. Each Record pushed into rows must
  // therefore list its values in that same order, which is 15 values for bills_.
  explicit RowSource(const store::Dataset& shape) : store::Dataset("InvoicesDueRows") {
    for (int i = 0; i < shape.FieldCount(); ++i)
      if (shape.FieldAt(i).IsData()) AddDataField(shape.FieldAt(i).Def());
  }
  // Filled by Build before Open; the position pos_ is an index into this vector.
  std::vector<store::Dataset::Record> rows;
  int RecordCount() override { return static_cast<int>(rows.size()); }

 protected:
  void DoOpen() override { pos_ = 0; }
  void DoClose() override {}
  bool DoFirst() override { return Load(0); }
  // With no rows, size() - 1 wraps to the largest size_t, which Load rejects, so Last just returns
  // false.
  bool DoLast() override { return Load(rows.size() - 1); }
  bool DoNext() override { return Load(pos_ + 1); }
  // The pos_ > 0 check keeps pos_ - 1 from wrapping below zero.
  bool DoPrior() override { return pos_ > 0 && Load(pos_ - 1); }
  // The source is only read by LoadFrom; any post or delete throws.
  void DoPost(bool, const store::Bookmark&) override { throw Error("The rows are read only"); }
  bool DoDelete() override { throw Error("The rows are read only"); }
  // The bookmark is the row index, so DoGotoBookmark simply reloads that row.
  store::Bookmark DoGetBookmark() const override {
    store::Bookmark b;
    b.valid = true;
    b.rowId = static_cast<int64_t>(pos_);
    return b;
  }
  bool DoGotoBookmark(const store::Bookmark& b) override {
    return Load(static_cast<size_t>(b.rowId));
  }

 private:
  // Moves and copies the row into current_ only when pos is in range; otherwise both position and
  // current record stay as they were.
  bool Load(size_t pos) {
    if (pos >= rows.size()) return false;
    pos_ = pos;
    current_ = rows[pos];
    return true;
  }
  size_t pos_ = 0;
};

}  // namespace

// --- TPaymentRecordList ------------------------------------------------------------------------

void TPaymentRecordList::Clear() {
  // With records_ empty, the next FindOrAdd takes the append path whatever its key.
  records_.clear();
  sortedKeys_.clear();
  largestKey_ = 0;
  last_ = 0;
}

// Every path keeps records_ sorted by key: a key above largestKey_ is appended, and any other key
// is found or inserted at its lower_bound. Because the vector can grow or shift, a reference from
// an earlier call may not be valid after a later call.
TPaymentRecord& TPaymentRecordList::FindOrAdd(int64_t key, bool& created) {
  created = false;
  if (records_.empty() || key > largestKey_) {
    largestKey_ = std::max(largestKey_, key);
    records_.push_back(MakeRecord(key));
    created = true;
    last_ = records_.size() - 1;
    return records_.back();
  }
  // Consecutive journal rows usually share a key, so the last record found is tried first. The
  // record after it is tried next, for a step to the following key.
  if (records_[last_].key == key) return records_[last_];
  if (last_ + 1 < records_.size() && records_[last_ + 1].key == key) return records_[++last_];
  // Keys arrive in ascending order while the bills come, so the records are sorted by key
  // until the first payment names a bill; a binary search finds it.
  const auto it = std::lower_bound(records_.begin(), records_.end(), key,
                                   [](const TPaymentRecord& r, int64_t k) { return r.key < k; });
  // Example: with keys 5, 9, 12, a key of 9 lands on index 1 and becomes last_, while a key of 7
  // also lands on index 1 but fails the equality check and is inserted there.
  if (it != records_.end() && it->key == key) {
    last_ = static_cast<size_t>(it - records_.begin());
    return *it;
  }
  // Not a known key: keep the order sorted so that the search above stays valid.
  const auto pos = records_.insert(it, MakeRecord(key));
  created = true;
  last_ = static_cast<size_t>(pos - records_.begin());
  return *pos;
}

// --- TdmInvoicesDue -----------------------------------------------------------------------------

TdmInvoicesDue::TdmInvoicesDue(company::CompanyServices& services) : services_(services) {
  // Fields and handlers are set up once; Build only closes and reopens bills_.
  DefineFields();
}

void TdmInvoicesDue::DefineFields() {
  bills_.AddField("hSourceTransaction", FieldType::Integer);
  bills_.AddField("InvoiceNumber", FieldType::Text, 15);
  bills_.AddField("AmountOfInvoice", FieldType::Money);
  bills_.AddField("BalanceDue", FieldType::Money);
  bills_.AddField("DateDue", FieldType::Date);
  bills_.AddField("hVendor", FieldType::Integer);
  bills_.AddField("VendorName", FieldType::Text, 100);
  bills_.AddField("Number", FieldType::Text, 20);
  bills_.AddField("hDebit", FieldType::Integer);
  bills_.AddField("Amount", FieldType::Money);
  bills_.AddField("OldAmount", FieldType::Money);
  bills_.AddField("PayAll", FieldType::Boolean);
  bills_.AddField("hThisTransaction", FieldType::Integer);
  bills_.AddField("hThisEntry", FieldType::Integer);
  bills_.AddField("hSourceEntry", FieldType::Integer);
  bills_.AddCalculatedField({"Description", FieldType::Text, 50});
  bills_.AddCalculatedField({"CheckMark", FieldType::Text, 1});
  bills_.FieldByName("Description").displayLabel = "Description";
  bills_.FieldByName("InvoiceNumber").displayLabel = "Invoice No";
  bills_.FieldByName("AmountOfInvoice").displayLabel = "Amt of Invoice";
  bills_.FieldByName("BalanceDue").displayLabel = "Balance Due";
  bills_.FieldByName("DateDue").displayLabel = "Date Due";
  bills_.FieldByName("Amount").displayLabel = "Amount to Pay";
  bills_.FieldByName("VendorName").displayLabel = "Vendor Name";
  LockColumns(true);
  // Computed for every row shown: the fields are looked up once.
  store::Field* invoice = &bills_.FieldByName("InvoiceNumber");
  store::Field* payAll = &bills_.FieldByName("PayAll");
  store::Field* description = &bills_.FieldByName("Description");
  store::Field* checkMark = &bills_.FieldByName("CheckMark");
  // The pattern and the position of %s are computed once. An invoice number A17 gives the
  // Description "Inv Pmt Ref: A17".
  const std::string pattern(text::kDescription);
  const size_t slot = pattern.find("%s");
  bills_.OnCalcFields = [=](store::Dataset&) {
    std::string d = pattern;
    d.replace(slot, 2, invoice->AsString());
    description->Set(Value(std::move(d)));
    checkMark->Set(Value(std::string(payAll->AsBool() ? text::kCheckMark : "")));
  };
  bills_.FieldByName("Amount").OnChange = [this](store::Field& f) { AmountChanged(f); };
  bills_.FieldByName("PayAll").OnChange = [this](store::Field& f) {
    // Loads and bulk resets set quiet_, so flipping the mark then changes no amount.
    if (quiet_) return;
    const Money balance = bills_.FieldByName("BalanceDue").AsMoney();
    const Money amount = bills_.FieldByName("Amount").AsMoney();
    // Marking sets Amount to the full balance, which fires AmountChanged and is reported.
    // Unmarking sets Amount to zero only if it is not already zero, so an unmarked row with no
    // amount reports nothing.
    if (f.AsBool()) {
      bills_.FieldByName("Amount").Set(Value(balance));
    } else if (!amount.IsZero()) {
      bills_.FieldByName("Amount").Set(Value(Money()));
    }
  };
  // The list is posted as soon as a value is typed, so that the check follows at once.
  bills_.AfterPost = nullptr;
}

// Clears the previous accumulation, reads the rows, and rebuilds bills_ from scratch. Any amounts
// typed before are lost.
bool TdmInvoicesDue::Build(int64_t hVendor, int64_t hCutOff) {
  store::Database& books = services_.CompanyDb();
  records_.Clear();
  rowsRead_ = 0;

  // Payables account of each vendor (A of the classification); a name without a vendor row
  // has none.
  std::unordered_map<int64_t, int64_t> payables;
  {
    // With a vendor given only its row is read. Names absent from the map get no payables account.
    store::Statement s(books, hVendor > 0 ? "SELECT \"Fkey_Names\", \"FKey_AccountNumber_AP\" FROM "
                                            "\"qxVendor_V1\" WHERE \"Fkey_Names\" = :v"
                                          : "SELECT \"Fkey_Names\", \"FKey_AccountNumber_AP\" FROM "
                                            "\"qxVendor_V1\"");
    if (hVendor > 0) s.Bind("v", Value(hVendor));
    while (s.Step()) payables[s.ColumnInt(0)] = s.ColumnInt(1);
  }

  // All vendors: the vendors first, each vendor's rows through the name index (a cross join
  // keeps that order; the journal is never scanned whole), sorted afterwards.
  const std::string select =
      "SELECT j.\"Key_Transaction\", j.\"Amount\", j.\"FKey_AccountNumber_Debit\", "
      "j.\"FKey_AccountNumber_Credit\", j.\"Fkey_Name\", j.\"FKey_Trans\", j.\"Reference\" ";
  // For all vendors the vendor table drives a cross join with the journal; for one vendor the
  // journal is filtered by name directly.
  const std::string columns =
      hVendor > 0 ? select + "FROM \"qxJournal_V1\" j "
                  : select + "FROM \"qxVendor_V1\" v CROSS JOIN \"qxJournal_V1\" j ";
  const std::string order = " ORDER BY j.\"FKey_Trans\", j.\"Key_Transaction\"";
  std::string sql =
      hVendor > 0 ? columns + "WHERE j.\"Fkey_Name\" = :v AND j.\"Key_Transaction\" <> :cut" + order
                  : columns +
                        "WHERE j.\"Fkey_Name\" = v.\"Fkey_Names\" AND j.\"Fkey_Name\" > 0 AND "
                        "j.\"Key_Transaction\" <> :cut" +
                        order;
  store::Statement s(books, sql);
  if (hVendor > 0) s.Bind("v", Value(hVendor));
  // Every row of the cut-off transaction is left out. When hCutOff is 0, no row is excluded unless
  // a transaction has key 0.
  s.Bind("cut", Value(hCutOff));
  Progress& progress = services_.Context().progress;
  ProgressScope scope(progress, text::kLoading, 0);
  while (s.Step()) {
    ++rowsRead_;
    const int64_t transaction = s.ColumnInt(0);
    const Money amount = Money::FromRaw(s.ColumnInt(1));
    const int64_t debit = s.ColumnInt(2);
    const int64_t credit = s.ColumnInt(3);
    const int64_t name = s.ColumnInt(4);
    const int64_t source = s.ColumnInt(5);
    const auto ap = payables.find(name);
    // -1 stands for "no payables account", so such a name's rows never take the bill branch below.
    const int64_t a = ap == payables.end() ? -1 : ap->second;
    int64_t key = 0;
    int64_t account = 0;
    Money contribution;
    // Example: a bill crediting payables 100 creates key T with balance 100. A later row with
    // FKey_Trans T crediting another account for 40 adds -40 to T, leaving balance 60 and
    // invoiceAmount 100.
    if (credit == a) {
      key = transaction;
      contribution = amount;
      account = a;
    } else if (credit != 0) {
      // A row that pays no bill (a distribution line of a vendor's check, a voided check)
      // settles nothing.
      if (source == 0) continue;
      key = source;
      contribution = -amount;
      account = credit;
    } else {
      key = transaction;
      contribution = -amount;
      account = debit;
    }
    bool created = false;
    TPaymentRecord& r = records_.FindOrAdd(key, created);
    // The first row of a key fixes the reference, name, debit and account shown for the bill.
    if (created) {
      r.invoiceAmount = contribution;
      r.balance = contribution;
      r.reference = s.ColumnRaw(6).AsString();
      r.hName = name;
      r.hDebit = debit;
      r.hAccount = account;
    } else {
      r.balance += contribution;
      // Only non-negative later rows raise the invoice amount; payments lower the balance alone.
      if (!contribution.IsNegative()) r.invoiceAmount += contribution;
    }
  }

  // Due dates of the listed bills and the names of their vendors.
  const Date openingDue = services_.BooksClosedDate();
  std::unordered_map<int64_t, Date> due;
  std::unordered_map<int64_t, std::pair<std::string, std::string>> names;
  {
    store::Statement d(books, hVendor > 0
                                  ? "SELECT b.\"hThisTransaction\", b.\"DateDue\" FROM "
                                    "\"BillInfo_V1\" b WHERE b.\"hThisTransaction\" IN (SELECT "
                                    "\"Key_Transaction\" FROM \"qxJournal_V1\" WHERE "
                                    "\"Fkey_Name\" = :v)"
                                  : "SELECT \"hThisTransaction\", \"DateDue\" FROM "
                                    "\"BillInfo_V1\"");
    if (hVendor > 0) d.Bind("v", Value(hVendor));
    while (d.Step()) due[d.ColumnInt(0)] = d.Column(1, FieldType::Date).AsDate();
    store::Statement n(books, hVendor > 0
                                  ? "SELECT \"Pkey_Names\", \"Name\", \"Number\" FROM "
                                    "\"qxName_V1\" WHERE \"Pkey_Names\" = :v"
                                  : "SELECT n.\"Pkey_Names\", n.\"Name\", n.\"Number\" FROM "
                                    "\"qxName_V1\" n JOIN \"qxVendor_V1\" v ON v.\"Fkey_Names\" "
                                    "= n.\"Pkey_Names\"");
    if (hVendor > 0) n.Bind("v", Value(hVendor));
    while (n.Step()) names[n.ColumnInt(0)] = {n.ColumnRaw(1).AsString(), n.ColumnRaw(2).AsString()};
  }

  // The order matters: quiet_ keeps field handlers from reporting during the load. Columns are
  // unlocked while LoadFrom writes them, then relocked. The filter is reapplied before controls
  // are enabled.
  quiet_ = true;
  bills_.Close();
  bills_.Open();
  bills_.DisableControls();
  LockColumns(false);
  RowSource source(bills_);
  for (const TPaymentRecord& r : records_.Records()) {
    // Money is held raw in ten-thousandths, so a balance of 0.0008 (raw 8) is dropped and 0.0011
    // (raw 11) is listed.
    if (r.balance.Abs().Raw() <= kSettled) continue;
    const auto d = due.find(r.key);
    const auto n = names.find(r.hName);
    // Values follow the data field order of DefineFields. Adding or moving a data field requires
    // changing this list and kDueColumn.
    source.rows.push_back(
        {Value(r.key), Value(r.reference), Value(r.invoiceAmount), Value(r.balance),
         Value(d == due.end() ? openingDue : d->second), Value(r.hName),
         Value(n == names.end() ? "<<" + std::to_string(r.key) + ">>" : n->second.first),
         Value(n == names.end() ? std::string() : n->second.second), Value(r.hAccount),
         Value(Money()), Value(Money()), Value(false), Value(int64_t{0}), Value(int64_t{0}),
         Value(int64_t{0})});
  }
  // Due first; bills due the same day in the order of their transactions.
  std::stable_sort(source.rows.begin(), source.rows.end(),
                   [](const store::Dataset::Record& a, const store::Dataset::Record& b) {
                     return a[kDueColumn].AsDate() < b[kDueColumn].AsDate();
                   });
  source.Open();
  bills_.LoadFrom(source);
  LockColumns(true);
  ApplyFilter();
  bills_.EnableControls();
  quiet_ = false;
  // A filtered list that shows no rows stays open, so a filter change can still reveal rows.
  if (bills_.RecordCount() == 0 && !bills_.Filtered()) {
    Close();
    return false;
  }
  bills_.First();
  return true;
}

// OldAmount stays writable as well, because AmountChanged and PresetAmount store into it.
void TdmInvoicesDue::LockColumns(bool locked) {
  // Only the amount to pay and the pay-in-full mark are the user's to edit.
  for (int i = 0; i < bills_.FieldCount(); ++i) {
    store::Field& f = bills_.FieldAt(i);
    if (f.IsData())
      f.readOnly =
          locked && f.Name() != "Amount" && f.Name() != "PayAll" && f.Name() != "OldAmount";
  }
}

// Leaves dueBy_ and vendorFilter_ in place for the next Build.
void TdmInvoicesDue::Close() {
  bills_.Close();
  records_.Clear();
}

void TdmInvoicesDue::ApplyFilter() {
  // With neither filter set, filtering is switched off rather than given a filter that passes
  // everything.
  if (dueBy_.IsEmpty() && vendorFilter_ == 0) {
    bills_.SetFiltered(false);
    return;
  }
  const Date dueBy = dueBy_;
  const int64_t vendor = vendorFilter_;
  // The filter captures copies of both values, so a later setter must call ApplyFilter again.
  bills_.SetFilter([dueBy, vendor](store::Dataset& d) {
    if (!dueBy.IsEmpty() && d.FieldByName("DateDue").AsDate() > dueBy) return false;
    return vendor == 0 || d.FieldByName("hVendor").AsInteger() == vendor;
  });
  bills_.SetFiltered(true);
}

void TdmInvoicesDue::SetDueByFilter(Date dueBy) {
  // While bills_ is closed the value is only stored; Build applies it.
  dueBy_ = dueBy;
  if (bills_.Active()) ApplyFilter();
}

void TdmInvoicesDue::SetVendorFilter(int64_t hVendor) {
  vendorFilter_ = hVendor;
  if (bills_.Active()) ApplyFilter();
}

// Example: balance 100 and a typed amount of 150 is reset to 100 before reporting. The comparison
// uses absolute values, so with a balance of -30 an amount of 50 becomes -30.
void TdmInvoicesDue::AmountChanged(store::Field& f) {
  if (quiet_) return;
  const Money balance = bills_.FieldByName("BalanceDue").AsMoney();
  Money amount = f.AsMoney();
  if (amount.Abs() > balance.Abs()) {
    amount = balance;
    // The nested Set re-enters AmountChanged; quiet_ makes that call return at once.
    quiet_ = true;
    f.Set(Value(amount));
    quiet_ = false;
  }
  TPaymentChange change;
  // OldAmount holds the amount last reported for the row, so a listener can apply the difference.
  change.oldAmount = bills_.FieldByName("OldAmount").AsMoney();
  change.newAmount = amount;
  change.hSourceTransaction = bills_.FieldByName("hSourceTransaction").AsInteger();
  change.hSourceEntry = bills_.FieldByName("hSourceEntry").AsInteger();
  change.hVendor = bills_.FieldByName("hVendor").AsInteger();
  change.hDebit = bills_.FieldByName("hDebit").AsInteger();
  // Updated before Report, so a second change on this row starts from the new amount.
  bills_.FieldByName("OldAmount").Set(Value(amount));
  Report(change);
}

void TdmInvoicesDue::Report(const TPaymentChange& change) {
  // The check module is told before the window, so totals are refreshed after the check lines
  // change.
  if (OnPaymentChange) OnPaymentChange(change);
  if (OnChanged) OnChanged(change);
}

// No report is made for any row because quiet_ is set for the whole loop.
void TdmInvoicesDue::ClearAmounts() {
  if (!bills_.Active()) return;
  quiet_ = true;
  store::BookmarkKeeper keep(bills_);
  bills_.DisableControls();
  bills_.First();
  while (!bills_.Eof()) {
    bills_.Edit();
    bills_.FieldByName("Amount").Set(Value(Money()));
    bills_.FieldByName("OldAmount").Set(Value(Money()));
    bills_.FieldByName("PayAll").Set(Value(false));
    bills_.Post();
    bills_.Next();
  }
  bills_.EnableControls();
  quiet_ = false;
}

// Goes through PayAll's OnChange, so the flip sets or clears Amount and is reported.
void TdmInvoicesDue::TogglePayAll() {
  if (!bills_.Active() || bills_.IsEmpty()) return;
  SetQuiet(bills_, "PayAll", Value(!bills_.FieldByName("PayAll").AsBool()));
}

// Walks the rows the filter shows. It changes only rows whose mark differs, so each real change is
// reported once.
void TdmInvoicesDue::SetPayAll(bool on) {
  if (!bills_.Active()) return;
  Progress& progress = services_.Context().progress;
  ProgressScope scope(progress, text::kWorking, bills_.RecordCount());
  store::BookmarkKeeper keep(bills_);
  bills_.DisableControls();
  bills_.First();
  while (!bills_.Eof()) {
    if (bills_.FieldByName("PayAll").AsBool() != on) SetQuiet(bills_, "PayAll", Value(on));
    progress.Step();
    bills_.Next();
  }
  bills_.EnableControls();
}

// The value passes through AmountChanged, which caps it at the balance and reports it.
void TdmInvoicesDue::SetAmount(Money amount) {
  if (!bills_.Active() || bills_.IsEmpty()) return;
  SetQuiet(bills_, "Amount", Value(amount));
}

// Setting OldAmount equal to Amount means a later edit on that row reports only the difference
// from this amount.
void TdmInvoicesDue::PresetAmount(int64_t hBill, Money amount) {
  if (!LocateBill(hBill)) return;
  quiet_ = true;
  bills_.Edit();
  bills_.FieldByName("Amount").Set(Value(amount));
  bills_.FieldByName("OldAmount").Set(Value(amount));
  bills_.Post();
  quiet_ = false;
}

bool TdmInvoicesDue::LocateBill(int64_t hBill) {
  if (!bills_.Active()) return false;
  return bills_.Locate("hSourceTransaction", {Value(hBill)});
}

// Scans from the first shown row, so it moves the cursor. When nothing matches, the cursor ends
// past the last row.
bool TdmInvoicesDue::LocateInvoice(int64_t hVendor, std::string_view invoiceNumber) {
  if (!bills_.Active()) return false;
  bills_.First();
  while (!bills_.Eof()) {
    if ((hVendor == 0 || bills_.FieldByName("hVendor").AsInteger() == hVendor) &&
        EqualsNoCase(bills_.FieldByName("InvoiceNumber").AsString(), invoiceNumber))
      return true;
    bills_.Next();
  }
  return false;
}

// Sums rows 0 to RecordCount() - 1 by index, without moving the cursor.
InvoiceTotals TdmInvoicesDue::Totals() {
  InvoiceTotals t;
  if (!bills_.Active()) return t;
  const int balance = bills_.FieldByName("BalanceDue").Index();
  const int amount = bills_.FieldByName("Amount").Index();
  const int n = bills_.RecordCount();
  for (int i = 0; i < n; ++i) {
    t.balance += bills_.ValueAt(i, balance).AsMoney();
    t.toPay += bills_.ValueAt(i, amount).AsMoney();
  }
  return t;
}

// An unknown field name or a closed list leaves the order unchanged. Text comparisons ignore case.
void TdmInvoicesDue::Sort(const std::string& field, bool descending) {
  if (!bills_.Active() || bills_.FindField(field) == nullptr) return;
  bills_.SortOn({{field, store::SortOptions{.descending = descending, .caseInsensitive = true}}});
}

// Returns an opened, empty table when the list is not active. Otherwise it copies the seven
// columns by index in the list's current order.
std::shared_ptr<store::MemTable> TdmInvoicesDue::PrintRows() {
  auto t = std::make_shared<store::MemTable>("VendorInvoicesToBePaid");
  t->AddField("DateDue", FieldType::Date);
  t->AddField("InvoiceNumber", FieldType::Text, 15);
  t->AddField("AmountOfInvoice", FieldType::Money);
  t->AddField("BalanceDue", FieldType::Money);
  t->AddField("VendorName", FieldType::Text, 100);
  t->AddField("Number", FieldType::Text, 20);
  t->AddField("Amount", FieldType::Money);
  t->Open();
  if (!bills_.Active()) return t;
  bills_.CheckBrowseMode();
  const char* fields[] = {"DateDue",    "InvoiceNumber", "AmountOfInvoice", "BalanceDue",
                          "VendorName", "Number",        "Amount"};
  std::vector<int> index;
  for (const char* f : fields) index.push_back(bills_.FieldByName(f).Index());
  for (int row = 0; row < bills_.RecordCount(); ++row) {
    std::vector<Value> values;
    for (int i : index) values.push_back(bills_.ValueAt(row, i));
    t->AppendRecord(values);
  }
  return t;
}

}  // namespace mb::entry
