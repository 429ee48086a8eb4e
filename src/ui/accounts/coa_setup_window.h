// The segment setup screen (TfrmCOASetup): the company's segment levels, a sortable grid
// of the chosen level's values and the commands "&New %s", "&Delete %s" and "&Edit %s".
// Also the "Define" tool of the chart-of-accounts builder.
#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "accounts/segment_setup.h"
#include "company/company_services.h"

class QListWidget;
class QPushButton;
class QTableWidget;

namespace mb::ui {

class TfrmSegmentEdit;

class TfrmCOASetup : public QWidget {
  Q_OBJECT

 public:
  // Needs an open company ("hCompany is not greater than 0 in TfrmCOASetup.Execute").
  // With doneButton a "D&one" button reports the tool finished (inside the builder).
  TfrmCOASetup(company::CompanyServices& services, Prompts& prompts, QWidget* parent = nullptr,
               bool doneButton = false);
  ~TfrmCOASetup() override;

  // Runs the add/edit dialog; replaceable so tests can drive the dialog without a loop.
  std::function<int(TfrmSegmentEdit&)> runDialog;

  accounts::TdmCOASetup& Module() { return *dm_; }
  int CurrentLevel() const { return level_; }
  void SelectLevel(int level);
  // Selects the grid row of a segment handle.
  void SelectSegment(int64_t handle);
  int64_t SelectedSegment() const;

  QListWidget* LevelList() const { return levels_; }
  QTableWidget* Grid() const { return grid_; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* DeleteButton() const { return delete_; }

  void NewSegment();
  void EditSegment();
  void DeleteSegment();

 signals:
  void done();

 private:
  void FillGrid();
  void RunEdit();

  company::CompanyServices& services_;
  Prompts& prompts_;
  std::unique_ptr<accounts::TdmCOASetup> dm_;
  int level_ = accounts::kFundLevel;
  QListWidget* levels_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace mb::ui
