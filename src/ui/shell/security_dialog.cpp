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
#include "ui/common/qt_prompts.h"
#include "ui/shell/logon_dialog.h"

namespace mb::ui {

namespace {

// A checkable list of every access label with the command it guards.
QListWidget* RightsList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  for (const auto& e : shell::AccessTable()) {
    auto* item =
        new QListWidgetItem(QStringLiteral("%1  %2").arg(QChar::fromLatin1(e.label),
                                                         ToQt(shell::PlainCaption(e.caption))),
                            list);
    item->setData(Qt::UserRole, QChar::fromLatin1(e.label));
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}

void CheckLabels(QListWidget* list, const std::string& labels) {
  for (int i = 0; i < list->count(); ++i) {
    const char label = list->item(i)->data(Qt::UserRole).toChar().toLatin1();
    list->item(i)->setCheckState(labels.find(label) != std::string::npos ? Qt::Checked
                                                                         : Qt::Unchecked);
  }
}

std::string CheckedLabels(QListWidget* list) {
  std::string out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked)
      out += list->item(i)->data(Qt::UserRole).toChar().toLatin1();
  return out;
}

std::vector<int64_t> CheckedIds(QListWidget* list) {
  std::vector<int64_t> out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked)
      out.push_back(list->item(i)->data(Qt::UserRole).toLongLong());
  return out;
}

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

SecurityDialog::SecurityDialog(shell::Security& security, Prompts& prompts, bool debugMode,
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
  resize(900, 600);
  LoadUsers();
  LoadGroups();
}

shell::SecurityAdmin SecurityDialog::Admin() {
  return shell::SecurityAdmin(security_.Store(), prompts_, security_.Current().id,
                              debugMode_ || security_.Current().administrator,
                              security_.MinPasswordLength());
}

QWidget* SecurityDialog::BuildUsersTab() {
  auto* tab = new QWidget(this);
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
  connect(users_, &QTableWidget::currentCellChanged, this, [this] { ShowUser(); });

  auto* add = new QPushButton(QStringLiteral("&Add User..."), tab);
  auto* password = new QPushButton(QStringLiteral("Change &Password..."), tab);
  auto* remove = new QPushButton(QStringLiteral("&Delete User"), tab);
  connect(add, &QPushButton::clicked, this, &SecurityDialog::AddUser);
  connect(password, &QPushButton::clicked, this, &SecurityDialog::ChangePassword);
  connect(remove, &QPushButton::clicked, this, &SecurityDialog::DeleteUser);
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
  userName_->setMaxLength(shell::kUserNameWidth);
  userFullName_ = new QLineEdit(box);
  userFullName_->setMaxLength(shell::kUserFieldWidth);
  userInitials_ = new QLineEdit(box);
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
  connect(saveUser_, &QPushButton::clicked, this, &SecurityDialog::SaveUser);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("User Name"), userName_);
  form->addRow(QStringLiteral("Full Name"), userFullName_);
  form->addRow(QStringLiteral("Initials"), userInitials_);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->addLayout(form);
  boxLayout->addWidget(userAdmin_);
  boxLayout->addWidget(userEnabled_);
  boxLayout->addWidget(new QLabel(QStringLiteral("Rights"), box));
  boxLayout->addWidget(userRights_, 2);
  boxLayout->addWidget(new QLabel(QStringLiteral("Groups"), box));
  boxLayout->addWidget(userGroups_, 1);
  boxLayout->addWidget(saveUser_);

  auto* layout = new QHBoxLayout(tab);
  layout->addLayout(left, 3);
  layout->addWidget(box, 2);
  return tab;
}

