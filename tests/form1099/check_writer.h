// Writes checks to vendors through the posting engine, bound the way the check screen binds
// it: the bank credited in the header, each line's account debited, the vendor as the name
// of every row, class jeAPCHECK (or the class given: a voided check is jeVOIDCHECK with
// amount 0).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "company/company_services.h"
#include "journal/posting.h"
#include "journal/src_jrnl.h"
#include "store/mem_table.h"

namespace mb::test {

class CheckWriter {
 public:
  explicit CheckWriter(company::CompanyServices& services) : engine_(services) {
    header_.AddField("hThisTransaction", store::FieldType::Integer);
    header_.AddField("DateOfTransaction", store::FieldType::Date);
    header_.AddField("Reference", store::FieldType::Text, 15);
    header_.AddField("hName", store::FieldType::Integer);
    header_.AddField("hBank", store::FieldType::Integer);
    header_.AddField("Amount", store::FieldType::Money);
    header_.AddField("Memo", store::FieldType::Memo);
    lines_.AddField("hAccount", store::FieldType::Integer);
    lines_.AddField("Amount", store::FieldType::Money);
    lines_.AddField("Description", store::FieldType::Text, 50);
    lines_.AddField("hThisEntry", store::FieldType::Integer);
    lines_.AddField("hSourceEntry", store::FieldType::Integer);
    lines_.AddField("hSourceTransaction", store::FieldType::Integer);
    header_.Open();
    lines_.Open();
    engine_.OpenJournal();
    journal::BindCommonFields(engine_, header_, lines_);
    engine_.LinkingFields.hSourceEntry = "hSourceEntry";
    engine_.LinkingFields.hSourceTransaction = "hSourceTransaction";
    engine_.ControlFields.AccountNumber = "hBank";
    engine_.ControlFields.AccountNumberType = journal::TisDBCR::isCredit;
    engine_.DetailFields.AccountNumber = "hAccount";
  }

  // A check of `amount` to the vendor from the bank, debiting `payables`; its handle.
  int64_t Write(int64_t vendor, int64_t bank, int64_t payables, Date date,
                const std::string& amount,
                journal::TJrnlEnum jrnlClass = journal::TJrnlEnum::jeAPCHECK) {
    const Money m = *Money::Parse(amount);
    engine_.ControlFields.SetJournalClass(jrnlClass);
    engine_.AllowZeroAmount = m.IsZero();
    engine_.NewTransaction();
    header_.EmptyTable();
    lines_.EmptyTable();
    lines_.Append();
    lines_.FieldByName("hAccount").Set(Value(payables));
    lines_.FieldByName("Amount").Set(Value(m));
    lines_.FieldByName("Description").Set(Value("payment"));
    lines_.Post();
    header_.Append();
    header_.FieldByName("hThisTransaction").Set(Value(int64_t{0}));
    header_.FieldByName("DateOfTransaction").Set(Value(date));
    header_.FieldByName("Reference").Set(Value(std::to_string(++number_)));
    header_.FieldByName("hName").Set(Value(vendor));
    header_.FieldByName("hBank").Set(Value(bank));
    header_.FieldByName("Amount").Set(Value(m));
    header_.FieldByName("Memo").Set(Value(std::string("check")));
    header_.Post();
    EXPECT_TRUE(engine_.SaveTransaction());
    header_.First();
    return header_.FieldByName("hThisTransaction").AsInteger();
  }

 private:
  journal::TqxSrcJrnl engine_;
  store::MemTable header_{"Control"};
  store::MemTable lines_{"Detail"};
  int number_ = 5000;
};

}  // namespace mb::test
