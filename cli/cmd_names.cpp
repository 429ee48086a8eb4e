// vendor | client | name  add | edit | show | list | delete (vendor and client also
// deactivate | activate), and import names: the payees and payers of the books, through the
// name modules the vendor, client and other-name windows use, under those windows' rights.
#include <fstream>
#include <memory>
#include <sstream>

#include "accounts/control_account_types.h"
#include "cli/cli.h"
#include "core/format.h"
#include "names/customer.h"
#include "names/name_data.h"
#include "names/name_lookups.h"
#include "names/names_import.h"
#include "names/vendor.h"

namespace mb::cli {

namespace {

using names::ClientRecord;
using names::NameRecord;
using names::TdmCustomer;
using names::TdmCustomName;
using names::TdmNameData;
using names::TdmVendor;
using names::VendorRecord;

// Selects which of the three name modules a command works on, its command group and its access
// label.
enum class Kind { Vendor, Client, Other };

// The command group of a kind and the access label of its window.
const char* GroupOf(Kind k) {
  // The group doubles as the word used in messages, e.g. "There is no client with the number
  // '...'".
  return k == Kind::Vendor ? "vendor" : k == Kind::Client ? "client" : "name";
}
char LabelOf(Kind k) {
  return k == Kind::Vendor ? 'H' : k == Kind::Client ? 'I' : '\\';  // Vendors, Clients, Other Names
}

// An address, or the bill-to address of a client, has at most four lines.
constexpr size_t kAddressLines = 4;

// Shows the message through the session's prompts and throws Refused. Being noreturn, it lets
// callers dereference a lookup result right after a failed-lookup branch.
[[noreturn]] void RefuseWith(Session& s, const std::string& message) {
  s.GetPrompts().Error(message);
  throw Refused();
}

std::string YesNo(bool b) { return b ? "Yes" : "No"; }

// Splits at '\n' with getline. An empty text gives no lines, and a final newline adds no empty
// line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Joins the lines with " / ", so "A\nB" prints as "A / B".
std::string OnOneLine(const std::string& text) {
  std::string joined;
  for (const auto& line : SplitLines(text)) joined += (joined.empty() ? "" : " / ") + line;
  return joined;
}

// The trailing true marks repeatable options: address, receivable-account and bill-to. Editing
// adds --active and, for clients, --not-taxable as counterparts of the flags that only turn a
// setting on. Other names get no inactive flags at all.
void DeclareOptions(Args& args, Kind k, bool editing) {
  args.Option("number", "N", editing ? "a new number" : "the number (unique within the type)")
      .Option("name", "NAME", editing ? "a new name" : "the name (required)")
      .Option("address", "LINE", "a line of the address (at most four; replaces the address)", true)
      .Option("contact", "TEXT", "the contact")
      .Option("phone", "TEXT", "the telephone")
      .Option("fax", "TEXT", "the fax")
      .Option("email", "TEXT", "the e-mail address")
      .Option("web", "TEXT", "the web address")
      .Option("country", "TEXT", "the country")
      .Option("default-account", "ACCOUNT", "the default account (\"\" for none)");
  if (k == Kind::Vendor)
    args.Option("ap-account", "ACCOUNT", "the accounts payable control account")
        .Option("terms", "TERMS", "payment terms, by label or id")
        .Option("1099-box", "BOX", "the 1099 box by number or description (\"\" for no 1099)")
        .Option("indiv-corp", "C|I", "a corporation or an individual")
        .Option("tax-id", "ID", "federal tax id: 99-9999999 (C), 999-99-9999 (I) or nine digits")
        .Option("state-tax-id", "ID", "the state tax id")
        .Option("check-memo", "TEXT", "the memo printed on checks")
        .Option("memo", "TEXT", "notes");
  if (k == Kind::Client)
    args.Option("receivable-account", "ACCOUNT",
                "a receivable control account, one per receivable type (replaces the accounts)",
                true)
        .Option("terms", "TERMS", "payment terms, by label or id")
        .Option("bill-to", "LINE", "a line of the bill-to address (at most four)", true)
        .Flag("taxable", "the client is taxable")
        .Option("resale-number", "N", "the resale number")
        .Option("credit-limit", "AMOUNT", "the credit limit")
        .Option("client-type", "TEXT", "the client type")
        .Option("notes", "TEXT", "notes");
  if (k != Kind::Other) {
    args.Flag("inactive", "the " + std::string(GroupOf(k)) + " is inactive");
    if (editing) args.Flag("active", "the " + std::string(GroupOf(k)) + " is active again");
    if (k == Kind::Client && editing) args.Flag("not-taxable", "the client is not taxable");
  }
  args.Option("format", "text|csv|json", "output format");
}

// Lines given by a repeatable option, joined as the address field holds them.
std::optional<std::string> Lines(const Args& args, const std::string& option,
                                 const std::string& field) {
  // nullopt means the option was not given, so the field keeps its value. Given lines replace the
  // whole field: two --address values A and B become "A\nB". A fifth line is a usage error before
  // any line is checked.
  if (!args.Has(option)) return std::nullopt;
  const auto lines = args.All(option);
  if (lines.size() > kAddressLines)
    throw UsageError("--" + option + " (" + field + ") can be given at most four times");
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    CheckTextArg("--" + option, field, lines[i], 0);
    if (i > 0) joined += "\n";
    joined += lines[i];
  }
  return joined;
}

const accounts::ChartEntry* AccountArg(Session& s, TdmCustomName& dm, const std::string& option,
                                       const std::string& text) {
  // The account is looked up by its trimmed text in the chart. A miss is refused through the
  // prompts rather than reported as a usage error.
  const auto* e = dm.ChartAccountByText(Trim(text));
  if (e == nullptr)
    RefuseWith(s, Sprintf("--%s: '%s' is not an account of the chart of accounts.", option, text));
  return e;
}

int64_t TermsArg(Session& s, TdmCustomName& dm, const std::string& text) {
  // The term is found by its trimmed text, which the option's help gives as a label or an id. Its
  // id is what the record stores.
  const auto term = names::FindTermByText(dm.Books(), Trim(text));
  if (!term) RefuseWith(s, Sprintf("--terms: '%s' is not a payment term.", text));
  return term->id;
}

void ApplyName(Session& s, const Args& args, TdmCustomName& dm, NameRecord& r) {
  // Only options actually given overwrite the record, each after CheckTextArg. This is why edit
  // keeps every field that is not named.
  const auto text = [&](const char* option, const char* field, std::string& target) {
    if (auto v = args.Get(option)) {
      CheckTextArg(std::string("--") + option, field, *v, 0);
      target = *v;
    }
  };
  text("number", "Number", r.number);
  text("name", "Name", r.name);
  text("contact", "Contact", r.contact);
  text("phone", "Telephone", r.telephone);
  text("fax", "Fax", r.fax);
  text("email", "Email", r.email);
  text("web", "Web Address", r.webAddress);
  text("country", "Country", r.country);
  if (auto a = Lines(args, "address", "Address")) r.address = *a;
  // A blank --default-account clears the account to handle 0. Any other text must name a chart
  // account.
  if (auto v = args.Get("default-account"))
    r.defaultAccount = Trim(*v).empty() ? 0 : AccountArg(s, dm, "default-account", *v)->handle;
}

void ApplyVendor(Session& s, const Args& args, TdmVendor& dm, VendorRecord& r) {
  ApplyName(s, args, dm, r.name);
  if (auto v = args.Get("ap-account")) r.apAccount = AccountArg(s, dm, "ap-account", *v)->handle;
  if (auto v = args.Get("terms")) r.terms = TermsArg(s, dm, *v);
  // A blank value turns 1099 printing off and clears the box. A found box turns printing on and
  // stores the box's id.
  if (auto v = args.Get("1099-box")) {
    if (Trim(*v).empty()) {
      r.print1099 = false;
      r.box1099.clear();
    } else {
      const auto box = names::Find1099Box(dm.Books(), Trim(*v));
      if (!box) RefuseWith(s, Sprintf("--1099-box: '%s' is not a 1099 box.", *v));
      r.print1099 = true;
      r.box1099 = box->id;
    }
  }
  // Stored upper-cased and trimmed but not validated here, so "c" becomes "C".
  if (auto v = args.Get("indiv-corp")) r.indivCorp = ToUpper(Trim(*v));
  if (auto v = args.Get("tax-id")) {
    CheckTextArg("--tax-id", "Federal Tax ID", *v, 0);
    // With an Indiv/Corp setting other than C or I the vendor module refuses the setting.
    if (r.indivCorp == "C" || r.indivCorp == "I") {
      std::string message;
      if (!names::ParseFedTaxId(*v, r.indivCorp, r.fedTaxId, message)) RefuseWith(s, message);
    }
  }
  if (auto v = args.Get("state-tax-id")) {
    CheckTextArg("--state-tax-id", "State Tax ID", *v, 0);
    r.stateTaxId = *v;
  }
  if (auto v = args.Get("check-memo")) {
    CheckTextArg("--check-memo", "Check Memo", *v, 0);
    r.checkMemo = *v;
  }
  // The memo is stored without CheckTextArg, unlike the other text fields.
  if (auto v = args.Get("memo")) r.memo = *v;
  // inactive is applied before active. Edit rejects giving both, so at most one of them takes
  // effect.
  if (args.Has("inactive")) r.inactive = true;
  if (args.Has("active")) r.inactive = false;
}

void ApplyClient(Session& s, const Args& args, TdmCustomer& dm, ClientRecord& r) {
  ApplyName(s, args, dm, r.name);
  if (args.Has("receivable-account")) {
    // One slot per receivable type, filled only from the given accounts. Each must control the
    // receivables register and have a type from rtRec through rtMedi. A second account of the same
    // type is refused.
    std::array<int64_t, 4> chosen{};
    for (const std::string& a : args.All("receivable-account")) {
      const auto* e = AccountArg(s, dm, "receivable-account", a);
      if (e->controlsJournal != accounts::kReceivablesRegister ||
          e->receivableType < names::rtRec || e->receivableType > names::rtMedi)
        RefuseWith(s,
                   Sprintf("--receivable-account: '%s' is not a receivable control account.", a));
      const auto t = static_cast<names::TReceivableType>(e->receivableType);
      if (chosen[names::Slot(t)] != 0)
        RefuseWith(s, Sprintf("--receivable-account: two accounts of the type %s are given.",
                              std::string(names::TReceivableTypeInfo::Of(t).name)));
      chosen[names::Slot(t)] = e->handle;
    }
    // Every type is written, so a type with no given account gets handle 0. This is how the option
    // replaces all the client's receivable accounts.
    for (auto t : names::kReceivableTypes)
      TdmCustomer::SetReceivableAccount(r, t, chosen[names::Slot(t)]);
  }
  if (auto v = args.Get("terms")) r.terms = TermsArg(s, dm, *v);
  if (auto a = Lines(args, "bill-to", "Bill To Address")) r.billToAddress = *a;
  if (args.Has("taxable")) r.taxable = true;
  if (args.Has("not-taxable")) r.taxable = false;
  if (auto v = args.Get("resale-number")) r.resaleNumber = ParseIntArg("resale-number", *v);
  if (auto v = args.Get("credit-limit")) {
    // An unreadable amount is a usage error whose text comes from EnteredAmountMessage for the
    // reason found.
    const auto entered = ParseEnteredAmount(*v);
    if (!entered.amount)
      throw UsageError("--credit-limit: " +
                       EnteredAmountMessage(entered.problem, "Credit Limit", *v));
    r.creditLimit = *entered.amount;
  }
  if (auto v = args.Get("client-type")) {
    CheckTextArg("--client-type", "Client Type", *v, 0);
    r.customerType = *v;
  }
  if (auto v = args.Get("notes")) r.notes = *v;
  if (args.Has("inactive")) r.inactive = true;
  if (args.Has("active")) r.inactive = false;
}

// The modules of one kind on the open company.
struct Modules {
  explicit Modules(Session& s, Kind k) : kind(k) {
    s.RequireAccess(LabelOf(k));
    s.OpenCompany();
    auto& svc = s.Services();
    if (k == Kind::Vendor) vendors = std::make_unique<TdmVendor>(svc);
    if (k == Kind::Client) clients = std::make_unique<TdmCustomer>(svc);
    if (k == Kind::Other) others = std::make_unique<TdmNameData>(svc);
  }
  // Returns the one module that was created, through the common base type. It is used for lookups
  // shared by all kinds.
  TdmCustomName& Base() {
    if (vendors) return *vendors;
    if (clients) return *clients;
    return *others;
  }
  Kind kind;
  std::unique_ptr<TdmVendor> vendors;
  std::unique_ptr<TdmCustomer> clients;
  std::unique_ptr<TdmNameData> others;
};

// The name a command addresses: NUMBER, or --key for a name without a number.
int64_t Addressed(Session& s, const Args& args, TdmCustomName& dm, Kind k) {
  // --key and NUMBER exclude each other. A key is accepted only when LoadName finds the name, and
  // a number goes through FindByNumber. Either way the result is the name's key.
  if (auto v = args.Get("key")) {
    if (!args.Positionals().empty()) throw UsageError("give either NUMBER or --key");
    const int64_t key = ParseIntArg("key", *v, 1);
    if (!dm.LoadName(key))
      RefuseWith(s, Sprintf("There is no %s with the key %d.", GroupOf(k), key));
    return key;
  }
  if (args.Positionals().empty()) throw UsageError("NUMBER or --key is required");
  const std::string number = args.Positionals().front();
  const auto key = dm.FindByNumber(number);
  if (!key) RefuseWith(s, Sprintf("There is no %s with the number '%s'.", GroupOf(k), number));
  return *key;
}

std::string AccountText(TdmCustomName& dm, int64_t handle) {
  // Handle 0 means no account and shows as empty. A handle missing from the chart is shown as its
  // number rather than dropped.
  if (handle == 0) return "";
  const auto* e = dm.ChartAccount(handle);
  return e ? e->accountNumberStr : std::to_string(handle);
}

std::string TermsText(TdmCustomName& dm, int64_t id) {
  // Id 0 shows as empty. An unknown id is shown as its number.
  if (id == 0) return "";
  const auto t = names::FindTerm(dm.Books(), id);
  return t ? t->termType : std::to_string(id);
}

// A client's balance: in one account, or in every account of the client.
Money ClientBalance(TdmCustomer& dm, int64_t key, int64_t account) {
  // A nonzero account gives that account's balance. Account 0 sums the balance of each nonzero
  // account of the client, and a client that does not load leaves the default-constructed total.
  if (account != 0) return dm.Balance(key, account);
  Money total;
  if (auto r = dm.Load(key))
    for (int64_t a : r->accounts)
      if (a != 0) total += dm.Balance(key, a);
  return total;
}

// Prints the fields shared by every kind, then the vendor or client fields, depending on which
// module Modules created. A key that does not load prints nothing.
void PrintName(Modules& m, int64_t key, Format format) {
  Output out({"Field", "Value"});
  auto& dm = m.Base();
  const auto name = dm.LoadName(key);
  if (!name) return;
  out.Add({"Key", std::to_string(key)});
  out.Add({"Type", names::NameTypeLabel(name->nameType)});
  out.Add({"Number", name->number});
  out.Add({"Name", name->name});
  const auto lines = SplitLines(name->address);
  // Always four Address rows, with missing lines empty, so every name prints the same rows.
  for (size_t i = 0; i < kAddressLines; ++i)
    out.Add({"Address " + std::to_string(i + 1), i < lines.size() ? lines[i] : ""});
  out.Add({"Contact", name->contact});
  out.Add({"Telephone", name->telephone});
  out.Add({"Fax", name->fax});
  out.Add({"Email", name->email});
  out.Add({"Web Address", name->webAddress});
  out.Add({"Country", name->country});
  out.Add({"Default Account", AccountText(dm, name->defaultAccount)});
  if (m.vendors) {
    const auto v = m.vendors->Load(key);
    if (v) {
      out.Add({"AP Account", AccountText(dm, v->apAccount)});
      out.Add({"Terms", TermsText(dm, v->terms)});
      out.Add({"1099", YesNo(v->print1099)});
      out.Add({"1099 Box", v->box1099});
      out.Add({"Indiv/Corp", v->indivCorp});
      out.Add({"Federal Tax ID", names::FormatFedTaxId(v->fedTaxId, v->indivCorp)});
      out.Add({"State Tax ID", v->stateTaxId});
      out.Add({"Check Memo", v->checkMemo});
      out.Add({"Memo", v->memo});
      out.Add({"Inactive", YesNo(v->inactive)});
      out.Add({"Opening Balance", v->openingBalance.ToString()});
      out.Add({"Balance", m.vendors->Balance(key).ToString()});
    }
  }
  if (m.clients) {
    const auto c = m.clients->Load(key);
    if (c) {
      // Two rows per receivable type: its account and its opening balance, in the order of
      // kReceivableTypes.
      for (auto t : names::kReceivableTypes) {
        const auto& info = names::TReceivableTypeInfo::Of(t);
        out.Add({std::string(info.name) + " Account", AccountText(dm, c->accounts[Slot(t)])});
        out.Add(
            {std::string(info.name) + " Opening Balance", c->openingBalances[Slot(t)].ToString()});
      }
      out.Add({"Terms", TermsText(dm, c->terms)});
      out.Add({"Bill To Address", OnOneLine(c->billToAddress)});
      out.Add({"Taxable", YesNo(c->taxable)});
      out.Add({"Resale Number", c->resaleNumber ? std::to_string(c->resaleNumber) : ""});
      out.Add({"Credit Limit", c->creditLimit.ToString()});
      out.Add({"Client Type", c->customerType});
      out.Add({"Notes", c->notes});
      out.Add({"Inactive", YesNo(c->inactive)});
      // Account 0 asks ClientBalance for the total over all of the client's accounts.
      out.Add({"Balance", ClientBalance(*m.clients, key, 0).ToString()});
    }
  }
  out.Print(format);
}

std::string Usage(Kind k, const std::string& command) {
  return Sprintf("Usage: mirabook-cli %s %s", GroupOf(k), command);
}

// The format is parsed before Modules, so a bad --format fails before any right is checked or the
// company is opened. Save failing means the module has already refused, so only Refused is thrown.
// The new key is read from the record after Save.
int Add(Kind k, Session& s, const std::vector<std::string>& argv) {
  Args args;
  DeclareOptions(args, k, false);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("%s --name NAME [--number N] [options]\nPrints the new %s.\n%s",
                Usage(k, "add").c_str(), GroupOf(k), args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  Modules m(s, k);
  // CheckBeforeListing runs for vendors and clients only. When it returns false nothing is
  // created.
  if (k != Kind::Other && !m.Base().CheckBeforeListing()) throw Refused();
  int64_t key = 0;
  if (m.vendors) {
    VendorRecord r = TdmVendor::NewVendor();
    ApplyVendor(s, args, *m.vendors, r);
    if (!m.vendors->Save(r)) throw Refused();
    key = r.name.key;
  } else if (m.clients) {
    // Start is called before the client record is built or loaded, here and in Edit alike.
    m.clients->Start();
    ClientRecord r = TdmCustomer::NewClient();
    ApplyClient(s, args, *m.clients, r);
    if (!m.clients->Save(r)) throw Refused();
    key = r.name.key;
  } else {
    NameRecord r = TdmNameData::NewName();
    ApplyName(s, args, *m.others, r);
    if (!m.others->Save(r)) throw Refused();
    key = r.key;
  }
  PrintName(m, key, format);
  return 0;
}

int Edit(Kind k, Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NUMBER", 0, 1).Option("key", "K", "the name's key, for a name without number");
  DeclareOptions(args, k, true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "%s NUMBER|--key K [options]\nChanges the options given; the others keep their "
        "values.\n%s",
        Usage(k, "edit").c_str(), args.Help().c_str());
    return 0;
  }
  // Conflicting flags are rejected before the company is opened.
  if (args.Has("inactive") && args.Has("active"))
    throw UsageError("give either --inactive or --active");
  if (args.Has("taxable") && args.Has("not-taxable"))
    throw UsageError("give either --taxable or --not-taxable");
  const Format format = ParseFormat(args.GetOr("format", "text"));
  Modules m(s, k);
  // Loads the current record and applies only the given options on top of it, so unnamed fields
  // are saved back unchanged.
  const int64_t key = Addressed(s, args, m.Base(), k);
  if (m.vendors) {
    auto r = m.vendors->Load(key);
    if (!r) RefuseWith(s, Sprintf("There is no vendor with the key %d.", key));
    ApplyVendor(s, args, *m.vendors, *r);
    if (!m.vendors->Save(*r)) throw Refused();
  } else if (m.clients) {
    m.clients->Start();
    auto r = m.clients->Load(key);
    if (!r) RefuseWith(s, Sprintf("There is no client with the key %d.", key));
    ApplyClient(s, args, *m.clients, *r);
    if (!m.clients->Save(*r)) throw Refused();
  } else {
    auto r = m.others->Load(key);
    ApplyName(s, args, *m.others, *r);
    if (!m.others->Save(*r)) throw Refused();
  }
  PrintName(m, key, format);
  return 0;
}

int Show(Kind k, Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NUMBER", 0, 1)
      .Option("key", "K", "the name's key, for a name without number")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("%s NUMBER|--key K [--format F]\n%s", Usage(k, "show").c_str(),
                args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  Modules m(s, k);
  // The number or --key is resolved against the base module, then the full record is printed.
  PrintName(m, Addressed(s, args, m.Base(), k), format);
  return 0;
}

// One row per name, in the module's list order. The Inactive column holds the list's Mark value,
// so a nonempty mark means inactive, and --active-only skips those rows.
int List(Kind k, Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("format", "text|csv|json", "output format")
      .Flag("active-only", "leave inactive names out");
  if (k == Kind::Client)
    args.Option("account", "ACCOUNT", "balances in this receivable account only");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "%s [--active-only]%s [--format F]\nBy number; Inactive is 'x' for an inactive name.\n%s",
        Usage(k, "list").c_str(), k == Kind::Client ? " [--account A]" : "", args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  Modules m(s, k);
  Output out({"Number", "Name", "Type", "Balance", "Inactive"});
  const bool activeOnly = args.Has("active-only");
  if (m.vendors) {
    // Refresh reloads the module's list before it is read, so the rows match the books.
    m.vendors->Refresh();
    auto& list = m.vendors->List();
    const int number = list.FieldByName("Number").Index(), name = list.FieldByName("Name").Index(),
              mark = list.FieldByName("Mark").Index(),
              balance = list.FieldByName("Balance").Index();
    for (int i = 0; i < list.RecordCount(); ++i) {
      const std::string x = list.ValueAt(i, mark).AsString();
      if (activeOnly && !x.empty()) continue;
      out.Add({list.ValueAt(i, number).AsString(), list.ValueAt(i, name).AsString(), "Vendor",
               list.ValueAt(i, balance).AsMoney().ToString(), x});
    }
  } else if (m.clients) {
    int64_t account = 0;
    if (auto v = args.Get("account")) {
      // The account must be a chart account that controls the receivables register. With none
      // given, account 0 makes each balance the total of all the client's accounts.
      const auto* e = AccountArg(s, *m.clients, "account", *v);
      if (e->controlsJournal != accounts::kReceivablesRegister)
        RefuseWith(s, Sprintf("--account: '%s' is not a receivable control account.", *v));
      account = e->handle;
    }
    m.clients->Refresh();
    auto& list = m.clients->List();
    const int number = list.FieldByName("Number").Index(), name = list.FieldByName("Name").Index(),
              mark = list.FieldByName("Mark").Index(),
              keyField = list.FieldByName("Pkey_Names").Index();
    for (int i = 0; i < list.RecordCount(); ++i) {
      const std::string x = list.ValueAt(i, mark).AsString();
      if (activeOnly && !x.empty()) continue;
      // The row's key comes from the list's Pkey_Names field and is used for the balance lookup.
      const int64_t key = list.ValueAt(i, keyField).AsInteger();
      out.Add({list.ValueAt(i, number).AsString(), list.ValueAt(i, name).AsString(), "Client",
               ClientBalance(*m.clients, key, account).ToString(), x});
    }
  } else {
    m.others->Refresh();
    auto& list = m.others->List();
    const int number = list.FieldByName("Number").Index(), name = list.FieldByName("Name").Index();
    // Other names have no control account and so no balance.
    for (int i = 0; i < list.RecordCount(); ++i)
      out.Add(
          {list.ValueAt(i, number).AsString(), list.ValueAt(i, name).AsString(), "Other", "", ""});
  }
  out.Print(format);
  return 0;
}

// The module's Delete does its own asking and refusing. A false result becomes Refused with no
// further message.
int Delete(Kind k, Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NUMBER", 0, 1).Option("key", "K", "the name's key, for a name without number");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "%s NUMBER|--key K\nDeletes a name without journal rows; asks first (--yes answers).\n%s",
        Usage(k, "delete").c_str(), args.Help().c_str());
    return 0;
  }
  Modules m(s, k);
  const int64_t key = Addressed(s, args, m.Base(), k);
  const bool deleted = m.vendors   ? m.vendors->Delete(key)
                       : m.clients ? m.clients->Delete(key)
                                   : m.others->Delete(key);
  if (!deleted) throw Refused();
  std::printf("Deleted %s %lld.\n", GroupOf(k), static_cast<long long>(key));
  return 0;
}

