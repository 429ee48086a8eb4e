/*
 * Builds and runs three modal editors for stored names (vendors, clients and plain names), which
 * share a base dialog for the common name page, the button row, moving through the list and the
 * unsaved-changes prompt. Each subclass loads a record from its module into the controls (Show),
 * copies the controls back onto a copy of the loaded record (Collect), and compares the two to
 * detect changes. Saving goes through the module; when it refuses, the module's last problem names
 * a field, and the fields_ map built by Bind turns that name into the control to focus. The record
 * kept in record_ is always what was loaded or last saved.
 */
#include "ui/names/name_edit_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "accounts/account_listing.h"
#include "core/format.h"
#include "names/name_lookups.h"
#include "names/names_text.h"
#include "render/qt_string.h"
#include "store/mem_table.h"
#include "ui/common/field_editors.h"
#include "ui/common/lookup_box.h"

namespace mb::ui {

namespace {

std::string Text(const QLineEdit* e) { return FromQt(e->text()); }
std::string Text(const QPlainTextEdit* e) { return FromQt(e->toPlainText()); }

QString AmountText(Money m) { return ToQt(m.Format()); }

// An empty lookup key reads as 0, the same value this code uses for "no account", so an empty box
// and a record holding 0 compare equal.
int64_t KeyOf(const LookupBox* box) {
  const Value k = box->Key();
  return k.IsEmpty() ? 0 : k.AsInteger();
}

// The reverse of KeyOf: 0 clears the box rather than looking up a key 0.
void ShowKey(LookupBox* box, int64_t key) { box->ShowKey(key == 0 ? Value() : Value(key)); }

// Terms in their list order, the empty choice first.
void FillTerms(QComboBox* box, store::Database& books) {
  // Item data 0 stands for "no terms"; ShowTerm falls back to this row and TermOf returns its 0.
  box->addItem(QString(), QVariant::fromValue<qlonglong>(0));
  for (const auto& t : names::ListTerms(books))
    box->addItem(ToQt(t.termType), QVariant::fromValue<qlonglong>(t.id));
}

void ShowTerm(QComboBox* box, int64_t id) {
  // A terms id not in the list, such as one removed after the record was saved, shows as the empty
  // first row instead of leaving the previous selection.
  const int i = box->findData(QVariant::fromValue<qlonglong>(id));
  box->setCurrentIndex(i < 0 ? 0 : i);
}

int64_t TermOf(const QComboBox* box) { return box->currentData().toLongLong(); }

QLineEdit* AmountEdit() {
  auto* e = new QLineEdit;
  e->setAlignment(Qt::AlignRight);
  e->setMinimumWidth(110);
  e->setMaximumWidth(140);
  return e;
}

// Input masks for the federal tax ID; which one is set also records the current form, read back by
// the Indiv/Corp handler.
constexpr const char* kCorporationMask = "99-9999999;_";
constexpr const char* kIndividualMask = "999-99-9999;_";

}  // namespace

// --- TfrmNameEditor ------------------------------------------------------------------------

TfrmNameEditor::TfrmNameEditor(names::TdmCustomName& dm, names::NameList& list,
                               std::string captionWord, QWidget* parent)
    : QDialog(parent), dm_(dm), list_(list), captionWord_(std::move(captionWord)) {
  // Only OK is the default button, so buttons never take Enter themselves through autoDefault when
  // they have focus.
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget;
  layout->addWidget(pages_, 1);
  auto* buttons = new QHBoxLayout;
  prev_ = new QPushButton(QStringLiteral("<< Prev"));
  prev_->setObjectName(QStringLiteral("btnPrev"));
  next_ = new QPushButton(QStringLiteral("Next >>"));
  next_->setObjectName(QStringLiteral("btnNext"));
  new_ = new QPushButton(QStringLiteral("&New"));
  new_->setObjectName(QStringLiteral("btnNew"));
  ok_ = new QPushButton(QStringLiteral("&OK"));
  ok_->setObjectName(QStringLiteral("btnOK"));
  cancel_ = new QPushButton(QStringLiteral("&Cancel"));
  cancel_->setObjectName(QStringLiteral("btnCancel"));
  for (auto* b : {prev_, next_, new_, ok_, cancel_}) b->setAutoDefault(false);
  // Enter in a line box saves, as OK does; in a memo it starts a line.
  ok_->setDefault(true);
  // Alt+PageUp and Alt+PageDown move between names from the keyboard, like the Prev and Next
  // buttons.
  prev_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageUp));
  next_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageDown));
  buttons->addWidget(prev_);
  buttons->addWidget(next_);
  buttons->addStretch(1);
  buttons->addWidget(new_);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  // Each button goes through the public method, so the prompt, save and move rules are the same as
  // when those methods are called directly.
  connect(prev_, &QPushButton::clicked, this, [this] { MovePrior(); });
  connect(next_, &QPushButton::clicked, this, [this] { MoveNext(); });
  connect(new_, &QPushButton::clicked, this, [this] { StartNew(); });
  connect(ok_, &QPushButton::clicked, this, [this] { SaveAndClose(); });
  // Cancel leaves without saving: what was typed is dropped.
  connect(cancel_, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

TfrmNameEditor::~TfrmNameEditor() = default;

// Must run before any code that uses name_, address_ and the other name-page pointers; withNumber
// false leaves number_ null, which ShowName, CollectName and StartNew check.
void TfrmNameEditor::BuildNamePage(const QString& title, bool withNumber,
                                   const QString& numberCaption) {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  if (withNumber) number_ = AddLine(form, numberCaption, "Number", 12);
  name_ = AddLine(form, QStringLiteral("&Name"), "Name", 100);
  address_ = AddMemo(form, QStringLiteral("&Address"), "Address", true);
  contact_ = AddLine(form, QStringLiteral("C&ontact"), "Contact", 45);
  telephone_ = AddLine(form, QStringLiteral("&Telephone"), "Telephone", 20);
  fax_ = AddLine(form, QStringLiteral("&Fax"), "Fax", 20);
  email_ = AddLine(form, QStringLiteral("&E-Mail"), "EMail", 25);
  web_ = AddLine(form, QStringLiteral("&Web Address"), "WebAddress", 25);
  country_ = AddLine(form, QStringLiteral("Co&untry"), "Country", 20);
  defaultAccount_ = AccountBox(dm_.ChartAccounts());
  form->addRow(QStringLiteral("&Default Account"), defaultAccount_);
  Bind("DefaultAccount", defaultAccount_);
  // The title follows the name as it is typed, not only when a record is loaded.
  connect(name_, &QLineEdit::textChanged, this, [this] { UpdateCaption(); });
  pages_->addTab(page, title);
}

QLineEdit* TfrmNameEditor::AddLine(QFormLayout* form, const QString& caption,
                                   const std::string& field, int width) {
  auto* e = new QLineEdit;
  e->setObjectName(ToQt(field));
  // The stored width caps how many characters the box accepts, so text never exceeds the field.
  e->setMaxLength(width);
  form->addRow(caption, e);
  Bind(field, e);
  return e;
}

QPlainTextEdit* TfrmNameEditor::AddMemo(QFormLayout* form, const QString& caption,
                                        const std::string& field, bool address) {
  auto* e = new QPlainTextEdit;
  e->setObjectName(ToQt(field));
  e->setTabChangesFocus(true);  // keyboard users leave the box with Tab
  // Address memos also get this dialog as event filter, which is what limits them to four lines.
  e->setFixedHeight(address ? 78 : 110);
  if (address) e->installEventFilter(this);
  form->addRow(caption, e);
  Bind(field, e);
  return e;
}

LookupBox* TfrmNameEditor::AccountBox(const std::vector<accounts::ChartEntry>& accounts) {
  // Each box gets its own in-memory table; the table must outlive the box, so ownership moves to
  // accountLists_ after SetSource takes the raw pointer.
  auto list = std::make_unique<store::MemTable>("Accounts");
  list->AddField("hAccount", store::FieldType::Integer);
  list->AddField("AccountNumberStr", store::FieldType::Text, 40);
  list->AddField("AccountName", store::FieldType::Text, 100);
  list->Open();
  // Inactive accounts stay listed: a name may still hold one.
  for (const auto& e : accounts)
    list->AppendRecord({Value(e.handle), Value(e.accountNumberStr), Value(e.name)});
  auto* box = new LookupBox;
  box->setMinimumWidth(260);
  box->SetSource({.list = list.get(),
                  .keyField = "hAccount",
                  .numberField = "AccountNumberStr",
                  .nameField = "AccountName"});
  accountLists_.push_back(std::move(list));
  return box;
}

QWidget* TfrmNameEditor::FieldWidget(const std::string& field) const {
  auto it = fields_.find(field);
  // Null for a field never bound, which FocusProblem replaces with the name box.
  return it == fields_.end() ? nullptr : it->second;
}

void TfrmNameEditor::ShowName(const names::NameRecord& r) {
  if (number_) number_->setText(ToQt(r.number));
  name_->setText(ToQt(r.name));
  address_->setPlainText(ToQt(r.address));
  contact_->setText(ToQt(r.contact));
  telephone_->setText(ToQt(r.telephone));
  fax_->setText(ToQt(r.fax));
  email_->setText(ToQt(r.email));
  web_->setText(ToQt(r.webAddress));
  country_->setText(ToQt(r.country));
  // Account 0 clears the box.
  ShowKey(defaultAccount_, r.defaultAccount);
  // Called last so the caption shows the loaded name; setText on name_ also triggers it through
  // textChanged.
  UpdateCaption();
}

void TfrmNameEditor::CollectName(names::NameRecord& r) const {
  if (number_) r.number = Text(number_);
  r.name = Text(name_);
  r.address = Text(address_);
  r.contact = Text(contact_);
  r.telephone = Text(telephone_);
  r.fax = Text(fax_);
  r.email = Text(email_);
  r.webAddress = Text(web_);
  r.country = Text(country_);
  // The other members of r, such as its key, are left as the caller copied them from record_.
  r.defaultAccount = KeyOf(defaultAccount_);
}

bool TfrmNameEditor::ReadAmount(QLineEdit* edit, const std::string& field, const QString& caption,
                                Money& amount, bool quiet) const {
  // A returned problem means the text is not an amount; quiet callers (Modified) only want the
  // yes/no answer and must not show a message or move the focus.
  if (auto p = names::ParseNameAmount(field, FromQt(caption), Text(edit), amount)) {
    if (!quiet) {
      dm_.Services().GetPrompts().Information(p->message);
      // Switches to whichever tab contains the box so the focused control is visible.
      for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i)->isAncestorOf(edit)) pages_->setCurrentIndex(i);
      edit->setFocus();
    }
    return false;
  }
  return true;
}

