// A small entry module on the base, shaped like the check screen's: the bank in the header
// (credited), expense lines, the account's name computed in each line. The tests of the base
// drive it as a screen would.
#pragma once

#include "journal/entry/dm_ancestor.h"
#include "store/mem_table.h"

namespace mb::test {

// A journal entry module built on TdmAncestor. It maps its header and lines tables into the source
// journal's field names and records each callback the base makes, so tests can count and inspect
// those calls.
class TdmTestChecks : public journal::TdmAncestor {
 public:
  explicit TdmTestChecks(company::CompanyServices& services) : TdmAncestor(services) {
    using store::FieldType;
    header.AddField("hThisTransaction", FieldType::Integer);
    header.AddField("DateOfTransaction", FieldType::Date);
    header.AddField("Reference", FieldType::Text, 15);
    header.AddField("hName", FieldType::Integer);
    header.AddField("hBank", FieldType::Integer);
    header.AddField("Amount", FieldType::Money);
    header.AddField("Memo", FieldType::Memo);
    lines.AddField("hAccount", FieldType::Integer);
    lines.AddField("Amount", FieldType::Money);
    lines.AddField("Description", FieldType::Text, 50);
    lines.AddField("hThisEntry", FieldType::Integer);
    lines.AddField("hSourceEntry", FieldType::Integer);
    lines.AddField("hSourceTransaction", FieldType::Integer);
    // AccountName is stored nowhere; OnCalcFields below fills it on each line from hAccount
    // through AccountNames().
    lines.AddCalculatedField({"AccountName", FieldType::Text, 80});

    auto& e = SrcJrnl();
    e.DataSets.Control = &header;
    e.DataSets.Detail = &lines;
    e.ControlFields.AccountNumber = "hBank";
    // The header's bank account is booked on the credit side of the transaction.
    e.ControlFields.AccountNumberType = journal::TisDBCR::isCredit;
    e.ControlFields.hName = "hName";
    e.ControlFields.Amount = "Amount";
    e.ControlFields.DateOfTransaction = "DateOfTransaction";
    e.ControlFields.Memo = "Memo";
    e.ControlFields.Reference = "Reference";
    e.ControlFields.SetJournalClass(journal::TJrnlEnum::jeCDCHECK);
    e.DetailFields.AccountNumber = "hAccount";
    e.DetailFields.Amount = "Amount";
    e.DetailFields.Description = "Description";
    e.LinkingFields.hThisEntry = "hThisEntry";
    e.LinkingFields.hThisTransaction = "hThisTransaction";
    e.LinkingFields.hSourceEntry = "hSourceEntry";
    e.LinkingFields.hSourceTransaction = "hSourceTransaction";
    e.SetAllowAddNew(true);
    // Keeps the handle the base reports after a save, so a test can read back the transaction
    // written.
    e.AfterSaveTransaction = [this](int64_t h) { lastSaved = h; };

    AccountNames().Initialize(lines, "AccountName", "hAccount");
    lines.OnCalcFields = [this](store::Dataset&) { AccountNames().UpdateDisplay(); };
    header.FieldByName("DateOfTransaction").OnChange = [this](store::Field& f) {
      // Only interactive edits are validated; a date set while not Interactive leaves dateAccepted
      // at its last value.
      if (Interactive) dateAccepted = ValidateTransactionDate(f);
    };
    // Picking a positive account on a line fills that line's Amount with the remainder against the
    // header amount; a zero or negative handle, or a non-interactive change, leaves Amount alone.
    lines.FieldByName("hAccount").OnChange = [this](store::Field& f) {
      if (Interactive && f.AsInteger() > 0)
        FillRemainder(lines.FieldByName("Amount"), HeaderAmount());
    };
    // New header records start with transaction handle 0, the default date, no name and a default
    // Money() amount.
    header.OnNewRecord = [this](store::Dataset& d) {
      d.FieldByName("hThisTransaction").Set(Value(int64_t{0}));
      d.FieldByName("DateOfTransaction").Set(Value(DefaultDate()));
      d.FieldByName("hName").Set(Value(int64_t{0}));
      d.FieldByName("Amount").Set(Value(Money()));
    };
    lines.OnNewRecord = [](store::Dataset& d) {
      d.FieldByName("hThisEntry").Set(Value(int64_t{0}));
      d.FieldByName("Amount").Set(Value(Money()));
    };
    header.Open();
    lines.Open();
  }

  // Counts each call and records whether the base saw an existing transaction; clearing allowSave
  // lets a test refuse the save.
  bool CanSave(bool isExisting) override {
    ++canSaveAsked;
    lastIsExisting = isExisting;
    return allowSave;
  }
  void AbandonUnmodified() override { ++abandoned; }

  // Header values as the user types them.
  void SetHeader(const std::string& field, const Value& v) {
    // Edit is called only when the header is not already in edit, so several fields land in the
    // same pending edit.
    if (!header.Editing()) header.Edit();
    header.FieldByName(field).Set(v);
  }
  // A line as the user enters it: the account (which fills the remainder), then the amount.
  void AddLine(int64_t account, const std::string& amount = {}) {
    // Posts any pending header edit before the line is appended.
    header.CheckBrowseMode();
    lines.Append();
    lines.FieldByName("hAccount").Set(Value(account));
    // With no amount given, the line keeps the remainder that the hAccount change filled in.
    if (!amount.empty()) {
      if (!lines.Editing()) lines.Edit();
      lines.FieldByName("Amount").SetText(amount);
    }
    // Posts the line so the next AddLine or save sees it.
    lines.CheckBrowseMode();
  }

  store::MemTable header{"Control"};
  store::MemTable lines{"Detail"};
  int canSaveAsked = 0;
  bool lastIsExisting = false;
  bool allowSave = true;
  int abandoned = 0;
  bool dateAccepted = true;
  int64_t lastSaved = 0;
};

}  // namespace mb::test
