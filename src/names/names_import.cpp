/*
 * Imports vendors, clients and other names from CSV text in two passes. The first pass maps the
 * header to known columns and turns each data row into a VendorRecord, ClientRecord or NameRecord.
 * It records every problem with its line and runs the matching module's Check. Only when no row
 * has a problem does the second pass save the records in one write scope; the first failed save
 * ends the import before the commit and zeroes the counts.
 */
#include "names/names_import.h"

#include <array>
#include <map>
#include <variant>

#include "accounts/control_account_types.h"
#include "core/format.h"
#include "journal/journal_import.h"
#include "names/customer.h"
#include "names/name_data.h"
#include "names/name_lookups.h"
#include "names/names_text.h"
#include "names/vendor.h"

namespace mb::names {

namespace {

// Enumerator positions index both kColumnNames and the index array in ImportNames, so the two must
// keep the same order; kColumnCount sizes both.
enum Column {
  kType,
  kNumber,
  kName,
  kAddress,
  kAddress1,
  kAddress2,
  kAddress3,
  kAddress4,
  kContact,
  kPhone,
  kEmail,
  kApAccount,
  kTerms,
  kBox1099,
  kIndivCorp,
  kTaxId,
  kReceivableAccount,
  kDefaultAccount,
  kInactive,
  kColumnCount
};
constexpr std::array<std::string_view, kColumnCount> kColumnNames{"type",
                                                                  "number",
                                                                  "name",
                                                                  "address",
                                                                  "address1",
                                                                  "address2",
                                                                  "address3",
                                                                  "address4",
                                                                  "contact",
                                                                  "phone",
                                                                  "email",
                                                                  "ap-account",
                                                                  "terms",
                                                                  "1099-box",
                                                                  "indiv-corp",
                                                                  "tax-id",
                                                                  "receivable-account",
                                                                  "default-account",
                                                                  "inactive"};

// Columns that only one type of name may fill.
constexpr Column kVendorOnly[] = {kApAccount, kBox1099, kIndivCorp, kTaxId};
constexpr Column kClientOnly[] = {kReceivableAccount};

using Record = std::variant<VendorRecord, ClientRecord, NameRecord>;

// A checked record kept together with its file line, so a failed save can still be reported
// against that line.
struct Row {
  int line = 0;
  Record record;
};

// Empty text counts as no, so a blank or absent inactive column leaves the name active. Text found
// in neither list yields nullopt, which the caller reports as a row problem.
std::optional<bool> ParseFlag(std::string_view text) {
  const std::string t = ToLower(Trim(text));
  if (t.empty() || t == "0" || t == "no" || t == "false" || t == "n") return false;
  if (t == "1" || t == "yes" || t == "true" || t == "y" || t == "x") return true;
  return std::nullopt;
}

// Splits on ';', trims each part and drops empty ones, so "1200; ;1210;" gives "1200" and "1210".
// The loop runs while start <= size so that the piece after the last separator is read too. Empty
// text gives an empty list.
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string part = Trim(text.substr(start, end - start));
    if (!part.empty()) out.push_back(part);
    start = end + 1;
  }
  return out;
}

}  // namespace

