// The journal-entry commands of the main window ("&Journal Entries", "&Recurring Entries")
// and the journal-entry row of the screen dispatcher: a journal entry opened from a
// register (or a reversing copy, read-only) shows in the one "General Journal Entry"
// window.
#pragma once

#include <cstdint>

namespace mb::ui {

class CommandRegistry;
class TfrmMirabookMain;
class TfrmJrnlEntries;

inline constexpr const char* kJournalEntriesId = "General1";
inline constexpr const char* kRecurringEntriesId = "RecurringEntries1";
inline constexpr const char* kJournalRegisterMustClose = "General Journal Register must be closed.";

void RegisterJournalEntryCommands(CommandRegistry& registry);
// The open "General Journal Entry" window of the main window, if any.
TfrmJrnlEntries* OpenJournalEntryWindow(TfrmMirabookMain& w);

}  // namespace mb::ui
