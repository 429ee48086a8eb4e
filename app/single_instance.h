// One running copy of the desktop program per user and settings directory.
//
// The first copy holds a lock file in the settings directory and listens on a local socket
// beside it; a second start finds the lock taken, asks the first copy through the socket
// to come to the front, and ends. The settings directory belongs to the user: when it is
// writable by anyone else the guard is not used at all rather than trust a socket others
// could plant there.
#pragma once

#include <QObject>

#include <filesystem>
#include <memory>

class QLocalServer;
class QLockFile;

namespace mb::app {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(std::filesystem::path directory, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when another copy is running (and was asked to come forward): this copy ends.
  // False when this copy is the first; it then listens for later starts.
  bool HandOver();
  // Why the guard is not in use, or "" when it is.
  const std::string& Problem() const { return problem_; }

 signals:
  void activationRequested();

 private:
  bool DirectoryIsPrivate();
  bool Notify();

  std::filesystem::path directory_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  std::string problem_;
};

}  // namespace mb::app
