// The books fixture with a posting engine bound the way the entry modules bind it: a check
// module (control account in the header, credited) or a journal-entry module (one-sided
// lines, the control account bound to the line's debit field).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/posting.h"
#include "journal/src_jrnl.h"
#include "store/mem_table.h"
#include "support/books_fixture.h"

namespace mb::test {

// One line to add. amount is parsed with Money::Parse in AddLine, and description goes to the
// line's Description field.
struct LineSpec {
  int64_t account = 0;
  std::string amount;  // money text; for journal entries signed (negative = credit)
  std::string description;
};

// An engine bound to two in-memory tables. header_ holds the single control row and lines_ holds
// one row per line; the engine reads and writes both through the field names bound here.
class EngineFixture : public BooksFixture {
 public:
  enum class Shape { Check, JournalEntry };

  // engine_ is declared before header_ and lines_ and so is built first. All three exist before
  // this body runs.
  explicit EngineFixture(Shape shape = Shape::Check) : engine_(Services()) {
    // Fields must be added before Open.
    header_.AddField("hThisTransaction", store::FieldType::Integer);
    header_.AddField("DateOfTransaction", store::FieldType::Date);
    header_.AddField("Reference", store::FieldType::Text, 15);
    header_.AddField("hName", store::FieldType::Integer);
    header_.AddField("hBank", store::FieldType::Integer);
    header_.AddField("Amount", store::FieldType::Money);
    header_.AddField("Memo", store::FieldType::Memo);
    lines_.AddField("hAccount", store::FieldType::Integer);
    lines_.AddField("hDebit", store::FieldType::Integer);
    lines_.AddField("hCredit", store::FieldType::Integer);
    lines_.AddField("Amount", store::FieldType::Money);
    lines_.AddField("Description", store::FieldType::Text, 50);
    lines_.AddField("hThisEntry", store::FieldType::Integer);
    lines_.AddField("hSourceEntry", store::FieldType::Integer);
    lines_.AddField("hSourceTransaction", store::FieldType::Integer);
    header_.Open();
    lines_.Open();
    engine_.OpenJournal();
    // The clock is fixed to 2026-06-15, so default dates and date limits do not depend on the real
    // day.
    engine_.SetClock([] { return Date::Ymd(2026, 6, 15); });
    journal::BindCommonFields(engine_, header_, lines_);
    engine_.LinkingFields.hSourceEntry = "hSourceEntry";
    engine_.LinkingFields.hSourceTransaction = "hSourceTransaction";
    // Shape is set last, after the common fields are bound.
    SetShape(shape);
  }

  // Check binds the credited control account to hBank and each line to hAccount. JournalEntry
  // binds the debited control to hDebit and each line to hCredit, and adds a test that the debits
  // equal the credits.
  void SetShape(Shape shape) {
    auto& e = engine_;
    if (shape == Shape::Check) {
      e.ControlFields.AccountNumber = "hBank";
      e.ControlFields.AccountNumberType = journal::TisDBCR::isCredit;
      e.DetailFields.AccountNumber = "hAccount";
      e.ControlFields.SetJournalClass(journal::TJrnlEnum::jeCDCHECK);
    } else {
      e.ControlFields.AccountNumber = "hDebit";
      e.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
      e.DetailFields.AccountNumber = "hCredit";
      e.ControlFields.SetJournalClass(journal::TJrnlEnum::jeGENJRNL);
      // The journal-entry module's own test: debits equal credits.
      e.OnOutOfBalanceTest = [this](journal::TOutOfBalanceMsg& msg) {
        Money net;
        lines_.First();
        while (!lines_.Eof()) {
          const Money a = lines_.FieldByName("Amount").AsMoney();
          net += lines_.FieldByName("hDebit").AsInteger() != 0 ? a : -a;
          lines_.Next();
        }
        msg.InBalance = net.IsZero();
      };
    }
    // AddLine reads shape_ to decide how a line is split.
    shape_ = shape;
  }

