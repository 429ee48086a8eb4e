// The widgets bound to datasets, driven offscreen as a user would: the grid and the
// dataset's cursor move together, edits go through the dataset's events, refusals are
// reported and leave the value, lookups search by number or by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "core/errors.h"
#include "store/mem_table.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/field_editors.h"
#include "ui/common/lookup_box.h"

namespace mb::ui {
namespace {

using store::FieldType;

void KeyClick(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// A click on a column title, as the mouse gives it.
void ClickHeader(QHeaderView* header, int section) {
  const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                  header->height() / 2);
  const QPointF global = header->viewport()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(header->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(header->viewport(), &release);
}

void KeyClicks(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

// Lines of an entry screen: an account, an amount, a description, a flag and the account's
// name computed from a list.
class BoundWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    accounts.AddField("hAccount", FieldType::Integer);
    accounts.AddField("AccountNumberStr", FieldType::Text, 20);
    accounts.AddField("AccountName", FieldType::Text, 40);
    accounts.Open();
    accounts.AppendRecord({int64_t{910000001}, "01-100-1010", "Checking"});
    accounts.AppendRecord({int64_t{910000002}, "01-100-6100", "Supplies"});
    accounts.AppendRecord({int64_t{910000003}, "02-200-6010", "Salaries"});

    lines.AddField("hAccount", FieldType::Integer);
    lines.AddField("Amount", FieldType::Money);
    lines.AddField("Description", FieldType::Text, 10);
    lines.AddField("Cleared", FieldType::Boolean);
    lines.AddField("DateOfTransaction", FieldType::Date);
    lines.AddLookupField({"AccountName", FieldType::Text, 40}, accounts, "hAccount", "hAccount",
                         "AccountName");
    lines.FieldByName("Amount").OnValidate = [](store::Field&, const Value& v) {
      if (v.AsMoney().IsNegative()) throw Error("Amounts cannot be negative");
    };
    lines.Open();
    lines.AppendRecord({int64_t{910000002}, Money::FromUnits(60), "paper"});
    lines.AppendRecord({int64_t{910000003}, Money::FromUnits(40), "wages"});
    lines.First();
  }

  LookupSource AccountList() {
    return {.list = &accounts,
            .keyField = "hAccount",
            .numberField = "AccountNumberStr",
            .nameField = "AccountName"};
  }

  store::MemTable accounts{"accounts"};
  store::MemTable lines{"lines"};
  std::vector<std::string> errors;
};

TEST_F(BoundWidgetsTest, GridAndCursorMoveTogetherAndEditsRunTheDatasetsRules) {
  DatasetModel model(lines,
                     {{.field = "AccountName", .editField = "hAccount", .lookup = AccountList()},
                      {.field = "Amount"},
                      {.field = "Description"},
                      {.field = "Cleared"}});
  model.onError = [this](const std::string& m) { errors.push_back(m); };
  DatasetGrid grid;
  grid.SetModel(&model);
  grid.resize(500, 200);
  grid.show();

  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Supplies"));
  EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("60.00"));
  EXPECT_EQ(model.index(1, 0).data(Qt::EditRole).toLongLong(), 910000003);
  // The looked-up name is shown, its key is what an edit sets; a plain calculated or
  // lookup column without a key is read-only.
  EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
  DatasetModel names(lines, {{.field = "AccountName"}});
  EXPECT_FALSE(names.flags(names.index(0, 0)) & Qt::ItemIsEditable);

  // The data module moves: the grid follows; the user clicks: the cursor follows.
  lines.Last();
  EXPECT_EQ(grid.currentIndex().row(), 1);
  grid.setCurrentIndex(model.index(0, 2));
  EXPECT_EQ(lines.RecNo(), 1);