void TfrmNameEditor::FocusProblem() {
  // The module records which field refused the save; a field with no bound control, or an empty
  // name, falls back to the name box.
  QWidget* w = FieldWidget(dm_.LastProblem().field);
  if (w == nullptr) w = name_;
  for (int i = 0; i < pages_->count(); ++i)
    if (pages_->widget(i)->isAncestorOf(w)) pages_->setCurrentIndex(i);
  w->setFocus();
}

void TfrmNameEditor::UpdateCaption() {
  const QString name = name_->text();
  // For example "Vendor" and name "Acme" give "Vendor - Acme"; an empty name gives "Vendor ".
  setWindowTitle(ToQt(captionWord_) +
                 (name.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" - ") + name));
}

bool TfrmNameEditor::ConfirmLeave() {
  if (!Modified()) return true;
  // Yes leaves only if the save succeeds, No leaves with the typed changes dropped, and Cancel or
  // any other answer stays on the name.
  switch (GetPrompts().YesNoCancel(names::text::kRecordModified)) {
    case Answer::Yes:
      return SaveRecord();
    case Answer::No:
      return true;
    default:
      return false;
  }
}

// Returns false whenever the shown name stays, so callers can tell a completed move.
bool TfrmNameEditor::Move(bool forward) {
  if (!ConfirmLeave()) return false;
  const int64_t at = Key();
  // A new name has key 0; a saved name the list cannot locate is treated the same way.
  if (at == 0 || !list_.LocateKey(at)) {
    // A new name (or one the list no longer shows) moves from the list's current row.
    if (list_.IsEmpty()) return false;
  } else {
    if (forward)
      list_.Next();
    else
      list_.Prior();
    // Stepping past the first or last row keeps the old name: with the cursor on the last row,
    // Next sets Eof, and the old key is reloaded from storage.
    if (forward ? list_.Eof() : list_.Bof()) {
      LoadKey(at);  // the changes were saved or dropped: show the name as stored
      return false;
    }
  }
  // Also reached for a new name: the list's current row is loaded without stepping.
  return LoadKey(list_.CurrentKey());
}

