// The company's to-do list: reminders the user keeps, and items other screens add when
// something saved needs attention later (an entry saved out of balance).
//
// The list lives in qxToDoList; the screens show and sort an in-memory copy, and every
// save copies the edited row back to the stored table by its key.
#pragma once

#include <functional>
#include <string>

#include "company/company_services.h"
#include "store/mem_table.h"

namespace mb::company {

class TdmToDoManager {
 public:
  // Edits the current row of the in-memory list (being appended or edited) in the "To Do
  // Item" dialog; returns true for Save, false for Cancel.
  using ItemDialog = std::function<bool(store::MemTable& list)>;

  TdmToDoManager(CompanyServices& services, ItemDialog dialog);
  ~TdmToDoManager();

  // Reloads the in-memory copy with every stored item.
  void LoadList();
  // A new item keyed from the "ToDo" counter and dated today, edited in the dialog; saved
  // on Save, discarded (with its key given back) on Cancel. Returns whether it was saved.
  bool NewItem();
  // The same with the description filled in.
  bool NewItemWithDescription(const std::string& description);
  // Edits the current item in the dialog; stores it on Save.
  bool EditItem();
  // Asks, then removes the current item from the stored table and the list. An item
  // already removed elsewhere still leaves the list.
  bool ItemDone();
  // Sorts the list on the clicked column's field.
  void Sort(const std::string& fieldName);

  store::MemTable& List() { return list_; }
  void SetItemDialog(ItemDialog dialog) { dialog_ = std::move(dialog); }

 private:
  bool NewItemImpl(const std::string* description);
  void Store();

  CompanyServices& services_;
  ItemDialog dialog_;
  store::MemTable list_{"mdToDo"};
};

}  // namespace mb::company
