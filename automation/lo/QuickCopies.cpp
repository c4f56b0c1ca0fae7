#include "automation/lo/QuickCopies.h"

#include "automation/lo/LoDocument.h"
#include "platform/SafeRemove.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>

#include <memory>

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
  ~Copies() {
    if (folder && folder->isValid()) {
      const QFileInfo made(folder->path());
      saferemove::remove(made.absolutePath(), made.fileName());
    }
  }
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
    // Folders of copies that killed runs of the program left behind.
    saferemove::removeOfEndedRuns(QDir::tempPath(), QStringLiteral("tolvernaxis-copies-"));
    c.folder = std::make_unique<QTemporaryDir>(
        QDir::temp().filePath(QStringLiteral("tolvernaxis-copies-%1-XXXXXX").arg(getpid())));
    c.folder->setAutoRemove(false);  // removed at exit without following links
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