bool TfrmNameEditor::MovePrior() { return Move(false); }
bool TfrmNameEditor::MoveNext() { return Move(true); }

bool TfrmNameEditor::StartNew() {
  if (!ConfirmLeave()) return false;
  NewRecord();
  pages_->setCurrentIndex(0);
  (number_ ? number_ : name_)->setFocus();
  return true;
}

bool TfrmNameEditor::SaveAndClose() {
  // The dialog closes only after a successful save; a refusal leaves it open with the problem
  // focused.
  if (!SaveRecord()) return false;
  accept();
  return true;
}

void TfrmNameEditor::reject() {
  // Escape and closing the window reach this override and can be cancelled by the prompt; the
  // Cancel button calls QDialog::reject directly and skips it.
  if (ConfirmLeave()) QDialog::reject();
}

bool TfrmNameEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* memo = qobject_cast<QPlainTextEdit*>(watched);
    // Enter is swallowed only once the address already has four lines; other keys, and Enter in
    // shorter addresses, pass through.
    if (memo && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        names::AddressLineCount(Text(memo)) >= 4)
      return true;  // an address has four lines at the most
  }
  return QDialog::eventFilter(watched, event);
}

// --- TfrmVendorEdit -------------------------------------------------------------------------

TfrmVendorEdit::TfrmVendorEdit(names::TdmVendor& dm, QWidget* parent)
    : TfrmNameEditor(dm, dm.List(), "Vendor", parent), vendors_(dm) {
  setObjectName(QStringLiteral("TfrmVendorEdit"));
  // The vendor's general page has a number box, so refusals naming Number can be focused.
  BuildNamePage(QStringLiteral("&General"), true, QStringLiteral("Vendor N&umber"));

  auto* accounting = new QWidget;
  auto* form = new QFormLayout(accounting);
  // The AP box offers only the payables accounts the module lists.
  ap_ = AccountBox(vendors_.PayablesAccounts());
  ap_->setObjectName(QStringLiteral("FKey_AccountNumber_AP"));
  form->addRow(QStringLiteral("Accounts &Payable Account"), ap_);
  Bind("FKey_AccountNumber_AP", ap_);
  terms_ = new QComboBox;
  terms_->setObjectName(QStringLiteral("VendorTerms"));
  FillTerms(terms_, dm.Books());
  form->addRow(QStringLiteral("&Terms"), terms_);
  Bind("VendorTerms", terms_);
  opening_ = AmountEdit();
  opening_->setObjectName(QStringLiteral("OpeningBalance"));
  form->addRow(QStringLiteral("&Opening Balance"), opening_);
  Bind("OpeningBalance", opening_);
  inactive_ = new QCheckBox(QStringLiteral("&Inactive"));
  inactive_->setObjectName(QStringLiteral("Inactive"));
  form->addRow(QString(), inactive_);
  Bind("Inactive", inactive_);
  checkMemo_ = AddLine(form, QStringLiteral("&Check Memo"), "CheckMemo", 75);
  pages_->addTab(accounting, QStringLiteral("&Accounting"));

  auto* tax = new QWidget;
  auto* taxForm = new QFormLayout(tax);
  print1099_ = new QCheckBox(QStringLiteral("&Print 1099"));
  print1099_->setObjectName(QStringLiteral("Print_1099"));
  taxForm->addRow(QString(), print1099_);
  Bind("Print_1099", print1099_);
  box1099_ = new QComboBox;
  box1099_->setObjectName(QStringLiteral("BoxNo_1099"));
  box1099_->addItem(QString(), QString());
  for (const auto& b : names::List1099Boxes(dm.Books()))
    box1099_->addItem(ToQt(b.id + "  " + b.description), ToQt(b.id));
  taxForm->addRow(QStringLiteral("1099 &Box"), box1099_);
  Bind("BoxNo_1099", box1099_);
  indivCorp_ = new QComboBox;
  indivCorp_->setObjectName(QStringLiteral("IndivCorp"));
  indivCorp_->addItem(QStringLiteral("C - Corporation"), QStringLiteral("C"));
  indivCorp_->addItem(QStringLiteral("I - Individual"), QStringLiteral("I"));
  taxForm->addRow(QStringLiteral("Indiv/&Corp"), indivCorp_);
  Bind("IndivCorp", indivCorp_);
  fedTaxId_ = new QLineEdit;
  fedTaxId_->setObjectName(QStringLiteral("Fed_Tax_ID"));
  taxForm->addRow(QStringLiteral("&Federal Tax ID"), fedTaxId_);
  Bind("Fed_Tax_ID", fedTaxId_);
  stateTaxId_ = AddLine(taxForm, QStringLiteral("&State Tax ID"), "State_Tax_ID", 11);
  pages_->addTab(tax, QStringLiteral("&1099"));
  // On a change of Indiv/Corp, the current mask tells the old form; the digits read under it are
  // reformatted under the new one, and text that does not parse under the old form is cleared.
  connect(indivCorp_, &QComboBox::currentIndexChanged, this, [this] {
    std::string digits, message;
    const std::string old = fedTaxId_->inputMask() == QLatin1String(kIndividualMask) ? "I" : "C";
    if (!names::ParseFedTaxId(Text(fedTaxId_), old, digits, message)) digits.clear();
    SetTaxIdForm(FromQt(indivCorp_->currentData().toString()), digits);
  });

  auto* memoPage = new QWidget;
  auto* memoForm = new QFormLayout(memoPage);
  memo_ = AddMemo(memoForm, QStringLiteral("&Memo"), "Memo", false);
  pages_->addTab(memoPage, QStringLiteral("M&emo"));

  // A refusal naming the name link focuses the name box.
  Bind("Fkey_Names", name_);
  resize(560, 440);
  // Fills every control from a blank vendor so record_ and the screen agree before any load.
  NewRecord();
}

