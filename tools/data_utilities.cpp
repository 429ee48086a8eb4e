// qxutility: the Data Utilities program. Backs up the organization into one file, restores
// a backup into a new or empty folder, verifies and compacts the books. The desktop program
// starts it and quits; its window offers to start the desktop program again. Without a
// display it only points to mirabook-cli, which does the same from a terminal.
//
//   qxutility [--data-root DIR] [--company SUBDIR]
#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include "maintenance_program.h"
#include "render/qt_string.h"
#include "ui/common/qt_prompts.h"
#include "ui/maintenance/data_utilities.h"

int main(int argc, char** argv) {
  using namespace mb;
  int exitCode = 0;
  const auto options = tools::ParseProgramOptions(argc, argv, "qxutility", exitCode);
  if (!options) return exitCode;
  if (!options->window || !tools::HaveDisplay()) {
    std::fprintf(stderr,
                 "qxutility: no display; use mirabook-cli backup|restore|verify|compact.\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mirabook"));
  ui::QtPrompts prompts(QStringLiteral("Data Utilities"));
  try {
    tools::MaintenanceProgram program(*options, prompts);
    std::string message;
    // Without an organization only a restore can be done.
    program.OpenCompany(message);
    ui::TfrmMaintenance w(
        QStringLiteral("Data Utilities"),
        ToQt(program.Services().CompanyOpen() ? program.Services().CompanyName() : std::string()),
        program.MirabookProgram(), program.MirabookArguments());
    ui::AddDataUtilityJobs(w, program.Services(), prompts, ui::DialogFileChooser(&w));
    w.exec();
    return 0;
  } catch (const std::exception& e) {
    QMessageBox::warning(nullptr, QStringLiteral("Data Utilities"), ToQt(e.what()));
    return 1;
  }
}
