// The window of a maintenance program (Data Utilities, Rebuild Indexes): the organization it
// works on, the buttons of its jobs, the progress of the job running, its result, and the
// offer to start the desktop program again (which closed itself to hand the books over).
//
//   TfrmMaintenance w("Rebuild Indexes", company, mirabookProgram, {"--data-root", dir});
//   w.AddJob("&Rebuild", [&](Progress& p) { return RebuildIndexes(services, p).Summary(); });
//   w.show();
//   w.RunJob(0);         // as a click on its button; the result shows below
//   w.StartMirabook();   // "Start Mirabook": starts the program and closes the window
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/progress.h"

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace mb::ui {

class TfrmMaintenance : public QDialog {
  Q_OBJECT

 public:
  // A job asks what it needs first (nullopt: the user cancelled, nothing ran) and returns
  // its result text; it throws on failure (the message is shown, the job says what it left).
  using Job = std::function<std::optional<std::string>(Progress&)>;

  TfrmMaintenance(const QString& title, const QString& company, QString mirabookProgram,
                  QStringList mirabookArguments, QWidget* parent = nullptr);
  ~TfrmMaintenance() override;

  // Adds a button that runs the job; returns it.
  QPushButton* AddJob(const QString& caption, Job job, const QString& failureNote = {});
  // Runs a job as its button does; true when it ran and succeeded.
  bool RunJob(int index);
  void SetCompany(const QString& company);
  // Starts the desktop program; shows why when that fails (the window then stays).
  bool StartMirabook();

  QProgressBar* Bar() const { return bar_; }
  QString ResultText() const;
  QPushButton* JobButton(int index) const { return jobs_.at(index).button; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* CloseButton() const { return close_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  struct Entry {
    QPushButton* button;
    Job job;
    QString failureNote;
  };
  QString program_;
  QStringList arguments_;
  QLabel* company_ = nullptr;
  QLabel* step_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
  QHBoxLayout* jobRow_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* close_ = nullptr;
  std::vector<Entry> jobs_;
  class BarProgress;
  std::unique_ptr<BarProgress> progress_;
  bool running_ = false;
};

}  // namespace mb::ui