// deactivate and activate are registered only for vendors and clients, so when no vendor module
// exists the client module is the one used.
int SetInactive(Kind k, bool inactive, Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NUMBER", 0, 1).Option("key", "K", "the name's key, for a name without number");
  args.Parse(argv);
  const char* command = inactive ? "deactivate" : "activate";
  if (args.HelpAsked()) {
    std::printf("%s NUMBER|--key K\nOnly while the balance is zero.\n%s", Usage(k, command).c_str(),
                args.Help().c_str());
    return 0;
  }
  Modules m(s, k);
  const int64_t key = Addressed(s, args, m.Base(), k);
  const bool done =
      m.vendors ? m.vendors->SetInactive(key, inactive) : m.clients->SetInactive(key, inactive);
  if (!done) throw Refused();
  std::printf("%s %lld is %s.\n", GroupOf(k), static_cast<long long>(key),
              inactive ? "inactive" : "active");
  return 0;
}

// The whole file is read into memory before the company is opened, then handed to ImportNames.
// Each problem it reports is shown and nothing counts as imported. Otherwise the three counts are
// printed.
int ImportNamesCommand(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("FILE", 1, 1);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli import names FILE\n"
        "FILE is comma-separated with a header row naming the columns (any order):\n"
        "type,number,name,address (or address1..address4),contact,phone,email,ap-account,\n"
        "terms,1099-box,indiv-corp,tax-id,receivable-account,default-account,inactive.\n"
        "type is vendor, client or other; a client's receivable accounts are separated by ';'.\n"
        "The whole file is checked first; any problem is reported with its line number and\n"
        "nothing is stored.\n%s",
        args.Help().c_str());
    return 0;
  }
  // A file may add every kind of name: it needs the rights of all three windows.
  for (Kind k : {Kind::Vendor, Kind::Client, Kind::Other}) s.RequireAccess(LabelOf(k));
  const std::string path = args.Positionals().front();
  // Binary mode hands the bytes to the importer without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Cannot read the file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  s.OpenCompany();
  const names::NamesImportResult r = names::ImportNames(s.Services(), text.str());
  if (!r.problems.empty()) {
    for (const auto& p : r.problems) s.GetPrompts().Error(p.Text());
    throw Refused();
  }
  std::printf("Imported %zu vendors, %zu clients and %zu other names.\n", r.vendors, r.clients,
              r.others);
  return 0;
}

}  // namespace

