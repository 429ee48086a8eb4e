// TfrmPayBills: the "Pay Bills" window, the open bills of every vendor with an amount to pay
// on each, over TdmWriteChecks in its pay-bills mode.
//
// "Date To Pay Bills:" (today at first), the filters (bills due by a date, one vendor's
// bills; amounts already marked stay), the grid (the pay-in-full mark, "Vendor Name", the
// vendor number, "Inv Num", "Date Due", "Total", the balance and the amount to pay), "Select
// All" / "Clear All", and "Totals" of the balances and of the amounts to pay, refreshed
// after every change. Space or a double click on a row toggles its pay-in-full mark; typing
// in "Amount to Pay" pays part of a bill (the module caps it at the balance); clicking a
// column title sorts by it, clicking it again reverses. OK asks "Pay these bills?" and the
// module writes one to-be-printed check per vendor; the window closes after either answer.
// With nothing open the window does not open ("There are no bills to pay."). Print shows
// "Vendor Invoices To Be Paid"; with amounts marked it asks the same question first, and
// closes after the preview when the checks were written.
#pragma once

#include "entry/dm_write_checks.h"
#include "ui/entry/frm_ancestor.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace mb::ui {

class DatasetGrid;
class DatasetModel;
class TfrmReportPreview;

class TfrmPayBills : public TfrmAncestor {
  Q_OBJECT

 public:
  TfrmPayBills(company::CompanyServices& services, EntryFormHost* host, QWidget* parent = nullptr);
  ~TfrmPayBills() override;

  entry::TdmWriteChecks& Module() const { return *dm_; }
  QDateEdit* PayDateEdit() const { return payDate_; }
  // "Due by" with its date, and the vendor ("<All Vendors>" first).
  QCheckBox* DueByBox() const { return dueByBox_; }
  QDateEdit* DueByEdit() const { return dueBy_; }
  QComboBox* VendorFilterBox() const { return vendorFilter_; }
  DatasetGrid* Grid() const { return grid_; }
  DatasetModel* Model() const { return model_; }
  QPushButton* SelectAllButton() const { return selectAll_; }
  QPushButton* ClearAllButton() const { return clearAll_; }
  QLabel* BalanceTotalLabel() const { return balanceTotal_; }
  QLabel* PayTotalLabel() const { return payTotal_; }
  // The preview Print opened last (null when none).
  TfrmReportPreview* LastPreview() const { return preview_; }
  Date PayDate() const;
  void SetPayDate(Date d);

  // Space / double click on the current row; Select All / Clear All.
  void ToggleCurrent();
  void SetAll(bool on);
  void RefreshTotals();
  void ApplyFilters();

  bool PrintTransaction() override;
  void AcceptAndClose() override;

 protected:
  bool ShowStep() override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // Asks "Pay these bills?" and writes the checks on Yes; false when writing failed (the
  // user was told), true after either answer.
  bool AskAndPay(bool& paid);
  void CloseWithoutSaving();

  entry::TdmWriteChecks* dm_ = nullptr;
  QDateEdit* payDate_ = nullptr;
  QCheckBox* dueByBox_ = nullptr;
  QDateEdit* dueBy_ = nullptr;
  QComboBox* vendorFilter_ = nullptr;
  DatasetModel* model_ = nullptr;
  DatasetGrid* grid_ = nullptr;
  QPushButton* selectAll_ = nullptr;
  QPushButton* clearAll_ = nullptr;
  QLabel* balanceTotal_ = nullptr;
  QLabel* payTotal_ = nullptr;
  TfrmReportPreview* preview_ = nullptr;
  bool bulk_ = false;     // Select All / Clear All: the totals wait for the end
  bool settled_ = false;  // the question was answered: closing asks nothing more
};

class CommandRegistry;
inline constexpr const char* kPayBillsId = "PayBills1";
// "Pa&y Bills" under Transactions (and its Tasks entry).
void RegisterPayBillsCommand(CommandRegistry& registry);

}  // namespace mb::ui
