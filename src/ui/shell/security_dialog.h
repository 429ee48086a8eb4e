// "Security": users with their rights and enabled flag, groups with their labels and
// members, and the list of access labels with the command each guards. Every change goes
// through shell::SecurityAdmin, which refuses what would break the rules.
#pragma once

#include <QDialog>

#include "shell/security.h"
#include "shell/security_admin.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace mb::ui {

class SecurityDialog : public QDialog {
  Q_OBJECT

 public:
  SecurityDialog(shell::Security& security, Prompts& prompts, bool debugMode,
                 QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return tabs_; }
  QTableWidget* UsersTable() const { return users_; }
  QTableWidget* LabelsTable() const { return labels_; }
  QListWidget* UserRights() const { return userRights_; }
  QListWidget* UserGroups() const { return userGroups_; }
  QCheckBox* UserAdministrator() const { return userAdmin_; }
  QCheckBox* UserEnabled() const { return userEnabled_; }
  QPushButton* SaveUserButton() const { return saveUser_; }
  QListWidget* Groups() const { return groups_; }
  QLineEdit* GroupName() const { return groupName_; }
  QListWidget* GroupRights() const { return groupRights_; }
  QListWidget* GroupMembers() const { return groupMembers_; }
  void SelectUser(const QString& name);

  void AddUser();
  void ChangePassword();
  void DeleteUser();
  void SaveUser();
  void AddGroup();
  void DeleteGroup();
  void SaveGroup();

 private:
  QWidget* BuildUsersTab();
  QWidget* BuildGroupsTab();
  QWidget* BuildLabelsTab();
  void LoadUsers(int64_t select = -1);
  void ShowUser();
  void LoadGroups(int64_t select = -1);
  void ShowGroup();
  int64_t CurrentUserId() const;
  int64_t CurrentGroupId() const;
  shell::SecurityAdmin Admin();

  shell::Security& security_;
  Prompts& prompts_;
  bool debugMode_;
  QTabWidget* tabs_;
  QTableWidget* users_ = nullptr;
  QLineEdit* userName_ = nullptr;
  QLineEdit* userFullName_ = nullptr;
  QLineEdit* userInitials_ = nullptr;
  QCheckBox* userAdmin_ = nullptr;
  QCheckBox* userEnabled_ = nullptr;
  QListWidget* userRights_ = nullptr;
  QListWidget* userGroups_ = nullptr;
  QPushButton* saveUser_ = nullptr;
  QListWidget* groups_ = nullptr;
  QLineEdit* groupName_ = nullptr;
  QListWidget* groupRights_ = nullptr;
  QListWidget* groupMembers_ = nullptr;
  QTableWidget* labels_ = nullptr;
};

}  // namespace mb::ui
