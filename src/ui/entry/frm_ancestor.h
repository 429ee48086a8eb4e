// TfrmAncestor: the window of every transaction-entry screen, a child window of the main
// window driving one entry data module (TdmAncestor).
//
// It owns the buttons and menu and the flow between them; every rule is the data module's:
//   New / Next >> / << Previous  NavigateMove: required fields, then the module moves (and
//                                saves what needs saving); then the first control gets focus
//   Print                        SaveIfNeeded; descendants print after it
//   &OK                          "Do you wish to save your changes?"; Yes: required fields,
//                                save, close
//   &Cancel                      nothing is saved; the window closes
//   closing otherwise            a modified transaction must save first
//   &Edit > &Delete (Ctrl+D)     the module's DeleteCurrentTransaction
//   &Edit > &Add To Do           the to-do list's dialog for a new item
//   Cost &Allocations            the point-of-entry allocation, when the program has its window
//   Ctrl+Enter                   consumed: it does nothing
//
// Writing a descendant:
//
//   class TfrmWriteChecks : public TfrmAncestor {
//    public:
//     TfrmWriteChecks(company::CompanyServices& s, EntryFormHost* host)
//         : TfrmAncestor(s, host, "Write Checks") {
//       auto dm = std::make_unique<TdmWriteChecks>(s);
//       dm_ = dm.get();
//       SetDataModule(std::move(dm));
//       auto* number = new DbEdit(Body());               // widgets bound to dm_'s datasets
//       number->Bind(dm_->header, "Reference");
//       ...
//       RequiredFields().Add(number, "Check Number");
//     }
//     bool PrintTransaction() override {
//       if (!TfrmAncestor::PrintTransaction()) return false;
//       ... print the check ...
//       return true;
//     }
//    private:
//     TdmWriteChecks* dm_;
//   };
//
//   // in the command's handler:
//   auto* form = new TfrmWriteChecks(w.Services(), &EntryHostOf(w));
//   if (form->ShowForTransaction(0)) w.OpenChild("CashDisbursements1", [form] { return form; });
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "company/company_services.h"
#include "journal/entry/dm_ancestor.h"
#include "ui/entry/entry_host.h"
#include "ui/entry/required_fields.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace mb::ui {

class DbMoneyEdit;

enum class TNavigationDirection { ndPrior, ndNext, ndNew };

class TfrmAncestor : public QWidget {
  Q_OBJECT

 public:
  // host may be null (no main window): nothing to refresh, no to-do list.
  TfrmAncestor(company::CompanyServices& services, EntryFormHost* host, const QString& caption,
               QWidget* parent = nullptr);
  ~TfrmAncestor() override;

  // Remembers the transaction to open (0: a new one) and runs the show step; false when the
  // screen closed itself instead (too many months open). Whoever opened the form shows it
  // (the main window's OpenChild).
  bool ShowForTransaction(int64_t hTransaction);
  bool NavigateMove(TNavigationDirection direction);
  bool CheckRequiredFields();
  bool SaveAndClose();
  void PostDetail();
  void HideAllTabs(QTabWidget* pages);
  void ApplyAutoDecimal(DbMoneyEdit* edit);
  void FocusFirstControl();
  void ColourEdits();

  int64_t GetControlAccount() const { return DataModule().GetControlAccount(); }
  Date GetTransactionDate() const { return DataModule().GetTransactionDate(); }
  std::string GetReference() const { return DataModule().GetReference(); }

  journal::TdmAncestor& DataModule() const { return *dm_; }
  IRequiredFields& RequiredFields() { return requiredFields_; }
  bool ClosingByButton() const { return closingByButton_; }
  int64_t TransactionToOpen() const { return hTransaction_; }
  bool& BlankTransaction() { return host_ ? host_->BlankTransaction : ownBlank_; }
  Prompts& GetPrompts() { return services_.GetPrompts(); }

  // Where descendants put their controls (above the buttons).
  QWidget* Body() const { return body_; }
  // The form's controls. Each keeps its control name as its object name (btnNew, btnOK,
  // Edit1, Delete1, AddToDo1, ...), by which error reports name the sender.
  QPushButton* NewButton() const { return newButton_; }
  QPushButton* NextButton() const { return nextButton_; }
  QPushButton* PrevButton() const { return prevButton_; }
  QPushButton* PrintButton() const { return printButton_; }
  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  QMenu* EditMenu() const { return editMenu_; }
  QAction* DeleteAction() const { return deleteAction_; }
  QAction* AddToDoAction() const { return addToDoAction_; }
  QMenu* CostAllocationsMenu() const { return costAllocationsMenu_; }

  // The commands; descendants extend them and stop when the base answers false.
  virtual bool NewTransaction();
  virtual bool NextTransaction();
  virtual bool PriorTransaction();
  virtual bool PrintTransaction();
  virtual void AcceptAndClose();
  virtual void CancelAndClose();
  virtual void DeleteTransaction();
  virtual void AddToDoItem();

 protected:
  // Takes the data module; called once by the descendant's constructor.
  void SetDataModule(std::unique_ptr<journal::TdmAncestor> dm);
  // The descendant's show step: the open-period check, then the module's ShowTransaction.
  virtual bool ShowStep();
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  // Runs a command, reporting an error instead of letting it escape the event loop.
  bool Guarded(const std::function<bool()>& command);

 private:
  void SetButtonsEnabled(bool enabled);
  void UpdateCommands();

  company::CompanyServices& services_;
  EntryFormHost* host_;
  std::unique_ptr<journal::TdmAncestor> dm_;
  TRequiredFields requiredFields_;
  QWidget* body_ = nullptr;
  QPushButton* newButton_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QPushButton* prevButton_ = nullptr;
  QPushButton* printButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QMenuBar* mainMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QAction* deleteAction_ = nullptr;
  QAction* addToDoAction_ = nullptr;
  QMenu* costAllocationsMenu_ = nullptr;
  QAction* pointOfEntryAction_ = nullptr;
  QAction* enterPressedAction_ = nullptr;
  bool closingByButton_ = false;
  bool focusFirst_ = true;
  bool ownBlank_ = false;
  int64_t hTransaction_ = 0;
};

}  // namespace mb::ui
