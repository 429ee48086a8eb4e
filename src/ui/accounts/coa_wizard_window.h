// "Chart of Accounts Builder Wizard" (TfrmCOAWizard): the tasks "Define", "Link" and "Copy",
// each opening its tool inside the builder until the tool reports that it is done.
#pragma once

#include <memory>

#include <QDialog>

#include "company/company_services.h"
#include "journal/linking/coa_builder.h"

class QPushButton;
class QVBoxLayout;

namespace mb::ui {

class TfrmCOAWizard : public QDialog {
  Q_OBJECT

 public:
  TfrmCOAWizard(company::CompanyServices& services, journal::TAccountLinker& linker,
                Prompts& prompts, QWidget* parent = nullptr);
  ~TfrmCOAWizard() override;

  // Opens a task's tool when its precondition holds.
  bool StartTask(journal::BuilderTask task);
  // The open tool, or nullptr.
  QWidget* Tool() const { return tool_; }
  QPushButton* TaskButton(journal::BuilderTask task) const;
  journal::TdmCOABuilder& Module() { return dm_; }

 private:
  void ToolDone();
  void UpdateTasks();

  company::CompanyServices& services_;
  journal::TAccountLinker& linker_;
  Prompts& prompts_;
  journal::TdmCOABuilder dm_;
  QPushButton* define_ = nullptr;
  QPushButton* link_ = nullptr;
  QPushButton* copy_ = nullptr;
  QVBoxLayout* host_ = nullptr;
  QWidget* intro_ = nullptr;
  QWidget* tool_ = nullptr;
};

// Shows the builder modally. Afterwards the cached account lists are stale.
void RunChartOfAccountsBuilder(company::CompanyServices& services, journal::TAccountLinker& linker,
                               Prompts& prompts, QWidget* parent);

}  // namespace mb::ui
