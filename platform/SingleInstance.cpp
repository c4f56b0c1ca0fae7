#include "platform/SingleInstance.h"

#include "platform/CacheFolder.h"
#include "platform/Messages.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QSysInfo>
#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The runtime folder is used only when no one else may write to it: the user's own, not a link, mode 700.
bool privateFolder(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The lock and its socket lie where no other user can put a file in their place: the user's runtime
// folder, else a folder of the program's own in the user's cache folder. "" when neither can be had.
QString lockFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (privateFolder(runtime)) return runtime;
  QByteArray path;
  const int fd = cachefolder::open("run", true, path);
  if (fd < 0) return {};
  close(fd);
  return QFile::decodeName(path);
}

void bringForward(QWidget* w) {
  if (!w) return;
  if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->raise();
  w->activateWindow();
}

constexpr int kAnswerMs = 2000;

}  // namespace

struct SingleInstance::Impl {
  QString base;  // folder + file name stem shared by the lock and the socket
  std::unique_ptr<QLockFile> lock;
  std::unique_ptr<QLocalServer> server;
  QPointer<QWidget> window;

  QString socketPath() const { return base + QStringLiteral(".sock"); }
};

SingleInstance::SingleInstance(const QString& programPath) : impl_(std::make_unique<Impl>()) {
  name_ = lockName(programPath);
  const QString folder = lockFolder();
  if (folder.isEmpty()) {
    failed_ = true;
    return;
  }
  // Per user and machine (a home folder may be shared), as a session's named objects are; the hash
  // keeps the file name short and plain.
  const QByteArray key = QByteArray::number(uint(getuid())) + ':' + QSysInfo::machineHostName().toUtf8() + ':' +
                         name_.toUtf8();
  const QString hash =
      QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
  impl_->base = folder + QStringLiteral("/tolvernaxis-") + hash;

  impl_->lock = std::make_unique<QLockFile>(impl_->base + QStringLiteral(".lock"));
  // Never stale by age: a long run keeps its lock. A dead holder's lock is still taken over.
  impl_->lock->setStaleLockTime(0);
  acquired_ = impl_->lock->tryLock(0);
  failed_ = !acquired_ && impl_->lock->error() != QLockFile::LockFailedError;
}

SingleInstance::~SingleInstance() {
  if (impl_->server) impl_->server->close();
}

QString SingleInstance::lockName(const QString& programPath) {
  QString n = programPath;
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return n;
}

void SingleInstance::listen(QWidget* mainWindow) {
  impl_->window = mainWindow;
  if (!acquired_ || impl_->server) return;
  impl_->server = std::make_unique<QLocalServer>();
  impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(impl_->socketPath());  // left by a crashed holder; we hold the lock now
  if (!impl_->server->listen(impl_->socketPath())) return;
  QLocalServer* server = impl_->server.get();
  Impl* impl = impl_.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [server, impl] {
    while (QLocalSocket* s = server->nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      bringForward(impl->window);
      s->write("ok\n");
      s->disconnectFromServer();
    }
  });
}

bool SingleInstance::raiseRunning() const {
  QLocalSocket s;
  s.connectToServer(impl_->socketPath());
  if (!s.waitForConnected(kAnswerMs)) return false;
  while (!s.canReadLine() && s.waitForReadyRead(kAnswerMs)) {
  }
  return s.readLine().startsWith("ok");
}

int refuseSecondStart(SingleInstance& guard) {
  if (!guard.lockFailed()) {
    msg::plain(QStringLiteral("すでに起動されています"));
    guard.raiseRunning();
  }
  return -1;
}
