#include "automation/lo/PipeFolders.h"

#include "platform/SafeRemove.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace automation::lo::pipefolders {
namespace {

// The accept arguments of every running process: offices that listen in a folder of ours.
QSet<QByteArray> acceptArguments() {
  QSet<QByteArray> found;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& argument : cmdline.readAll().split('\0'))
      if (argument.startsWith("--accept=pipe,name=")) found.insert(argument);
  }
  return found;
}

}  // namespace

QString base() { return access("/tmp", W_OK) == 0 ? QStringLiteral("/tmp") : QStringLiteral("/var/tmp"); }

QString folderName(const QString& name) { return QStringLiteral("OSL_PIPE_%1_%2").arg(getuid()).arg(name); }

QString make(const QString& base, const QString& name) {
  const QByteArray path = QFile::encodeName(base + QLatin1Char('/') + folderName(name));
  if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
  // One already there is used only when it is the user's own folder: never another's, never a link.
  struct stat st {};
  if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
    return {};
  unlink((path + "/socket").constData());  // of an office of a killed run that had this process id
  return QFile::decodeName(path);
}

QByteArray acceptArgument(const QString& name) {
  return "--accept=pipe,name=" + name.toUtf8() + "/socket;urp;StarOffice.ComponentContext";
}

void removeEnded(const QString& base) {
  const QRegularExpression ours(QStringLiteral("^OSL_PIPE_%1_(tolvernaxis_([0-9]+)_[0-9]+)$").arg(getuid()));
  QSet<QByteArray> listening;
  bool listed = false;
  saferemove::removeEntries(base, [&](const QString& entry, const struct stat&) {
    const QRegularExpressionMatch m = ours.match(entry);
    if (!m.hasMatch() || m.captured(2).toLongLong() == getpid() || !saferemove::processGone(m.captured(2).toLongLong()))
      return false;
    // An office left to the user outlives the program that started it.
    if (!listed) listening = acceptArguments();
    listed = true;
    return !listening.contains(acceptArgument(m.captured(1)));
  });
}

}  // namespace automation::lo::pipefolders
