// "Set Manager" of the fund balance reports (segment sets): the set's name, the segments
// as a check tree (unchecked segments are left out of the reports), segments grouped under
// another by dragging one onto it, group captions ("&Edit Name") and "&Unlink" on the
// tree's pop-up menu, and "&New", "&Open", "&Save", "Co&py", "&Delete", "Clea&r Set",
// "&Accept" and "&Close". The rules are the set modules' (reports/sets/segment_sets.h).
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "company/company_services.h"
#include "core/prompts.h"
#include "reports/model/account_list.h"
#include "reports/sets/segment_sets.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace mb::ui {

class SetTreeWidget;

class TfrmSegmentSetManager : public QWidget {
  Q_OBJECT

 public:
  // Chooses a stored set by name for Open; nullopt when cancelled.
  using ChooseSet = std::function<std::optional<std::string>()>;

  TfrmSegmentSetManager(company::CompanyServices& services, Prompts& prompts,
                        QWidget* parent = nullptr);
  ~TfrmSegmentSetManager() override;

  reports::sets::TdmSetManager& Store() { return *store_; }
  reports::sets::TPendingExclusions& Pending() { return *pending_; }
  SetTreeWidget* Tree() const { return tree_; }
  QLineEdit* NameEdit() const { return edtSetName_; }
  QLabel* SelectedNameLabel() const { return lblSelected_; }
  QTreeWidgetItem* FindItem(const QString& text) const;
  int64_t SegmentOf(QTreeWidgetItem* item) const;  // -1 for a heading

  void SetChooseSet(ChooseSet f) { choose_ = std::move(f); }
  // Called by Accept with the saved set's name (the fund balance screen loads it).
  std::function<void(const std::string&)> onAccept;

  void NewSet();
  bool OpenSet(const std::string& name);
  void Open();
  bool Save();
  void Copy();
  void Delete();
  void ClearSet();
  void Accept();
  void Unlink();
  void EditName();

 private:
  void ShowTree();
  void ItemChanged(QTreeWidgetItem* item, int column);

  company::CompanyServices& services_;
  Prompts& prompts_;
  reports::model::TNewAccumulatorController registry_;
  std::unique_ptr<reports::model::TMirabookAccountList> list_;
  std::unique_ptr<reports::sets::TdmSetManager> store_;
  std::unique_ptr<reports::sets::TExclusionManager> exclusions_;
  std::unique_ptr<reports::sets::TPendingExclusions> pending_;
  std::unique_ptr<reports::sets::TSetDataManager> data_;
  ChooseSet choose_;
  bool showing_ = false;
  SetTreeWidget* tree_ = nullptr;
  QLineEdit* edtSetName_ = nullptr;
  QLabel* lblSelected_ = nullptr;
};

}  // namespace mb::ui
