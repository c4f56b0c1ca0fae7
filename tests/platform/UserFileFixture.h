#pragma once
// What the tests of the user-file rewrite share: files as bytes, children acting as other users.
#include "platform/UserFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace userfiletest {

inline void writeBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline mode_t modeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode & 07777;
}

inline void setMode(const QString& path, mode_t mode) { ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0); }

// Only the file itself: a rewrite leaves no temporary file behind, failed or not.
inline QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs body in a child process and gives back what it returned: what a process of another user (or in
// another mount namespace) sees, without changing the test program itself.
inline QString inChild(const std::function<QString()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const QByteArray out = body().toUtf8();
    const ssize_t n = write(fds[1], out.constData(), size_t(out.size()));
    _exit(n == out.size() ? 0 : 1);
  }
  close(fds[1]);
  QByteArray out;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString::fromUtf8(out) : QStringLiteral("child failed");
}

constexpr uid_t kNobody = 65534;

// In a child: root becomes an ordinary user, as users run the program; an ordinary user stays one.
inline bool becomeOrdinaryUser() {
  return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

// What a rewrite says: "" when it wrote, else the reason.
inline QString rewriteReason(const QString& path, const QByteArray& data) {
  try {
    userfile::replace(path, data);
    return {};
  } catch (const userfile::WriteError& e) {
    return e.reason();
  }
}

inline void makeLink(const QString& to, const QString& at) {
  ASSERT_EQ(symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

inline void age(const QString& path, int seconds) {
  struct timeval times[2];
  gettimeofday(&times[0], nullptr);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(lutimes(QFile::encodeName(path).constData(), times), 0);
}

// A folder where a user's saves keep their backups (the user's cache folder), made for uid.
inline QString cacheFolder(const testsupport::TempDir& tmp, uid_t uid) {
  const QString cache = tmp.path(QStringLiteral("cache-%1").arg(uid));
  if (!QDir().mkpath(cache) || chown(QFile::encodeName(cache).constData(), uid, uid) != 0) return {};
  return cache;
}

// The backups left in a cache folder: none once every save has ended or been undone.
inline QStringList backups(const QString& cache) { return entries(cache + "/tolvernaxis/saves"); }

// In a child: becomes the user with the groups given, its cache in cache. False when it could not.
inline bool becomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const QString& cache) {
  if (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0) return false;
  return setenv("XDG_CACHE_HOME", QFile::encodeName(cache).constData(), 1) == 0;
}

// The cache folder of this process for the scope: the backups of its saves go there.
struct CacheIn {
  explicit CacheIn(const QString& cache) : had(qEnvironmentVariableIsSet("XDG_CACHE_HOME")), was(qgetenv("XDG_CACHE_HOME")) {
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
  }
  ~CacheIn() {
    if (had) qputenv("XDG_CACHE_HOME", was);
    else qunsetenv("XDG_CACHE_HOME");
  }
  bool had;
  QByteArray was;
};

// What the saves of this process told the user after they went through.
inline QStringList& notices() {
  static QStringList told;
  return told;
}
inline void collectNotices() {
  notices().clear();
  userfile::setNoticeHandler([](const QString& text) { notices() << text; });
}

}  // namespace userfiletest
