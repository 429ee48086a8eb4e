// "Security": users with their rights and enabled flag, groups with their labels and
// members, and the list of access labels with the command each guards. Every change goes
// through shell::SecurityAdmin, which refuses what would break the rules.
//
// Edits of a user or a group are kept until "Save User" / "Save Group"; moving to another
// user or group, adding, deleting or closing first asks "Do you want to save your
// changes?" (Yes saves, No drops them, Cancel stays where the edits are).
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

class TfrmSecurity : public QDialog {
  Q_OBJECT

 public:
  TfrmSecurity(shell::Security& security, Prompts& prompts, bool debugMode,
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
  bool UserModified() const { return userDirty_; }
  bool GroupModified() const { return groupDirty_; }
  // Close, Escape and the close box: first settles unsaved edits.
  void reject() override;

 private:
  QWidget* BuildUsersTab();
  QWidget* BuildGroupsTab();
  QWidget* BuildLabelsTab();
  void LoadUsers(int64_t select = -1);
  void ShowUser();
  void LoadGroups(int64_t select = -1);
  void ShowGroup();
  // Unsaved edits of the shown user (group): true when the caller may go on.
  bool SettleUserEdits(int64_t userId);
  bool SettleGroupEdits(int64_t groupId);
  bool SaveUserById(int64_t id);
  bool SaveGroupById(int64_t id);
  void UserRowChanged(int row, int previousRow);
  void GroupRowChanged(int row, int previousRow);
  void WatchUserEdits();
  int64_t UserIdAt(int row) const;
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
  bool userDirty_ = false;
  bool groupDirty_ = false;
  bool showing_ = false;
  int64_t shownGroup_ = -1;
};

}  // namespace mb::ui
