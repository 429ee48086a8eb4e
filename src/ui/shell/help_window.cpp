/*
 * Shows the built-in user guide in a resizable window. The guide is read from the Qt resource as
 * Markdown into a text browser, and a short note replaces it when the resource cannot be opened.
 */
#include "ui/shell/help_window.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace mb::ui {

QString TfrmHelp::GuideText() {
  QFile file(QStringLiteral(":/help/user-guide.md"));
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("# Help\n\nThe user guide is missing from this build.");
  return QString::fromUtf8(file.readAll());
}

TfrmHelp::TfrmHelp(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Mirabook Accounting Help"));
  setWindowFlag(Qt::Window);
  browser_->setObjectName(QStringLiteral("txtHelp"));
  // Links inside the guide are not passed on to the desktop's browser.
  browser_->setOpenExternalLinks(false);
  // The guide's pictures travel with it ("images/..." next to the guide).
  browser_->setSearchPaths({QStringLiteral(":/help")});
  browser_->setMarkdown(GuideText());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(760, 620);
}

}  // namespace mb::ui
