// The register windows: the control register of one account ("Register") and the journal
// register. Both show their data module's lines in a read-only grid whose rows are fetched
// as they scroll into view, so a long register shows its first lines at once. A double
// click (or Enter) opens the line's transaction through the screen dispatcher.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

#include "banking/control_register.h"
#include "banking/intf_forms.h"
#include "banking/journal_register.h"
#include "company/company_services.h"
#include "core/prompts.h"
#include "ui/shell/main_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace mb::ui {

// The control register's shown lines.
class RegisterLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Date, Reference, Type, Name, Offset, Debit, Credit, Balance, Cleared, Memo, Count };
  explicit RegisterLinesModel(banking::TdmRegister& dm, QObject* parent = nullptr)
      : QAbstractTableModel(parent), dm_(dm) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  void Reset();

 private:
  banking::TdmRegister& dm_;
};

// One tab of the journal register.
class JournalLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  JournalLinesModel(banking::TdmJournalRegister& dm, banking::JournalRegisterTab tab,
                    QObject* parent = nullptr)
      : QAbstractTableModel(parent), dm_(dm), tab_(tab) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  void Reset();

 private:
  banking::TdmJournalRegister& dm_;
  banking::JournalRegisterTab tab_;
};

// "Print Register <account>": From and To.
class PrintRegisterDialog : public QDialog {
  Q_OBJECT

 public:
  PrintRegisterDialog(const QString& caption, Date from, Date to, QWidget* parent = nullptr);
  QLineEdit* From() const { return from_; }
  QLineEdit* To() const { return to_; }
  // Empty when the text is not a date.
  Date FromDate() const;
  Date ToDate() const;

 private:
  QLineEdit* from_;
  QLineEdit* to_;
};

// Asks for a print range; the default shows PrintRegisterDialog. Tests replace it.
using PrintRangeAsker =
    std::function<bool(const QString& caption, Date& from, Date& to, QWidget* parent)>;
bool AskPrintRange(const QString& caption, Date& from, Date& to, QWidget* parent);

class TfrmRegister : public QWidget, public RefreshableWindow {
  Q_OBJECT

 public:
  TfrmRegister(company::CompanyServices& services, banking::TIntfForms& forms, Prompts& prompts,
               QWidget* parent = nullptr);
  ~TfrmRegister() override;

  banking::TdmRegister& Module() { return *dm_; }
  QComboBox* AccountBox() const { return account_; }
  QComboBox* NameBox() const { return name_; }
  QComboBox* TypeBox() const { return type_; }
  QLineEdit* FromEdit() const { return from_; }
  QLineEdit* ToEdit() const { return to_; }
  QLineEdit* ReferenceEdit() const { return reference_; }
  QTableView* Grid() const { return grid_; }
  QLabel* ModeLabel() const { return mode_; }
  void SetPrintRangeAsker(PrintRangeAsker asker) { askRange_ = std::move(asker); }

  // Loads the account chosen in the account box.
  void LoadChosenAccount();
  // Selects and loads an account by handle; false when it is not in the list.
  bool ShowAccount(int64_t handle);
  // "ShowAll" / "ShowControl".
  void ShowAllAccounts(bool all);
  // The name chosen, applied now (the box applies it after a pause).
  void ApplyNameNow();
  void Filter();
  void Clear();
  // Double click on a grid row.
  void OpenRow(int row);
  // "&Print": the range dialog, then the preview. The preview, or nullptr.
  QWidget* Print();
  // Re-reads the account after a save elsewhere, keeping the filter and the current line.
  void Refresh() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillAccounts();
  void Refreshed();

  company::CompanyServices& services_;
  banking::TIntfForms& forms_;
  Prompts& prompts_;
  std::unique_ptr<banking::TdmRegister> dm_;
  RegisterLinesModel* model_;
  QComboBox* account_;
  QLabel* mode_;
  QComboBox* name_;
  QTimer* namePause_;
  QLineEdit* from_;
  QLineEdit* to_;
  QComboBox* type_;
  QLineEdit* reference_;
  QTableView* grid_;
  PrintRangeAsker askRange_ = AskPrintRange;
};

class TfrmJournalRegister : public QWidget {
  Q_OBJECT

 public:
  TfrmJournalRegister(company::CompanyServices& services, banking::TIntfForms& forms,
                      Prompts& prompts, QWidget* parent = nullptr);
  ~TfrmJournalRegister() override;

  banking::TdmJournalRegister& Module() { return *dm_; }
  QTabWidget* Tabs() const { return tabs_; }
  QTableView* Grid(banking::JournalRegisterTab tab) const;
  QLineEdit* FilterEdit() const { return filter_; }
  void SetPrintRangeAsker(PrintRangeAsker asker) { askRange_ = std::move(asker); }

  void Reload();
  void OpenRow(banking::JournalRegisterTab tab, int row);
  QWidget* Print();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  company::CompanyServices& services_;
  banking::TIntfForms& forms_;
  Prompts& prompts_;
  std::unique_ptr<banking::TdmJournalRegister> dm_;
  QTabWidget* tabs_;
  QTableView* grids_[2];
  JournalLinesModel* models_[2];
  QLineEdit* filter_;
  PrintRangeAsker askRange_ = AskPrintRange;
};

}  // namespace mb::ui
