// "Open Organization": the list of companies with the chosen row's subdirectory and
// books-closed date; "&Open Organization" or Enter in the list chooses the current row.
#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include "company/company_services.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace mb::ui {

class TfrmOpenOrganization : public QDialog {
  Q_OBJECT

 public:
  TfrmOpenOrganization(std::vector<company::CompanyListEntry> companies, QWidget* parent = nullptr);

  // The only company without showing anything; nullopt with none; otherwise the dialog,
  // nullopt when cancelled.
  static std::optional<int64_t> Choose(QWidget* parent,
                                       const std::vector<company::CompanyListEntry>& companies);

  std::optional<int64_t> Chosen() const;
  QListWidget* List() const { return list_; }
  QPushButton* OpenButton() const { return open_; }
  QString SubDirectoryShown() const;
  QString BooksClosedShown() const;

 private:
  void ShowRow(int row);

  std::vector<company::CompanyListEntry> companies_;
  QListWidget* list_;
  QLabel* subDirectory_;
  QLabel* booksClosed_;
  QPushButton* open_;
};

}  // namespace mb::ui
