/*
 * Registers the Journal Entries and Recurring Entries commands and, on each main window's
 * creation, gives the screen dispatcher a factory for its general-journal row. JournalEntryScreen
 * wraps one TfrmJrnlEntries. Its first ExecuteForm runs the form's show step and hands it to
 * OpenChild. Later calls bring the open window forward and ask it, through ShowEntry, for another
 * transaction. The Journal Entries command reuses an open window; otherwise it dispatches
 * transaction 0, so the same wrapper builds the window. Recurring Entries is refused while the
 * journal register is open.
 */
#include "ui/entry/journal_entry_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "shell/preconditions.h"
#include "ui/banking/register_commands.h"
#include "ui/entry/entry_host.h"
#include "ui/entry/jrnl_entries_window.h"
#include "ui/entry/recurring_entries_window.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_commands.h"

namespace mb::ui {

namespace {

// The "General Journal Entry" window as the dispatcher sees it: created on first use,
// reused while it is open.
class JournalEntryScreen : public banking::EntryForm {
 public:
  explicit JournalEntryScreen(TfrmMirabookMain& w) : window_(w) {
    form_ = new TfrmJrnlEntries(w.Services(), &EntryHostOf(w));
    form_->Module().SetToDoAdder(
        [&w](const std::string& description) { return AddToDoItem(w, description); });
  }
  // form_ is a QPointer, so a form already destroyed elsewhere reads as null here and is not
  // deleted a second time.
  ~JournalEntryScreen() override {
    // A form that never reached the workspace is ours to delete.
    if (form_ && !shown_) delete form_.data();
  }
  // False once the form is destroyed, which nulls form_, or once its first show step closed the
  // screen.
  bool Alive() const override { return !form_.isNull() && !failed_; }
  void Attach() override {}
  void ExecuteForm(int64_t hTransaction, int /*mode*/, bool reversing) override {
    if (shown_) {
      // The window already exists, so this factory builds nothing; the call only reaches the
      // existing child by its id.
      window_.OpenChild(QString::fromLatin1(kJournalEntriesId), [] { return nullptr; });
      // ShowEntry first saves the shown entry as a move would; when it answers false, the shown
      // entry stays.
      form_->ShowEntry(hTransaction, reversing);
      return;
    }
    // Set before ShowForTransaction because the show step reads the flag and then clears it.
    form_->SetReversing(reversing);
    if (!form_->ShowForTransaction(hTransaction)) {
      failed_ = true;
      return;
    }
    // The factory captures a guarded pointer, so a form destroyed before OpenChild calls it yields
    // null rather than a dangling widget.
    QPointer<TfrmJrnlEntries> form = form_;
    window_.OpenChild(QString::fromLatin1(kJournalEntriesId),
                      [form]() -> QWidget* { return form.data(); });
    // From here the destructor leaves the form to the workspace.
    shown_ = true;
  }

 private:
  TfrmMirabookMain& window_;
  QPointer<TfrmJrnlEntries> form_;
  bool shown_ = false;
  bool failed_ = false;
};

}  // namespace

TfrmJrnlEntries* OpenJournalEntryWindow(TfrmMirabookMain& w) {
  QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(kJournalEntriesId));
  return sub ? qobject_cast<TfrmJrnlEntries*>(sub->widget()) : nullptr;
}

void RegisterJournalEntryCommands(CommandRegistry& r) {
  r.AddCreationStep([](TfrmMirabookMain& w) {
    SharedIntfForms(w).RegisterForm(banking::FormKind::GeneralJournal,
                                    [&w] { return std::make_unique<JournalEntryScreen>(w); });
  });
  r.Add({.id = kJournalEntriesId,
         .menu = std::string(shell::kMenuTransactions),
         .caption = "&Journal Entries",
         .order = 40,
         .task = "Journal Entries"},
        [](TfrmMirabookMain& w) {
          // Nothing opens without a chart of accounts.
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          if (OpenJournalEntryWindow(w)) {
            w.OpenChild(QString::fromLatin1(kJournalEntriesId), [] { return nullptr; });
            return;
          }
          // Transaction 0 asks for a new entry, through the factory registered in the creation
          // step above.
          SharedIntfForms(w).Dispatch(0, journal::TJrnlEnum::jeGENJRNL);
          w.Workspace()->cascadeSubWindows();
        });
  r.Add({.id = kRecurringEntriesId,
         .menu = std::string(shell::kMenuActivities),
         .caption = "&Recurring Entries",
         .order = 20},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          if (JournalRegisterOpen(w)) {
            w.GetPrompts().Warning(kJournalRegisterMustClose);
            return;
          }
          w.OpenChild(QString::fromLatin1(kRecurringEntriesId), [&w]() -> QWidget* {
            auto* form = new TfrmRecurringEntries(w.Services());
            // When Start fails, the form is deleted and the factory returns null, so no window
            // opens.
            if (form->Start()) return form;
            delete form;
            return nullptr;
          });
        });
}

}  // namespace mb::ui
