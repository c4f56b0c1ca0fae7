// Rewriting a file where it is (its folder refuses new files, it has several names, or its ACL cannot be
// carried to a new file): its old and new bytes go first to a backup in a folder of the user's own, so a
// save killed part-way is undone at the next start, unless the file was saved anew since.
#include <QByteArrayList>
#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/CacheFolder.h"
#include "platform/UserFile.h"
#include "platform/UserFileParts.h"

namespace userfile::parts {

namespace {

// A descriptor closed when it goes out of scope, a killed save's included: its lock goes with it.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  operator int() const { return fd; }
};

struct Folder {
  Fd fd;
  QByteArray path;
};

// The backups' folder in the user's cache folder.
Folder backupFolder(bool create) {
  QByteArray path;
  Fd fd(cachefolder::open("saves", create, path));
  return {std::move(fd), path};
}

QByteArray hashOf(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(); }

const QByteArray kMagic = "tolvernaxis rewrite 2";

// A backup: a few lines naming the file and the old and new bytes' sizes and hashes, then the old bytes
// and the new ones (what the file may hold after a stop is made of both).
struct Record {
  QByteArray target, oldHash, newHash;
  qint64 oldSize = -1, newSize = -1;
  QByteArray file;  // device and inode: the same file under another of its names
  QByteArray old, fresh;
};

QByteArray identity(const struct stat& st) { return QByteArray::number(st.st_dev) + ' ' + QByteArray::number(st.st_ino); }

QByteArray header(const QByteArray& target, const struct stat& st, const QByteArray& old, const QByteArray& data) {
  return kMagic + '\n' + target.toPercentEncoding("/") + '\n' + QByteArray::number(old.size()) + ' ' + hashOf(old) +
         '\n' + QByteArray::number(data.size()) + ' ' + hashOf(data) + '\n' + identity(st) + "\n\n";
}

bool parse(const QByteArray& bytes, Record& r) {
  const qsizetype end = bytes.indexOf("\n\n");
  if (end < 0) return false;
  const QByteArrayList lines = bytes.left(end).split('\n');
  if (lines.size() != 5 || lines[0] != kMagic) return false;
  r.file = lines[4];
  r.target = QByteArray::fromPercentEncoding(lines[1]);
  bool ok[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    const QByteArrayList sizeAndHash = lines[2 + i].split(' ');
    if (sizeAndHash.size() != 2) return false;
    (i == 0 ? r.oldSize : r.newSize) = sizeAndHash[0].toLongLong(&ok[i]);
    (i == 0 ? r.oldHash : r.newHash) = sizeAndHash[1];
  }
  if (!ok[0] || !ok[1] || r.oldSize < 0 || !r.target.startsWith('/')) return false;
  r.old = bytes.mid(end + 2, r.oldSize);
  r.fresh = bytes.mid(end + 2 + r.oldSize);
  return true;
}

bool holds(const QByteArray& bytes, qint64 size, const QByteArray& hash) {
  return bytes.size() == size && hashOf(bytes) == hash;
}

// Whether now is what the rewrite below, stopped part-way, can leave. It writes the new bytes over the
// old ones from the start, then cuts the file to their size; when that fails it writes the old bytes
// back over what is there the same way. So the file is the old bytes with one run of the new ones put
// in at their places, as long as one or the other or in between: longer than the old bytes only with
// new bytes up to its end, and shorter than them only with no old bytes after new ones.
bool leftByStop(const QByteArray& now, const Record& r) {
  const qsizetype size = now.size(), oldSize = r.old.size(), newSize = r.fresh.size();
  if (size < std::min(oldSize, newSize) || size > std::max(oldSize, newSize)) return false;
  qsizetype at = 0;
  for (const qsizetype end = std::min(size, oldSize); at < end && now.at(at) == r.old.at(at);) ++at;
  for (const qsizetype end = std::min(size, newSize); at < end && now.at(at) == r.fresh.at(at);) ++at;
  return at == size || (size == oldSize && now.mid(at) == r.old.mid(at));
}

// The old bytes (and the new ones) kept until the new ones are in place; locked while the save runs, so that no restore
// (of this program or another of its runs) takes a save going on for a stopped one.
struct Backup {
  Folder folder;
  Fd record;
  QByteArray name;
  void drop() { unlinkat(folder.fd, name.constData(), 0); }
};

Backup keepOld(const QString& path, const QByteArray& dest, const struct stat& st, const QByteArray& old,
               const QByteArray& data) {
  Folder folder = backupFolder(true);
  const QString refused = QStringLiteral("保存前の内容の控えを %1 に作れないため、書き換えていません")
                              .arg(QFile::decodeName(folder.path));
  if (folder.fd < 0) throw WriteError(path, refused);
  QByteArray temporary = folder.path + "/.new-XXXXXX";
  Fd fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (fd < 0) throw WriteError(path, refused);
  const QByteArray temporaryName = temporary.mid(temporary.lastIndexOf('/') + 1);
  const QByteArray name = temporaryName.mid(5) + ".rewrite";
  const QByteArray head = header(dest, st, old, data);
  // Written whole and flushed under a temporary name: a record found later is complete.
  int error = flock(fd, LOCK_EX) != 0 ? errno : writeAt(fd, head.constData(), size_t(head.size()), 0);
  if (error == 0) error = writeAt(fd, old.constData(), size_t(old.size()), head.size());
  if (error == 0) error = writeAt(fd, data.constData(), size_t(data.size()), head.size() + old.size());
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error == 0 && renameat(folder.fd, temporaryName.constData(), folder.fd, name.constData()) != 0) error = errno;
  if (error == 0 && fsync(folder.fd) != 0) error = errno;
  if (error != 0) {
    unlinkat(folder.fd, temporaryName.constData(), 0);
    unlinkat(folder.fd, name.constData(), 0);
    throw WriteError(path, refused);
  }
  return {std::move(folder), std::move(fd), name};
}

