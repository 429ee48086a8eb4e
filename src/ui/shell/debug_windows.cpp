/*
 * Debug windows that show SQLite results through QueryModel, a table model that opens a
 * store::Query, reads its column names and pulls rows in batches as the view asks for more.
 * TfrmTableViewer and TfrmSql each own a read-only store::Database and give the model queries on
 * it. Their destructors give the model a null query first, so no query outlives its database.
 * TfrmSql checks a statement twice before running it: by its text with shell::CheckSelectOnly,
 * then by SQLite's read-only flag. TfrmAccountsViewer reads the chart of accounts once into a
 * standard item model.
 */
#include "ui/shell/debug_windows.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <sqlite3.h>

#include "accounts/account_numbers.h"
#include "shell/read_only_sql.h"
#include "store/statement.h"
#include "ui/common/qt_prompts.h"

namespace mb::ui {

namespace {

// Rows read per fetchMore call. For example, 600 rows arrive in batches of 256, 256 and 88 as the
// view scrolls.
constexpr int kFetchRows = 256;

QTableView* MakeView(QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setObjectName(QStringLiteral("grdRows"));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->verticalHeader()->setDefaultSectionSize(20);
  return view;
}

}  // namespace

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}
QueryModel::~QueryModel() = default;

// The reset brackets the swap so views drop the old rows and columns together. The first batch is
// fetched after endResetModel, so it arrives as an ordinary row insertion.
void QueryModel::SetQuery(std::unique_ptr<store::Query> query) {
  beginResetModel();
  query_ = std::move(query);
  columns_.clear();
  rows_.clear();
  if (query_) {
    query_->Open();
    for (int i = 0; i < query_->FieldCount(); ++i)
      columns_.push_back(ToQt(query_->FieldAt(i).Name()));
  }
  endResetModel();
  if (query_) fetchMore({});
}

int QueryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int QueryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // at() would throw for an index past the stored rows, but views only ask within rowCount and
  // columnCount.
  return rows_.at(static_cast<size_t>(index.row())).at(static_cast<size_t>(index.column()));
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return columns_.at(static_cast<size_t>(section));
  // Vertical headers number the rows from 1.
  return section + 1;
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const {
  // Only the root index has rows. A null, closed or exhausted query has nothing more to fetch.
  return !parent.isValid() && query_ && query_->Active() && !query_->Eof();
}

void QueryModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<std::vector<QString>> batch;
  // The cursor moves on after each row, so the next call starts where this one stopped.
  while (!query_->Eof() && static_cast<int>(batch.size()) < kFetchRows) {
    std::vector<QString> row;
    for (int i = 0; i < query_->FieldCount(); ++i)
      row.push_back(ToQt(query_->FieldAt(i).AsString()));
    batch.push_back(std::move(row));
    query_->Next();
  }
  // Returning early on an empty batch avoids calling beginInsertRows with a range from first to
  // first - 1.
  if (batch.empty()) return;
  const int first = static_cast<int>(rows_.size());
  // For example, with 256 rows already held and 88 new ones, rows 256 to 343 are announced.
  beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
  for (auto& r : batch) rows_.push_back(std::move(r));
  endInsertRows();
}

TfrmTableViewer::TfrmTableViewer(const QString& title, const std::filesystem::path& directory,
                                 const std::string& file, const std::string& table,
                                 Prompts& prompts, QWidget* parent)
    : QWidget(parent), model_(new QueryModel(this)) {
  setWindowTitle(QStringLiteral("Debug - ") + title);
  auto* layout = new QVBoxLayout(this);
  auto* view = MakeView(this);
  view->setModel(model_);
  layout->addWidget(view);
  try {
    // A failure to open or query is caught below and shown as a label above the empty view, and
    // the window still opens.
    db_.Open(directory, file, store::Database::Mode::ReadOnly);
    if (db_.TableExists(table)) {
      // The table name is passed through QuoteIdent because it is spliced into the SQL text.
      model_->SetQuery(
          std::make_unique<store::Query>(db_, "SELECT * FROM " + store::QuoteIdent(table)));
    } else {
      layout->insertWidget(
          0, new QLabel(QStringLiteral("The books have no table %1.").arg(ToQt(table)), this));
    }
  } catch (const Error& e) {
    layout->insertWidget(0, new QLabel(ToQt(e.what()), this));
  }
  resize(760, 420);
}

// The model's query reads through db_, which goes before the child widgets do.
TfrmTableViewer::~TfrmTableViewer() { model_->SetQuery(nullptr); }

// model_ is a Qt child and is deleted by the QWidget base destructor, which runs after member db_
// is gone. Its query is therefore dropped here, while the connection is still open.
TfrmSql::~TfrmSql() { model_->SetQuery(nullptr); }

