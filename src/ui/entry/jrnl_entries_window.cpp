/*
 * Builds the General Journal Entry window over a TdmJournal. Header editors are bound to the
 * module's control table, a lines grid sits over its general-journal table, and read-only total
 * editors sit under the lines. Every command runs inside Guarded. Each show, move, shown entry and
 * delete ends with UpdateMode, which copies the module's read-only marks, mode and
 * first-transaction state into the controls. Moves call the module's PrepareToLeave before the
 * base's NavigateMove, and ShowEntry does the same for a transaction asked for by another screen.
 */
#include "ui/entry/jrnl_entries_window.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "shell/main_form.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/reports/journal_reports_window.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

TfrmJrnlEntries::TfrmJrnlEntries(company::CompanyServices& services, EntryFormHost* host,
                                 QWidget* parent)
    : TfrmAncestor(services, host, ToQt(entry::journal_text::kCaption), parent) {
  setObjectName(QStringLiteral("frmJrnlEntries"));
  auto module = std::make_unique<entry::TdmJournal>(services);
  // The concrete pointer is kept before ownership passes to the base, so both refer to one module.
  dm_ = module.get();
  SetDataModule(std::move(module));
  debug_ = shell::DebugFlag(services.Context().registry);
  // The entry number is editable only when the registry's debug flag is set.
  dm_->SetReferenceEditable(debug_);
  store::MemTable& header = dm_->mdControl();

  reference_ = new DbEdit(Body());
  reference_->setObjectName(QStringLiteral("dbeReference"));
  reference_->Bind(header, "Reference");
  date_ = new DbDateEdit(Body());
  date_->setObjectName(QStringLiteral("dbeDate"));
  date_->Bind(header, "DateOfTransaction");
  reversingBox_ = new DbCheckBox(QStringLiteral("Reversing"), Body());
  reversingBox_->setObjectName(QStringLiteral("cbReversing"));
  reversingBox_->Bind(header, "Reversing");
  recurringBox_ = new DbCheckBox(QStringLiteral("Recurring"), Body());
  recurringBox_->setObjectName(QStringLiteral("cbRecurring"));
  recurringBox_->Bind(header, "Recurring");
  memo_ = new DbEdit(Body());
  memo_->setObjectName(QStringLiteral("dbeMemo"));
  memo_->Bind(header, "Memo");
  modeLabel_ = new QLabel(Body());
  modeLabel_->setObjectName(QStringLiteral("lblMode"));
  modeLabel_->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("Entry Number"), Body()), 0, 0);
  top->addWidget(reference_, 0, 1);
  top->addWidget(new QLabel(QStringLiteral("Date"), Body()), 0, 2);
  top->addWidget(date_, 0, 3);
  top->addWidget(reversingBox_, 0, 4);
  top->addWidget(recurringBox_, 0, 5);
  top->addWidget(new QLabel(QStringLiteral("Memo"), Body()), 1, 0);
  top->addWidget(memo_, 1, 1, 1, 5);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);

  // Each lookup maps the stored key field to the number and name the user picks from.
  const LookupSource accounts{.list = &dm_->Accounts(),
                              .keyField = "hAccount",
                              .numberField = "AccountNumberStr",
                              .nameField = "AccountName"};
  const LookupSource names{.list = &dm_->Names(),
                           .keyField = "hName",
                           .numberField = "PrefixedNumber",
                           .nameField = "Name",
                           .displayField = "Name"};
  // The Account and Name columns show text fields, but edits write the key fields hAccount and
  // hName through the lookups.
  model_ = new DatasetModel(
      dm_->mdGeneralJournal(),
      {{.field = "AccountName",
        .title = "Account",
        .editField = "hAccount",
        .lookup = accounts,
        .width = 260},
       {.field = "NameText", .title = "Name", .editField = "hName", .lookup = names, .width = 150},
       {.field = "Memo", .title = "Description", .width = 200},
       {.field = "AmountToDisplay", .title = "Amount", .width = 100}},
      this);
  grid_ = new DatasetGrid(Body());
  grid_->setObjectName(QStringLiteral("grdGeneralJournal"));
  grid_->SetModel(model_);
  // UpdateMode turns appending off for a read-only entry.
  grid_->allowAppend = true;
  // A row delete goes to the module's DeleteLine inside Guarded, so a failure is reported rather
  // than thrown.
  grid_->onDeleteRow = [this] { Guarded([this] { return dm_->DeleteLine(); }); };

  // Each total is bound to a header field and is read-only and unfocusable, so Tab passes over it.
  auto total = [&](const char* field, const char* name) {
    auto* e = new DbMoneyEdit(Body());
    e->setObjectName(QString::fromLatin1(name));
    e->Bind(header, field);
    MarkReadOnly(e, true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
  };
  totalDebits_ = total("TotalDebits", "dbeTotalDebits");
  totalCredits_ = total("TotalCredits", "dbeTotalCredits");
  balance_ = total("RunningBalance", "dbeRunningBalance");
  auto* totals = new QHBoxLayout;
  totals->addWidget(modeLabel_);
  totals->addStretch();
  for (auto [caption, edit] :
       {std::pair{"Total Debits", totalDebits_}, std::pair{"Total Credits", totalCredits_},
        std::pair{"Out of Balance", balance_}}) {
    totals->addWidget(new QLabel(QString::fromLatin1(caption), Body()));
    totals->addWidget(edit);
  }

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  layout->addLayout(totals);
  RouteFieldErrors(this, services.GetPrompts());
  // The base checks these before a move or save, naming the field by the caption given here.
  RequiredFields().Add(reference_, "Entry Number");
  RequiredFields().Add(date_, "Date");
  resize(760, 460);
}

