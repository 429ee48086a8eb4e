// "Reconcile Bank Account": the bank reconciliation window, with its outstanding-items
// window, the statement import and the archive's reprint.
//
// The window binds the module TdmReconcileBankAccount: the account and statement date
// choose the working lists, a tick in either grid marks an item, the figures follow every
// change. "&Leave" keeps the ticks for next time; "&Done" finishes, prints the outstanding
// items and archives the printout in the company directory.
#pragma once

#include <QDialog>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <vector>

#include "banking/bank_reconciliation.h"
#include "banking/statement_import.h"
#include "reports/report_layout.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;

namespace mb::company {
class CompanyServices;
}

namespace mb::ui {

class CommandRegistry;

class TfrmReconcileBankAccount : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmReconcileBankAccount(company::CompanyServices& services, QWidget* parent = nullptr);
  ~TfrmReconcileBankAccount() override;

  banking::TdmReconcileBankAccount& DataModule() { return *dm_; }
  QComboBox* AccountBox() const { return cbAccount_; }
  QDateEdit* StatementDateEdit() const { return deStatementDate_; }
  QLineEdit* StatementBalanceEdit() const { return eStatementBalance_; }
  QTableWidget* Grid(banking::ReconSide side) const {
    return side == banking::ReconSide::Deposits ? gridDeposits_ : gridChecks_;
  }
  QLabel* Figure(const char* objectName) const;
  QPushButton* DoneButton() const { return btnDone_; }
  QPushButton* LeaveButton() const { return btnLeave_; }
  // The archive files of the last Done (empty before).
  const std::filesystem::path& LastArchive() const { return lastArchive_; }

  // Chooses the account by its handle.
  void ChooseAccount(int64_t handle);
  // Reads the statement file and ticks what it matches; the result is shown. False when the
  // file could not be read.
  bool ImportStatement(const std::filesystem::path& file, const banking::CsvMapping& mapping = {});
  // Finishes (btnDone): true when the reconciliation was finished and archived.
  bool Done();
  // Keeps the ticks and closes (btnLeave), after asking.
  void Leave();
  void UndoLast();
  // Opens an archive in the preview; "Invalid Archive" for anything else.
  QWidget* ReprintArchive(const std::filesystem::path& file);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Reload();
  void FillGrids();
  void ShowFigures();
  void ReadBalance();
  void ChooseStatementFile();
  void ChooseArchive();
  void OpenOutstandingItems();
  void CloseWindow();

  company::CompanyServices& services_;
  std::unique_ptr<banking::TdmReconcileBankAccount> dm_;
  QComboBox* cbAccount_ = nullptr;
  QDateEdit* deStatementDate_ = nullptr;
  QLineEdit* eStatementBalance_ = nullptr;
  QTableWidget* gridDeposits_ = nullptr;
  QTableWidget* gridChecks_ = nullptr;
  QPushButton* btnDone_ = nullptr;
  QPushButton* btnLeave_ = nullptr;
  std::vector<QLabel*> figures_;
  bool filling_ = false;
  bool closingDone_ = false;
  std::filesystem::path lastArchive_;
};

// "Outstanding Items": the items of a bank account the bank had not cleared when the books
// started, one page per kind.
class TfrmInTransit : public QDialog {
  Q_OBJECT

 public:
  TfrmInTransit(company::CompanyServices& services, int64_t account, QWidget* parent = nullptr);

  QTabWidget* Pages() const { return pages_; }
  QTableWidget* Grid(int type) const;
  QDateEdit* DateEdit() const { return deDate_; }
  QLineEdit* ReferenceEdit() const { return eReference_; }
  QLineEdit* PayeeEdit() const { return ePayee_; }
  QLineEdit* AmountEdit() const { return eAmount_; }
  // Adds the item of the edit fields to the page shown.
  bool AddItem();
  // Stores the edit fields into the chosen item.
  bool SaveItem();
  bool DeleteItem();

 private:
  int CurrentType() const;
  int64_t ChosenHandle() const;
  bool ReadFields(banking::InTransitItem& item);
  void Refresh();
  void ShowChosen();

  company::CompanyServices& services_;
  banking::TdmInTransit dm_;
  int64_t account_;
  QTabWidget* pages_ = nullptr;
  QTableWidget* grids_[2] = {nullptr, nullptr};
  QDateEdit* deDate_ = nullptr;
  QLineEdit* eReference_ = nullptr;
  QLineEdit* ePayee_ = nullptr;
  QLineEdit* eAmount_ = nullptr;
};

// The pages of a reconciliation archive as they were printed.
class TfrmArchivePreview : public QWidget {
  Q_OBJECT

 public:
  TfrmArchivePreview(reports::LaidOutReport layout, const QString& title,
                     QWidget* parent = nullptr);
  int PageCount() const { return static_cast<int>(layout_.pages.size()); }
  int CurrentPage() const { return page_; }
  void ShowPage(int number);
  const reports::LaidOutReport& Layout() const { return layout_; }

 private:
  void Print();
  reports::LaidOutReport layout_;
  int page_ = 1;
  QLabel* pageView_ = nullptr;
  QLabel* pageLabel_ = nullptr;
};

// "&Bank Reconciliation" in the Activities menu, and the start-up step of the clearing
// fields.
void RegisterReconciliationCommands(CommandRegistry& registry);

}  // namespace mb::ui