// The old bytes as a plain file beside the records, for the user to take when they could not be put back.
QByteArray keepCopy(int folder, const QByteArray& folderPath, const QByteArray& stem, const Record& r) {
  const QByteArray name = stem + '-' + r.target.mid(r.target.lastIndexOf('/') + 1);
  const Fd fd(openat(folder, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  return fd >= 0 && writeWhole(fd, r.old) == 0 ? folderPath + '/' + name : QByteArray();
}

// A record whose old bytes are not put back, told once: it goes, its old bytes stay as a file of their
// own (the record itself stays aside when they cannot). text, with where they are.
QString keepAside(int folder, const QByteArray& folderPath, const QByteArray& name, const Record& r, bool oldKept,
                  QString text) {
  const QByteArray copy = oldKept ? keepCopy(folder, folderPath, name.left(name.indexOf('.')), r) : QByteArray();
  if (!copy.isEmpty()) unlinkat(folder, name.constData(), 0);
  else renameat(folder, name.constData(), folder, (name + ".kept").constData());
  if (!copy.isEmpty()) text += QStringLiteral("保存前の内容は %1 に残してあります。").arg(QFile::decodeName(copy));
  return text;
}

// A stopped save's record: what the file holds decides. The new bytes: the save had ended. What the
// stopped save left: the old bytes go back. Anything else was saved since, and stays. "" or what to
// tell the user.
QString settle(int folder, const QByteArray& folderPath, const QByteArray& name, const Record& r) {
  const QString shown = QFile::decodeName(r.target);
  const bool oldKept = holds(r.old, r.oldSize, r.oldHash), kept = oldKept && holds(r.fresh, r.newSize, r.newHash);
  int error = EIO;
  // Only the file the save rewrote: its folders still those it was reached through.
  char* real = realpath(r.target.constData(), nullptr);
  const bool same = real && r.target == real;
  if (!real) error = errno;
  free(real);
  const Fd fd(same ? open(r.target.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC) : -1);
  if (same && fd < 0) error = errno;
  QByteArray now;
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readWhole(fd, now)) {
    if (holds(now, r.newSize, r.newHash)) {
      unlinkat(folder, name.constData(), 0);
      return {};
    }
    if (kept && now == r.old) {
      unlinkat(folder, name.constData(), 0);
      return QStringLiteral("前回、%1 の保存が途中で止まりました。ファイルは保存前の内容のままです。").arg(shown);
    }
    // Saved anew after the stop (by another user, or through another program folder sharing the file).
    if (kept && !leftByStop(now, r))
      return keepAside(folder, folderPath, name, r, oldKept,
                       QStringLiteral("前回、%1 の保存が途中で止まりましたが、その後に別の保存で内容が変わっているため、"
                                      "保存前の内容には戻していません。")
                           .arg(shown));
    QByteArray back;
    if (kept && (error = writeWhole(fd, r.old)) == 0 && readWhole(fd, back) && back == r.old) {
      unlinkat(folder, name.constData(), 0);
      return QStringLiteral("前回、%1 の保存が途中で止まったため、ファイルを保存前の内容に戻しました。").arg(shown);
    }
  }
  return keepAside(folder, folderPath, name, r, oldKept,
                   QStringLiteral("前回、%1 の保存が途中で止まりましたが、ファイルを保存前の内容に戻せませんでした(%2)。")
                       .arg(shown, reasonFor(error)));
}

// Every stopped save's record (only those of the file only, under any of its names, when given).
QStringList restoreStopped(const QByteArray& only) {
  struct stat st {};
  const QByteArray onlyFile = !only.isEmpty() && stat(only.constData(), &st) == 0 ? identity(st) : QByteArray();
  const Folder folder = backupFolder(false);
  if (folder.fd < 0) return {};
  QByteArrayList names;
  if (DIR* dir = fdopendir(dup(folder.fd))) {
    while (const struct dirent* e = readdir(dir)) names << QByteArray(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  QStringList told;
  for (const QByteArray& name : names) {
    const bool unfinished = name.startsWith(".new-");
    if (!unfinished && !name.endsWith(".rewrite")) continue;
    const Fd fd(openat(folder.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // Locked: a save going on now.
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) continue;
    // A record stopped while it was written: the file itself was not touched yet.
    if (unfinished) {
      unlinkat(folder.fd, name.constData(), 0);
      continue;
    }
    QByteArray bytes;
    Record r;
    if (!readWhole(fd, bytes) || !parse(bytes, r)) continue;
    if (!only.isEmpty() && r.target != only && r.file != onlyFile) continue;
    const QString text = settle(folder.fd, folder.path, name, r);
    if (!text.isEmpty()) told << text;
  }
  return told;
}

}  // namespace

void rewriteInPlace(const QString& path, const QString& dest, const QByteArray& data) {
  const Fd fd(open(native(dest).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (fd < 0) throw WriteError(path, reasonFor(errno));
  QByteArray old;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !readWhole(fd, old))
    throw WriteError(path, QStringLiteral("今の内容を読み込めないため、書き換えていません"));
  Backup backup = keepOld(path, native(dest), st, old, data);
  const auto written = [&](const QByteArray& bytes) {
    QByteArray back;
    return readWhole(fd, back) && back == bytes;
  };
  const int error = writeWhole(fd, data);
  const bool differs = error == 0 && !written(data);
  if (error == 0 && !differs) {
    stopPoint();
    backup.drop();
    return;
  }
  const bool restored = writeWhole(fd, old) == 0 && written(old);
  // Not put back: the backup stays for the next start to put back.
  if (restored) backup.drop();
  const QString why = differs ? QStringLiteral("書き込んだ内容を読み返すと違っていました") : reasonFor(error);
  throw WriteError(path, why + (restored ? QStringLiteral("。ファイルは元の内容に戻しました")
                                         : QStringLiteral("。ファイルを元の内容に戻せませんでした")));
}

void settleInterrupted(const QString& dest) {
  for (const QString& text : restoreStopped(native(dest))) notify(text);
}

}  // namespace userfile::parts

namespace userfile {

QStringList restoreInterruptedSaves() { return parts::restoreStopped({}); }

}  // namespace userfile