// std::bind fixes the Kind, and for SetInactive the inactive flag, so each entry takes only the
// session and the arguments. The same handlers then serve all three groups.
void RegisterNameCommands(CommandTable& table) {
  using std::placeholders::_1;
  using std::placeholders::_2;
  for (Kind k : {Kind::Vendor, Kind::Client, Kind::Other}) {
    const std::string g = GroupOf(k);
    const std::string what = k == Kind::Vendor   ? "a vendor"
                             : k == Kind::Client ? "a client"
                                                 : "an other name (payee or payer)";
    table.Add({g, "add", "add " + what, std::bind(Add, k, _1, _2)});
    table.Add({g, "edit", "change " + what, std::bind(Edit, k, _1, _2)});
    table.Add({g, "show", "show " + what, std::bind(Show, k, _1, _2)});
    table.Add({g, "list", "list the " + g + "s with their balances", std::bind(List, k, _1, _2)});
    table.Add({g, "delete", "delete " + what + " without activity", std::bind(Delete, k, _1, _2)});
    // Other names get no deactivate or activate, so SetInactive is only ever bound for vendors and
    // clients.
    if (k != Kind::Other) {
      table.Add({g, "deactivate", "make " + what + " inactive (balance zero)",
                 std::bind(SetInactive, k, true, _1, _2)});
      table.Add({g, "activate", "make " + what + " active again",
                 std::bind(SetInactive, k, false, _1, _2)});
    }
  }
  table.Add({"import", "names", "add the vendors, clients and other names of a file",
             ImportNamesCommand});
}

}  // namespace mb::cli