  // Fills the datasets with a new transaction (the engine adding).
  void Fill(Date date, const std::string& reference, int64_t bank,
            const std::vector<LineSpec>& lines, const std::string& headerAmount = {}) {
    // The lines are filled before the header so the header amount can be their total.
    engine_.NewTransaction();
    header_.EmptyTable();
    lines_.EmptyTable();
    Money total;
    for (const auto& l : lines) AddLine(l, total);
    header_.Append();
    // Handle 0 marks a new transaction. After a save, HeaderHandle reads the handle from this
    // field.
    header_.FieldByName("hThisTransaction").Set(Value(int64_t{0}));
    header_.FieldByName("DateOfTransaction").Set(Value(date));
    header_.FieldByName("Reference").Set(Value(reference));
    header_.FieldByName("hName").Set(Value(int64_t{0}));
    header_.FieldByName("hBank").Set(Value(bank));
    // The header amount is the total of the lines unless the caller gives it as text. In the
    // JournalEntry shape the total adds absolute values, so lines of 50.00 and -50.00 give 100.00.
    header_.FieldByName("Amount").Set(
        Value(headerAmount.empty() ? total : *Money::Parse(headerAmount)));
    header_.FieldByName("Memo").Set(Value("Memo of " + reference));
    header_.Post();
  }

  // In the Check shape the amount keeps its sign. In the JournalEntry shape a negative amount puts
  // the account in hCredit, a positive one in hDebit, and stores the absolute amount; "-50.00"
  // gives hCredit = account, hDebit = 0 and 50.00.
  void AddLine(const LineSpec& l, Money& total) {
    const Money amount = *Money::Parse(l.amount);
    lines_.Append();
    if (shape_ == Shape::Check) {
      lines_.FieldByName("hAccount").Set(Value(l.account));
      lines_.FieldByName("Amount").Set(Value(amount));
      total += amount;
    } else {
      lines_.FieldByName("hDebit").Set(Value(amount.IsNegative() ? int64_t{0} : l.account));
      lines_.FieldByName("hCredit").Set(Value(amount.IsNegative() ? l.account : int64_t{0}));
      lines_.FieldByName("Amount").Set(Value(amount.Abs()));
      total += amount.Abs();
    }
    lines_.FieldByName("Description").Set(Value(l.description));
    lines_.Post();
  }

  // Fills and saves; the new handle, or 0 when the engine refused.
  int64_t Save(Date date, const std::string& reference, int64_t bank,
               const std::vector<LineSpec>& lines) {
    // Returns 0 when SaveTransaction refuses; otherwise the handle the engine wrote into the
    // header.
    Fill(date, reference, bank, lines);
    if (!engine_.SaveTransaction()) return 0;
    return HeaderHandle();
  }

  // Moves the header cursor to its first row.
  int64_t HeaderHandle() {
    header_.First();
    return header_.FieldByName("hThisTransaction").AsInteger();
  }

  // Edits the first header row in place.
  void SetHeader(const std::string& field, const Value& v) {
    header_.First();
    header_.Edit();
    header_.FieldByName(field).Set(v);
    header_.Post();
  }

  std::vector<journal::JournalRow> Rows(int64_t h) { return engine_.Store().ReadTransaction(h); }
  // The rows of every fund-balancing transaction of h.
  std::vector<journal::JournalRow> FundBalancing(int64_t h) {
    std::vector<journal::JournalRow> out;
    // Gathers the rows of every fund-balancing transaction back-linked to h, so two of them give
    // the rows of both.
    for (int64_t fb : engine_.Store().TransactionsByBackLink(h, journal::kFundBalanceClass))
      for (auto& r : Rows(fb)) out.push_back(r);
    return out;
  }
  int64_t Count(const std::string& sql) { return Books().ScalarValue(sql).AsInteger(); }
  // Changes journal rows behind the engine's back (the damage a test sets up), then brings
  // the period balances in step, so that only the damage meant shows.
  void AlterJournal(const std::string& sql, const store::Params& params = {}) {
    // The period balances are rebuilt inside the same write scope as the damage, and both are
    // committed together.
    store::WriteScope w(Books());
    Books().Execute(sql, params);
    engine_.Store().RebuildPeriodBalances();
    w.Commit();
  }
  int64_t JournalRows() { return Count("SELECT count(*) FROM \"qxJournal_V1\""); }

  int64_t Due(int64_t fund) { return SystemAccount(fund, 2); }

  journal::TqxSrcJrnl engine_;
  store::MemTable header_{"Control"};
  store::MemTable lines_{"Detail"};
  Shape shape_ = Shape::Check;
};

}  // namespace mb::test
