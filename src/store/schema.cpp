/*
 * Defines the books' tables once as static TableDef values, answers lookups on them, creates a
 * named table on demand, and rebuilds the monthly account totals from the journal. The private
 * Make functions build the definitions from short field and index helpers. SysInfo and
 * CompanyTables cache the result on the first call, and NewCompanyTables, FindTable and
 * CreateTableIfNeeded hand out pointers or references into that cache. PeriodTotalsOfJournal reads
 * the journal in one pass and sums per account and month in memory; RefillPeriodBalances replaces
 * the period balance table's contents with those sums.
 */
#include "store/schema.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/errors.h"
#include "core/format.h"
#include "core/money.h"
#include "store/statement.h"

namespace mb::schema {

namespace {

using store::FieldDef;
using store::FieldType;
using store::IndexDef;
using store::TableDef;

// One-line field makers: each pairs a name with a FieldType, and only T takes a width; the others
// leave size and required at their defaults.
FieldDef I(const char* n) { return {n, FieldType::Integer}; }
FieldDef A(const char* n) { return {n, FieldType::AutoInc}; }
FieldDef M(const char* n) { return {n, FieldType::Money}; }
FieldDef D(const char* n) { return {n, FieldType::Date}; }
FieldDef DT(const char* n) { return {n, FieldType::DateTime}; }
FieldDef B(const char* n) { return {n, FieldType::Boolean}; }
FieldDef T(const char* n, int w) { return {n, FieldType::Text, w}; }
FieldDef Memo(const char* n) { return {n, FieldType::Memo}; }

// An unnamed index on one field, marked primary and unique; nocase makes its text comparisons
// ignore case.
IndexDef Primary(const char* field, bool nocase = false) {
  return {"", {field}, true, true, nocase};
}
// A named, non-primary index over the fields in the order given; unique and nocase default to off.
IndexDef Idx(std::string name, std::vector<std::string> fields, bool unique = false,
             bool nocase = false) {
  return {std::move(name), std::move(fields), false, unique, nocase};
}

// The company information table: an auto-increment key, text fields each with its own width,
// integers, booleans and dates, with a primary key and an index on the company name.
TableDef MakeSysInfo() {
  return {std::string(kSysInfo),
          {A("Pkey_Company"),
           T("Company Name", 45),
           T("Address", 35),
           T("City", 35),
           T("State", 2),
           T("Country", 35),
           T("Zip", 10),
           T("Phone Number", 10),
           T("Fax Number", 10),
           T("Email", 45),
           T("Web Address", 45),
           T("Contact Name", 45),
           T("Federal ID Number", 9),
           T("State ID Number", 20),
           I("Fiscal Year Start Month"),
           D("Books Closed Date"),
           I("CurrentAssets"),
           I("FixedAssets"),
           I("OtherAssets"),
           I("CurrentLiabilities"),
           I("LongLiabilities"),
           I("NetAsset"),
           I("Income"),
           I("Expense"),
           I("NetAssetClsAccnt"),
           I("Fund Size"),
           T("Cost Center 1 Name", 20),
           I("Cost Center 1 Size"),
           T("Cost Center 2 Name", 20),
           I("Cost Center 2 Size"),
           T("Cost Center 3 Name", 20),
           I("Cost Center 3 Size"),
           I("Object Code Size"),
           I("Sub Account Size"),
           B("RecoveryFlag"),
           T("Contact Position", 45),
           B("LockChanges"),
           B("LockOpeningBalances"),
           T("SubDirectory", 8),
           I("UndepositedFunds"),
           I("DueToDueFrom"),
           DT("DateLastBooksClosed")},
          {Primary("Pkey_Company"), Idx("CompanyNameIdx", {"Company Name"})}};
}

// Builds each per-company table in a fixed order, which CompanyTables and NewCompanyTables keep.
std::vector<TableDef> MakeCompanyTables() {
  std::vector<TableDef> t;
  // Both fields are required, and the text key matches without case, so keys that differ only in
  // case count as one key.
  t.push_back({std::string(kHKeys),
               {{"HKEY", FieldType::Text, 30, true}, {"Value", FieldType::Integer, 0, true}},
               {Primary("HKEY", true)}});
  t.push_back({std::string(kRefStore), {T("Key", 20), I("Value")}, {Primary("Key")}});
  t.push_back(
      {std::string(kSegments),
       {A("PKey_Segment"), I("FKey_Parent"), I("Segment"), I("SegmentNumber"), B("SystemAccount"),
        T("Name", 30), T("Short Name", 15), B("Supress Detail Printing"), B("FASB-117 Account"),
        I("Controls Journal"), I("Last Ref Num Used"), I("Allocate Salaries"),
        B("Exclude From Allocations"), B("IsControlJournal")},
       {Primary("PKey_Segment"), Idx("SegmentIdx", {"Segment"}),
        Idx("FKey_ParentIdx", {"FKey_Parent"})}});
  // No primary key here: several rows may share an hSegment, found through its non-unique index.
  t.push_back({std::string(kReceivableType),
               {I("hSegment"), I("hReceivableType")},
               {Idx("hSegment", {"hSegment"})}});
  // Account numbers are unique regardless of case, and FundObjectIdx serves searches by fund and
  // object code together.
  t.push_back(
      {std::string(kCoa),
       {I("KAccountNumber"), T("AccountNumber", 36), I("Fund"), I("Cost Center 1"),
        I("Cost Center 2"), I("Cost Center 3"), I("Object Code"), I("Sub Account"),
        T("Account Name", 125), T("Short Name", 10), I("HAccountClass"), M("Beginning Balance"),
        B("Exclude Allocations"), B("SuppressDetPrt"), B("IsInActive"), T("LUAccountName", 50)},
       {Primary("KAccountNumber"), Idx("AccountNumberIdx", {"AccountNumber"}, true, true),
        Idx("FundObjectIdx", {"Fund", "Object Code"})}});
  {
    // Pkey_Journal is declared Integer rather than AutoInc, unlike the SysInfo key.
    TableDef j{std::string(kJournal),
               {I("Pkey_Journal"), I("Key_Transaction"), M("Amount"), I("FKey_AccountNumber_Debit"),
                I("FKey_AccountNumber_Credit"), D("DateOfTransaction"), D("DateOriginallyPosted"),
                D("DateLastModified"), I("FKey_UserId_PostedBy"), I("FKey_UserId_ModifiedBy"),
                T("Reference", 15), T("Description", 50), I("Fkey_Name"), I("Hkey_JournalClass"),
                I("Fkey_Journal"), I("FKey_Trans")},
               {Primary("Pkey_Journal")}};
    // Every field is an order a cursor may ask for, named after the field as the books name
    // it; only the orders the program's statements search by are built as indexes, the rest
    // are read sorted. Each built index carries the columns its statements read after the
    // key, so those statements are answered from the index alone:
    // - the account indexes carry the date and amount (a ledger, the report passes, the
    //   "is the account used" tests);
    // - the date index carries both accounts and the amount (the report passes over the
    //   days that the period balances do not cover whole);
    // - the class index carries the handle, date and reference (a register's list);
    // - the back-link index carries the class and the handle (fund balancing, payments).
    const auto index = [](const char* name, std::vector<std::string> fields) {
      // Every journal index made through this lambda is non-unique and case-sensitive.
      return Idx(name, std::move(fields));
    };
    const auto orderOnly = [](const char* name, const char* field) {
      IndexDef i = Idx(name, {field});
      i.orderOnly = true;
      return i;
    };
    j.indexes.push_back(index("Key_Transaction", {"Key_Transaction"}));
    j.indexes.push_back(orderOnly("Amount", "Amount"));
    j.indexes.push_back(index("FKey_AccountNumber_Debit",
                              {"FKey_AccountNumber_Debit", "DateOfTransaction", "Amount"}));
    j.indexes.push_back(index("FKey_AccountNumber_Credit",
                              {"FKey_AccountNumber_Credit", "DateOfTransaction", "Amount"}));
    j.indexes.push_back(index("DateOfTransaction", {"DateOfTransaction", "FKey_AccountNumber_Debit",
                                                    "FKey_AccountNumber_Credit", "Amount"}));
    j.indexes.push_back(orderOnly("DateOriginallyPosted", "DateOriginallyPosted"));
    j.indexes.push_back(orderOnly("DateLastModified", "DateLastModified"));
    j.indexes.push_back(orderOnly("FKey_UserId_PostedBy", "FKey_UserId_PostedBy"));
    j.indexes.push_back(orderOnly("FKey_UserId_ModifiedBy", "FKey_UserId_ModifiedBy"));
    // The field list uses the field's own spelling, Fkey_Name, while the index name is written
    // FKey_Name.
    j.indexes.push_back(index("FKey_Name", {"Fkey_Name"}));
    j.indexes.push_back(index(kJournalClassIdx.data(), {"Hkey_JournalClass", "Key_Transaction",
                                                        "DateOfTransaction", "Reference"}));
    j.indexes.push_back(orderOnly("FKey_Journal", "Fkey_Journal"));
    j.indexes.push_back(
        index(kJournalBackLinkIdx.data(), {"FKey_Trans", "Hkey_JournalClass", "Key_Transaction"}));
    // References are indexed without regard to case and may repeat.
    j.indexes.push_back(Idx("ReferenceIdx", {"Reference"}, false, true));
    t.push_back(std::move(j));
  }
  // Debit and credit totals of every account and month, kept by the posting engine with the
  // journal rows (see PeriodTotalsOfJournal).
  t.push_back({std::string(kPeriodBalance),
               {I("FKey_AccountNumber"), I("Month"), M("Debit"), M("Credit"), I("DebitRows"),
                I("CreditRows")},
               {Idx("AccountMonth", {"FKey_AccountNumber", "Month"}, true)}});
  // Each side of a transaction has its own cleared flag and date.
  t.push_back({std::string(kTransInfo),
               {I("hThisTransaction"), Memo("Memo"), DT("DebitDateCleared"), B("DebitIsCleared"),
                DT("CreditDateCleared"), B("CreditIsCleared")},
               {Primary("hThisTransaction")}});
  t.push_back({std::string(kCheckInfo),
               {I("hTransaction"), Memo("AddressChange"), B("Cleared")},
               {Primary("hTransaction")}});
  t.push_back({std::string(kGenJrnlInfo),
               {I("hTransaction"), B("Reversing"), B("Recurring")},
               {Primary("hTransaction")}});
  t.push_back(
      {std::string(kRecurring), {I("hTransaction"), D("DateLastRun")}, {Primary("hTransaction")}});
  t.push_back({std::string(kBillInfo),
               {I("hThisTransaction"), D("DateDue"), Memo("Memo"), I("hTerms")},
               {Primary("hThisTransaction")}});
  t.push_back({std::string(kRevenueInfo),
               {I("hThisTransaction"), D("DateDue"), Memo("Memo"), I("hTerms")},
               {Primary("hThisTransaction")}});
  t.push_back({std::string(kArPaymentInfo),
               {I("hThisTransaction"), Memo("Memo")},
               {Primary("hThisTransaction")}});
  // Defined here but left out of NewCompanyTables; FindTable and CreateTableIfNeeded still know
  // it.
  t.push_back(
      {std::string(kInTransit),
       {I("hInTransit"), I("hInTransitType"), I("hAccount"), T("Reference", 15), T("PayeeName", 25),
        D("DateOfTransaction"), M("Amount"), B("IsInClearing"), D("DateCleared")},
       {Primary("hInTransit")}});
  t.push_back({std::string(kName),
               {I("Pkey_Names"), T("Name", 100), T("Number", 12), I("Fkey_NameType"),
                T("EMail", 25), T("WebAddress", 25), T("Country", 20), Memo("Address"),
                T("Contact", 45), T("Telephone", 20), T("Fax", 20), I("DefaultAccount")},
               {Primary("Pkey_Names"), Idx("NNameIndx", {"Name"})}});
  t.push_back({std::string(kVendor),
               {I("Fkey_Names"), I("FKey_AccountNumber_AP"), B("Print_1099"), T("State_Tax_ID", 11),
                T("IndivCorp", 1), Memo("Memo"), I("VendorTerms"), B("Inactive"),
                T("BoxNo_1099", 2), T("Fed_Tax_ID", 9), M("OpeningBalance"), T("CheckMemo", 75)},
               {Primary("Fkey_Names")}});
  t.push_back({std::string(kReceivable),
               {I("Fkey_Names"), I("FKey_AccountNumber_Reg"), I("FKey_AccountNumber_Med"),
                I("FKey_AccountNumber_Cust"), I("FKey_AccountNumber_Edu"), M("OpeningBalance_Reg"),
                M("OpeningBalance_Med"), M("OpeningBalance_Cust"), M("OpeningBalance_Edu"),
                Memo("Notes"), I("CustomerTerms"), B("Inactive"), Memo("BillToAddress"),
                B("IsCustomerTaxable"), I("ResaleNumber"), M("CreditLimit"), T("CustomerType", 20)},
               {Primary("Fkey_Names")}});
  t.push_back({std::string(kTerms),
               {I("Pkey_ID"), T("TermType", 6), I("DaysToNet")},
               {Primary("Pkey_ID")}});
  // No primary key: the two-character text Pkey_ID is kept unique by a plain unique index.
  t.push_back({std::string(k1099),
               {T("BoxDesc", 40), T("Pkey_ID", 2)},
               {Idx("Pkey_ID", {"Pkey_ID"}, true)}});
  // AccountYear is not unique, so an account may hold more than one budget row for a year.
  t.push_back({std::string(kBudgets),
               {I("hAccountNumber"), I("Year"), M("Total"), M("Jan"), M("Feb"), M("Mar"), M("Apr"),
                M("May"), M("Jun"), M("Jul"), M("Aug"), M("Sep"), M("Oct"), M("Nov"), M("Dec"),
                I("DBCRAdjust")},
               {Idx("AccountYear", {"hAccountNumber", "Year"})}});
  t.push_back({std::string(kPreAllocHeader),
               {I("hSet"), T("SetName", 30)},
               {Primary("hSet"), Idx("SetName", {"SetName"})}});
  // Percentage is stored as Bcd rather than as Money or Float.
  t.push_back({std::string(kPreAllocDist),
               {I("hSet"), I("hLine"), I("hAccount"), {"Percentage", FieldType::Bcd}},
               {Idx("hSet", {"hSet"})}});
  t.push_back({std::string(kExclusionList), {I("hSet"), I("hSegment")}, {}});
  t.push_back({std::string(kSetList),
               {T("SetName", 30),
                T("SetDesc", 100),
                DT("LastUpdate"),
                {"TreeData", FieldType::Blob},
                I("ReportType")},
               {Idx("SetName", {"SetName"})}});
  t.push_back({std::string(kSetManager),
               {I("hIndex"), T("SetName", 20), Memo("TextInfo")},
               {Idx("hIndex", {"hIndex"})}});
  t.push_back({std::string(kToDo),
               {I("hToDo"), T("Priority", 2), T("Init", 5), D("DateToDo"), T("Desc", 40)},
               {Primary("hToDo")}});
  // The step name is the primary key, so each upgrade step can be recorded once.
  t.push_back({std::string(kUpgradeLog),
               {T("Step", 40), T("Version", 20), DT("Applied")},
               {Primary("Step")}});
  return t;
}

}  // namespace

// Built on the first call and kept for the program's life; C++ initializes a function-local static
// once even with concurrent callers, so the returned reference stays valid.
const store::TableDef& SysInfo() {
  static const TableDef def = MakeSysInfo();
  return def;
}

// The same once-only caching as SysInfo, for the whole vector.
const std::vector<store::TableDef>& CompanyTables() {
  static const std::vector<TableDef> tables = MakeCompanyTables();
  return tables;
}

// Every company table except the in-transit one, as pointers into the static vector, which is
// never changed after it is built.
std::vector<const store::TableDef*> NewCompanyTables() {
  std::vector<const TableDef*> out;
  for (const auto& t : CompanyTables())
    if (!EqualsNoCase(t.name, kInTransit)) out.push_back(&t);
  return out;
}

// The name is reduced by Database::BaseTableName first, then compared without case against SysInfo
// and each company table; nullptr when nothing matches.
const store::TableDef* FindTable(std::string_view name) {
  const std::string base = store::Database::BaseTableName(name);
  if (EqualsNoCase(base, kSysInfo)) return &SysInfo();
  for (const auto& t : CompanyTables())
    if (EqualsNoCase(t.name, base)) return &t;
  return nullptr;
}

// The checks run in order: a blank name, then a missing or closed database, then a name FindTable
// does not know, each throwing; otherwise the database's own CreateTableIfNeeded result is
// returned.
bool CreateTableIfNeeded(store::Database* db, std::string_view name) {
  if (Trim(name).empty())
    throw Error("You have not assigned the table name in a CreateTableIfNeeded");
  if (db == nullptr || !db->IsOpen())
    throw Error("You have not assigned the database name in a module containing " +
                std::string(name));
  const TableDef* def = FindTable(name);
  if (!def) throw Error(Sprintf("Table %s is not one of the books' tables", std::string(name)));
  return db->CreateTableIfNeeded(*def);
}

// Returns an empty list when the journal table does not exist. Rows whose amount is zero, or that
// touch the printed account on either side, are skipped whole.
std::vector<PeriodTotal> PeriodTotalsOfJournal(store::Database& db, int64_t printed) {
  std::vector<PeriodTotal> out;
  if (!db.TableExists(kJournal)) return out;
  // One pass in the file's order (the covering date index), summed in memory: a GROUP BY
  // over both sides sorts every row twice.
  std::unordered_map<int64_t, std::unordered_map<int64_t, size_t>> at;  // account, month
  // at maps account, then month, to an index in out, so each pair gets one total: the first row
  // debiting account 12 in 202403 adds out[0], and a later row with the same pair returns out[0]
  // again. The returned reference is used before the next slot call, since push_back may move
  // out's elements.
  const auto slot = [&](int64_t account, int64_t month) -> PeriodTotal& {
    auto [it, added] = at[account].try_emplace(month, out.size());
    if (added) out.push_back(PeriodTotal{account, month});
    return out[it->second];
  };
  store::Statement s(db,
                     "SELECT \"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", "
                     "\"Amount\", \"DateOfTransaction\" FROM \"qxJournal_V1\"");
  while (s.Step()) {
    // Amount is read with ColumnInt, so the sums stay in the stored integer units.
    const int64_t debit = s.ColumnInt(0), credit = s.ColumnInt(1), amount = s.ColumnInt(2);
    if (amount == 0 || debit == printed || credit == printed) continue;
    // Read as the report passes read it, whatever form an older file stores it in.
    const Date date = s.Column(3, store::FieldType::Date).AsDate();
    // March 15, 2024 becomes 202403; an empty date goes under month 0.
    const int64_t month = date.IsEmpty() ? 0 : date.Year() * 100 + date.Month();
    // A sum that would overflow 64 bits stops with a StoreError instead of wrapping.
    const auto add = [](int64_t& sum, int64_t amount) {
      if (__builtin_add_overflow(sum, amount, &sum)) throw store::StoreError("integer overflow");
    };
    // An account key of zero or less adds nothing on that side, and a row with both keys set
    // counts once for each account.
    if (debit > 0) {
      PeriodTotal& t = slot(debit, month);
      add(t.debit, amount);
      ++t.debitRows;
    }
    if (credit > 0) {
      PeriodTotal& t = slot(credit, month);
      add(t.credit, amount);
      ++t.creditRows;
    }
  }
  // Until here out is in first-seen order; the result comes sorted by account, then month.
  std::sort(out.begin(), out.end(), [](const PeriodTotal& x, const PeriodTotal& y) {
    return x.account != y.account ? x.account < y.account : x.month < y.month;
  });
  return out;
}

// Creates the table if needed and empties it, then inserts one row per total from
// PeriodTotalsOfJournal, reusing a single prepared insert.
void RefillPeriodBalances(store::Database& db, int64_t printed) {
  CreateTableIfNeeded(&db, kPeriodBalance);
  db.Execute("DELETE FROM \"JournalPeriodBalance\"");
  store::Statement ins(db,
                       "INSERT INTO \"JournalPeriodBalance\" (\"FKey_AccountNumber\", \"Month\", "
                       "\"Debit\", \"Credit\", \"DebitRows\", \"CreditRows\") VALUES (?1, ?2, ?3, "
                       "?4, ?5, ?6)");
  for (const PeriodTotal& t : PeriodTotalsOfJournal(db, printed)) {
    // Reset lets the statement run again with the next row's bindings.
    ins.Reset();
    ins.Bind(1, Value(t.account));
    ins.Bind(2, Value(t.month));
    // The sums are raw money integers, turned back into Money values for binding.
    ins.Bind(3, Value(Money::FromRaw(t.debit)));
    ins.Bind(4, Value(Money::FromRaw(t.credit)));
    ins.Bind(5, Value(t.debitRows));
    ins.Bind(6, Value(t.creditRows));
    ins.Run();
  }
}

}  // namespace mb::schema
