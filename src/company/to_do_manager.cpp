/*
 * Keeps an in-memory list of to-do rows in step with the qxToDoList table. The constructor creates
 * the table if needed and defines and opens the list from its schema; LoadList refills it, and
 * NewItem, EditItem and ItemDone change the current row through the dialog and then write or
 * delete the stored row by its hToDo key. A save posts the row to the list before Store copies it
 * out.
 */
#include "company/to_do_manager.h"

#include "core/errors.h"
#include "core/format.h"
#include "store/key_counters.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::company {

TdmToDoManager::TdmToDoManager(CompanyServices& services, ItemDialog dialog)
    : services_(services), dialog_(std::move(dialog)) {
  services_.CreateTableIfNeeded(schema::kToDo);
  list_.DefineFrom(*schema::FindTable(schema::kToDo));
  list_.FieldByName("Priority").displayLabel = "Priority:";
  list_.FieldByName("Init").displayLabel = "Initials";
  list_.FieldByName("Desc").displayLabel = "Description";
  list_.Open();
}

TdmToDoManager::~TdmToDoManager() { list_.Close(); }

void TdmToDoManager::LoadList() {
  store::Query q(services_.CompanyDb(), "SELECT * FROM \"qxToDoList\" ORDER BY \"hToDo\"");
  q.Open();
  list_.LoadFrom(q);
}

bool TdmToDoManager::NewItem() { return NewItemImpl(nullptr); }

bool TdmToDoManager::NewItemWithDescription(const std::string& description) {
  return NewItemImpl(&description);
}

bool TdmToDoManager::NewItemImpl(const std::string* description) {
  store::KeyCounters counters(services_.CompanyDb());
  // A zero key throws before any row is appended, so nothing needs undoing.
  const int64_t key = counters.Take(store::counters::kToDo, store::counters::kToDoStart);
  if (key == 0) throw Error("No key could be taken for the to-do item; the books are busy.");
  list_.Append();
  list_.FieldByName("hToDo").Set(Value(key));
  list_.FieldByName("DateToDo").Set(Date::Today());
  if (description) list_.FieldByName("Desc").Set(Value(*description));
  bool saved = false;
  try {
    // With no dialog set the item counts as cancelled.
    saved = dialog_ && dialog_(list_);
    if (saved) {
      list_.Post();
      Store();
    }
  } catch (...) {
    // Any throw from the dialog, Post or Store cancels a row still being edited and gives the key
    // back before rethrowing.
    if (list_.Editing()) list_.Cancel();
    counters.GiveBack(store::counters::kToDo, key);
    throw;
  }
  if (!saved) {
    list_.Cancel();
    counters.GiveBack(store::counters::kToDo, key);
  }
  return saved;
}

bool TdmToDoManager::EditItem() {
  // An empty list returns false without opening the dialog.
  if (list_.IsEmpty()) return false;
  list_.Edit();
  bool saved = false;
  try {
    saved = dialog_ && dialog_(list_);
    if (saved) {
      list_.Post();
      Store();
    }
  } catch (...) {
    if (list_.Editing()) list_.Cancel();
    throw;
  }
  if (!saved) list_.Cancel();
  return saved;
}

void TdmToDoManager::Store() {
  // Every field of the list row that the stored table also has, by the item's key.
  store::Database& db = services_.CompanyDb();
  const store::TableDef def = db.Describe(schema::kToDo);
  const Value key = list_.FieldByName("hToDo").Get();
  store::WriteScope w(db);
  // A missing row is first inserted with only its key, so the single UPDATE below serves new and
  // existing items alike.
  const bool exists = !db.ScalarValue("SELECT 1 FROM \"qxToDoList\" WHERE \"hToDo\" = :k",
                                      {{"k", key}})
                           .IsEmpty();
  if (!exists) db.Execute("INSERT INTO \"qxToDoList\" (\"hToDo\") VALUES (:k)", {{"k", key}});
  std::string sets;
  store::Params p{{"k", key}};
  int n = 0;
  for (const auto& f : def.fields) {
    if (EqualsNoCase(f.name, "hToDo") || !list_.FindField(f.name)) continue;
    // Fields come from the stored table; the key and any field the list lacks are skipped, and the
    // rest bind as :p0, :p1, ... in order, e.g. SET "Priority" = :p0, "Desc" = :p1.
    const std::string param = "p" + std::to_string(n++);
    sets += (sets.empty() ? "" : ", ") + store::QuoteIdent(f.name) + " = :" + param;
    p.emplace_back(param, list_.FieldByName(f.name).Get());
  }
  if (!sets.empty())
    db.Execute("UPDATE \"qxToDoList\" SET " + sets + " WHERE \"hToDo\" = :k", p);
  w.Commit();
}

bool TdmToDoManager::ItemDone() {
  if (list_.IsEmpty()) return false;
  if (!services_.GetPrompts().YesNo(
          "Are you certain you want to remove this to do item from your list?"))
    return false;
  const Value key = list_.FieldByName("hToDo").Get();
  // Deleting a key already gone from the table matches no row, and the list row is still removed
  // if found.
  services_.CompanyDb().Execute("DELETE FROM \"qxToDoList\" WHERE \"hToDo\" = :k", {{"k", key}});
  if (list_.Locate("hToDo", {key})) list_.Delete();
  return true;
}

void TdmToDoManager::Sort(const std::string& fieldName) {
  // An unknown field name leaves the order unchanged.
  if (!list_.FindField(fieldName)) return;
  list_.SortOn(fieldName, store::SortOptions{false, true});
}

}  // namespace mb::company
