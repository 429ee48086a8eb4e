// The program's one to-do manager, shared by the "To Do List" screen and every screen that
// adds an item ("&Add To Do" of the entry screens). Created on first use for the open
// company and dropped when the company changes.
#pragma once

#include "company/to_do_manager.h"

namespace mb::ui {

class TfrmMirabookMain;

// The shared manager; null when no company is open.
company::TdmToDoManager* SharedToDoManager(TfrmMirabookMain& window);
// Opens the "To Do Item" dialog for a new item over the active window; true when saved.
bool AddToDoItem(TfrmMirabookMain& window, const std::string& description = {});

}  // namespace mb::ui