void TfrmVendorEdit::SetTaxIdForm(const std::string& indivCorp, const std::string& digits) {
  // The mask is set before the text so the formatted digits are laid into the new mask, not the
  // old one.
  fedTaxId_->setInputMask(QLatin1String(indivCorp == "C" ? kCorporationMask : kIndividualMask));
  fedTaxId_->setText(ToQt(names::FormatFedTaxId(digits, indivCorp)));
}

void TfrmVendorEdit::Show(const names::VendorRecord& r) {
  // record_ is set first: Modified and Collect compare and copy against it.
  record_ = r;
  ShowName(r.name);
  ShowKey(ap_, r.apAccount);
  ShowTerm(terms_, r.terms);
  opening_->setText(AmountText(r.openingBalance));
  inactive_->setChecked(r.inactive);
  checkMemo_->setText(ToQt(r.checkMemo));
  print1099_->setChecked(r.print1099);
  const int box = box1099_->findData(ToQt(r.box1099));
  box1099_->setCurrentIndex(box < 0 ? 0 : box);
  {
    // Without the blocker, changing the selection would fire the Indiv/Corp handler and reformat
    // the loaded tax ID under the previous record's mask.
    const QSignalBlocker block(indivCorp_);
    const int ic = indivCorp_->findData(ToQt(r.indivCorp));
    indivCorp_->setCurrentIndex(ic < 0 ? 0 : ic);
  }
  // Sets mask and text from the stored form and digits directly.
  SetTaxIdForm(r.indivCorp, r.fedTaxId);
  stateTaxId_->setText(ToQt(r.stateTaxId));
  memo_->setPlainText(ToQt(r.memo));

  // What can no longer change: the AP account once the vendor has journal rows (an empty
  // one stays open), the opening balance once locked (then hidden too), Inactive while the
  // balance is not zero.
  ap_->setEnabled(r.apAccount == 0 || !vendors_.ApAccountLocked(r.name.key));
  const bool locked = vendors_.OpeningBalancesLocked();
  MarkReadOnly(opening_, locked);
  opening_->setVisible(!locked);
  // The label is hidden with the box so no empty caption remains when balances are locked.
  if (auto* label =
          qobject_cast<QFormLayout*>(opening_->parentWidget()->layout())->labelForField(opening_))
    label->setVisible(!locked);
  // A new vendor (key 0) may always set Inactive.
  inactive_->setEnabled(r.name.key == 0 || vendors_.CanChangeInactive(r.name.key));
  // With an empty list there is nowhere to move.
  prev_->setEnabled(!list_.IsEmpty());
  next_->setEnabled(!list_.IsEmpty());
}

