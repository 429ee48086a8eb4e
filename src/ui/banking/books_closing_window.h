// "Books Closing": the modal dialog that moves the books-closed date to a month end.
#pragma once

#include <QDialog>

#include "banking/books_closing.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace mb::ui {

class CommandRegistry;

class TfrmBooksClosing : public QDialog {
  Q_OBJECT

 public:
  TfrmBooksClosing(banking::BooksClosing& module, QWidget* parent = nullptr);

  QDateEdit* CloseAsOf() const { return deBooksClose_; }
  QPushButton* CloseBooksButton() const { return btnCloseBooks_; }
  // OK: closes the books as of the month end of the chosen date; the dialog ends on success.
  void CloseBooks();

 private:
  banking::BooksClosing& module_;
  QDateEdit* deBooksClose_ = nullptr;
  QLabel* lastClose_ = nullptr;
  QPushButton* btnCloseBooks_ = nullptr;
};

// "Boo&ks Closing" in the Activities menu: only while no child window is open.
void RegisterBooksClosingCommand(CommandRegistry& registry);

inline constexpr std::string_view kCloseFormsFirst =
    "You must close all open forms before closing the books";

}  // namespace mb::ui
