/*
 * Keeps one running copy of the program per settings directory, using a lock file and a local
 * socket beside it. HandOver must be called first: it checks that the directory is private, then
 * either takes the lock and starts the listening server, or finds the lock held and calls Notify
 * to ask the holder to come forward. The server emits activationRequested for each client that
 * sends the activate line, and answers "ok". problem_ records why the guard was skipped, and the
 * lock and server live as long as this object.
 */
#include "single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include "core/settings.h"
#include "render/qt_string.h"

namespace mb::app {

namespace {

// The newline matters: both sides work line by line, and the server compares the whole line that
// readLine returns, newline included.
constexpr char kActivate[] = "activate\n";

QString SocketPath(const std::filesystem::path& dir) {
  return ToQt((dir / "mirabook.socket").string());
}

}  // namespace

SingleInstance::SingleInstance(std::filesystem::path directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::DirectoryIsPrivate() {
  std::error_code ec;
  // Errors from creating the directory are ignored here; the stat that follows decides.
  CreatePrivateDirectories(directory_, ec);
  struct stat st {};
  if (::stat(directory_.c_str(), &st) != 0) {
    problem_ = "the settings directory cannot be read";
    return false;
  }
  // The directory must be owned by the effective user, and neither its group nor others may write
  // to it.
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    problem_ = "the settings directory is not private to this user";
    return false;
  }
  // Local socket paths have a small fixed size limit, so a path of 100 bytes or more makes the
  // guard unusable rather than failing inside listen.
  if (SocketPath(directory_).toUtf8().size() >= 100) {
    problem_ = "the settings directory's path is too long for a local socket";
    return false;
  }
  return true;
}

bool SingleInstance::HandOver() {
  if (!DirectoryIsPrivate()) return false;
  lock_ = std::make_unique<QLockFile>(ToQt((directory_ / "mirabook.lock").string()));
  // Only a lock whose process has ended is stale, however long the first copy runs.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) {
    // Removes a socket file that an ended copy left behind; this is done only after the lock is
    // held, so a live server's socket is never removed.
    QLocalServer::removeServer(SocketPath(directory_));
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
      // Drains every pending connection, because one newConnection signal can stand for several.
      while (QLocalSocket* s = server_->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
          // Waits for a full line; readyRead fires again as more bytes arrive.
          if (!s->canReadLine()) return;
          if (s->readLine() == kActivate) {
            s->write("ok\n");
            s->flush();
            emit activationRequested();
          }
          s->disconnectFromServer();
        });
      }
    });
    if (!server_->listen(SocketPath(directory_)))
      problem_ = "the local socket cannot be opened: " + FromQt(server_->errorString());
    // Here this copy is the first one, whether or not listen succeeded.
    return false;
  }
  lock_.reset();
  Notify();
  return true;
}

bool SingleInstance::Notify() {
  // The first copy may still be starting: it takes the lock before it listens.
  QDeadlineTimer deadline(5000);
  // Retries every 100 ms for up to five seconds.
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath(directory_));
    if (socket.waitForConnected(500)) {
      socket.write(kActivate);
      socket.waitForBytesWritten(1000);
      socket.waitForReadyRead(2000);
      return socket.readLine() == "ok\n";
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace mb::app
