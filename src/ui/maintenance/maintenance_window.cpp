/*
 * Builds the maintenance dialog, runs its jobs one at a time and hands control back to the desktop
 * program. AddJob stores each job with its button and wires the button to RunJob by index. RunJob
 * disables every button and passes the job a BarProgress that drives the shared bar and step
 * label. It then writes the job's text, or its exception message, into the result box. While
 * running_ is set, closeEvent and reject refuse to close the window. StartMirabook launches the
 * program detached and closes the dialog only when the launch succeeds.
 */
#include "ui/maintenance/maintenance_window.h"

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

#include "render/qt_string.h"

namespace mb::ui {

// The job's progress in the window's bar; the window repaints between steps, and clicks
// wait until the job has ended.
class TfrmMaintenance::BarProgress final : public Progress {
 public:
  BarProgress(QProgressBar* bar, QLabel* step) : bar_(bar), step_(step) {}
  void Start(std::string_view caption, int total) override {
    // A total of zero or less gives the range 0..0, which Qt draws as a busy bar; Step then
    // ignores counts.
    bar_->setRange(0, total > 0 ? total : 0);
    bar_->setValue(0);
    step_->setText(ToQt(caption));
    Repaint();
  }
  void Step(int count) override {
    if (bar_->maximum() == 0) return;
    // The value is clamped at the maximum: at 8 of 10, Step(5) stops at 10 instead of
    // overshooting.
    bar_->setValue(std::min(bar_->maximum(), bar_->value() + count));
    Repaint();
  }
  void End() override {
    // A busy bar is turned into 0..1 here so that it can be shown full when the job ends.
    if (bar_->maximum() == 0) bar_->setRange(0, 1);
    bar_->setValue(bar_->maximum());
    Repaint();
  }

 private:
  // User input events are not processed here, so a click cannot start another job or close the
  // window in the middle of a step.
  static void Repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
  QProgressBar* bar_;
  QLabel* step_;
};

TfrmMaintenance::TfrmMaintenance(const QString& title, const QString& company,
                                 QString mirabookProgram, QStringList mirabookArguments,
                                 QWidget* parent)
    : QDialog(parent),
      program_(std::move(mirabookProgram)),
      arguments_(std::move(mirabookArguments)) {
  setWindowTitle(title);
  company_ = new QLabel(this);
  company_->setObjectName(QStringLiteral("lblCompany"));
  company_->setWordWrap(true);
  SetCompany(company);
  jobRow_ = new QHBoxLayout;
  step_ = new QLabel(QStringLiteral("Choose what to do."), this);
  step_->setObjectName(QStringLiteral("lblStep"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("pbProgress"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  result_ = new QPlainTextEdit(this);
  result_->setObjectName(QStringLiteral("memResult"));
  result_->setReadOnly(true);
  result_->setMinimumHeight(100);
  result_->setAccessibleName(QStringLiteral("Result"));
  start_ = new QPushButton(QStringLiteral("&Start Mirabook"), this);
  start_->setObjectName(QStringLiteral("btnStartMirabook"));
  start_->setToolTip(QStringLiteral("Start Mirabook Accounting again and close this window"));
  close_ = new QPushButton(QStringLiteral("&Close"), this);
  close_->setObjectName(QStringLiteral("btnClose"));
  // StartMirabook's result is dropped; a failure is already written into the result box.
  connect(start_, &QPushButton::clicked, this, [this] { StartMirabook(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(company_);
  layout->addLayout(jobRow_);
  layout->addWidget(step_);
  layout->addWidget(bar_);
  layout->addWidget(result_, 1);
  layout->addLayout(buttons);
  // BarProgress keeps raw pointers to bar_ and step_, so it is created only after both widgets
  // exist; the dialog owns both widgets.
  progress_ = std::make_unique<BarProgress>(bar_, step_);
  resize(560, 320);
}

TfrmMaintenance::~TfrmMaintenance() = default;

void TfrmMaintenance::SetCompany(const QString& company) {
  company_->setText(company.isEmpty() ? QStringLiteral("No organization is open.")
                                      : QStringLiteral("Organization: %1").arg(company));
}

QPushButton* TfrmMaintenance::AddJob(const QString& caption, Job job, const QString& failureNote) {
  auto* button = new QPushButton(caption, this);
  // The name is taken before push_back, so the first job's button is btnJob0, matching the index
  // that RunJob uses.
  button->setObjectName(QStringLiteral("btnJob%1").arg(jobs_.size()));
  const int index = static_cast<int>(jobs_.size());
  jobs_.push_back({button, std::move(job), failureNote});
  jobRow_->addWidget(button);
  // The lambda captures the index, not a pointer into jobs_, because later push_back calls may
  // reallocate the vector.
  connect(button, &QPushButton::clicked, this, [this, index] { RunJob(index); });
  return button;
}

bool TfrmMaintenance::RunJob(int index) {
  // An out-of-range index, or a call while another job runs, returns false without changing
  // anything.
  if (running_ || index < 0 || index >= static_cast<int>(jobs_.size())) return false;
  Entry& entry = jobs_[static_cast<size_t>(index)];
  running_ = true;
  for (auto& e : jobs_) e.button->setEnabled(false);
  start_->setEnabled(false);
  close_->setEnabled(false);
  QString text;
  bool ran = false, ok = false;
  try {
    // A nullopt result means the user cancelled: ran stays false, so the previous result text,
    // step label and default button are left as they were.
    const std::optional<std::string> r = entry.job(*progress_);
    ran = r.has_value();
    ok = ran;
    if (ran) {
      text = ToQt(*r);
      step_->setText(QStringLiteral("Done."));
    }
  } catch (const std::exception& e) {
    // A throwing job counts as ran but not ok: its message is shown and RunJob returns false.
    ran = true;
    // With a failure note, the note comes first and the exception text follows on the next line.
    text = entry.failureNote.isEmpty() ? ToQt(e.what())
                                       : entry.failureNote + QStringLiteral("\n") + ToQt(e.what());
    step_->setText(QStringLiteral("Failed."));
  }
  if (ran) result_->setPlainText(text);
  running_ = false;
  for (auto& e : jobs_) e.button->setEnabled(true);
  start_->setEnabled(true);
  close_->setEnabled(true);
  if (ran) {
    // The work is done: the next step is usually back to the books.
    start_->setDefault(true);
    start_->setFocus();
  }
  return ok;
}

bool TfrmMaintenance::StartMirabook() {
  // A program that is missing or not executable is reported here without trying to start it; after
  // any failure the window stays open.
  if (!QFileInfo(program_).isExecutable() || !QProcess::startDetached(program_, arguments_)) {
    result_->appendPlainText(QStringLiteral("Cannot start %1.").arg(program_));
    return false;
  }
  accept();
  return true;
}

QString TfrmMaintenance::ResultText() const { return result_->toPlainText(); }

void TfrmMaintenance::closeEvent(QCloseEvent* event) {
  // A job holds the books; it cannot be left half way.
  if (running_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape calls reject, so while a job runs the key does nothing.
void TfrmMaintenance::reject() {
  if (!running_) QDialog::reject();
}

}  // namespace mb::ui