TfrmSql::TfrmSql(const std::filesystem::path& companyDirectory, Prompts& prompts, QWidget* parent)
    : QWidget(parent),
      prompts_(prompts),
      editor_(new QPlainTextEdit(this)),
      model_(new QueryModel(this)),
      status_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Debug - SQL"));
  editor_->setObjectName(QStringLiteral("memSql"));
  editor_->setPlaceholderText(QStringLiteral("SELECT * FROM \"qxJournal_V1\""));
  auto* run = new QPushButton(QStringLiteral("&Run"), this);
  run->setObjectName(QStringLiteral("btnRun"));
  run->setToolTip(QStringLiteral("Runs one SELECT statement (Ctrl+Return)"));
  connect(run, &QPushButton::clicked, this, [this] { Run(); });
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
  connect(shortcut, &QShortcut::activated, this, [this] { Run(); });
  auto* view = MakeView(this);
  view->setModel(model_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(editor_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(run);
  row->addWidget(status_, 1);
  layout->addLayout(row);
  layout->addWidget(view, 3);
  // The connection is opened read-only, a third guard beside the two statement checks in Run.
  db_.Open(companyDirectory, store::kBooksFile, store::Database::Mode::ReadOnly);
  resize(760, 480);
}

bool TfrmSql::Run() {
  std::string statement;
  // An empty reason means the text was accepted; the statement to run is then written into
  // statement.
  const std::string reason = shell::CheckSelectOnly(FromQt(editor_->toPlainText()), &statement);
  if (!reason.empty()) {
    prompts_.Information(reason);
    return false;
  }
  try {
    {
      // The store confirms the statement reads only.
      store::Statement check(db_, statement);
      // sqlite3_stmt_readonly is true only when the prepared statement makes no direct change to
      // the database.
      if (!sqlite3_stmt_readonly(check.Raw())) {
        prompts_.Information("Only SELECT statements can be run here.");
        return false;
      }
    }
    model_->SetQuery(std::make_unique<store::Query>(db_, statement));
    // If canFetchMore is still true, only the first batch has been read, so the count is a lower
    // bound, such as "256 rows so far".
    status_->setText(model_->canFetchMore({})
                         ? QStringLiteral("%1 rows so far").arg(model_->rowCount())
                         : QStringLiteral("%1 rows").arg(model_->rowCount()));
    return true;
  } catch (const Error& e) {
    // On failure the model is emptied so that no half-set query stays attached.
    model_->SetQuery(nullptr);
    status_->clear();
    prompts_.Information(e.what());
    return false;
  }
}

TfrmAccountsViewer::TfrmAccountsViewer(company::CompanyServices& services, QWidget* parent)
    : QWidget(parent), view_(MakeView(this)) {
  setWindowTitle(QStringLiteral("Debug - Display Accounts"));
  auto* model = new QStandardItemModel(0, 4, this);
  model->setHorizontalHeaderLabels({QStringLiteral("KAccountNumber"),
                                    QStringLiteral("Account Number"),
                                    QStringLiteral("Account Name"), QStringLiteral("Class")});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_);
  view_->setModel(model);
  // Rows are listed only when a company is open, its definitions are loaded and the chart table
  // exists; otherwise the window shows headers only.
  if (services.CompanyOpen() && services.HasDefinitions() &&
      services.CompanyDb().TableExists("qxCOAInfo_V1")) {
    accounts::SegmentLookup segments;
    segments.Load(services.CompanyDb());
    store::Query q(services.CompanyDb(),
                   "SELECT \"KAccountNumber\", \"Fund\", \"Cost Center 1\", \"Cost Center 2\", "
                   "\"Cost Center 3\", \"Object Code\", \"Sub Account\" FROM "
                   "\"qxCOAInfo_V1\" ORDER BY \"AccountNumber\"");
    q.Open();
    // Column names listed in the same order as the handle slots of AccountSegments.
    static const char* const kLevels[6] = {"Fund",          "Cost Center 1", "Cost Center 2",
                                           "Cost Center 3", "Object Code",   "Sub Account"};
    for (; !q.Eof(); q.Next()) {
      accounts::AccountSegments a;
      for (int i = 0; i < 6; ++i) {
        const Value v = q.FieldByName(kLevels[i]).Get();
        // An empty segment column is stored as -1.
        a.handles[static_cast<size_t>(i)] = v.IsEmpty() ? -1 : v.AsInteger();
      }
      const int64_t handle = q.FieldByName("KAccountNumber").AsInteger();
      QList<QStandardItem*> row;
      // Each row holds the stored handle, then the shown number, the name and the class worked out
      // from the segment handles. The class comes from the object code's segment number.
      row << new QStandardItem(QString::number(handle))
          << new QStandardItem(
                 ToQt(accounts::DisplayedAccountNumber(a, segments, services.Definitions())))
          << new QStandardItem(ToQt(accounts::AccountNameInList(handle, a, segments, false)))
          << new QStandardItem(ToQt(accounts::AccountClassName(services.Definitions().ClassOf(
                 accounts::SegmentNumberOf(a.ObjectCode(), segments, services.Definitions())))));
      model->appendRow(row);
    }
  }
  view_->resizeColumnsToContents();
  resize(640, 420);
}

}  // namespace mb::ui
