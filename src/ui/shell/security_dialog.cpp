/*
 * Edits the users, groups and access-label rights held in security_.Store(), in a three-tab
 * dialog. Reads go straight to the store, and every write goes through a fresh
 * shell::SecurityAdmin from Admin(). LoadUsers and LoadGroups rebuild a list with its signals
 * blocked and then call ShowUser or ShowGroup. Those fill the edit fields while showing_ is set,
 * so the change signals wired in WatchUserEdits do not mark them dirty. Leaving an edited user or
 * group, by a row change, add, password change or close, goes through SettleUserEdits or
 * SettleGroupEdits, which ask whether to save, discard or cancel.
 */
#include "ui/shell/security_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/access_table.h"
#include "shell/command_map.h"
#include "shell/company_information.h"
#include "ui/common/qt_prompts.h"
#include "ui/shell/logon_dialog.h"

namespace mb::ui {

namespace {

// A checkable list of every access label with the command it guards.
QListWidget* RightsList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  // One row per AccessTable entry, in table order.
  for (const auto& e : shell::AccessTable()) {
    // The command's words; its one-character label is for the curious only.
    auto* item = new QListWidgetItem(ToQt(shell::PlainCaption(e.caption)).trimmed(), list);
    item->setToolTip(QStringLiteral("Access label %1").arg(QChar::fromLatin1(e.label)));
    // The label character is kept in UserRole; CheckLabels and CheckedLabels read it back from
    // there, never from the shown text.
    item->setData(Qt::UserRole, QChar::fromLatin1(e.label));
    // Without ItemIsSelectable, rows are changed only through their check boxes.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}

// Ticks each row whose label character appears anywhere in labels and unticks every other row;
// order and repeats in labels do not matter. With labels "xz", the rows for x and z are ticked and
// a row for y is unticked.
void CheckLabels(QListWidget* list, const std::string& labels) {
  for (int i = 0; i < list->count(); ++i) {
    const char label = list->item(i)->data(Qt::UserRole).toChar().toLatin1();
    list->item(i)->setCheckState(labels.find(label) != std::string::npos ? Qt::Checked
                                                                         : Qt::Unchecked);
  }
}

// Appends one character per ticked row in list order, so the result follows AccessTable order
// whatever order the labels were stored in.
std::string CheckedLabels(QListWidget* list) {
  std::string out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked)
      out += list->item(i)->data(Qt::UserRole).toChar().toLatin1();
  return out;
}

// Collects the int64 id from UserRole of each ticked row; it serves the user's group list and the
// group's member list, whose items both carry ids there.
std::vector<int64_t> CheckedIds(QListWidget* list) {
  std::vector<int64_t> out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked)
      out.push_back(list->item(i)->data(Qt::UserRole).toLongLong());
  return out;
}

// Selectable and enabled but not editable, so table cells can only be read.
QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

TfrmSecurity::TfrmSecurity(shell::Security& security, Prompts& prompts, bool debugMode,
                           QWidget* parent)
    : QDialog(parent), security_(security), prompts_(prompts), debugMode_(debugMode) {
  setObjectName(QStringLiteral("SecurityDialog"));
  setWindowTitle(QStringLiteral("Security"));
  tabs_ = new QTabWidget(this);
  tabs_->addTab(BuildUsersTab(), QStringLiteral("Users"));
  tabs_->addTab(BuildGroupsTab(), QStringLiteral("Groups"));
  tabs_->addTab(BuildLabelsTab(), QStringLiteral("Access Labels"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  resize(960, 680);
  // Must follow the Build calls, which create the fields it connects to. LoadUsers then runs
  // before LoadGroups, and each fills its own panel.
  WatchUserEdits();
  LoadUsers();
  LoadGroups();
}

// Built anew for each write, so it carries the current user's id at that moment. In debug mode it
// passes true as the administrator flag even when the current user is not an administrator.
shell::SecurityAdmin TfrmSecurity::Admin() {
  return shell::SecurityAdmin(security_.Store(), prompts_, security_.Current().id,
                              debugMode_ || security_.Current().administrator,
                              security_.MinPasswordLength());
}

QWidget* TfrmSecurity::BuildUsersTab() {
  auto* tab = new QWidget(this);
  // Seven columns filled by LoadUsers; column 0 also holds the user id in UserRole, which UserIdAt
  // reads.
  users_ = new QTableWidget(0, 7, tab);
  users_->setObjectName(QStringLiteral("tblUsers"));
  users_->setHorizontalHeaderLabels({QStringLiteral("User Name"), QStringLiteral("Full Name"),
                                     QStringLiteral("Initials"), QStringLiteral("Administrator"),
                                     QStringLiteral("Enabled"), QStringLiteral("Last Access"),
                                     QStringLiteral("Access Count")});
  users_->setSelectionBehavior(QAbstractItemView::SelectRows);
  users_->setSelectionMode(QAbstractItemView::SingleSelection);
  users_->verticalHeader()->hide();
  users_->horizontalHeader()->setStretchLastSection(true);
  users_->setTabKeyNavigation(false);
  // currentCellChanged also fires for a column change within one row; UserRowChanged ignores that
  // because row equals previousRow.
  connect(users_, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previousRow, int) { UserRowChanged(row, previousRow); });

  auto* add = new QPushButton(QStringLiteral("&Add User..."), tab);
  auto* password = new QPushButton(QStringLiteral("Change &Password..."), tab);
  auto* remove = new QPushButton(QStringLiteral("&Delete User"), tab);
  connect(add, &QPushButton::clicked, this, &TfrmSecurity::AddUser);
  connect(password, &QPushButton::clicked, this, &TfrmSecurity::ChangePassword);
  connect(remove, &QPushButton::clicked, this, &TfrmSecurity::DeleteUser);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(add);
  listButtons->addWidget(password);
  listButtons->addWidget(remove);
  listButtons->addStretch(1);
  auto* left = new QVBoxLayout;
  left->addWidget(users_);
  left->addLayout(listButtons);

  auto* box = new QGroupBox(QStringLiteral("User"), tab);
  userName_ = new QLineEdit(box);
  userName_->setObjectName(QStringLiteral("edtUserName"));
  userName_->setMaxLength(shell::kUserNameWidth);
  userFullName_ = new QLineEdit(box);
  userFullName_->setObjectName(QStringLiteral("edtFullName"));
  userFullName_->setMaxLength(shell::kUserFieldWidth);
  userInitials_ = new QLineEdit(box);
  userInitials_->setObjectName(QStringLiteral("edtInitials"));
  userInitials_->setMaxLength(shell::kUserFieldWidth);
  userAdmin_ = new QCheckBox(QStringLiteral("Administrative rights (every command)"), box);
  userAdmin_->setObjectName(QStringLiteral("chkAdministrator"));
  userEnabled_ = new QCheckBox(QStringLiteral("Enabled"), box);
  userEnabled_->setObjectName(QStringLiteral("chkEnabled"));
  userRights_ = RightsList(box, "lstUserRights");
  userGroups_ = new QListWidget(box);
  userGroups_->setObjectName(QStringLiteral("lstUserGroups"));
  saveUser_ = new QPushButton(QStringLiteral("&Save User"), box);
  saveUser_->setObjectName(QStringLiteral("btnSaveUser"));
  connect(saveUser_, &QPushButton::clicked, this, &TfrmSecurity::SaveUser);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("User Name"), userName_);
  form->addRow(QStringLiteral("Full Name"), userFullName_);
  form->addRow(QStringLiteral("Initials"), userInitials_);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->addLayout(form);
  boxLayout->addWidget(userAdmin_);
  boxLayout->addWidget(userEnabled_);
  boxLayout->addWidget(new QLabel(QStringLiteral("Rights"), box));
  boxLayout->addWidget(userRights_, 3);
  boxLayout->addWidget(new QLabel(QStringLiteral("Groups"), box));
  boxLayout->addWidget(userGroups_, 1);
  boxLayout->addWidget(saveUser_);

  auto* layout = new QHBoxLayout(tab);
  layout->addLayout(left, 1);
  layout->addWidget(box, 1);
  return tab;
}

QWidget* TfrmSecurity::BuildGroupsTab() {
  auto* tab = new QWidget(this);
  groups_ = new QListWidget(tab);
  groups_->setObjectName(QStringLiteral("lstGroups"));
  // currentRowChanged gives no previous row, so -1 is passed; GroupRowChanged relies on
  // shownGroup_ to know which group was being edited.
  connect(groups_, &QListWidget::currentRowChanged, this,
          [this](int row) { GroupRowChanged(row, -1); });
  auto* add = new QPushButton(QStringLiteral("&Add Group..."), tab);
  auto* remove = new QPushButton(QStringLiteral("&Delete Group"), tab);
  connect(add, &QPushButton::clicked, this, &TfrmSecurity::AddGroup);
  connect(remove, &QPushButton::clicked, this, &TfrmSecurity::DeleteGroup);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(add);
  listButtons->addWidget(remove);
  listButtons->addStretch(1);
  auto* left = new QVBoxLayout;
  left->addWidget(groups_);
  left->addLayout(listButtons);

  auto* box = new QGroupBox(QStringLiteral("Group"), tab);
  groupName_ = new QLineEdit(box);
  groupName_->setObjectName(QStringLiteral("edtGroupName"));
  groupName_->setMaxLength(shell::kGroupNameWidth);
  groupRights_ = RightsList(box, "lstGroupRights");
  groupMembers_ = new QListWidget(box);
  groupMembers_->setObjectName(QStringLiteral("lstGroupMembers"));
  auto* save = new QPushButton(QStringLiteral("&Save Group"), box);
  save->setObjectName(QStringLiteral("btnSaveGroup"));
  connect(save, &QPushButton::clicked, this, &TfrmSecurity::SaveGroup);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Group Name"), groupName_);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->addLayout(form);
  boxLayout->addWidget(new QLabel(QStringLiteral("Rights"), box));
  boxLayout->addWidget(groupRights_, 2);
  boxLayout->addWidget(new QLabel(QStringLiteral("Members"), box));
  boxLayout->addWidget(groupMembers_, 1);
  boxLayout->addWidget(save);

  auto* layout = new QHBoxLayout(tab);
  layout->addLayout(left, 1);
  layout->addWidget(box, 2);
  return tab;
}

QWidget* TfrmSecurity::BuildLabelsTab() {
  const auto table = shell::AccessTable();
  labels_ = new QTableWidget(static_cast<int>(table.size()), 3, this);
  labels_->setObjectName(QStringLiteral("tblLabels"));
  labels_->setTabKeyNavigation(false);
  labels_->setHorizontalHeaderLabels(
      {QStringLiteral("Label"), QStringLiteral("Command"), QStringLiteral("Tasks Bar")});
  labels_->verticalHeader()->hide();
  labels_->horizontalHeader()->setStretchLastSection(true);
  int row = 0;
  for (const auto& e : table) {
    labels_->setItem(row, 0, Cell(QString(QChar::fromLatin1(e.label))));
    labels_->setItem(row, 1, Cell(ToQt(shell::PlainCaption(e.caption)).trimmed()));
    // An entry with a negative tasksEntry has no Tasks bar caption and gets an empty cell.
    labels_->setItem(row, 2, Cell(e.tasksEntry < 0 ? QString() : ToQt(e.tasksCaption)));
    ++row;
  }
  labels_->resizeColumnsToContents();
  return labels_;
}

// -1 stands for no user: no current row, or a row without a name cell.
int64_t TfrmSecurity::UserIdAt(int row) const {
  if (row < 0 || !users_->item(row, 0)) return -1;
  return users_->item(row, 0)->data(Qt::UserRole).toLongLong();
}

int64_t TfrmSecurity::CurrentUserId() const { return UserIdAt(users_->currentRow()); }

// Typing, a toggled box or a changed tick in the user panel sets userDirty_, and in the group
// panel groupDirty_, unless showing_ is set while the panel is being filled. textEdited is used
// rather than textChanged, so a setText call alone never counts as an edit.
void TfrmSecurity::WatchUserEdits() {
  const auto userEdited = [this] {
    if (!showing_) userDirty_ = true;
  };
  for (QLineEdit* e : {userName_, userFullName_, userInitials_})
    connect(e, &QLineEdit::textEdited, this, userEdited);
  for (QCheckBox* c : {userAdmin_, userEnabled_}) connect(c, &QCheckBox::toggled, this, userEdited);
  for (QListWidget* l : {userRights_, userGroups_})
    connect(l, &QListWidget::itemChanged, this, userEdited);
  const auto groupEdited = [this] {
    if (!showing_) groupDirty_ = true;
  };
  connect(groupName_, &QLineEdit::textEdited, this, groupEdited);
  for (QListWidget* l : {groupRights_, groupMembers_})
    connect(l, &QListWidget::itemChanged, this, groupEdited);
}

// True lets the caller move on: nothing was dirty, the edits were saved, or the user discarded
// them. Cancel, or a save that is refused, returns false and leaves userDirty_ set.
bool TfrmSecurity::SettleUserEdits(int64_t userId) {
  if (!userDirty_) return true;
  switch (prompts_.YesNoCancel(shell::kSaveChangesQuestion)) {
    case Answer::Yes:
      return SaveUserById(userId);
    case Answer::No:
      userDirty_ = false;
      return true;
    default:
      return false;
  }
}

// The same three answers as SettleUserEdits, for the group whose edits are pending.
bool TfrmSecurity::SettleGroupEdits(int64_t groupId) {
  if (!groupDirty_) return true;
  switch (prompts_.YesNoCancel(shell::kSaveChangesQuestion)) {
    case Answer::Yes:
      return SaveGroupById(groupId);
    case Answer::No:
      groupDirty_ = false;
      return true;
    default:
      return false;
  }
}

void TfrmSecurity::UserRowChanged(int row, int previousRow) {
  // showing_ blocks re-entry while the panel is being filled, and row == previousRow is only a
  // column move within one user.
  if (showing_ || row == previousRow) return;
  if (userDirty_) {
    // The target is remembered by id, because LoadUsers below rebuilds every row and picks the row
    // again by id.
    const int64_t next = UserIdAt(row);
    if (!SettleUserEdits(UserIdAt(previousRow))) {
      // Cancel, or a save that was refused: the edited user stays current.
      const QSignalBlocker block(users_);
      // Signals are blocked so putting the row back does not call UserRowChanged again.
      users_->setCurrentCell(previousRow, 0);
      return;
    }
    // The save may have changed names, rights or memberships, so both lists are rebuilt; LoadUsers
    // then selects the user the move was heading to.
    LoadUsers(next);
    LoadGroups(CurrentGroupId());
    return;
  }
  ShowUser();
}

void TfrmSecurity::GroupRowChanged(int row, int) {
  if (showing_) return;
  if (groupDirty_) {
    // The group being moved to is read by id; a row of -1 gives -1.
    const int64_t next =
        groups_->item(row) ? groups_->item(row)->data(Qt::UserRole).toLongLong() : -1;
    // shownGroup_, not the new current row, is the group whose edits are pending.
    if (!SettleGroupEdits(shownGroup_)) {
      const QSignalBlocker block(groups_);
      // Puts the current row back on the group that was being edited, with signals blocked so
      // GroupRowChanged is not called again.
      for (int r = 0; r < groups_->count(); ++r)
        if (groups_->item(r)->data(Qt::UserRole).toLongLong() == shownGroup_)
          groups_->setCurrentRow(r);
      return;
    }
    LoadGroups(next);
    // A saved member list changes the group ticks shown for the current user, so the user panel is
    // filled again.
    ShowUser();
    return;
  }
  ShowGroup();
}

// Close and Escape both end here. User edits are settled first, and the dialog stays open if
// either settle is cancelled or its save is refused.
void TfrmSecurity::reject() {
  if (!SettleUserEdits(CurrentUserId()) || !SettleGroupEdits(shownGroup_)) return;
  QDialog::reject();
}

int64_t TfrmSecurity::CurrentGroupId() const {
  QListWidgetItem* item = groups_->currentItem();
  return item ? item->data(Qt::UserRole).toLongLong() : -1;
}

// Rows follow the store's order. select picks a row by user id; when no id matches it falls back
// to the first row, and with no users no row is set. Signals stay blocked so setCurrentCell does
// not run UserRowChanged; ShowUser is called directly once the rows are in place.
void TfrmSecurity::LoadUsers(int64_t select) {
  const auto users = security_.Store().Users();
  QSignalBlocker block(users_);
  users_->setRowCount(static_cast<int>(users.size()));
  int row = 0, selectRow = users.empty() ? -1 : 0;
  for (const auto& u : users) {
    auto* name = Cell(ToQt(u.name));
    name->setData(Qt::UserRole, static_cast<qlonglong>(u.id));
    users_->setItem(row, 0, name);
    users_->setItem(row, 1, Cell(ToQt(u.fullName)));
    users_->setItem(row, 2, Cell(ToQt(u.initials)));
    users_->setItem(row, 3, Cell(u.administrator ? QStringLiteral("Yes") : QString()));
    users_->setItem(row, 4, Cell(u.enabled ? QStringLiteral("Yes") : QStringLiteral("No")));
    users_->setItem(row, 5, Cell(ToQt(u.lastAccess.ToUs())));
    users_->setItem(row, 6, Cell(QString::number(u.accessCount)));
    if (u.id == select) selectRow = row;
    ++row;
  }
  users_->resizeColumnsToContents();
  if (selectRow >= 0) users_->setCurrentCell(selectRow, 0);
  block.unblock();
  ShowUser();
}

// Matches names without regard to case; if several match, the last one stays current. Signals are
// not blocked, so each match goes through UserRowChanged and may ask about unsaved edits.
void TfrmSecurity::SelectUser(const QString& name) {
  for (int r = 0; r < users_->rowCount(); ++r)
    if (users_->item(r, 0)->text().compare(name, Qt::CaseInsensitive) == 0)
      users_->setCurrentCell(r, 0);
}

// userDirty_ is cleared and showing_ stays set for the whole fill, so the signals raised by
// setChecked, CheckLabels and the new group items are not taken as edits. With no current user,
// every field is blanked and Save User is disabled, but every group is still listed, unticked.
void TfrmSecurity::ShowUser() {
  showing_ = true;
  userDirty_ = false;
  const auto user = security_.Store().UserById(CurrentUserId());
  saveUser_->setEnabled(user.has_value());
  userName_->setText(user ? ToQt(user->name) : QString());
  userFullName_->setText(user ? ToQt(user->fullName) : QString());
  userInitials_->setText(user ? ToQt(user->initials) : QString());
  userAdmin_->setChecked(user && user->administrator);
  userEnabled_->setChecked(user && user->enabled);
  CheckLabels(userRights_, user ? user->labels : std::string());
  userGroups_->clear();
  const auto mine = user ? security_.Store().GroupsOfUser(user->id) : std::vector<int64_t>{};
  for (const auto& g : security_.Store().Groups()) {
    auto* item = new QListWidgetItem(ToQt(g.name), userGroups_);
    item->setData(Qt::UserRole, static_cast<qlonglong>(g.id));
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(std::find(mine.begin(), mine.end(), g.id) != mine.end() ? Qt::Checked
                                                                                : Qt::Unchecked);
  }
  showing_ = false;
}

void TfrmSecurity::AddUser() {
  // Settled first because a successful add reloads the table and selects the new user.
  if (!SettleUserEdits(CurrentUserId())) return;
  TfrmNewPassword dialog(
      QStringLiteral("Add User"),
      QStringLiteral("The new user starts without rights; tick them after adding."), QString(),
      prompts_,
      [this](const std::string& name, const std::string& password) {
        auto admin = Admin();
        const auto id = admin.AddUser({.name = name, .password = password});
        // The callback runs inside TfrmNewPassword; when AddUser gives no id it returns TryAgain
        // to that dialog.
        if (!id) return shell::LogonVerdict::TryAgain;
        LoadUsers(*id);
        return shell::LogonVerdict::Accepted;
      },
      this);
  dialog.exec();
}

void TfrmSecurity::ChangePassword() {
  if (!SettleUserEdits(CurrentUserId())) return;
  const auto user = security_.Store().UserById(CurrentUserId());
  if (!user) return;
  TfrmNewPassword dialog(
      QStringLiteral("Change Password"), QString(), ToQt(user->name), prompts_,
      [this, id = user->id](const std::string&, const std::string& password) {
        return Admin().ChangePassword(id, password) ? shell::LogonVerdict::Accepted
                                                    : shell::LogonVerdict::TryAgain;
      },
      this);
  dialog.exec();
}

// No settle step: after a successful delete, pending edits are dropped by clearing userDirty_.
// Groups are reloaded as well, because their member lists show every user.
void TfrmSecurity::DeleteUser() {
  const auto user = security_.Store().UserById(CurrentUserId());
  if (!user) return;
  if (!prompts_.YesNo("Delete the user " + user->name + "?")) return;
  if (Admin().DeleteUser(user->id)) {
    userDirty_ = false;
    LoadUsers();
    LoadGroups(CurrentGroupId());
  }
}

void TfrmSecurity::SaveUser() {
  const int64_t id = CurrentUserId();
  if (SaveUserById(id)) {
    // Both lists are rebuilt: the table shows the saved values, and the group panel's member ticks
    // follow the user's new groups.
    LoadUsers(id);
    LoadGroups(CurrentGroupId());
  }
}

// Starts from the stored record, so fields the panel does not show keep their stored values. If
// UpdateUser refuses, memberships are not written and userDirty_ stays set.
bool TfrmSecurity::SaveUserById(int64_t id) {
  auto user = security_.Store().UserById(id);
  if (!user) return false;
  user->name = FromQt(userName_->text());
  user->fullName = FromQt(userFullName_->text());
  user->initials = FromQt(userInitials_->text());
  user->administrator = userAdmin_->isChecked();
  user->enabled = userEnabled_->isChecked();
  user->labels = CheckedLabels(userRights_);
  auto admin = Admin();
  if (!admin.UpdateUser(*user)) return false;
  admin.SetGroupsOfUser(user->id, CheckedIds(userGroups_));
  userDirty_ = false;
  return true;
}

// Same pattern as LoadUsers: the rebuild runs with signals blocked, selects by id with a first-row
// fallback, then ShowGroup fills the panel.
void TfrmSecurity::LoadGroups(int64_t select) {
  const auto groups = security_.Store().Groups();
  QSignalBlocker block(groups_);
  groups_->clear();
  int selectRow = groups.empty() ? -1 : 0, row = 0;
  for (const auto& g : groups) {
    auto* item = new QListWidgetItem(ToQt(g.name), groups_);
    item->setData(Qt::UserRole, static_cast<qlonglong>(g.id));
    if (g.id == select) selectRow = row;
    ++row;
  }
  if (selectRow >= 0) groups_->setCurrentRow(selectRow);
  block.unblock();
  ShowGroup();
}

void TfrmSecurity::ShowGroup() {
  showing_ = true;
  groupDirty_ = false;
  // Records which group the panel holds, so its edits can still be settled after the current row
  // has moved.
  shownGroup_ = CurrentGroupId();
  std::optional<shell::GroupRecord> group;
  // Found by scanning every group in the store; -1 or an unknown id leaves group empty and the
  // panel blank.
  for (auto& g : security_.Store().Groups())
    if (g.id == CurrentGroupId()) group = g;
  groupName_->setText(group ? ToQt(group->name) : QString());
  CheckLabels(groupRights_, group ? group->labels : std::string());
  groupMembers_->clear();
  // Every user is listed and ticked if the group's member ids contain theirs.
  for (const auto& u : security_.Store().Users()) {
    auto* item = new QListWidgetItem(ToQt(u.name), groupMembers_);
    item->setData(Qt::UserRole, static_cast<qlonglong>(u.id));
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    const bool member = group && std::find(group->members.begin(), group->members.end(), u.id) !=
                                     group->members.end();
    item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
  }
  showing_ = false;
}

void TfrmSecurity::AddGroup() {
  if (!SettleGroupEdits(shownGroup_)) return;
  // A cancelled prompt, or an AddGroup that gives no id, changes nothing.
  auto name = prompts_.InputText("Add Group", "Group name:", "", shell::kGroupNameWidth);
  if (!name) return;
  if (const auto id = Admin().AddGroup({.name = *name})) {
    LoadGroups(*id);
    // The user panel lists every group, so it is filled again to show the new one.
    ShowUser();
  }
}

void TfrmSecurity::DeleteGroup() {
  const int64_t id = CurrentGroupId();
  if (id < 0 || !groups_->currentItem()) return;
  if (!prompts_.YesNo("Delete the group " + FromQt(groups_->currentItem()->text()) + "?")) return;
  // After a successful delete, pending group edits are dropped by clearing groupDirty_, and
  // ShowUser drops the group from the user panel.
  if (Admin().DeleteGroup(id)) {
    groupDirty_ = false;
    LoadGroups();
    ShowUser();
  }
}

void TfrmSecurity::SaveGroup() {
  const int64_t id = CurrentGroupId();
  // When the save is refused, the panel keeps its edits and groupDirty_ stays set.
  if (!SaveGroupById(id)) return;
  LoadGroups(id);
  ShowUser();
}

bool TfrmSecurity::SaveGroupById(int64_t id) {
  if (id < 0) return false;
  // The whole record comes from the panel (name, ticked labels and ticked member ids), so a member
  // unticked there is left out of the group.
  shell::GroupRecord g{id, FromQt(groupName_->text()), CheckedLabels(groupRights_),
                       CheckedIds(groupMembers_)};
  if (!Admin().UpdateGroup(g)) return false;
  groupDirty_ = false;
  return true;
}

}  // namespace mb::ui
