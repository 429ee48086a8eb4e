/*
 * Adapts the main window to EntryFormHost, so entry forms can reach its registers, child windows,
 * the busy cursor, the to-do list and the cost allocation form without knowing the window's type.
 * EntryHostOf looks for the host by object name among the window's direct children and creates one
 * only if none is found. This keeps one host per window, and Qt deletes it with the window.
 */
#include "ui/entry/entry_host.h"

#include <QApplication>
#include <QObject>

#include "ui/entry/point_of_entry_window.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_commands.h"

namespace mb::ui {

namespace {

class MainWindowEntryHost : public QObject, public EntryFormHost {
 public:
  // The window is the QObject parent and owner; the object name is what EntryHostOf searches for.
  explicit MainWindowEntryHost(TfrmMirabookMain& w) : QObject(&w), window_(w) {
    setObjectName(QStringLiteral("EntryFormHost"));
  }
  void RefreshRegisters() override { window_.RefreshRegisters(); }
  bool CloseAllChildWindows() override { return window_.CloseAllChildWindows(); }
  // Qt stacks override cursors, so each ShowBusy(true) needs a matching ShowBusy(false).
  void ShowBusy(bool busy) override {
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  }
  bool CanAddToDo() const override { return window_.Services().CompanyOpen(); }
  void AddToDo() override { AddToDoItem(window_); }
  // "Cost &Allocations" of the entry screens: the selection form, modal over the window.
  bool HasPointOfEntryWindow() const override { return window_.Services().CompanyOpen(); }
  void OpenPointOfEntryWindow(const journal::PointOfEntryRequest& request) override {
    // The dialog is parented to the active window, usually the entry form, so it sits over that
    // form. exec blocks until the dialog closes, and the form is destroyed on return.
    QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : &window_;
    TfrmPreCostAllocations form(window_.Services(), request, over);
    form.exec();
  }

 private:
  TfrmMirabookMain& window_;
};

}  // namespace

EntryFormHost& EntryHostOf(TfrmMirabookMain& window) {
  // The dynamic_cast makes sure another child that happens to have the same name is not taken as
  // the host.
  if (auto* host = dynamic_cast<MainWindowEntryHost*>(
          window.findChild<QObject*>(QStringLiteral("EntryFormHost"), Qt::FindDirectChildrenOnly)))
    return *host;
  return *new MainWindowEntryHost(window);
}

}  // namespace mb::ui
