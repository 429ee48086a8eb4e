// The registers in the main window ("Control &Registers", "&Journal Register") and the
// screen dispatcher the main window shares: every screen that can show a stored
// transaction registers its opener with SharedIntfForms(w).RegisterForm(...).
#pragma once

#include "banking/intf_forms.h"

namespace mb::ui {

class CommandRegistry;
class TfrmMirabookMain;

// The main window's dispatcher, made on first use and kept with the window.
banking::TIntfForms& SharedIntfForms(TfrmMirabookMain& w);
// The journal register is open (recurring entries wait until it closes).
bool JournalRegisterOpen(TfrmMirabookMain& w);

void RegisterRegisterCommands(CommandRegistry& registry);

}  // namespace mb::ui