// The open-period check uses today's date. When it fails, the screen closes and false tells
// ShowForTransaction the form must not be shown.
bool TfrmJrnlEntries::ShowStep() {
  return Guarded([this] {
    if (!dm_->CheckOpenPeriod(dm_->Today())) {
      CloseScreen(this);
      return false;
    }
    // Lookups load before the transaction opens, so the grid's account and name lookups have their
    // lists.
    dm_->LoadLookups();
    dm_->OpenTransaction(TransactionToOpen(), reversing_);
    // Later show steps open normally unless SetReversing is called again.
    reversing_ = false;
    UpdateMode();
    return true;
  });
}

void TfrmJrnlEntries::UpdateMode() {
  // The editors follow their fields' read-only marks, which the module sets (also when
  // it set them after the values were shown).
  const bool readOnly = dm_->ReadOnlyEntry();
  // Each editor follows its field link's Editable mark rather than the entry's read-only state, so
  // the entry number still obeys the debug flag set in the constructor.
  for (DbEdit* e : {reference_, static_cast<DbEdit*>(date_), memo_})
    MarkReadOnly(e, !e->Link().Editable());
  reversingBox_->setEnabled(!readOnly);
  recurringBox_->setEnabled(!readOnly);
  grid_->allowAppend = !readOnly;
  if (dm_->ReversingMode()) {
    modeLabel_->setText(QStringLiteral("Reversing entry (read only)"));
  } else if (dm_->InClosedPeriod()) {
    modeLabel_->setText(QStringLiteral("Books closed (read only)"));
  } else {
    modeLabel_->clear();
  }
  // Previous stays enabled on the first transaction while a new entry is being added, since there
  // is still one to go back to.
  PrevButton()->setEnabled(!dm_->IsFirstTransaction() || dm_->SrcJrnl().IsAdding());
}

bool TfrmJrnlEntries::Leave(TNavigationDirection direction) {
  // Starts false, so a failure that Guarded reports counts as not moved; UpdateMode runs either
  // way.
  bool moved = false;
  Guarded([&] {
    dm_->PrepareToLeave();
    moved = NavigateMove(direction);
    return moved;
  });
  UpdateMode();
  return moved;
}

bool TfrmJrnlEntries::NewTransaction() { return Leave(TNavigationDirection::ndNew); }
bool TfrmJrnlEntries::NextTransaction() { return Leave(TNavigationDirection::ndNext); }
bool TfrmJrnlEntries::PriorTransaction() { return Leave(TNavigationDirection::ndPrior); }

bool TfrmJrnlEntries::ShowEntry(int64_t hTransaction, bool reversing) {
  const bool shown = Guarded([&] {
    dm_->PrepareToLeave();
    // The same gate as a move: required fields, then a save if needed. If either fails, the
    // requested transaction is not opened.
    if (!CheckRequiredFields() || !dm_->SaveIfNeeded()) return false;
    dm_->OpenTransaction(hTransaction, reversing);
    return true;
  });
  UpdateMode();
  return shown;
}

bool TfrmJrnlEntries::PrintTransaction() {
  // An entry that is never saved again is printed as it stands; a new one never touched
  // has nothing to save (and keeps its number).
  const bool save = !dm_->ReadOnlyEntry() && (dm_->Modified() || dm_->ThisTransaction() > 0);
  if (save && !TfrmAncestor::PrintTransaction()) return false;
  return Guarded([this] {
    // The entry's journal, filled in from the entry just saved, and its report.
    TfmJournalRpts* journal = OpenJournalReportForEntry(
        this, DataModule().Services(), GetPrompts(), reports::JournalKind::General,
        dm_->GetTransactionDate(), dm_->GetControlAccount(), dm_->GetReference());
    // Null when no journal window opened or its print gave no preview, which makes Print answer
    // false.
    preview_ = journal ? journal->Print() : nullptr;
    return preview_ != nullptr;
  });
}

void TfrmJrnlEntries::AcceptAndClose() {
  // The module's save check runs before the base asks whether to save, so a refused entry never
  // reaches the question.
  if (!Guarded([this] { return dm_->CheckCanSave(); })) return;
  TfrmAncestor::AcceptAndClose();
}

void TfrmJrnlEntries::CancelAndClose() {
  // The module's answer is not consulted; the base closes the window whatever it returned.
  Guarded([this] { return dm_->CancelEntry(); });
  TfrmAncestor::CancelAndClose();
}

void TfrmJrnlEntries::DeleteTransaction() {
  Guarded([this] {
    const bool deleted = dm_->DeleteEntry();
    // Focus moves to the first control only when something was actually deleted.
    if (deleted) FocusFirstControl();
    return deleted;
  });
  UpdateMode();
}

}  // namespace mb::ui