bool TfrmVendorEdit::LoadKey(int64_t key) {
  auto r = vendors_.Load(key);
  if (!r) {
    // The message includes the requested key.
    GetPrompts().Information(Sprintf(names::text::kVendorNotFound, std::to_string(key)));
    return false;
  }
  Show(*r);
  return true;
}

void TfrmVendorEdit::NewRecord() { Show(names::TdmVendor::NewVendor()); }

std::optional<names::VendorRecord> TfrmVendorEdit::Collect(bool quiet) {
  // Starting from record_ keeps members with no control, such as the key, as loaded.
  names::VendorRecord r = record_;
  CollectName(r.name);
  r.apAccount = KeyOf(ap_);
  r.terms = TermOf(terms_);
  // The first unreadable box stops collection; later boxes are not read.
  if (!ReadAmount(opening_, "OpeningBalance", QStringLiteral("Opening Balance"), r.openingBalance,
                  quiet))
    return std::nullopt;
  r.inactive = inactive_->isChecked();
  r.checkMemo = Text(checkMemo_);
  r.print1099 = print1099_->isChecked();
  r.box1099 = FromQt(box1099_->currentData().toString());
  r.indivCorp = FromQt(indivCorp_->currentData().toString());
  std::string message;
  // Parses the displayed tax ID under the chosen form into its stored digits; on failure the tab
  // holding the box is shown and it is focused.
  if (!names::ParseFedTaxId(Text(fedTaxId_), r.indivCorp, r.fedTaxId, message)) {
    if (!quiet) {
      GetPrompts().Information(message);
      pages_->setCurrentIndex(pages_->indexOf(fedTaxId_->parentWidget()));
      fedTaxId_->setFocus();
    }
    return std::nullopt;
  }
  r.stateTaxId = Text(stateTaxId_);
  r.memo = Text(memo_);
  return r;
}

