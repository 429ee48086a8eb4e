// What an entry form reaches of the program around it: the main window's registers and
// child windows, the busy cursor, the to-do list, and the flag the entry forms share.
#pragma once

#include "journal/entry/dm_ancestor.h"

namespace mb::ui {

class TfrmMirabookMain;

class EntryFormHost : public journal::EntryShell {
 public:
  // "&Add To Do": the to-do list's dialog for a new item.
  virtual bool CanAddToDo() const { return false; }
  virtual void AddToDo() {}
  // Set by a form while its header is blank (no reference, no name, no amount): leaving the
  // transaction then neither checks required fields nor saves. One flag for all entry forms.
  bool BlankTransaction = false;
};

// The host of the entry forms of a main window (one per window, created on first use).
EntryFormHost& EntryHostOf(TfrmMirabookMain& window);

}  // namespace mb::ui
