// The deposit windows over TdmDeposits: "Select Receipts To Deposit" (TfrmNewDeposit), a
// check list of the undeposited receipts with their running total, and "Deposit"
// (TfrmDepositHistory, captioned "Deposits"), where the chosen receipts get their bank
// account, date and reference and are saved; it also shows, prints and deletes a stored
// deposit. The selection window hands its data module to the deposit window it opens.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "entry/dm_deposits.h"
#include "ui/entry/frm_ancestor.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace mb::ui {

class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class TfrmReportPreview;

class TfrmDepositHistory : public TfrmAncestor {
  Q_OBJECT

 public:
  // dm: the module of a selection just made (null: a module of its own, for showing a
  // stored deposit).
  TfrmDepositHistory(company::CompanyServices& services, EntryFormHost* host,
                     std::unique_ptr<entry::TdmDeposits> dm = nullptr, QWidget* parent = nullptr);

  entry::TdmDeposits& Module() const { return *dm_; }
  DbLookupCombo* BankAccountBox() const { return bank_; }
  DbDateEdit* DateEdit() const { return date_; }
  DbEdit* ReferenceEdit() const { return reference_; }
  QListWidget* DepositList() const { return list_; }
  QLabel* TotalLabel() const { return total_; }
  TfrmReportPreview* LastPreview() const { return preview_; }
  // Shows the lines and the total of what the module holds.
  void RefreshList();
  // The window already open is asked for another deposit; false when the shown one stays.
  bool ShowDeposit(int64_t hTransaction);

  bool PrintTransaction() override;
  void AcceptAndClose() override;
  void DeleteTransaction() override;

 protected:
  bool ShowStep() override;

 private:
  entry::TdmDeposits* dm_ = nullptr;
  DbLookupCombo* bank_ = nullptr;
  DbDateEdit* date_ = nullptr;
  DbEdit* reference_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* total_ = nullptr;
  TfrmReportPreview* preview_ = nullptr;
};

class TfrmNewDeposit : public QWidget {
  Q_OBJECT

 public:
  TfrmNewDeposit(company::CompanyServices& services, EntryFormHost* host,
                 QWidget* parent = nullptr);
  ~TfrmNewDeposit() override;

  // The checks before the window shows and the list of receipts; false when it may not open
  // (no bank account, too many months open: the module said why).
  bool Start();
  entry::TdmDeposits* Module() const { return dm_.get(); }
  QListWidget* ReceiptList() const { return list_; }
  QLabel* TotalLabel() const { return total_; }
  QPushButton* SelectAllButton() const { return selectAll_; }
  QPushButton* ClearAllButton() const { return clearAll_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  // Where OK puts the "Deposit" window (default: a window of its own).
  std::function<void(TfrmDepositHistory*)> openDeposit;
  // The "Deposit" window OK opened last.
  TfrmDepositHistory* LastDepositWindow() const { return last_; }

 private:
  void Accept();
  void UpdateTotal();
  void SetAll(bool ticked);

  company::CompanyServices& services_;
  EntryFormHost* host_;
  std::unique_ptr<entry::TdmDeposits> dm_;
  QListWidget* list_ = nullptr;
  QLabel* total_ = nullptr;
  QPushButton* selectAll_ = nullptr;
  QPushButton* clearAll_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  TfrmDepositHistory* last_ = nullptr;
  bool filling_ = false;
};

}  // namespace mb::ui
