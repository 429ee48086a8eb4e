// TfrmJrnlEntries: the "General Journal Entry" window over TdmJournal.
//
// The entry number, date, Reversing and Recurring boxes and the memo above the lines; the
// lines grid (account, name, description, signed amount: negative is a credit) with the
// totals under it. Every rule is the module's; the window adds only what is about the
// window: read-only controls for an entry that is never saved again (a reversing copy, an
// entry in the closed period), and Print's preview of the entry.
#pragma once

#include "entry/dm_journal.h"
#include "ui/entry/frm_ancestor.h"

class QCheckBox;
class QLabel;

namespace mb::ui {

class DatasetGrid;
class DatasetModel;
class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbMoneyEdit;
class TfrmReportPreview;

class TfrmJrnlEntries : public TfrmAncestor {
  Q_OBJECT

 public:
  TfrmJrnlEntries(company::CompanyServices& services, EntryFormHost* host,
                  QWidget* parent = nullptr);

  entry::TdmJournal& Module() const { return *dm_; }
  // The next show step opens the transaction as a reversing copy (from a register).
  void SetReversing(bool reversing) { reversing_ = reversing; }
  // The window already open is asked for another transaction: the shown one is left as
  // every move leaves it, then the other is shown. False when the shown one stays.
  bool ShowEntry(int64_t hTransaction, bool reversing);

  DbEdit* EntryNumberEdit() const { return reference_; }
  DbDateEdit* DateEdit() const { return date_; }
  DbEdit* MemoEdit() const { return memo_; }
  DbCheckBox* ReversingBox() const { return reversingBox_; }
  DbCheckBox* RecurringBox() const { return recurringBox_; }
  DatasetGrid* LinesGrid() const { return grid_; }
  DatasetModel* LinesModel() const { return model_; }
  QLabel* ModeLabel() const { return modeLabel_; }
  // The preview Print opened last (null when none).
  TfrmReportPreview* LastPreview() const { return preview_; }

  bool NewTransaction() override;
  bool NextTransaction() override;
  bool PriorTransaction() override;
  bool PrintTransaction() override;
  void AcceptAndClose() override;
  void CancelAndClose() override;
  void DeleteTransaction() override;

 protected:
  bool ShowStep() override;

 private:
  bool Leave(TNavigationDirection direction);
  void UpdateMode();

  entry::TdmJournal* dm_ = nullptr;
  bool reversing_ = false;
  bool debug_ = false;
  DbEdit* reference_ = nullptr;
  DbDateEdit* date_ = nullptr;
  DbEdit* memo_ = nullptr;
  DbCheckBox* reversingBox_ = nullptr;
  DbCheckBox* recurringBox_ = nullptr;
  DbMoneyEdit* totalDebits_ = nullptr;
  DbMoneyEdit* totalCredits_ = nullptr;
  DbMoneyEdit* balance_ = nullptr;
  DatasetModel* model_ = nullptr;
  DatasetGrid* grid_ = nullptr;
  QLabel* modeLabel_ = nullptr;
  TfrmReportPreview* preview_ = nullptr;
};

}  // namespace mb::ui
