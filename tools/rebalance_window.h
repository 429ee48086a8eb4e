// The window of the RebalanceFunds program when it runs on a desktop: it names the
// organization, shows the progress of the run and its result, and offers to start the
// desktop program again (which closed itself to hand the books over).
//
//   TfrmRebalance w(company, run, mirabookProgram, {"--data-root", dir});
//   w.show();
//   w.Run();             // runs `run` with the window's progress; the result shows below
//   w.StartMirabook();   // "Start Mirabook": starts the program and closes the window
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "journal/rebalance.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace mb::tools {

// What the run reports, on the console and in the window alike.
std::string RebalanceSummary(const journal::RebalanceResult& r);

class TfrmRebalance : public QDialog {
  Q_OBJECT

 public:
  // `run` does the work; it throws on failure (the message is shown).
  using Job = std::function<journal::RebalanceResult(Progress&)>;

  TfrmRebalance(const QString& company, Job run, QString mirabookProgram,
                QStringList mirabookArguments, QWidget* parent = nullptr);
  ~TfrmRebalance() override;

  // Runs the job once; true when it succeeded.
  bool Run();
  // Starts the desktop program; shows why when that fails (the window then stays).
  bool StartMirabook();

  bool Succeeded() const { return succeeded_; }
  QProgressBar* Bar() const { return bar_; }
  QString ResultText() const;
  QPushButton* StartButton() const { return start_; }
  QPushButton* CloseButton() const { return close_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  Job run_;
  QString program_;
  QStringList arguments_;
  QLabel* step_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* close_ = nullptr;
  class BarProgress;
  std::unique_ptr<BarProgress> progress_;
  bool running_ = false;
  bool ran_ = false;
  bool succeeded_ = false;
};

}  // namespace mb::tools
