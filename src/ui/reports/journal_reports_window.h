// The journal reports window: one window for the five journals (revenue, vendor invoices,
// cash disbursements, cash receipts, general journal), switched by its kind. The first
// four choose a start and end control account and a date range; the general journal a
// reference (or a range of references) and a date range. Print builds the report and opens
// it in the preview; closing is refused while a report is being built.
//
// The main window keeps one such window for the five commands of the Reports menu; an
// entry screen's Print opens it filled in from the entry just saved (its date, its control
// account, its reference).
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/prompts.h"
#include "reports/journal_reports.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mb::ui {

class CommandRegistry;
class TfrmReportPreview;

class TfmJournalRpts : public QWidget {
  Q_OBJECT

 public:
  TfmJournalRpts(company::CompanyServices& services, Prompts& prompts, QWidget* parent = nullptr);

  // Switches the window to a journal: caption, account lists, the account or reference
  // panel.
  void SetKind(reports::JournalKind kind);
  reports::JournalKind Kind() const { return kind_; }
  // Fills the fields from an entry: both dates the entry's date, both accounts its control
  // account (when the lists hold it), the start reference its reference.
  void FillFromEntry(Date date, int64_t controlAccount, const std::string& reference);

  QWidget* AccountPanel() const { return accountPanel_; }
  QWidget* ReferencePanel() const { return referencePanel_; }
  QComboBox* StartAccount() const { return startAccount_; }
  QComboBox* EndAccount() const { return endAccount_; }
  QDateEdit* StartDate() const { return startDate_; }
  QDateEdit* EndDate() const { return endDate_; }
  QLineEdit* StartReference() const { return startReference_; }
  QLineEdit* EndReference() const { return endReference_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  QPushButton* CloseButton() const { return btnClose_; }
  bool Busy() const { return busy_; }

  // What the fields ask for.
  reports::JournalReportOptions Options() const;
  // "Print": the preview, or nullptr when there was nothing to show or the build failed.
  TfrmReportPreview* Print();
  // The rule of leaving "Start Account:": an end account whose text sorts before the start
  // account's moves to the start account.
  void StartAccountLeft();
  // The rule of leaving the start reference: an end reference that sorts before it takes
  // the start reference.
  void StartReferenceLeft();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadAccounts();

  company::CompanyServices& services_;
  Prompts& prompts_;
  reports::JournalKind kind_ = reports::JournalKind::Revenue;
  std::vector<reports::JournalAccount> accounts_;
  bool busy_ = false;
  QWidget* accountPanel_ = nullptr;
  QWidget* referencePanel_ = nullptr;
  QComboBox* startAccount_ = nullptr;
  QComboBox* endAccount_ = nullptr;
  QDateEdit* startDate_ = nullptr;
  QDateEdit* endDate_ = nullptr;
  QLineEdit* startReference_ = nullptr;
  QLineEdit* endReference_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

// Opens the journal reports window of the program around `from` (the main window's child,
// created once and reused; a window of its own beside `from` when there is no main window)
// in the kind given, filled in from an entry. The window, or nullptr when none could open.
TfmJournalRpts* OpenJournalReportForEntry(QWidget* from, company::CompanyServices& services,
                                          Prompts& prompts, reports::JournalKind kind, Date date,
                                          int64_t controlAccount, const std::string& reference);

// The five journal commands of the Reports menu.
void RegisterJournalReportCommands(CommandRegistry& registry);

}  // namespace mb::ui
