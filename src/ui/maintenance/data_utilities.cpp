/*
 * Adds the data jobs (back up, restore, verify, compact) to a TfrmMaintenance window. Each job
 * receives a Progress and returns the operation's summary text, or nullopt when the user cancels a
 * file choice or a prompt. Three of the jobs also pass AddJob a sentence saying nothing changed.
 * Files are chosen through a BackupFileChooser, so the Qt dialogs made by DialogFileChooser can be
 * swapped out.
 */
#include "ui/maintenance/data_utilities.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>

#include "core/format.h"
#include "maintenance/books_maintenance.h"
#include "maintenance/company_backup.h"
#include "render/qt_string.h"

namespace mb::ui {

namespace {

// Two Qt filter entries separated by ";;": archives ending in .tar, and every file.
constexpr char kFilter[] = "Mirabook backups (*.tar);;All files (*)";

// Back up, verify and compact call this; restore does not, because it is what opens a company.
void RequireCompany(company::CompanyServices& services) {
  if (!services.CompanyOpen()) throw Error("No organization is open; restore one first.");
}

}  // namespace

// Both choosers turn an empty dialog result, which is Qt's answer on cancel, into nullopt. Saving
// starts at the suggested path, and opening starts at the home folder.
BackupFileChooser DialogFileChooser(QWidget* parent) {
  return {[parent](const QString& suggested) -> std::optional<QString> {
            const QString f = QFileDialog::getSaveFileName(parent, QStringLiteral("Back Up To"),
                                                           suggested, QString::fromLatin1(kFilter));
            if (f.isEmpty()) return std::nullopt;
            return f;
          },
          [parent]() -> std::optional<QString> {
            const QString f =
                QFileDialog::getOpenFileName(parent, QStringLiteral("Restore From"),
                                             QDir::homePath(), QString::fromLatin1(kFilter));
            if (f.isEmpty()) return std::nullopt;
            return f;
          }};
}

void AddDataUtilityJobs(TfrmMaintenance& window, company::CompanyServices& services,
                        Prompts& prompts, const BackupFileChooser& files) {
  window.AddJob(
      QStringLiteral("&Back Up..."),
      [&services, files](Progress& p) -> std::optional<std::string> {
        RequireCompany(services);
        // The suggested file sits in the home folder and is named after the company subdirectory
        // and today's ISO date, joined by a dash.
        const QString suggested = QDir::home().filePath(
            QStringLiteral("%1-%2.tar")
                .arg(ToQt(services.SubDirectory()), QDate::currentDate().toString(Qt::ISODate)));
        const auto file = files.saveFile(suggested);
        if (!file) return std::nullopt;
        return maintenance::BackupCompany(services, FromQt(*file), p).Summary();
      },
      QStringLiteral("No backup was written."));

  window.AddJob(
      QStringLiteral("&Restore..."),
      [&services, &prompts, &window, files](Progress& p) -> std::optional<std::string> {
        const auto file = files.openFile();
        if (!file) return std::nullopt;
        const std::filesystem::path archive = FromQt(*file);
        // The manifest is read before asking, so its folder and company name can serve as
        // defaults.
        const maintenance::Manifest m = maintenance::ReadManifest(archive);
        // The folder answer is capped at 8 characters and trimmed before use.
        const auto sub = prompts.InputText(
            "Restore",
            Sprintf("Restore %s into the folder (1 to 8 letters or digits):", m.companyName),
            m.subDirectory, 8);
        if (!sub) return std::nullopt;
        maintenance::RestoreOptions options{.subDirectory = Trim(*sub), .companyName = {}};
        // Only when another company already has the name is the user asked for a new one, capped
        // at 45 characters; otherwise companyName stays empty.
        if (maintenance::CompanyNameTaken(services, m.companyName, options.subDirectory)) {
          const auto name = prompts.InputText(
              "Restore",
              Sprintf("Another organization is called %s. Name the restored one:", m.companyName),
              m.companyName, 45);
          if (!name) return std::nullopt;
          options.companyName = Trim(*name);
        }
        const auto r = maintenance::RestoreCompany(services, archive, options, prompts, p);
        // The window caption changes only when the restore succeeded and the restored company
        // could be opened by its folder.
        if (r.restored && services.OpenCompanyBySubdirectory(r.subDirectory))
          window.SetCompany(ToQt(services.CompanyName()));
        return r.Summary();
      },
      QStringLiteral("Nothing was restored; the books are as they were."));

  window.AddJob(QStringLiteral("&Verify"), [&services](Progress& p) -> std::optional<std::string> {
    RequireCompany(services);
    return maintenance::VerifyBooks(services, p).Summary();
  });

  window.AddJob(
      QStringLiteral("Co&mpact"),
      [&services](Progress& p) -> std::optional<std::string> {
        RequireCompany(services);
        return maintenance::CompactBooks(services, p).Summary();
      },
      QStringLiteral("The books were not compacted."));
}

}  // namespace mb::ui
