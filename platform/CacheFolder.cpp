#include "platform/CacheFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cachefolder {
namespace {

QByteArray cacheHome() {
  const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
  if (xdg.startsWith('/')) return xdg;
  QByteArray home = qgetenv("HOME");
  if (!home.startsWith('/')) {
    const struct passwd* p = getpwuid(geteuid());
    home = p ? QByteArray(p->pw_dir) : QByteArray("/nonexistent");
  }
  return home + "/.cache";
}

// name in parent, made when asked, accepted only as a folder (not a link) of this user; one opened up
// by hand is closed to others again.
int ownFolder(int parent, const char* name, bool create) {
  if (parent < 0 || (create && mkdirat(parent, name, 0700) != 0 && errno != EEXIST)) return -1;
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_uid != geteuid() || ((st.st_mode & 077) && fchmod(fd, 0700) != 0))) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

}  // namespace

int open(const char* name, bool create, QByteArray& path) {
  const QByteArray home = cacheHome();
  path = home + "/tolvernaxis/" + name;
  if (create) QDir().mkpath(QFile::decodeName(home));
  const int base = ::open(home.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int program = ownFolder(base, "tolvernaxis", create);
  const int fd = ownFolder(program, name, create);
  for (const int opened : {base, program})
    if (opened >= 0) close(opened);
  return fd;
}

}  // namespace cachefolder
