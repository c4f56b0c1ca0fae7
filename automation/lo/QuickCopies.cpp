#include "automation/lo/QuickCopies.h"

#include "automation/lo/LoDocument.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>

#include <memory>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace automation::lo::quickcopies {
namespace {

struct Seen {
  qint64 size = -1;
  QDateTime modified;
  QString copy;  // empty until stored
};

struct Copies {
  QMutex mutex;  // the background start fills it too
  QHash<QString, Seen> seen;  // by absolute path
  std::unique_ptr<QTemporaryDir> folder;
  int stored = 0;
};

Copies& copies() {
  static Copies c;
  return c;
}

bool readSlowly(const QFileInfo& file) {
  return !plainWrites && file.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

bool same(const Seen& s, const QFileInfo& file) { return s.size == file.size() && s.modified == file.lastModified(); }

}  // namespace

QString find(const QString& path) {
  const QFileInfo file(path);
  if (!readSlowly(file)) return {};
  Copies& c = copies();
  QMutexLocker lock(&c.mutex);
  const auto it = c.seen.constFind(file.absoluteFilePath());
  if (it == c.seen.constEnd() || it->copy.isEmpty() || !same(*it, file) || !QFileInfo::exists(it->copy)) return {};
  return it->copy;
}

void keep(const QString& path, const uno::Reference<css::lang::XComponent>& loaded, bool now) {
  const QFileInfo file(path);
  if (!readSlowly(file)) return;
  Copies& c = copies();
  QMutexLocker lock(&c.mutex);
  Seen& s = c.seen[file.absoluteFilePath()];
  const bool again = same(s, file);
  s.size = file.size();
  s.modified = file.lastModified();
  s.copy.clear();
  if (!now && !again) return;
  if (!c.folder) {
    // Folders that a killed run of the program left behind go first.
    const QString mine = QStringLiteral("tolvernaxis-copies-%1-").arg(getpid());
    for (const QFileInfo& left : QDir::temp().entryInfoList({QStringLiteral("tolvernaxis-copies-*")}, QDir::Dirs)) {
      const qint64 pid = left.fileName().section(u'-', 2, 2).toLongLong();
      if (pid > 0 && pid != getpid() && kill(pid_t(pid), 0) != 0 && errno == ESRCH) QDir(left.filePath()).removeRecursively();
    }
    c.folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(mine + QStringLiteral("XXXXXX")));
  }
  if (!c.folder->isValid()) return;
  const QString copy = c.folder->filePath(QStringLiteral("%1.fods").arg(++c.stored));
  try {
    storeAs(loaded, copy);
    s.copy = copy;
  } catch (const Error&) {
    QFile::remove(copy);  // the workbook itself is read next time
  }
}

}  // namespace automation::lo::quickcopies
