// The journal's tools in the main window: the journal-class translator and the fund
// balancing rebuild of one transaction (Debug menu), and the launch of the fund-rebalancing
// program (Activities).
#pragma once

#include <QDialog>
#include <QWidget>

#include "company/company_services.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace mb::ui {

class CommandRegistry;

// Every journal class with its member name, stored number, short name and register range;
// a class typed as any of those is found and shown.
class TfrmJrnlClassTranslator : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmJrnlClassTranslator(QWidget* parent = nullptr);
  QLineEdit* Input() const { return input_; }
  QLabel* Answer() const { return answer_; }
  QTableWidget* Table() const { return table_; }

 private:
  void Translate();
  QLineEdit* input_;
  QLabel* answer_;
  QTableWidget* table_;
};

// "Debug Rebuild FundBalancing": a transaction number (digits only) and "Rebuild".
class TfrmRebuildFundBalancing : public QDialog {
  Q_OBJECT

 public:
  TfrmRebuildFundBalancing(company::CompanyServices& services, QWidget* parent = nullptr);
  QLineEdit* TransactionNumber() const { return number_; }
  // Rebuilds the typed transaction's fund balancing and closes the dialog.
  void Rebuild();

 private:
  company::CompanyServices& services_;
  QLineEdit* number_;
};

// The commands above plus "&Rebalance Funds".
void RegisterJournalCommands(CommandRegistry& registry);

}  // namespace mb::ui
