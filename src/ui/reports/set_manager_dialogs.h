// The dialogs of the statement set manager: "Set Manager Load" (the sets of a report type:
// Load, Delete, Cancel), "Set Manager Save" (name and description), "Setup Sub Accounts in
// Accumulators" and "Print Set Listings" (the "Set Manager Listing" of a name range).
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <utility>

#include "core/prompts.h"
#include "reports/sets/statement_sets.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace mb::ui {

class TfrmSetManagerLoad : public QDialog {
  Q_OBJECT

 public:
  TfrmSetManagerLoad(reports::sets::TdmStatementSetManager& dm, int reportType,
                     QWidget* parent = nullptr);
  QTableWidget* Grid() const { return grid_; }
  // The chosen set's name once accepted.
  const std::string& Chosen() const { return chosen_; }
  void LoadRow();
  void DeleteRow();

 private:
  void Fill();
  reports::sets::TdmStatementSetManager& dm_;
  int reportType_;
  QTableWidget* grid_ = nullptr;
  std::string chosen_;
};

class TfrmSetManagerSave : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSetManagerSave(QWidget* parent = nullptr);
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* DescriptionEdit() const { return desc_; }
  // Shows the dialog: name and description, or nullopt when cancelled.
  static std::optional<std::pair<std::string, std::string>> Ask(QWidget* parent);

 private:
  QLineEdit *name_ = nullptr, *desc_ = nullptr;
};

class TfrmSubAccountAccumulators : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSubAccountAccumulators(QWidget* parent = nullptr);
  // The chosen accumulator kind when converting was chosen.
  std::optional<int> Choice() const;
  static std::optional<int> Ask(QWidget* parent);

 private:
  QCheckBox* convert_ = nullptr;
  QRadioButton *rollUp_ = nullptr, *subTotal_ = nullptr;
};

class TfrmPrintSetListings : public QDialog {
  Q_OBJECT

 public:
  TfrmPrintSetListings(store::Database& books, std::string companyName, Prompts& prompts,
                       QWidget* parent = nullptr);
  QLineEdit* StartEdit() const { return start_; }
  QLineEdit* EndEdit() const { return end_; }
  QCheckBox* OnlyChangedBox() const { return onlyChanged_; }
  void PrintReport();
  void Reset();

 private:
  store::Database& books_;
  std::string companyName_;
  Prompts& prompts_;
  QLineEdit *start_ = nullptr, *end_ = nullptr;
  QCheckBox* onlyChanged_ = nullptr;
};

}  // namespace mb::ui
