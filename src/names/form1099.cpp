/*
 * Builds the yearly 1099 table. Load reads every vendor marked Print_1099 together with its name
 * row, sums each vendor's check payments in the year against its payables account, and appends one
 * row for each vendor with a positive amount whose box maps to a column in kBoxes; the rest go to
 * errors_. The rows_ filter is installed once in the constructor, and SetOverSixHundred and Load
 * only switch it on or off, so RowCount, FormsNeeded and StatusText count the filtered rows.
 * UpdateAll acts on the errors_ of the last Load and then calls Load again.
 */
#include "names/form1099.h"

#include <algorithm>

#include "core/errors.h"
#include "core/format.h"
#include "journal/jrnl_class.h"
#include "store/database.h"
#include "store/statement.h"

namespace mb::names {

namespace {

// Pairs a box label with the row field that holds its amount. The order of kBoxes sets the column
// order in New1099Table, the order of AmountFields and the four boxes that AlignmentRows fills.
struct BoxColumn {
  const char* box;
  const char* field;
};

constexpr BoxColumn kBoxes[] = {{"1", "Rents"},       {"2", "Royalties"},
                                {"3", "OtherIncome"}, {"4", "FederalIncomeTaxWithheld"},
                                {"5", "FishingBoat"}, {"6", "MedicalAndHealthCare"},
                                {"7", "NonEmployee"}, {"8", "SubPayInLieu"},
                                {"10", "CropInsure"}, {"11", "StateIncomeTax"}};

// True only for a non-empty string of ASCII digits, so an empty or already punctuated value fails
// and the formatters return it as stored.
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The address's lines, blank ones left out (a line break may be CR LF).
std::vector<std::string> AddressLines(const std::string& address) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The condition is <= so that the text after the last newline is still read. An empty address
  // runs once with an empty line and yields no lines; "12 Main St\n\nSpringfield" yields two
  // lines, the blank middle one dropped.
  while (start <= address.size()) {
    size_t end = address.find('\n', start);
    if (end == std::string::npos) end = address.size();
    std::string line = Trim(std::string_view(address).substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// "1234567890" becomes "123-456-7890" and "1234567" becomes "123-4567"; any other length or a
// non-digit value is returned unchanged.
std::string DisplayPhone(const std::string& digits) {
  if (digits.size() == 10 && AllDigits(digits))
    return digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6);
  if (digits.size() == 7 && AllDigits(digits)) return digits.substr(0, 3) + "-" + digits.substr(3);
  return digits;
}

struct VendorRow {
  int64_t key = 0;
  std::string name, address, number, box, fein, indivCorp;
  int64_t ap = 0;
};

}  // namespace

// line3 is built as "City, ST Zip". The id is formatted with "C", so a nine-digit id shows as
// 12-3456789.
TPayer CompanyPayer(const company::CompanyServices& services) {
  const auto& v = services.Values();
  TPayer p;
  p.line1 = v.Get("Company Name");
  p.line2 = v.Get("Address");
  p.line3 = Sprintf("%s, %s %s", v.Get("City"), v.Get("State"), v.Get("Zip"));
  p.fein = DisplayFein(v.Get("Federal ID Number"), "C");
  p.stateNumber = v.Get("State ID Number");
  p.telephone = DisplayPhone(v.Get("Phone Number"));
  return p;
}

TPayer AlignmentPayer() {
  return {"NAMEXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
          "ADDRESSXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
          "CITYXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX, ST 00000-0000",
          "00-0000000",
          "12345678",
          "123-456-7890"};
}

std::string DisplayFein(const std::string& digits, const std::string& indivCorp) {
  // Any indivCorp other than exactly "I", blank or lowercase included, gets the two-digit prefix
  // form.
  if (digits.size() != 9 || !AllDigits(digits)) return digits;
  if (indivCorp == "I")
    return digits.substr(0, 3) + "-" + digits.substr(3, 2) + "-" + digits.substr(5);
  return digits.substr(0, 2) + "-" + digits.substr(2);
}

std::string BoxField(const std::string& box) {
  // The box is trimmed before comparing, so " 7 " finds NonEmployee, while "07", "9" or an empty
  // box return empty and Load lists the vendor as an error.
  const std::string b = Trim(box);
  for (const auto& c : kBoxes)
    if (b == c.box) return c.field;
  return {};
}

const std::vector<std::string>& AmountFields() {
  // Built once on first call: the kBoxes fields in order, then Line13Amount.
  static const std::vector<std::string> fields = [] {
    std::vector<std::string> f;
    for (const auto& c : kBoxes) f.emplace_back(c.field);
    f.emplace_back("Line13Amount");
    return f;
  }();
  return fields;
}

std::shared_ptr<store::MemTable> New1099Table() {
  using store::FieldType;
  auto t = std::make_shared<store::MemTable>("Rows1099");
  t->AddField("hName", FieldType::Integer);
  // Load and the rest of this file find fields by these exact names, including the spellings
  // ReceipientNumber and RecepientFEIN, so a rename must match every FieldByName call.
  t->AddField("ReceipientNumber", FieldType::Text, 12).displayLabel = "Number";
  t->AddField("ReceipientName", FieldType::Text, 100).displayLabel = "Vendor Name";
  t->AddField("RecepientFEIN", FieldType::Text, 11).displayLabel = "FEIN";
  t->AddField("ReceipientAddr1", FieldType::Text, 100);
  t->AddField("ReceipientAddr2", FieldType::Text, 100);
  t->AddField("Address", FieldType::Memo);
  // Parallel to kBoxes by index; adding a box needs a label at the same position.
  const char* labels[] = {
      "1 Rents",   "2 Royalties",   "3 Other Income", "4 Fed Tax Withheld", "5 Fishing Boat",
      "6 Medical", "7 Nonemployee", "8 Sub Payments", "10 Crop Insurance",  "11 State Tax"};
  for (size_t i = 0; i < std::size(kBoxes); ++i)
    t->AddField(kBoxes[i].field, FieldType::Money).displayLabel = labels[i];
  t->AddField("Line13Amount", FieldType::Money).visible = false;
  t->AddField("Line13Title", FieldType::Text, 40).visible = false;
  t->AddField("TotalAmount", FieldType::Money).displayLabel = "Total";
  t->FieldByName("hName").visible = false;
  t->FieldByName("ReceipientAddr1").visible = false;
  t->FieldByName("ReceipientAddr2").visible = false;
  t->FieldByName("Address").visible = false;
  t->Open();
  return t;
}

std::shared_ptr<store::MemTable> AlignmentRows() {
  auto t = New1099Table();
  // 9999999999 cents is 99,999,999.99, so each of the three rows totals 399,999,999.96 over boxes
  // 1 to 4.
  const Money big = Money::FromCents(9999999999);
  for (int i = 0; i < 3; ++i) {
    t->Append();
    t->FieldByName("ReceipientName").Set(Value("NAMEXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"));
    t->FieldByName("ReceipientAddr1").Set(Value("ADDRESSXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"));
    t->FieldByName("ReceipientAddr2").Set(Value("CITYXXXXXXXXXXXXXXXXXXX, ST 00000-0000"));
    t->FieldByName("ReceipientNumber").Set(Value("000000000"));
    t->FieldByName("RecepientFEIN").Set(Value("0000"));
    Money total;
    for (int b = 0; b < 4; ++b) {
      t->FieldByName(kBoxes[b].field).Set(Value(big));
      total += big;
    }
    t->FieldByName("TotalAmount").Set(Value(total));
    t->Post();
  }
  return t;
}

Tdm1099Reporting::Tdm1099Reporting(company::CompanyServices& services, Prompts& prompts)
    : services_(services),
      prompts_(prompts),
      year_(Date::Today().Year() - 1),
      rows_(New1099Table()) {
  // The filter keeps rows whose TotalAmount is at least 600.00, and it only takes effect while
  // SetFiltered is on; year_ starts at the year before today's.
  rows_->SetFilter([](store::Dataset& d) {
    return d.FieldByName("TotalAmount").AsMoney() >= ReportingThreshold();
  });
}

void Tdm1099Reporting::Load(Progress& progress) {
  store::Database& books = services_.CompanyDb();
  payer_ = CompanyPayer(services_);
  errors_.clear();
  // Clears the previous load's rows so that reloading or changing the year never doubles rows.
  rows_->EmptyTable();

  std::vector<VendorRow> vendors;
  {
    // The join drops a vendor row that has no name row. Ordering by name and then key gives a
    // fixed append order even when two vendors share a name.
    store::Statement s(books,
                       "SELECT n.\"Pkey_Names\", n.\"Name\", n.\"Address\", n.\"Number\", "
                       "v.\"FKey_AccountNumber_AP\", v.\"BoxNo_1099\", v.\"Fed_Tax_ID\", "
                       "v.\"IndivCorp\" FROM \"qxVendor_V1\" v JOIN \"qxName_V1\" n "
                       "ON n.\"Pkey_Names\" = v.\"Fkey_Names\" WHERE v.\"Print_1099\" = 1 "
                       "ORDER BY n.\"Name\", n.\"Pkey_Names\"");
    while (s.Step()) {
      VendorRow v;
      v.key = s.ColumnInt(0);
      v.name = s.ColumnRaw(1).AsString();
      v.address = s.ColumnRaw(2).AsString();
      v.number = s.ColumnRaw(3).AsString();
      v.ap = s.ColumnInt(4);
      v.box = s.ColumnRaw(5).AsString();
      v.fein = s.ColumnRaw(6).AsString();
      v.indivCorp = s.ColumnRaw(7).AsString();
      vendors.push_back(std::move(v));
    }
  }

  // Both bounds are inclusive, covering 1 January through 31 December of year_.
  const Value from(Date::Ymd(year_, 1, 1)), to(Date::Ymd(year_, 12, 31));
  const Value checkClass(journal::JrnlClassNumber(journal::TJrnlEnum::jeAPCHECK));
  ProgressScope bar(progress, "Computing 1099 amounts", static_cast<int>(vendors.size()));
  for (const VendorRow& v : vendors) {
    bar.Step();
    // Debits to the vendor's payables account add and credits subtract, counted only on jeAPCHECK
    // rows. For example, debits of 500 and 200 with a credit of 100 give 600.
    const Value paid = books.ScalarValue(
        "SELECT SUM(CASE WHEN \"FKey_AccountNumber_Debit\" = :ap THEN \"Amount\" "
        "WHEN \"FKey_AccountNumber_Credit\" = :ap THEN -\"Amount\" ELSE 0 END) "
        "FROM \"qxJournal_V1\" WHERE \"Fkey_Name\" = :n AND \"Hkey_JournalClass\" = :c "
        "AND \"DateOfTransaction\" >= :from AND \"DateOfTransaction\" <= :to",
        {{"ap", Value(v.ap)}, {"n", Value(v.key)}, {"c", checkClass}, {"from", from}, {"to", to}});
    // SUM over no rows is empty, which becomes zero; otherwise the raw value is rounded to cents.
    const Money amount =
        paid.IsEmpty() ? Money() : Money::FromRaw(paid.AsInteger()).RoundedToCents();
    // This test runs before the box check, so a vendor with no payables account or nothing paid is
    // left out even when its box is invalid.
    if (v.ap == 0 || !(amount > Money())) continue;

    const std::string field = BoxField(v.box);
    if (field.empty()) {
      errors_.push_back({v.key, v.number, v.box, v.name});
      continue;
    }
    const auto lines = AddressLines(v.address);
    rows_->Append();
    rows_->FieldByName("hName").Set(Value(v.key));
    rows_->FieldByName("ReceipientName").Set(Value(v.name));
    // With two or more lines, the first two go to Addr1 and Addr2; a single line goes to Addr2 and
    // leaves Addr1 empty. Lines beyond the second appear only in the Address memo.
    rows_->FieldByName("ReceipientAddr1").Set(Value(lines.size() >= 2 ? lines[0] : std::string()));
    rows_->FieldByName("ReceipientAddr2")
        .Set(Value(lines.size() >= 2   ? lines[1]
                   : lines.size() == 1 ? lines[0]
                                       : std::string()));
    rows_->FieldByName("Address").Set(Value(v.address));
    rows_->FieldByName("ReceipientNumber").Set(Value(v.number));
    rows_->FieldByName("RecepientFEIN").Set(Value(DisplayFein(v.fein, v.indivCorp)));
    // Each row fills exactly one box column, so its TotalAmount equals that box's amount.
    rows_->FieldByName(field).Set(Value(amount));
    rows_->FieldByName("TotalAmount").Set(Value(amount));
    rows_->Post();
  }
  // The stable sort keeps vendors that share a number in the name order of the query.
  std::stable_sort(
      errors_.begin(), errors_.end(),
      [](const Vendor1099Error& a, const Vendor1099Error& b) { return a.number < b.number; });
  // New rows were appended after the filter was set, so Refilter re-evaluates them when the option
  // is on.
  rows_->SetFiltered(overSixHundred_);
  if (overSixHundred_) rows_->Refilter();
  rows_->First();
}

std::string Tdm1099Reporting::StatusText() {
  // With 5 rows, FormsNeeded is (5 + 1) / 2 = 3, giving "5 1099's.  3 Forms Needed."
  if (RowCount() == 0) return kNoInformation;
  return Sprintf(kStatusPattern, RowCount(), FormsNeeded());
}

void Tdm1099Reporting::SetOverSixHundred(bool on) {
  overSixHundred_ = on;
  rows_->SetFiltered(on);
  rows_->First();
}

bool Tdm1099Reporting::UpdateAll() {
  // A No answer returns before anything is written.
  if (!prompts_.YesNo(kUpdateAllQuestion)) return false;
  store::Database& books = services_.CompanyDb();
  {
    // Every update commits together in one scope. The Load that follows rereads the vendors, so
    // those with payments now get a box 7 row and leave errors_.
    store::WriteScope w(books);
    for (const auto& e : errors_)
      books.Execute("UPDATE \"qxVendor_V1\" SET \"BoxNo_1099\" = '7' WHERE \"Fkey_Names\" = :k",
                    {{"k", Value(e.nameKey)}});
    w.Commit();
  }
  prompts_.Information(kUpdatedAll);
  Load();
  return true;
}

// Adds up only the TotalAmount column, which equals the single box amount of each row written by
// Load.
Money Tdm1099Reporting::TotalAmount() {
  Money total;
  const int n = rows_->RecordCount();
  const int field = rows_->FieldByName("TotalAmount").Index();
  for (int r = 0; r < n; ++r) total += rows_->ValueAt(r, field).AsMoney();
  return total;
}

}  // namespace mb::names