  // An edit goes through SetText and the field's validation.
  int changes = 0;
  lines.FieldByName("Description").OnChange = [&](store::Field&) { ++changes; };
  ASSERT_TRUE(model.setData(model.index(1, 2), QStringLiteral("overtime")));
  EXPECT_EQ(lines.RecNo(), 2);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(lines.Editing());
  EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("-5")));
  EXPECT_EQ(errors, std::vector<std::string>{"Amounts cannot be negative"});
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), Money::FromUnits(40));
  // A key chosen in the account column; the name column shows it at once.
  ASSERT_TRUE(model.setData(model.index(1, 0), QVariant::fromValue<qlonglong>(910000001)));
  EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Checking"));
  // Leaving the row posts it.
  grid.setCurrentIndex(model.index(0, 0));
  EXPECT_FALSE(lines.Editing());
  EXPECT_EQ(lines.RecNo(), 1);
  // A check box cell.
  ASSERT_TRUE(model.setData(model.index(0, 3), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(lines.FieldByName("Cleared").AsBool());
  lines.Post();

  // Clicking a column title sorts the dataset; the grid shows the new order.
  ClickHeader(grid.horizontalHeader(), 1);
  EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("40.00"));
  lines.First();
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), Money::FromUnits(40));
}

TEST_F(BoundWidgetsTest, TheRecordBeingEnteredShowsAsALastRow) {
  DatasetModel model(lines, {{.field = "Description"}, {.field = "Amount"}});
  DatasetGrid grid;
  grid.SetModel(&model);
  grid.allowAppend = true;
  grid.show();
  grid.setFocus();
  lines.Last();
  KeyClick(&grid, Qt::Key_Down);
  ASSERT_EQ(lines.State(), store::DatasetState::Insert);
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(grid.currentIndex().row(), 2);
  EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("*"));
  ASSERT_TRUE(model.setData(model.index(2, 0), QStringLiteral("toner")));
  EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("toner"));
  lines.Post();
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(lines.RecNo(), 3);  // the view's own shuffling does not move the cursor
  EXPECT_EQ(grid.currentIndex().row(), 2);
  EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("toner"));
  // Escape abandons a record being entered.
  KeyClick(&grid, Qt::Key_Down);
  ASSERT_EQ(model.rowCount(), 4);
  KeyClick(&grid, Qt::Key_Escape);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(lines.RecordCount(), 3);
  // Emptying and deleting are followed too.
  lines.First();
  lines.Delete();
  EXPECT_EQ(model.rowCount(), 2);
  lines.EmptyTable();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(BoundWidgetsTest, EditorsShowTheCurrentRowAndStoreThroughTheFieldsEvents) {
  DbEdit description;
  description.Bind(lines, "Description");
  DbMoneyEdit amount;
  amount.Bind(lines, "Amount");
  DbDateEdit date;
  date.Bind(lines, "DateOfTransaction");
  DbCheckBox cleared(QStringLiteral("Cleared"));
  cleared.Bind(lines, "Cleared");
  for (FieldLink* l : {&description.Link(), &amount.Link(), &date.Link(), &cleared.Link()})
    l->onError = [this](const std::string& m) { errors.push_back(m); };

  EXPECT_EQ(description.text(), QStringLiteral("paper"));
  EXPECT_EQ(amount.text(), QStringLiteral("60.00"));
  EXPECT_EQ(description.maxLength(), 10);
  lines.Next();
  EXPECT_EQ(description.text(), QStringLiteral("wages"));

  // What the data module's text rule makes of typed amounts (the automatic decimal point).
  std::vector<std::string> seen;
  lines.FieldByName("Amount").OnSetText = [&](store::Field& f, std::string_view text) {
    seen.emplace_back(text);
    f.Set(Value(Money::Parse(text)->MulDiv(1, 100)));
  };
  amount.setText(QStringLiteral("1234"));
  amount.setModified(true);
  ASSERT_TRUE(amount.Commit());
  EXPECT_EQ(seen, std::vector<std::string>{"1234"});
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), Money::FromCents(1234));
  EXPECT_EQ(amount.text(), QStringLiteral("12.34"));
  amount.setText(QStringLiteral("1,234,567"));  // shown with separators when not typing
  amount.setModified(true);
  amount.Commit();
  EXPECT_EQ(amount.text(), QStringLiteral("12,345.67"));

  // A refusal is reported and the editor shows the stored value again.
  lines.FieldByName("Amount").OnSetText = nullptr;
  amount.setText(QStringLiteral("-3"));
  amount.setModified(true);
  EXPECT_FALSE(amount.Commit());
  EXPECT_EQ(errors.back(), "Amounts cannot be negative");
  EXPECT_EQ(amount.text(), QStringLiteral("12,345.67"));

  // Dates as mm/dd/yyyy; a bad one changes nothing, is named by the field's caption and
  // stays in the box for correcting.
  lines.FieldByName("DateOfTransaction").displayLabel = "Date";
  date.setText(QStringLiteral("1/5/2026"));
  date.setModified(true);
  ASSERT_TRUE(date.Commit());
  EXPECT_EQ(lines.FieldByName("DateOfTransaction").AsDate(), Date::Ymd(2026, 1, 5));
  EXPECT_EQ(date.text(), QStringLiteral("01/05/2026"));
  date.setText(QStringLiteral("13/45/2026"));
  date.setModified(true);
  EXPECT_FALSE(date.Commit());
  EXPECT_EQ(errors.back(), "Date: '13/45/2026' is not a valid date (mm/dd/yyyy).");
  EXPECT_EQ(lines.FieldByName("DateOfTransaction").AsDate(), Date::Ymd(2026, 1, 5));
  EXPECT_EQ(date.text(), QStringLiteral("13/45/2026"));
  EXPECT_TRUE(date.isModified());
  date.setText(QStringLiteral("2/1/2026"));
  date.setModified(true);
  ASSERT_TRUE(date.Commit());
  EXPECT_EQ(lines.FieldByName("DateOfTransaction").AsDate(), Date::Ymd(2026, 2, 1));

  cleared.click();
  EXPECT_TRUE(lines.FieldByName("Cleared").AsBool());
  // A change by the data module shows at once.
  lines.FieldByName("Description").Set("bonus");
  EXPECT_EQ(description.text(), QStringLiteral("bonus"));
  lines.Cancel();
  EXPECT_EQ(description.text(), QStringLiteral("wages"));
  EXPECT_FALSE(cleared.isChecked());
}

