#include "platform/SafeRemove.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace saferemove {
namespace {

// Deeper than anything this program makes; a deeper tree is left rather than the stack risked.
constexpr int kMaxDepth = 64;

bool removeAt(int dirFd, const char* name, const struct stat* expected, int depth);

// Removes everything in the folder open as fd; whether it is empty now.
bool emptyFolder(int fd, int depth) {
  for (;;) {
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    bool removed = false, left = false;
    alignas(struct dirent64) char buffer[2048];
    for (ssize_t n; (n = getdents64(fd, buffer, sizeof buffer)) != 0;) {
      if (n < 0) return false;
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += entry->d_reclen;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (removeAt(fd, entry->d_name, nullptr, depth + 1)) removed = true;
        else left = true;
      }
    }
    // Entries removed while the folder was read may have hidden others from that reading.
    if (!left) return true;
    if (!removed) return false;
  }
}

bool removeAt(int dirFd, const char* name, const struct stat* expected, int depth) {
  struct stat st {};
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (st.st_uid != geteuid()) return false;  // not ours
  if (expected && (st.st_dev != expected->st_dev || st.st_ino != expected->st_ino)) return false;
  // A link goes itself; what it points to is never looked at.
  if (!S_ISDIR(st.st_mode)) return unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;
  if (depth >= kMaxDepth) return false;
  const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  // The folder opened must be the one looked at: not one put in its place meanwhile.
  bool empty = fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
  if (empty && (opened.st_mode & S_IRWXU) != S_IRWXU) empty = fchmod(fd, (opened.st_mode & 07777) | S_IRWXU) == 0;
  empty = empty && emptyFolder(fd, depth);
  close(fd);
  return empty && (unlinkat(dirFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

int openFolder(const QString& folder) {
  return open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool removeAt(int dirFd, const char* name) { return removeAt(dirFd, name, nullptr, 0); }

bool remove(const QString& folder, const QString& inside) {
  const QList<QByteArray> parts = QFile::encodeName(inside).split('/');
  int fd = openFolder(folder);
  for (qsizetype i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
    if (parts[i].isEmpty() || parts[i] == ".") continue;
    const int next = openat(fd, parts[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    close(fd);
    fd = next;
    if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_uid != geteuid())) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return false;
  const bool gone = removeAt(fd, parts.last().constData());
  close(fd);
  return gone;
}

void removeEntries(const QString& folder, const std::function<bool(const QString&, const struct stat&)>& take) {
  const int fd = openFolder(folder);
  if (fd < 0) return;
  // The listing reads a descriptor of its own for the same folder.
  DIR* dir = fdopendir(dup(fd));
  if (!dir) {
    close(fd);
    return;
  }
  QList<QByteArray> chosen;
  QList<struct stat> seen;
  while (const struct dirent* entry = readdir(dir)) {
    struct stat st {};
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid()) continue;
    if (!take(QFile::decodeName(entry->d_name), st)) continue;
    chosen << QByteArray(entry->d_name);
    seen << st;
  }
  closedir(dir);
  for (qsizetype i = 0; i < chosen.size(); ++i) removeAt(fd, chosen[i].constData(), &seen[i], 0);
  close(fd);
}

bool processGone(qint64 pid) { return pid > 0 && pid <= INT_MAX && kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

void removeOfEndedRuns(const QString& folder, const QString& prefix) {
  const QRegularExpression left(QStringLiteral("^%1([0-9]+)-[A-Za-z0-9]+$").arg(QRegularExpression::escape(prefix)));
  removeEntries(folder, [&](const QString& name, const struct stat&) {
    const QRegularExpressionMatch m = left.match(name);
    return m.hasMatch() && m.captured(1).toLongLong() != getpid() && processGone(m.captured(1).toLongLong());
  });
}

}  // namespace saferemove
