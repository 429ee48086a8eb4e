// "Copy Linked Segments" (TfrmCopyLinks): copies the links of one fund and cost-centre
// combination to another, on the TdmCopyLinks data module. Also the "Copy" tool of the
// builder; it reports done after a copy or on "Cancel".
#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "journal/linking/copy_links.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace mb::ui {

class TfrmCopyLinks : public QWidget {
  Q_OBJECT

 public:
  TfrmCopyLinks(journal::TAccountLinker& linker, Prompts& prompts, QWidget* parent = nullptr);
  ~TfrmCopyLinks() override;

  journal::TdmCopyLinks& Module() { return *dm_; }
  QComboBox* FromCostCenter(int ccLevel) const { return fromCc_.at(ccLevel - 1); }
  QComboBox* ToCostCenter(int ccLevel) const { return toCc_.at(ccLevel - 1); }
  QComboBox* FromFund() const { return fromFund_; }
  QComboBox* ToFund() const { return toFund_; }
  QRadioButton* BalanceSheetButton() const { return balanceSheet_; }
  QRadioButton* RevenueExpenseButton() const { return revenueExpense_; }
  QPushButton* CopyButton() const { return copy_; }

  // Copies the chosen links; true (and done) when it ran.
  bool Copy();

 signals:
  void done();

 private:
  std::unique_ptr<journal::TdmCopyLinks> dm_;
  std::array<QComboBox*, 3> fromCc_{};
  std::array<QComboBox*, 3> toCc_{};
  QComboBox* fromFund_ = nullptr;
  QComboBox* toFund_ = nullptr;
  QRadioButton* balanceSheet_ = nullptr;
  QRadioButton* revenueExpense_ = nullptr;
  QPushButton* copy_ = nullptr;
};

}  // namespace mb::ui
