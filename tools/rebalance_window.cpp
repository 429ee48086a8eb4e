/*
 * Runs one fund-rebalancing job inside a dialog and shows its progress and outcome. The caller
 * constructs the window with the job, the desktop program and its arguments, shows it, then calls
 * Run once. Run passes the nested BarProgress to the job, which drives the bar and step label. Run
 * then writes the summary or the error into the result box and enables both buttons. The flags
 * running_, ran_ and succeeded_ are shared by Run, closeEvent and reject: they keep the job from
 * running twice and keep the window open while the job is running.
 */
#include "rebalance_window.h"
#include "render/qt_string.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace mb::tools {

// Joins the counts into one sentence; the period clause is added only when periodMonthsCorrected
// is positive, so 3 appends " Period balances corrected for 3 account-months." and 0 appends
// nothing.
std::string RebalanceSummary(const journal::RebalanceResult& r) {
  return "Rebalanced funds of " + std::to_string(r.transactions) +
         " transactions: " + std::to_string(r.rebuilt) + " rebuilt, " + std::to_string(r.removed) +
         " without fund balancing any more, " + std::to_string(r.orphansRemoved) +
         " orphaned fund-balancing transactions removed." +
         (r.periodMonthsCorrected > 0
              ? " Period balances corrected for " + std::to_string(r.periodMonthsCorrected) +
                    " account-months."
              : std::string());
}

// The run's progress in the window's bar; the window repaints between steps, and clicks wait
// until the run has ended.
class TfrmRebalance::BarProgress final : public Progress {
 public:
  BarProgress(QProgressBar* bar, QLabel* step) : bar_(bar), step_(step) {}
  void Start(std::string_view caption, int total) override {
    // A total of zero or less gives the range 0..0, which QProgressBar draws as a busy indicator
    // instead of a percentage.
    bar_->setRange(0, total > 0 ? total : 0);
    bar_->setValue(0);
    step_->setText(ToQt(caption));
    Repaint();
  }
  void Step(int count) override {
    // Clamped to the maximum, so a job that reports more steps than its total leaves the bar full
    // rather than out of range.
    bar_->setValue(std::min(bar_->maximum(), bar_->value() + count));
    // Repaints only when the whole percentage changes; with a maximum of 2000, values 0 to 19 give
    // 0 and value 20 gives 1, so about one repaint per 20 steps.
    const int percent = bar_->maximum() > 0 ? bar_->value() * 100 / bar_->maximum() : 0;
    if (percent != shown_) {
      shown_ = percent;
      Repaint();
    }
  }
  void End() override {
    // A run started with no known total (range 0..0) gets the range 0..1, so the bar finishes full
    // instead of staying busy.
    if (bar_->maximum() == 0) bar_->setRange(0, 1);
    bar_->setValue(bar_->maximum());
    Repaint();
  }

 private:
  // The job runs on the GUI thread, so pending events such as repaints are handled here while user
  // input stays queued.
  static void Repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
  QProgressBar* bar_;
  QLabel* step_;
  // Starts at -1 so the first Step always repaints, even at 0 percent.
  int shown_ = -1;
};

TfrmRebalance::TfrmRebalance(const QString& company, Job run, QString mirabookProgram,
                             QStringList mirabookArguments, QWidget* parent)
    : QDialog(parent),
      run_(std::move(run)),
      program_(std::move(mirabookProgram)),
      arguments_(std::move(mirabookArguments)) {
  setWindowTitle(QStringLiteral("Rebalance Funds"));
  setObjectName(QStringLiteral("frmRebalanceFunds"));
  auto* heading = new QLabel(
      QStringLiteral("Rebuilding the fund balancing of every transaction of %1.").arg(company),
      this);
  heading->setWordWrap(true);
  step_ = new QLabel(QStringLiteral("Waiting to start"), this);
  step_->setObjectName(QStringLiteral("lblStep"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("pbProgress"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  result_ = new QPlainTextEdit(this);
  result_->setObjectName(QStringLiteral("memResult"));
  result_->setReadOnly(true);
  result_->setMinimumHeight(90);
  result_->setAccessibleName(QStringLiteral("Result"));
  start_ = new QPushButton(QStringLiteral("&Start Mirabook"), this);
  start_->setObjectName(QStringLiteral("btnStartMirabook"));
  start_->setToolTip(QStringLiteral("Start Mirabook Accounting again and close this window"));
  close_ = new QPushButton(QStringLiteral("&Close"), this);
  close_->setObjectName(QStringLiteral("btnClose"));
  // Both buttons stay disabled until Run has finished.
  start_->setEnabled(false);
  close_->setEnabled(false);
  connect(start_, &QPushButton::clicked, this, [this] { StartMirabook(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(step_);
  layout->addWidget(bar_);
  layout->addWidget(result_, 1);
  layout->addLayout(buttons);
  // The progress object holds the bar and label, which the dialog owns as their Qt parent.
  progress_ = std::make_unique<BarProgress>(bar_, step_);
  resize(520, 280);
}

TfrmRebalance::~TfrmRebalance() = default;

bool TfrmRebalance::Run() {
  // A second call, or a call made while the job runs, returns the stored outcome without running
  // the job again; during the run that outcome is still false.
  if (running_ || ran_) return succeeded_;
  running_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString text;
  try {
    const journal::RebalanceResult r = run_(*progress_);
    text = ToQt(RebalanceSummary(r));
    for (const auto& m : r.messages) text += QStringLiteral("\n") + ToQt(m);
    step_->setText(QStringLiteral("Done."));
    succeeded_ = true;
  } catch (const std::exception& e) {
    text = QStringLiteral("The funds were not rebalanced; nothing was changed.\n%1")
               .arg(ToQt(e.what()));
    step_->setText(QStringLiteral("Failed."));
  }
  // Reached on success and on a caught std::exception alike, so the cursor is restored either way.
  QApplication::restoreOverrideCursor();
  result_->setPlainText(text);
  running_ = false;
  ran_ = true;
  start_->setEnabled(true);
  close_->setEnabled(true);
  // Making Start the default button means Enter starts the desktop program.
  start_->setDefault(true);
  start_->setFocus();
  return succeeded_;
}

bool TfrmRebalance::StartMirabook() {
  // startDetached lets the program outlive this window; if either check fails, the reason is
  // appended and the dialog stays open.
  if (!QFileInfo(program_).isExecutable() || !QProcess::startDetached(program_, arguments_)) {
    result_->appendPlainText(QStringLiteral("Cannot start %1.").arg(program_));
    return false;
  }
  accept();
  return true;
}

QString TfrmRebalance::ResultText() const { return result_->toPlainText(); }

void TfrmRebalance::closeEvent(QCloseEvent* event) {
  // The run holds the books in one write; it cannot be left half way.
  if (running_) {
    // Ignoring the event keeps the window open while the job holds the books.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmRebalance::reject() {
  // Escape calls reject, so it cannot dismiss the dialog during a run.
  if (!running_) QDialog::reject();
}

}  // namespace mb::tools