bool TfrmVendorEdit::Modified() {
  auto r = Collect(true);
  // An unreadable box counts as a change, so leaving asks first, and Yes then shows the problem
  // through SaveRecord.
  return !r || !(*r == record_);
}

bool TfrmVendorEdit::SaveRecord() {
  auto r = Collect(false);
  if (!r) return false;
  if (!vendors_.Save(*r)) {
    FocusProblem();
    return false;
  }
  // Re-showing the saved record makes it the new record_ and refreshes which controls are locked.
  Show(*r);
  return true;
}

// --- TfrmClientEdit -------------------------------------------------------------------------

TfrmClientEdit::TfrmClientEdit(names::TdmCustomer& dm, QWidget* parent)
    : TfrmNameEditor(dm, dm.List(), "Clients", parent), clients_(dm) {
  setObjectName(QStringLiteral("TfrmClientEdit"));
  BuildNamePage(QStringLiteral("&General"), true, QStringLiteral("Client N&umber"));

  auto* accountsPage = new QWidget;
  auto* form = new QFormLayout(accountsPage);
  const auto receivables = clients_.ReceivableAccounts();
  // One account box and opening box per receivable type, each in its own slot from names::Slot.
  for (auto t : names::kReceivableTypes) {
    const auto& info = names::TReceivableTypeInfo::Of(t);
    std::vector<accounts::ChartEntry> ofType;
    for (const auto& e : receivables)
      if (e.receivableType == t) ofType.push_back(e);
    const size_t slot = names::Slot(t);
    accounts_[slot] = AccountBox(ofType);
    accounts_[slot]->setObjectName(ToQt(info.AccountField()));
    accounts_[slot]->setEnabled(!ofType.empty());
    openings_[slot] = AmountEdit();
    openings_[slot]->setObjectName(ToQt(info.OpeningBalanceField()));
    auto* row = new QHBoxLayout;
    row->addWidget(accounts_[slot], 1);
    row->addWidget(new QLabel(QStringLiteral("Opening Balance")));
    row->addWidget(openings_[slot]);
    form->addRow(ToQt(std::string(info.name)) + QStringLiteral(" Account"), row);
    Bind(info.AccountField(), accounts_[slot]);
    Bind(info.OpeningBalanceField(), openings_[slot]);
    // Choosing an account may reset that slot's opening balance, handled by AccountChosen.
    connect(accounts_[slot], &LookupBox::keyChosen, this, [this, t] { AccountChosen(t); });
  }
  terms_ = new QComboBox;
  terms_->setObjectName(QStringLiteral("CustomerTerms"));
  FillTerms(terms_, dm.Books());
  form->addRow(QStringLiteral("&Terms"), terms_);
  Bind("CustomerTerms", terms_);
  creditLimit_ = AmountEdit();
  creditLimit_->setObjectName(QStringLiteral("CreditLimit"));
  form->addRow(QStringLiteral("Credit &Limit"), creditLimit_);
  Bind("CreditLimit", creditLimit_);
  inactive_ = new QCheckBox(QStringLiteral("&Inactive"));
  inactive_->setObjectName(QStringLiteral("Inactive"));
  form->addRow(QString(), inactive_);
  Bind("Inactive", inactive_);
  pages_->addTab(accountsPage, QStringLiteral("&Accounts"));

  auto* billing = new QWidget;
  auto* billForm = new QFormLayout(billing);
  billTo_ = AddMemo(billForm, QStringLiteral("&Bill To Address"), "BillToAddress", true);
  taxable_ = new QCheckBox(QStringLiteral("Ta&xable"));
  taxable_->setObjectName(QStringLiteral("IsCustomerTaxable"));
  billForm->addRow(QString(), taxable_);
  Bind("IsCustomerTaxable", taxable_);
  resale_ = AddLine(billForm, QStringLiteral("&Resale Number"), "ResaleNumber", 18);
  // The resale number accepts digits only, so toLongLong in Collect reads it.
  resale_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), resale_));
  clientType_ = AddLine(billForm, QStringLiteral("Client T&ype"), "CustomerType", 20);
  pages_->addTab(billing, QStringLiteral("&Billing"));

  auto* notesPage = new QWidget;
  auto* notesForm = new QFormLayout(notesPage);
  notes_ = AddMemo(notesForm, QStringLiteral("N&otes"), "Notes", false);
  pages_->addTab(notesPage, QStringLiteral("N&otes"));

  // A refusal naming the name link focuses the name box.
  Bind("Fkey_Names", name_);
  resize(620, 440);
  NewRecord();
}

