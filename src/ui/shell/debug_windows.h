// The diagnostic windows of the Debug menu (debug mode only): a read-only viewer of one
// table, a SQL window that runs only SELECT statements on a read-only connection, and the
// chart of accounts with each account's shown number and name.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/prompts.h"
#include "store/database.h"
#include "store/query.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace mb::ui {

// The rows of a query, read a few hundred at a time as the view scrolls.
class QueryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit QueryModel(QObject* parent = nullptr);
  ~QueryModel() override;
  // Takes the query (opened here); nullptr empties the model.
  void SetQuery(std::unique_ptr<store::Query> query);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  std::unique_ptr<store::Query> query_;
  std::vector<QString> columns_;
  std::vector<std::vector<QString>> rows_;
};

class TfrmTableViewer : public QWidget {
  Q_OBJECT

 public:
  // Shows every row of `table` in the database file of `directory`, read-only.
  TfrmTableViewer(const QString& title, const std::filesystem::path& directory,
                  const std::string& file, const std::string& table, Prompts& prompts,
                  QWidget* parent = nullptr);
  ~TfrmTableViewer() override;
  QueryModel* Model() const { return model_; }

 private:
  store::Database db_;
  QueryModel* model_;
};

class TfrmSql : public QWidget {
  Q_OBJECT

 public:
  TfrmSql(const std::filesystem::path& companyDirectory, Prompts& prompts,
          QWidget* parent = nullptr);
  ~TfrmSql() override;
  QPlainTextEdit* Editor() const { return editor_; }
  QueryModel* Model() const { return model_; }
  // Runs the editor's text; false (told to the user) when refused.
  bool Run();

 private:
  store::Database db_;
  Prompts& prompts_;
  QPlainTextEdit* editor_;
  QueryModel* model_;
  QLabel* status_;
};

class TfrmAccountsViewer : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmAccountsViewer(company::CompanyServices& services, QWidget* parent = nullptr);
  QTableView* View() const { return view_; }

 private:
  QTableView* view_;
};

}  // namespace mb::ui