// Text that can never be stored is refused before it reaches the field, by the caption
// the screen gives the field, and kept in the box; the grid's cell editors refuse the same.
TEST_F(BoundWidgetsTest, EditorsRefuseTextTheFieldCannotHoldAndKeepIt) {
  DbEdit description;
  description.Bind(lines, "Description");
  description.Link().SetCaption("Memo line");
  DbMoneyEdit amount;
  amount.Bind(lines, "Amount");
  amount.Link().SetCaption("Amount");
  for (FieldLink* l : {&description.Link(), &amount.Link()})
    l->onError = [this](const std::string& m) { errors.push_back(m); };
  EXPECT_EQ(description.maxLength(), 10);  // the field's width, counted in characters

  struct Case {
    DbEdit* editor;
    QString typed;
    std::string refusal;  // empty: stored
  };
  const Case cases[] = {
      {&amount, QStringLiteral("10.005"),
       "Amount can have at most two decimals (whole cents): '10.005'."},
      {&amount, QStringLiteral("(1,000.1234)"),
       "Amount can have at most two decimals (whole cents): '(1,000.1234)'."},
      {&amount, QStringLiteral("10.500"), ""},
      {&amount, QStringLiteral("7"), ""},
      {&description, QStringLiteral("tab	here"),
       "Memo line may not contain control characters."},
      {&description, QStringLiteral("café été!!"), ""},  // 10 characters, 13 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    errors.clear();
    const Value before = lines.FieldByName(c.editor == &amount ? "Amount" : "Description").Get();
    c.editor->setText(c.typed);
    c.editor->setModified(true);
    EXPECT_EQ(c.editor->Commit(), c.refusal.empty());
    if (c.refusal.empty()) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
    EXPECT_EQ(c.editor->text(), c.typed);
    const Value after = lines.FieldByName(c.editor == &amount ? "Amount" : "Description").Get();
    EXPECT_EQ(Value::Compare(before, after), 0);
  }
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), Money::FromUnits(7));
  EXPECT_EQ(lines.FieldByName("Description").AsString(), "caf\u00e9 \u00e9t\u00e9!!");

  DatasetModel model(lines, {{.field = "Amount", .title = "Amount"}});
  model.onError = [this](const std::string& m) { errors.push_back(m); };
  errors.clear();
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("1.239"), Qt::EditRole));
  EXPECT_EQ(errors, std::vector<std::string>{
                        "Amount can have at most two decimals (whole cents): '1.239'."});
}