void TfrmClientEdit::AccountChosen(names::TReceivableType t) {
  const size_t slot = names::Slot(t);
  const int64_t chosen = KeyOf(accounts_[slot]);
  // Choosing the account already shown changes nothing, so a typed opening balance is kept.
  if (chosen == shownAccounts_[slot]) return;
  // A changed account starts its opening balance again at zero (the module's rule).
  names::ClientRecord r;
  r.accounts = shownAccounts_;
  names::TdmCustomer::SetReceivableAccount(r, t, chosen);
  // Updated so the next choice compares with this account, not the loaded one.
  shownAccounts_[slot] = chosen;
  openings_[slot]->setText(AmountText(r.openingBalances[slot]));
}

void TfrmClientEdit::Show(const names::ClientRecord& r) {
  record_ = r;
  // Reset on each show so AccountChosen compares against the loaded accounts.
  shownAccounts_ = r.accounts;
  ShowName(r.name);
  const bool locked = clients_.OpeningBalancesLocked();
  for (auto t : names::kReceivableTypes) {
    const size_t slot = names::Slot(t);
    ShowKey(accounts_[slot], r.accounts[slot]);
    openings_[slot]->setText(AmountText(r.openingBalances[slot]));
    // Unlike the vendor window, locked client openings stay visible, only read-only.
    MarkReadOnly(openings_[slot], locked);
    const bool hasAccounts = accounts_[slot]->count() > 0;
    // A box is enabled only when its type has accounts and its account is empty or not locked for
    // this client.
    accounts_[slot]->setEnabled(
        hasAccounts &&
        (r.accounts[slot] == 0 || !clients_.ReceivableAccountLocked(r.name.key, r.accounts[slot])));
  }
  ShowTerm(terms_, r.terms);
  creditLimit_->setText(AmountText(r.creditLimit));
  inactive_->setChecked(r.inactive);
  billTo_->setPlainText(ToQt(r.billToAddress));
  taxable_->setChecked(r.taxable);
  // A resale number of 0 shows as an empty box, and Collect reads an empty box back as 0.
  resale_->setText(r.resaleNumber == 0 ? QString() : QString::number(r.resaleNumber));
  clientType_->setText(ToQt(r.customerType));
  notes_->setPlainText(ToQt(r.notes));
  inactive_->setEnabled(r.name.key == 0 || clients_.CanChangeInactive(r.name.key));
  prev_->setEnabled(!list_.IsEmpty());
  next_->setEnabled(!list_.IsEmpty());
}

