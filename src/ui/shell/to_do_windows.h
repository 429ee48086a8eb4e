// The to-do list's windows: the "To Do List" screen (a child window of the main window)
// and the "To Do Item" dialog in which one item is written. The list and its rules are the
// to-do manager's; these only show it and forward the commands.
#pragma once

#include <QDialog>
#include <QWidget>

#include "company/to_do_manager.h"

class QPushButton;

namespace mb::ui {

class DatasetGrid;
class DatasetModel;
class DbDateEdit;
class DbEdit;
class DbMemo;

// Edits the current record of the list (being appended or edited). Save stores what was
// typed and accepts; Cancel leaves it to the manager to discard.
class TfrmToDoItem : public QDialog {
  Q_OBJECT

 public:
  TfrmToDoItem(store::MemTable& list, Prompts& prompts, QWidget* parent = nullptr);
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void Save();

  DbEdit* priority_;
  DbEdit* initials_;
  DbDateEdit* date_;
  DbEdit* description_;
  QPushButton* save_;
  QPushButton* cancel_;
};

// Runs the item dialog modally over parent: the to-do manager's ItemDialog.
company::TdmToDoManager::ItemDialog ToDoItemDialog(Prompts& prompts, QWidget* parent);

class TfrmToDoList : public QWidget {
  Q_OBJECT

 public:
  TfrmToDoList(company::TdmToDoManager& manager, Prompts& prompts, QWidget* parent = nullptr);
  ~TfrmToDoList() override;

  DatasetGrid* Grid() const { return grid_; }
  QPushButton* Button(const QString& caption) const;

  // The commands.
  void NewItem();
  void EditItem();
  void ItemDone();
  void RefreshList();
  void CloseList();

 private:
  void Run(const std::function<void()>& command);

  company::TdmToDoManager& manager_;
  Prompts& prompts_;
  DatasetModel* model_;
  DatasetGrid* grid_;
  std::vector<QPushButton*> buttons_;
};

// Closes a screen: its child window when it sits in the main window's workspace.
void CloseScreen(QWidget* screen);

}  // namespace mb::ui