TEST_F(BoundWidgetsTest, LookupSearchesByNumberOrByName) {
  struct Case {
    const char* typed;
    std::vector<QString> matches;
  };
  const Case cases[] = {
      {"01-100", {"01-100-1010 Checking", "01-100-6100 Supplies"}},
      {"011006", {"01-100-6100 Supplies"}},  // separators are ignored
      {"02", {"02-200-6010 Salaries"}},
      {"s", {"01-100-6100 Supplies", "02-200-6010 Salaries"}},
      {"SAL", {"02-200-6010 Salaries"}},
      {"6100", {}},  // numbers are matched from their start
      {"", {"01-100-1010 Checking", "01-100-6100 Supplies", "02-200-6010 Salaries"}},
  };
  LookupBox box;
  box.SetSource(AccountList());
  for (const auto& c : cases) {
    const QStringList got = box.Matches(QString::fromUtf8(c.typed));
    EXPECT_EQ(std::vector<QString>(got.begin(), got.end()), c.matches) << c.typed;
  }

  DbLookupCombo account;
  account.Bind(lines, "hAccount", AccountList());
  account.Link().onError = [this](const std::string& m) { errors.push_back(m); };
  account.show();
  EXPECT_EQ(account.currentText(), QStringLiteral("01-100-6100 Supplies"));
  account.lineEdit()->selectAll();
  KeyClicks(account.lineEdit(), QStringLiteral("che"));
  KeyClick(account.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(lines.FieldByName("hAccount").AsInteger(), 910000001);
  EXPECT_EQ(lines.FieldByName("AccountName").AsString(), "Checking");
  EXPECT_EQ(account.currentText(), QStringLiteral("01-100-1010 Checking"));
  // Text that matches nothing is refused and the chosen account stays.
  account.lineEdit()->selectAll();
  KeyClicks(account.lineEdit(), QStringLiteral("xyz"));
  KeyClick(account.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(errors.back(), "'xyz' is not in the list.");
  EXPECT_EQ(lines.FieldByName("hAccount").AsInteger(), 910000001);
  EXPECT_EQ(account.currentText(), QStringLiteral("01-100-1010 Checking"));
  // A new account in the list can be chosen at once.
  accounts.AppendRecord({int64_t{910000004}, "02-200-5010", "Contributions"});
  account.lineEdit()->selectAll();
  KeyClicks(account.lineEdit(), QStringLiteral("02-200-5"));
  KeyClick(account.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(lines.FieldByName("hAccount").AsInteger(), 910000004);
}

TEST_F(BoundWidgetsTest, EditorsOutlivingTheirDatasetLetGo) {
  auto ds = std::make_unique<store::MemTable>("short-lived");
  ds->AddField("Name", FieldType::Text, 20);
  ds->Open();
  ds->AppendRecord({"Alpha"});
  DbEdit edit;
  edit.Bind(*ds, "Name");
  DatasetModel model(*ds);
  EXPECT_TRUE(edit.isEnabled());
  EXPECT_EQ(model.rowCount(), 1);
  ds.reset();
  EXPECT_FALSE(edit.isEnabled());
  EXPECT_TRUE(edit.text().isEmpty());
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.index(0, 0).data(), QVariant());
}

}  // namespace
}  // namespace mb::ui
