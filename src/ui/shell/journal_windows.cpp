/*
 * Builds two Debug-menu tools and registers them. The journal-class translator fills a read-only
 * table with one row per entry of the journal-class table. On every edit it parses the typed text
 * into a class, describes the class in the answer label and selects its row. The rebuild dialog
 * takes a digits-only transaction number and hands it to the journal's test rebuild.
 * RegisterJournalCommands adds the translator at Debug order 50 as a workspace child and the
 * rebuild at 52 as a modal dialog.
 */
#include "ui/shell/journal_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "core/format.h"
#include "journal/jrnl_class.h"
#include "journal/rebalance.h"
#include "render/qt_string.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

TfrmJrnlClassTranslator::TfrmJrnlClassTranslator(QWidget* parent)
    : QWidget(parent),
      input_(new QLineEdit(this)),
      answer_(new QLabel(this)),
      table_(new QTableWidget(this)) {
  setWindowTitle(QStringLiteral("Jrnl Class Translator"));
  input_->setObjectName(QStringLiteral("eJournalClass"));
  input_->setPlaceholderText(QStringLiteral("member name, number or short name"));
  answer_->setObjectName(QStringLiteral("lblAnswer"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Journal class:"), input_);
  form->addRow(QString(), answer_);
  // Rows follow the table's order. Each row's cells come from DescribeJrnlClass, so they read the
  // same as the answer the translator gives.
  const auto& classes = journal::JrnlClassTable();
  table_->setColumnCount(5);
  table_->setHorizontalHeaderLabels({QStringLiteral("Member"), QStringLiteral("Number"),
                                     QStringLiteral("Short Name"), QStringLiteral("Range Start"),
                                     QStringLiteral("Range End")});
  table_->setRowCount(static_cast<int>(classes.size()));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table instead of moving from cell to cell.
  table_->setTabKeyNavigation(false);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int row = 0; row < static_cast<int>(classes.size()); ++row) {
    const journal::JrnlClassInfo info = journal::DescribeJrnlClass(classes[row].member);
    const QStringList cells{ToQt(info.memberName), QString::number(info.number),
                            ToQt(info.shortName), QString::number(info.rangeStart),
                            QString::number(info.rangeEnd)};
    for (int c = 0; c < cells.size(); ++c) table_->setItem(row, c, new QTableWidgetItem(cells[c]));
  }
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->resizeColumnsToContents();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(table_);
  connect(input_, &QLineEdit::textChanged, this, &TfrmJrnlClassTranslator::Translate);
  resize(560, 480);
}

void TfrmJrnlClassTranslator::Translate() {
  // The text is trimmed before parsing. The old selection is cleared first, so an empty or unknown
  // entry never leaves an earlier row highlighted.
  const std::string typed = FromQt(input_->text().trimmed());
  table_->clearSelection();
  if (typed.empty()) {
    answer_->clear();
    return;
  }
  const auto found = journal::ParseJrnlClass(typed);
  if (!found) {
    answer_->setText(QStringLiteral("'%1' is not a journal class.").arg(ToQt(typed)));
    return;
  }
  const journal::JrnlClassInfo info = journal::DescribeJrnlClass(*found);
  answer_->setText(QStringLiteral("%1 = %2 (%3), register %4 to %5")
                       .arg(ToQt(info.memberName))
                       .arg(info.number)
                       .arg(ToQt(info.shortName))
                       .arg(info.rangeStart)
                       .arg(info.rangeEnd));
  const auto& classes = journal::JrnlClassTable();
  // The row is found by comparing members, because the parse returns a class, not a row position.
  for (int row = 0; row < static_cast<int>(classes.size()); ++row)
    if (classes[row].member == *found) table_->selectRow(row);
}

TfrmRebuildFundBalancing::TfrmRebuildFundBalancing(company::CompanyServices& services,
                                                   QWidget* parent)
    : QDialog(parent), services_(services), number_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Debug Rebuild FundBalancing"));
  setModal(true);
  number_->setObjectName(QStringLiteral("eTransactionNumber"));
  // The validator accepts only digits and also the empty text. It is parented to the edit, so it
  // goes with it.
  number_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), number_));
  auto* rebuild = new QPushButton(QStringLiteral("Rebuild"), this);
  rebuild->setDefault(true);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Transaction:"), number_);
  form->addRow(QString(), rebuild);
  connect(rebuild, &QPushButton::clicked, this, &TfrmRebuildFundBalancing::Rebuild);
}

// Passes the text as typed, which may be empty, and closes the dialog accepted after the rebuild
// returns.
void TfrmRebuildFundBalancing::Rebuild() {
  journal::TestRebuild(services_, FromQt(number_->text()));
  accept();
}

void RegisterJournalCommands(CommandRegistry& r) {
  const std::string debug(shell::kMenuDebug);
  r.Add({.id = "DebugJrnlClassTranslator1",
         .menu = debug,
         .caption = "Jrnl Class Translator",
         .order = 50},
        [](TfrmMirabookMain& w) {
          // A fixed key means a second choice of the command brings the open translator forward
          // instead of opening another.
          w.OpenChild(QStringLiteral("Debug:JrnlClassTranslator"),
                      [] { return new TfrmJrnlClassTranslator; });
        });
  r.Add({.id = "DebugTestRebuild1", .menu = debug, .caption = "Test Rebuild", .order = 52},
        [](TfrmMirabookMain& w) {
          // With no company open the command does nothing.
          if (!w.Services().CompanyOpen()) return;
          TfrmRebuildFundBalancing dialog(w.Services(), &w);
          dialog.exec();
        });
}

}  // namespace mb::ui
