// "&Jobs To Do" in the Activities menu, and the to-do manager the screens share.
#include "ui/shell/to_do_commands.h"

#include <QApplication>
#include <QMdiArea>

#include "core/errors.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace {

constexpr const char* kHolderName = "ToDoManager";

// Keeps the manager for the life of the main window (or until the company changes).
class ToDoHolder : public QObject {
 public:
  explicit ToDoHolder(QObject* parent) : QObject(parent) { setObjectName(kHolderName); }
  std::unique_ptr<company::TdmToDoManager> manager;
};

ToDoHolder* HolderOf(TfrmMirabookMain& w) { return w.findChild<ToDoHolder*>(kHolderName); }

}  // namespace

company::TdmToDoManager* SharedToDoManager(TfrmMirabookMain& w) {
  ToDoHolder* holder = HolderOf(w);
  if (!holder) holder = new ToDoHolder(&w);
  if (!w.Services().CompanyOpen()) return nullptr;
  if (!holder->manager) {
    holder->manager = std::make_unique<company::TdmToDoManager>(
        w.Services(), ToDoItemDialog(w.GetPrompts(), nullptr));
    holder->manager->LoadList();
  }
  return holder->manager.get();
}

bool AddToDoItem(TfrmMirabookMain& w, const std::string& description) {
  company::TdmToDoManager* manager = SharedToDoManager(w);
  if (!manager) return false;
  QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : &w;
  manager->SetItemDialog(ToDoItemDialog(w.GetPrompts(), over));
  try {
    const bool saved =
        description.empty() ? manager->NewItem() : manager->NewItemWithDescription(description);
    return saved;
  } catch (const AbortError&) {
    return false;
  }
}

void RegisterToDoCommands(CommandRegistry& r) {
  // A change of company closes every child window first; the next use opens the list of
  // the company now open.
  r.AddStartupStep([](TfrmMirabookMain& w) {
    if (ToDoHolder* holder = HolderOf(w)) holder->manager.reset();
  });
  r.Add({.id = "JobsToDo1",
         .menu = std::string(shell::kMenuActivities),
         .caption = "&Jobs To Do",
         .order = 40},
        [](TfrmMirabookMain& w) {
          company::TdmToDoManager* manager = SharedToDoManager(w);
          if (!manager) return;
          w.OpenChild(QStringLiteral("JobsToDo1"), [&w, manager]() -> QWidget* {
            return new TfrmToDoList(*manager, w.GetPrompts());
          });
        });
}

}  // namespace mb::ui
