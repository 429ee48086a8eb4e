// "&Jobs To Do": the list screen and the item dialog on a company's books, driven by clicks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "ui/common/dataset_grid.h"
#include "ui/entry/entry_host.h"
#include "ui/shell/to_do_commands.h"
#include "ui/shell/to_do_windows.h"
#include "window_fixture.h"

namespace mb::test {
namespace {

// Runs `fill` on the next modal dialog as soon as it shows.
void OnNextDialog(std::function<void(QDialog*)> fill) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, fill] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      fill(d);
    }
  });
  timer->start();
}

void TypeInto(QDialog* d, const char* name, const QString& text) {
  if (auto* line = d->findChild<QLineEdit*>(QString::fromUtf8(name))) {
    line->setText(text);
    line->setModified(true);
  } else if (auto* memo = d->findChild<QPlainTextEdit*>(QString::fromUtf8(name))) {
    memo->setPlainText(text);
    memo->document()->setModified(true);
  }
}

QPushButton* DialogButton(QDialog* d, const QString& caption) {
  for (auto* b : d->findChildren<QPushButton*>())
    if (b->text() == caption) return b;
  return nullptr;
}

class ToDoWindowTest : public WindowFixture, public ::testing::Test {
 protected:
  ui::TfrmToDoList* OpenList() {
    window->Invoke("JobsToDo1");
    QMdiSubWindow* sub = window->FindChild(QStringLiteral("JobsToDo1"));
    return sub ? qobject_cast<ui::TfrmToDoList*>(sub->widget()) : nullptr;
  }
  int64_t Stored() {
    return Books().ScalarValue("SELECT COUNT(*) FROM \"qxToDoList\"").AsInteger();
  }
  std::string StoredDesc(int64_t key) {
    return Books()
        .ScalarValue("SELECT \"Desc\" FROM \"qxToDoList\" WHERE \"hToDo\" = :k",
                     {{"k", Value(key)}})
        .AsString();
  }
};

TEST_F(ToDoWindowTest, NewEditDoneAndCancelThroughTheScreens) {
  Start("alice", "alice-pw");
  ASSERT_TRUE(window->CommandAction("JobsToDo1"));
  EXPECT_EQ(window->CommandAction("JobsToDo1")->text(), QStringLiteral("&Jobs To Do"));
  ui::TfrmToDoList* list = OpenList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), QStringLiteral("To Do List"));
  ui::DatasetModel* model = list->Grid()->Model();

  // New: the dialog comes dated today; Save stores the item with a key from the counter.
  std::string shownDate;
  OnNextDialog([&](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("To Do Item"));
    shownDate = d->findChild<QLineEdit*>(QStringLiteral("DateToDo"))->text().toStdString();
    TypeInto(d, "Priority", QStringLiteral("1"));
    TypeInto(d, "Init", QStringLiteral("AB"));
    TypeInto(d, "Desc", QStringLiteral("Reconcile the bank"));
    ASSERT_TRUE(WindowFixture::SaveScreenshot(*d, "to_do_item.png"));
    DialogButton(d, QStringLiteral("Save"))->click();
  });
  list->Button(QStringLiteral("&New"))->click();
  EXPECT_EQ(shownDate, Date::Today().ToUs());
  ASSERT_EQ(Stored(), 1);
  EXPECT_EQ(StoredDesc(10000), "Reconcile the bank");
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("Reconcile the bank"));

  // A second one added from another screen shows in the open list.
  OnNextDialog([](QDialog* d) {
    TypeInto(d, "Priority", QStringLiteral("2"));
    DialogButton(d, QStringLiteral("Save"))->click();
  });
  EXPECT_TRUE(ui::AddToDoItem(*window, "Entry D0126-001 is out of balance"));
  EXPECT_EQ(StoredDesc(10001), "Entry D0126-001 is out of balance");
  EXPECT_EQ(model->rowCount(), 2);

  // "&Add To Do" of the entry forms opens the same dialog.
  ui::EntryFormHost& host = ui::EntryHostOf(*window);
  EXPECT_EQ(&host, &ui::EntryHostOf(*window));
  ASSERT_TRUE(host.CanAddToDo());
  bool opened = false;
  OnNextDialog([&](QDialog* d) {
    opened = d->windowTitle() == QStringLiteral("To Do Item");
    DialogButton(d, QStringLiteral("Cancel"))->click();
  });
  host.AddToDo();
  EXPECT_TRUE(opened);

  // Cancel on a new item changes neither table; the key goes back to the counter.
  OnNextDialog([](QDialog* d) {
    TypeInto(d, "Desc", QStringLiteral("never mind"));
    DialogButton(d, QStringLiteral("Cancel"))->click();
  });
  list->Button(QStringLiteral("&New"))->click();
  EXPECT_EQ(Stored(), 2);
  EXPECT_EQ(model->rowCount(), 2);

  // Edit by a double click on the row.
  list->Grid()->setCurrentIndex(model->index(0, 0));
  OnNextDialog([](QDialog* d) {
    TypeInto(d, "Desc", QStringLiteral("Reconcile the bank by Friday"));
    DialogButton(d, QStringLiteral("Save"))->click();
  });
  emit list->Grid()->doubleClicked(model->index(0, 3));
  EXPECT_EQ(StoredDesc(10000), "Reconcile the bank by Friday");
  EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("Reconcile the bank by Friday"));
  ASSERT_TRUE(SaveScreenshot(*list, "to_do_list.png"));

  // Clicking a column title sorts the list (priority 2 before 1 only when descending).
  model->sort(0);
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("1"));

  // Item done: asked, then gone from both; No keeps it.
  list->Grid()->setCurrentIndex(model->index(1, 0));
  Prompts().AnswerNo();
  list->Button(QStringLiteral("&Item Done"))->click();
  EXPECT_EQ(Stored(), 2);
  Prompts().AnswerYes();
  list->Button(QStringLiteral("&Item Done"))->click();
  EXPECT_EQ(Prompts().LastText(),
            "Are you certain you want to remove this to do item from your list?");
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(StoredDesc(10000), "Reconcile the bank by Friday");

  // Removed by another user meanwhile: it still leaves the list; Refresh re-reads.
  Books().Execute("DELETE FROM \"qxToDoList\"");
  Prompts().AnswerYes();
  list->Button(QStringLiteral("&Item Done"))->click();
  EXPECT_EQ(model->rowCount(), 0);
  Books().Execute(
      "INSERT INTO \"qxToDoList\" (\"hToDo\", \"Desc\") VALUES (10005, 'From elsewhere')");
  list->Button(QStringLiteral("&Refresh"))->click();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("From elsewhere"));

  list->Button(QStringLiteral("&Close List"))->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->FindChild(QStringLiteral("JobsToDo1")), nullptr);
}

}  // namespace
}  // namespace mb::test