NamesImportResult ImportNames(company::CompanyServices& services, std::string_view text) {
  NamesImportResult result;
  auto& problems = result.problems;
  // CSV syntax problems stop the import before the header is looked at.
  std::vector<journal::CsvRow> rows = journal::ParseCsv(text, problems);
  if (!problems.empty()) return result;
  if (rows.empty()) {
    problems.push_back({0, "The file holds no header row."});
    return result;
  }
  const journal::CsvRow& header = rows.front();
  std::array<int, kColumnCount> index;
  index.fill(-1);
  // Header names are trimmed and compared in lower case. A name given twice is reported, and the
  // later column's position is the one kept.
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const std::string name = ToLower(Trim(header.fields[i]));
    bool known = false;
    for (size_t c = 0; c < kColumnCount; ++c) {
      if (name != kColumnNames[c]) continue;
      known = true;
      if (index[c] >= 0)
        problems.push_back({header.line, Sprintf("The column '%s' is named twice.", name)});
      index[c] = static_cast<int>(i);
    }
    if (!known)
      problems.push_back(
          {header.line, Sprintf("'%s' is not a column of a names file.", Trim(header.fields[i]))});
  }
  // Type and name are the only columns that must be present.
  for (Column c : {kType, kName})
    if (index[c] < 0)
      problems.push_back(
          {header.line, Sprintf("The column '%s' is missing.", std::string(kColumnNames[c]))});
  if (index[kAddress] >= 0)
    for (Column c : {kAddress1, kAddress2, kAddress3, kAddress4})
      if (index[c] >= 0)
        problems.push_back({header.line,
                            "Give the address either as 'address' or as "
                            "'address1' to 'address4', not both."});
  // Header problems end the import before any row is read, because every row field is found
  // through index.
  if (!problems.empty()) return result;
  if (rows.size() == 1) {
    problems.push_back({0, "The file holds no names."});
    return result;
  }

  // The three modules both check and save. The vendor module also resolves chart accounts for rows
  // of every type.
  TdmVendor vendors(services);
  TdmCustomer clients(services);
  TdmNameData others(services);
  store::Database& books = services.CompanyDb();
  std::vector<Row> parsed;
  // Keyed by type and trimmed number, so a vendor and a client may share a number, but two vendors
  // may not.
  std::map<std::pair<int64_t, std::string>, int> numbers;  // (type, number) -> first line

  for (size_t k = 1; k < rows.size(); ++k) {
    const journal::CsvRow& r = rows[k];
    auto problem = [&](std::string message) { problems.push_back({r.line, std::move(message)}); };
    // A row with the wrong field count is skipped whole, because its fields cannot be matched to
    // columns.
    if (r.fields.size() != header.fields.size()) {
      problem(Sprintf("The row has %d fields; the header has %d.", r.fields.size(),
                      header.fields.size()));
      continue;
    }
    // A column missing from the header reads as empty text.
    auto get = [&](Column c) -> std::string {
      return index[c] < 0 ? std::string() : r.fields[static_cast<size_t>(index[c])];
    };
    const auto type = NameTypeOfLabel(get(kType));
    // Employee and donor labels are recognized by NameTypeOfLabel but are refused here.
    if (!type || (*type != kVendorName && *type != kClientName && *type != kOtherName)) {
      problem(
          Sprintf("'%s' is not a type of name (use vendor, client or other).", Trim(get(kType))));
      continue;
    }
    // Every field problem goes through fail, which clears rowOk. Check then runs only for rows
    // that passed the field checks, so a row with an unknown account gets no further messages from
    // Check.
    bool rowOk = true;
    auto fail = [&](std::string message) {
      problem(std::move(message));
      rowOk = false;
    };
    for (Column c : kVendorOnly)
      if (*type != kVendorName && !Trim(get(c)).empty())
        fail(Sprintf("The column '%s' is for vendors only.", std::string(kColumnNames[c])));
    for (Column c : kClientOnly)
      if (*type != kClientName && !Trim(get(c)).empty())
        fail(Sprintf("The column '%s' is for clients only.", std::string(kColumnNames[c])));
    if (*type == kOtherName && !Trim(get(kTerms)).empty())
      fail("The column 'terms' is for vendors and clients only.");

    NameRecord name;
    name.nameType = *type;
    name.name = Trim(get(kName));
    name.number = Trim(get(kNumber));
    name.contact = Trim(get(kContact));
    name.telephone = Trim(get(kPhone));
    name.email = Trim(get(kEmail));
    // With a single address column, the raw field is kept untrimmed, including any line breaks.
    if (index[kAddress] >= 0) {
      name.address = get(kAddress);
    } else {
      std::string lines;
      // last is the number of the highest non-empty address line, so trailing blank lines are
      // dropped but inner ones are kept. For example, address1 "A", address2 blank and address3
      // "C" give "A\n\nC". With all four blank, last stays -1 and the address is empty.
      int last = -1, n = 0;
      for (Column c : {kAddress1, kAddress2, kAddress3, kAddress4}) {
        ++n;
        if (!Trim(get(c)).empty()) last = n;
      }
      n = 0;
      for (Column c : {kAddress1, kAddress2, kAddress3, kAddress4}) {
        if (++n > last) break;
        if (n > 1) lines += "\n";
        lines += Trim(get(c));
      }
      name.address = lines;
    }
    if (const std::string a = Trim(get(kDefaultAccount)); !a.empty()) {
      if (const auto* e = vendors.ChartAccountByText(a))
        name.defaultAccount = e->handle;
      else
        fail(Sprintf("'%s' is not an account of the chart of accounts.", a));
    }
    // An unreadable inactive value is reported here, and value_or(false) below still lets the
    // record be built for the remaining checks.
    const auto inactive = ParseFlag(get(kInactive));
    if (!inactive) fail(Sprintf("'%s' is not a yes/no value for inactive.", Trim(get(kInactive))));
    int64_t terms = 0;
    if (const std::string t = Trim(get(kTerms)); !t.empty()) {
      if (auto term = FindTermByText(books, t))
        terms = term->id;
      else
        fail(Sprintf("'%s' is not a payment term.", t));
    }

    Record record;
    std::optional<FieldProblem> p;
    if (*type == kVendorName) {
      VendorRecord v;
      v.name = name;
      v.terms = terms;
      v.inactive = inactive.value_or(false);
      if (const std::string a = Trim(get(kApAccount)); !a.empty()) {
        if (const auto* e = vendors.ChartAccountByText(a))
          v.apAccount = e->handle;
        else
          fail(Sprintf("'%s' is not an account of the chart of accounts.", a));
      }
      if (const std::string b = Trim(get(kBox1099)); !b.empty()) {
        if (auto box = Find1099Box(books, b)) {
          v.print1099 = true;
          v.box1099 = box->id;
        } else {
          fail(Sprintf(text::kBoxUnknown, b));
        }
      }
      // A blank indiv-corp defaults to "C". Any other text is passed through unchanged, and Check
      // refuses it unless it is "C" or "I".
      const std::string ic = ToUpper(Trim(get(kIndivCorp)));
      v.indivCorp = ic.empty() ? "C" : ic;
      std::string message;
      if (!ParseFedTaxId(get(kTaxId), v.indivCorp, v.fedTaxId, message)) fail(message);
      if (rowOk) p = vendors.Check(v);
      record = std::move(v);
    } else if (*type == kClientName) {
      ClientRecord c;
      c.name = name;
      c.terms = terms;
      c.inactive = inactive.value_or(false);
      // Each account must be a receivables-register control account of type 1 to 4, and its
      // receivable type chooses its slot. A second account of the same type is reported, and the
      // row is dropped.
      for (const std::string& a : SplitList(get(kReceivableAccount))) {
        const auto* e = clients.ChartAccountByText(a);
        if (e == nullptr) {
          fail(Sprintf("'%s' is not an account of the chart of accounts.", a));
        } else if (e->controlsJournal != accounts::kReceivablesRegister ||
                   e->receivableType < rtRec || e->receivableType > rtMedi) {
          fail(Sprintf("'%s' is not a receivable control account.", a));
        } else {
          const auto t = static_cast<TReceivableType>(e->receivableType);
          if (c.accounts[Slot(t)] != 0)
            fail(Sprintf("Two receivable accounts of the type %s are given.",
                         std::string(TReceivableTypeInfo::Of(t).name)));
          c.accounts[Slot(t)] = e->handle;
        }
      }
      if (rowOk) p = clients.Check(c);
      record = std::move(c);
    } else {
      // Other names have no inactive field, so only a false or blank value is accepted.
      if (inactive.value_or(false)) fail("Other names cannot be inactive.");
      if (rowOk) p = others.Check(name);
      record = std::move(name);
    }
    // A problem from Check also goes through fail, so that row is dropped.
    if (p) fail(p->message);
    if (!rowOk) continue;
    // The number check runs after all other checks, so a line only becomes the first holder of a
    // number when the row itself is valid. The message names that first line.
    if (!Trim(get(kNumber)).empty()) {
      auto [it, inserted] = numbers.try_emplace({*type, Trim(get(kNumber))}, r.line);
      if (!inserted) {
        problem(Sprintf("%s The number is also on line %d.",
                        *type == kVendorName   ? text::kDuplicateVendor
                        : *type == kClientName ? text::kDuplicateCustomer
                                               : text::kDuplicateNumber,
                        it->second));
        continue;
      }
    }
    parsed.push_back({r.line, std::move(record)});
  }
  // A problem on any line means no name is written.
  if (!problems.empty()) return result;

  // All saves share this scope, and the early return below skips Commit. The reported message
  // tells the user that nothing of the file was stored.
  store::WriteScope scope(books);
  for (Row& row : parsed) {
    bool saved = false;
    if (auto* v = std::get_if<VendorRecord>(&row.record)) {
      saved = vendors.Save(*v);
      if (saved) ++result.vendors;
    } else if (auto* c = std::get_if<ClientRecord>(&row.record)) {
      saved = clients.Save(*c);
      if (saved) ++result.clients;
    } else {
      saved = others.Save(std::get<NameRecord>(row.record));
      if (saved) ++result.others;
    }
    if (!saved) {
      // The text comes from LastProblem of the module whose Save failed.
      const FieldProblem& p =
          std::holds_alternative<VendorRecord>(row.record)   ? vendors.LastProblem()
          : std::holds_alternative<ClientRecord>(row.record) ? clients.LastProblem()
                                                             : others.LastProblem();
      problems.push_back({row.line, p.message + " Nothing of the file was stored."});
      result.vendors = result.clients = result.others = 0;
      return result;
    }
  }
  scope.Commit();
  return result;
}

}  // namespace mb::names