QWidget* SecurityDialog::BuildGroupsTab() {
  auto* tab = new QWidget(this);
  groups_ = new QListWidget(tab);
  groups_->setObjectName(QStringLiteral("lstGroups"));
  connect(groups_, &QListWidget::currentRowChanged, this, [this] { ShowGroup(); });
  auto* add = new QPushButton(QStringLiteral("&Add Group..."), tab);
  auto* remove = new QPushButton(QStringLiteral("&Delete Group"), tab);
  connect(add, &QPushButton::clicked, this, &SecurityDialog::AddGroup);
  connect(remove, &QPushButton::clicked, this, &SecurityDialog::DeleteGroup);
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
  connect(save, &QPushButton::clicked, this, &SecurityDialog::SaveGroup);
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

QWidget* SecurityDialog::BuildLabelsTab() {
  const auto table = shell::AccessTable();
  labels_ = new QTableWidget(static_cast<int>(table.size()), 4, this);
  labels_->setObjectName(QStringLiteral("tblLabels"));
  labels_->setHorizontalHeaderLabels({QStringLiteral("Label"), QStringLiteral("Command"),
                                      QStringLiteral("Menu Caption"),
                                      QStringLiteral("Tasks Entry")});
  labels_->verticalHeader()->hide();
  labels_->horizontalHeader()->setStretchLastSection(true);
  int row = 0;
  for (const auto& e : table) {
    labels_->setItem(row, 0, Cell(QString(QChar::fromLatin1(e.label))));
    labels_->setItem(row, 1, Cell(ToQt(e.menuCommand)));
    labels_->setItem(row, 2, Cell(ToQt(shell::PlainCaption(e.caption))));
    labels_->setItem(
        row, 3,
        Cell(e.tasksEntry < 0
                 ? QString()
                 : QStringLiteral("%1  %2").arg(e.tasksEntry).arg(ToQt(e.tasksCaption))));
    ++row;
  }
  labels_->resizeColumnsToContents();
  return labels_;
}

int64_t SecurityDialog::CurrentUserId() const {
  const int row = users_->currentRow();
  if (row < 0 || !users_->item(row, 0)) return -1;
  return users_->item(row, 0)->data(Qt::UserRole).toLongLong();
}

int64_t SecurityDialog::CurrentGroupId() const {
  QListWidgetItem* item = groups_->currentItem();
  return item ? item->data(Qt::UserRole).toLongLong() : -1;
}

void SecurityDialog::LoadUsers(int64_t select) {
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

void SecurityDialog::SelectUser(const QString& name) {
  for (int r = 0; r < users_->rowCount(); ++r)
    if (users_->item(r, 0)->text().compare(name, Qt::CaseInsensitive) == 0)
      users_->setCurrentCell(r, 0);
}

void SecurityDialog::ShowUser() {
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
}

void SecurityDialog::AddUser() {
  NewPasswordDialog dialog(
      QStringLiteral("Add User"),
      QStringLiteral("The new user starts without rights; tick them after adding."), QString(),
      prompts_,
      [this](const std::string& name, const std::string& password) {
        auto admin = Admin();
        const auto id = admin.AddUser({.name = name, .password = password});
        if (!id) return shell::LogonVerdict::TryAgain;
        LoadUsers(*id);
        return shell::LogonVerdict::Accepted;
      },
      this);
  dialog.exec();
}

void SecurityDialog::ChangePassword() {
  const auto user = security_.Store().UserById(CurrentUserId());
  if (!user) return;
  NewPasswordDialog dialog(
      QStringLiteral("Change Password"), QString(), ToQt(user->name), prompts_,
      [this, id = user->id](const std::string&, const std::string& password) {
        return Admin().ChangePassword(id, password) ? shell::LogonVerdict::Accepted
                                                    : shell::LogonVerdict::TryAgain;
      },
      this);
  dialog.exec();
}

void SecurityDialog::DeleteUser() {
  const auto user = security_.Store().UserById(CurrentUserId());
  if (!user) return;
  if (!prompts_.YesNo("Delete the user " + user->name + "?")) return;
  if (Admin().DeleteUser(user->id)) {
    LoadUsers();
    LoadGroups(CurrentGroupId());
  }
}

void SecurityDialog::SaveUser() {
  auto user = security_.Store().UserById(CurrentUserId());
  if (!user) return;
  user->name = FromQt(userName_->text());
  user->fullName = FromQt(userFullName_->text());
  user->initials = FromQt(userInitials_->text());
  user->administrator = userAdmin_->isChecked();
  user->enabled = userEnabled_->isChecked();
  user->labels = CheckedLabels(userRights_);
  auto admin = Admin();
  if (!admin.UpdateUser(*user)) return;
  admin.SetGroupsOfUser(user->id, CheckedIds(userGroups_));
  LoadUsers(user->id);
  LoadGroups(CurrentGroupId());
}

void SecurityDialog::LoadGroups(int64_t select) {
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

void SecurityDialog::ShowGroup() {
  std::optional<shell::GroupRecord> group;
  for (auto& g : security_.Store().Groups())
    if (g.id == CurrentGroupId()) group = g;
  groupName_->setText(group ? ToQt(group->name) : QString());
  CheckLabels(groupRights_, group ? group->labels : std::string());
  groupMembers_->clear();
  for (const auto& u : security_.Store().Users()) {
    auto* item = new QListWidgetItem(ToQt(u.name), groupMembers_);
    item->setData(Qt::UserRole, static_cast<qlonglong>(u.id));
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    const bool member = group && std::find(group->members.begin(), group->members.end(), u.id) !=
                                     group->members.end();
    item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
  }
}

void SecurityDialog::AddGroup() {
  auto name = prompts_.InputText("Add Group", "Group name:", "", shell::kGroupNameWidth);
  if (!name) return;
  if (const auto id = Admin().AddGroup({.name = *name})) {
    LoadGroups(*id);
    ShowUser();
  }
}

void SecurityDialog::DeleteGroup() {
  const int64_t id = CurrentGroupId();
  if (id < 0 || !groups_->currentItem()) return;
  if (!prompts_.YesNo("Delete the group " + FromQt(groups_->currentItem()->text()) + "?")) return;
  if (Admin().DeleteGroup(id)) {
    LoadGroups();
    ShowUser();
  }
}

void SecurityDialog::SaveGroup() {
  const int64_t id = CurrentGroupId();
  if (id < 0) return;
  shell::GroupRecord g{id, FromQt(groupName_->text()), CheckedLabels(groupRights_),
                       CheckedIds(groupMembers_)};
  if (!Admin().UpdateGroup(g)) return;
  LoadGroups(id);
  ShowUser();
}

}  // namespace mb::ui