bool TfrmClientEdit::LoadKey(int64_t key) {
  auto r = clients_.Load(key);
  if (!r) {
    // Unlike the vendor window, the message carries no key.
    GetPrompts().Information(names::text::kClientNotFound);
    return false;
  }
  Show(*r);
  return true;
}

void TfrmClientEdit::NewRecord() { Show(names::TdmCustomer::NewClient()); }

std::optional<names::ClientRecord> TfrmClientEdit::Collect(bool quiet) {
  // Starting from record_ keeps members with no control as loaded.
  names::ClientRecord r = record_;
  CollectName(r.name);
  for (auto t : names::kReceivableTypes) {
    const size_t slot = names::Slot(t);
    r.accounts[slot] = KeyOf(accounts_[slot]);
    // Each slot's opening balance is read with its own field name, so a problem is tied to that
    // slot's box.
    if (!ReadAmount(openings_[slot], names::TReceivableTypeInfo::Of(t).OpeningBalanceField(),
                    QStringLiteral("Opening Balance"), r.openingBalances[slot], quiet))
      return std::nullopt;
  }
  r.terms = TermOf(terms_);
  if (!ReadAmount(creditLimit_, "CreditLimit", QStringLiteral("Credit Limit"), r.creditLimit,
                  quiet))
    return std::nullopt;
  r.inactive = inactive_->isChecked();
  r.billToAddress = Text(billTo_);
  r.taxable = taxable_->isChecked();
  r.resaleNumber = resale_->text().isEmpty() ? 0 : resale_->text().toLongLong();
  r.customerType = Text(clientType_);
  r.notes = Text(notes_);
  return r;
}

bool TfrmClientEdit::Modified() {
  auto r = Collect(true);
  // An unreadable amount counts as a change, as in the vendor window.
  return !r || !(*r == record_);
}

bool TfrmClientEdit::SaveRecord() {
  auto r = Collect(false);
  if (!r) return false;
  if (!clients_.Save(*r)) {
    FocusProblem();
    return false;
  }
  // Re-showing makes the saved record the new baseline and refreshes the locks.
  Show(*r);
  return true;
}

// --- TfrmNameEdit ---------------------------------------------------------------------------

TfrmNameEdit::TfrmNameEdit(names::TdmNameData& dm, QWidget* parent)
    : TfrmNameEditor(dm, dm.List(), "Names", parent), names_(dm) {
  setObjectName(QStringLiteral("TfrmNameEdit"));
  // Other names get no number box and no further pages.
  BuildNamePage(QStringLiteral("&General"), false, QString());
  Bind("Fkey_Names", name_);
  Bind("Number", name_);  // other names keep no number: a duplicate is told on the name
  resize(520, 400);
  // Starts blank so record_ and the screen agree before any load.
  NewRecord();
}

bool TfrmNameEdit::LoadKey(int64_t key) {
  auto r = names_.Load(key);
  if (!r) {
    GetPrompts().Information(names::text::kNameNotFound);
    return false;
  }
  // record_ is replaced before showing so Modified compares against the loaded name.
  record_ = *r;
  ShowName(record_);
  return true;
}

void TfrmNameEdit::NewRecord() {
  record_ = names::TdmNameData::NewName();
  ShowName(record_);
}

bool TfrmNameEdit::Modified() {
  names::NameRecord r = record_;
  CollectName(r);
  // CollectName only copies text and keys, so there is no unreadable case here.
  return !(r == record_);
}

bool TfrmNameEdit::SaveRecord() {
  // A copy is saved; record_ changes only after the module accepts it, so a refusal keeps the old
  // baseline and what was typed.
  names::NameRecord r = record_;
  CollectName(r);
  if (!names_.Save(r)) {
    FocusProblem();
    return false;
  }
  record_ = r;
  ShowName(record_);
  return true;
}

}  // namespace mb::ui
