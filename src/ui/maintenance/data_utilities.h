// The jobs of the Data Utilities program: back up the organization, restore a backup, verify
// the books, compact them. Files are chosen through `files` (file dialogs in the program,
// scripted in tests); questions go through `prompts`.
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "company/company_services.h"
#include "core/prompts.h"
#include "ui/maintenance/maintenance_window.h"

namespace mb::ui {

struct BackupFileChooser {
  // The backup file to write, proposed as `suggested`; nullopt: cancelled.
  std::function<std::optional<QString>(const QString& suggested)> saveFile;
  // The backup file to restore; nullopt: cancelled.
  std::function<std::optional<QString>()> openFile;
};

// File dialogs over `parent`.
BackupFileChooser DialogFileChooser(QWidget* parent);

// Adds the buttons "&Back Up...", "&Restore...", "&Verify" and "Co&mpact", in that order.
void AddDataUtilityJobs(TfrmMaintenance& window, company::CompanyServices& services,
                        Prompts& prompts, const BackupFileChooser& files);

}  // namespace mb::ui
