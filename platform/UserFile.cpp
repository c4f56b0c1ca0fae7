#include "platform/UserFile.h"
#include "platform/SafeRemove.h"

#include "platform/Cp932Fold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace userfile {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");
// ICU's name of the Windows Japanese code page (NEC and IBM extensions included).
const char* const kCp932 = "windows-31j";

bool decodes(QStringDecoder&& decoder, const QByteArray& bytes, QString& text) {
  text = decoder.decode(bytes);
  return !decoder.hasError();
}

QStringDecoder decoderFor(Encoding e) {
  const auto flag = QStringConverter::Flag::Stateless;  // a sequence cut at the end counts as an error
  switch (e) {
    case Encoding::Cp932: return QStringDecoder(kCp932, flag);
    case Encoding::Utf16LE: return QStringDecoder(QStringConverter::Utf16LE, flag);
    case Encoding::Utf16BE: return QStringDecoder(QStringConverter::Utf16BE, flag);
    case Encoding::Utf8: break;
  }
  return QStringDecoder(QStringConverter::Utf8, flag);
}

QString reasonFor(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("書き込みが許可されていません");
    case EROFS: return QStringLiteral("読み取り専用の場所にあります");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ディスクの空きが足りません");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("フォルダが見つかりません");
    case EISDIR: return QStringLiteral("ファイルではありません");
    case ENAMETOOLONG: return QStringLiteral("名前が長すぎます");
    case ELOOP: return QStringLiteral("リンクをたどれません");
    default: return QStringLiteral("書き込みに失敗しました");
  }
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool inGroup(gid_t gid) {
  if (gid == getegid()) return true;
  const int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(n));
  const int got = getgroups(n, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<size_t>(i)] == gid) return true;
  return false;
}

// Whether the permission bits let this process's user write the file, root judged as its owner would
// be: root may write anything, but a file nobody may write was made read-only on purpose.
bool bitsAllowWriting(const struct stat& st) {
  const uid_t uid = geteuid();
  if (uid == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
  if (inGroup(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void removeQuietly(const QString& path) { unlink(native(path).constData()); }

// When this run of the program began: a temporary file older than that was left by an earlier run.
const time_t kStarted = time(nullptr);

}  // namespace

// ---- reading ----

Text decode(const QByteArray& bytes) {
  Text t;
  const struct { const QByteArray& mark; Encoding encoding; } marks[] = {
      {kUtf8Bom, Encoding::Utf8}, {kUtf16LeBom, Encoding::Utf16LE}, {kUtf16BeBom, Encoding::Utf16BE}};
  for (const auto& m : marks) {
    if (!bytes.startsWith(m.mark)) continue;
    t.encoding = m.encoding;
    t.bom = true;
    t.valid = decodes(decoderFor(m.encoding), bytes.mid(m.mark.size()), t.text);
    return t;
  }
  if (decodes(decoderFor(Encoding::Utf8), bytes, t.text)) return t;
  t.encoding = Encoding::Cp932;
  t.valid = decodes(decoderFor(Encoding::Cp932), bytes, t.text);
  return t;
}

Text decode(const QByteArray& bytes, Encoding encoding) {
  Text t;
  t.encoding = encoding;
  t.valid = decodes(decoderFor(encoding), bytes, t.text);
  return t;
}

QByteArray encode(const QString& text, Encoding encoding, bool bom) {
  QByteArray out;
  switch (encoding) {
    case Encoding::Utf8: {
      if (bom) out = kUtf8Bom;
      return out + text.toUtf8();
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
      if (bom) out = encoding == Encoding::Utf16LE ? kUtf16LeBom : kUtf16BeBom;
      QStringEncoder e(encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
      return out + QByteArray(e.encode(text));
    }
    case Encoding::Cp932: {
      QStringEncoder e(kCp932);
      return e.encode(cp932Folded(text));
    }
  }
  return out;
}

std::optional<QByteArray> read(const QString& path, QString& why) {
  const QByteArray name = native(path);
  // Non-blocking: a pipe put where the file was expected must not hold the program until someone
  // writes into it. The checks run on the opened file, so nothing can be swapped in between.
  const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    const QFileInfo info(path);
    why = error == ENOENT || error == ENOTDIR ? QStringLiteral("見つかりません")
          : error == ELOOP                    ? reasonFor(ELOOP)
          : info.isDir()                      ? QStringLiteral("フォルダです")
          : error == EACCES || error == EPERM ? QStringLiteral("読み込みが許可されていません")
                                              : QStringLiteral("読み込みに失敗しました");
    return std::nullopt;
  }
  const auto refuse = [&](const QString& reason) {
    close(fd);
    why = reason;
    return std::nullopt;
  };
  struct stat st {};
  if (fstat(fd, &st) != 0) return refuse(QStringLiteral("読み込みに失敗しました"));
  if (S_ISDIR(st.st_mode)) return refuse(QStringLiteral("フォルダです"));
  if (!S_ISREG(st.st_mode)) return refuse(QStringLiteral("普通のファイルではありません"));
  const QString tooLarge = QStringLiteral("%1 MB を超える大きさです").arg(kMaxReadBytes / (1024 * 1024));
  if (st.st_size > kMaxReadBytes) return refuse(tooLarge);
  QByteArray data;
  try {
    data.resize(qsizetype(st.st_size));
  } catch (const std::bad_alloc&) {
    return refuse(QStringLiteral("メモリが不足しています"));
  }
  // A file that grows while it is read is read up to the bound and one byte more, to notice it.
  qsizetype done = 0;
  for (;;) {
    if (done == data.size()) {
      if (data.size() > kMaxReadBytes) return refuse(tooLarge);
      data.resize(std::min<qsizetype>(data.size() + 65536, kMaxReadBytes + 1));
    }
    const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return refuse(QStringLiteral("読み込みに失敗しました"));
    }
    if (n == 0) break;
    done += n;
  }
  close(fd);
  data.truncate(done);
  return data;
}

bool looksLikeText(const Text& t) {
  if (!t.valid) return false;
  for (const QChar c : t.text)
    if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') return false;
  return true;
}

// ---- rewriting ----

WriteError::WriteError(const QString& path, const QString& reason)
    : std::runtime_error(QStringLiteral("%1 に書き込めません。(%2)").arg(path, reason).toStdString()),
      path_(path),
      reason_(reason) {}

namespace {

// "folder/name" split at the last slash: the folder ("/" for the root) and the name.
void splitLast(const QByteArray& p, QByteArray& folder, QByteArray& name) {
  const qsizetype slash = p.lastIndexOf('/');
  folder = slash <= 0 ? QByteArray("/") : p.left(slash);
  name = p.mid(slash + 1);
}

// The folder as the kernel reaches it: every link and ".." resolved on disk, not by the text.
QByteArray realFolder(const QString& path, const QByteArray& folder) {
  char* real = realpath(folder.constData(), nullptr);
  if (!real) throw WriteError(path, reasonFor(errno));
  QByteArray out(real);
  free(real);
  return out == "/" ? QByteArray() : out;
}

// The kernel follows a link in a sticky folder anyone may write only when the link belongs to the
// folder's owner or to the one following it: another user may have planted it there.
bool plantedByAnother(const struct stat& link, const QByteArray& folder) {
  struct stat dir {};
  if (stat(folder.isEmpty() ? "/" : folder.constData(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  return shared && link.st_uid != dir.st_uid && link.st_uid != geteuid();
}

}  // namespace

QString target(const QString& path) {
  QByteArray p = native(path);
  if (!p.startsWith('/')) p = native(QDir::currentPath()) + '/' + p;
  struct stat st {};
  for (int hops = 0;; ++hops) {
    QByteArray folder, name;
    splitLast(p, folder, name);
    if (name.isEmpty()) throw WriteError(path, reasonFor(EISDIR));
    folder = realFolder(path, folder);
    p = folder + '/' + name;
    if (lstat(p.constData(), &st) != 0) {
      if (errno == ENOENT) return QFile::decodeName(p);  // a new file (or a link to one not made yet)
      throw WriteError(path, reasonFor(errno));
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (plantedByAnother(st, folder))
      throw WriteError(path, QStringLiteral("誰でも書き込めるフォルダに別のユーザーが置いたリンクのため、たどりません"));
    if (hops == 40) throw WriteError(path, reasonFor(ELOOP));
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = readlink(p.constData(), buffer.data(), buffer.size());
    if (n < 0) throw WriteError(path, reasonFor(errno));
    const QByteArray link(buffer.data(), n);
    // Relative to the link's real folder; its own ".." and links are resolved on disk at the next hop.
    p = link.startsWith('/') ? link : folder + '/' + link;
  }
  if (!S_ISREG(st.st_mode)) throw WriteError(path, reasonFor(EISDIR));
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    throw WriteError(path, QStringLiteral("読み取り専用のファイルです"));
  if (!bitsAllowWriting(st)) throw WriteError(path, reasonFor(EACCES));
  if (access(p.constData(), W_OK) != 0) throw WriteError(path, reasonFor(errno));  // e.g. a read-only mount
  return QFile::decodeName(p);
}

namespace {

// After a rename the new name lives in the folder: flushed too, a power cut right after a save keeps it.
void syncFolder(const QString& file) {
  const int fd = open(native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems cannot flush a folder; the rename itself has succeeded
  close(fd);
}

// 0, or the error of the first step that failed.
int writeWhole(int fd, const QByteArray& data) {
  for (qsizetype done = 0; done < data.size();) {
    const ssize_t n = pwrite(fd, data.constData() + done, static_cast<size_t>(data.size() - done), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += n;
  }
  if (ftruncate(fd, data.size()) != 0 || fsync(fd) != 0) return errno;
  return 0;
}

// The file's bytes from its start; false when they cannot all be read.
bool readWhole(int fd, QByteArray& data) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  data.resize(qsizetype(st.st_size));
  for (qsizetype done = 0; done < data.size();) {
    const ssize_t n = pread(fd, data.data() + done, static_cast<size_t>(data.size() - done), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// A writable file in a folder that refuses new files is rewritten where it is: the old bytes are kept
// in memory, and any failure (including a read-back that differs) writes them back.
void rewriteInPlace(const QString& path, const QString& dest, const QByteArray& data) {
  const int fd = open(native(dest).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw WriteError(path, reasonFor(errno));
  QByteArray old;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !readWhole(fd, old)) {
    close(fd);
    throw WriteError(path, QStringLiteral("今の内容を読み込めないため、書き換えていません"));
  }
  const auto written = [&](const QByteArray& bytes) {
    QByteArray back;
    return readWhole(fd, back) && back == bytes;
  };
  int error = writeWhole(fd, data);
  const bool differs = error == 0 && !written(data);
  if (error == 0 && !differs) {
    close(fd);
    return;
  }
  const bool restored = writeWhole(fd, old) == 0 && written(old);
  close(fd);
  const QString why = differs ? QStringLiteral("書き込んだ内容を読み返すと違っていました") : reasonFor(error);
  throw WriteError(path, why + (restored ? QStringLiteral("。ファイルは元の内容に戻しました")
                                         : QStringLiteral("。ファイルを元の内容に戻せませんでした")));
}

}  // namespace

void commit(const QString& temporary, const QString& target) {
  const QByteArray tmp = native(temporary), dest = native(target);
  struct stat st {};
  if (stat(dest.constData(), &st) == 0) {
    // The owner first: changing it may clear set-id bits that the mode then puts back.
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) && chown(tmp.constData(), st.st_uid, st.st_gid) != 0) {
      // Not allowed for an ordinary user: the file becomes theirs, as any save by them would.
    }
    if (chmod(tmp.constData(), st.st_mode & 07777) != 0) {
      const int error = errno;
      removeQuietly(temporary);
      throw WriteError(target, reasonFor(error));
    }
  } else if (chmod(tmp.constData(), newFileMode()) != 0) {
    const int error = errno;
    removeQuietly(temporary);
    throw WriteError(target, reasonFor(error));
  }
  if (rename(tmp.constData(), dest.constData()) != 0) {
    const int error = errno;
    removeQuietly(temporary);
    throw WriteError(target, reasonFor(error));
  }
  syncFolder(target);
}

void replace(const QString& path, const QByteArray& data) {
  const QString dest = target(path);
  const QFileInfo info(dest);
  QByteArray name = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    const int error = errno;
    // A folder closed to new files (a program folder of another owner) around a file the user may write.
    if ((error == EACCES || error == EPERM) && QFileInfo::exists(dest)) return rewriteInPlace(path, dest, data);
    throw WriteError(path, reasonFor(error));
  }
  const QString temporary = QFile::decodeName(name);
  const auto fail = [&](int error) {
    close(fd);
    removeQuietly(temporary);
    throw WriteError(path, reasonFor(error));
  };
  for (qsizetype done = 0; done < data.size();) {
    const ssize_t n = write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += n;
  }
  if (fsync(fd) != 0) fail(errno);
  if (close(fd) != 0) {
    const int error = errno;
    removeQuietly(temporary);
    throw WriteError(path, reasonFor(error));
  }
  commit(temporary, dest);
}

void removeStaleTemporaries(const QString& folder, const QStringList& names) {
  QStringList alternatives;
  for (const QString& name : names) {
    if (name.isEmpty()) continue;  // a path that names a folder has no temporary files of its own
    const QFileInfo n(name);
    const auto pattern = [](const QString& glob) {
      return QRegularExpression::escape(glob).replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    };
    // mkstemp's six letters; the office's copy named with the process number.
    alternatives << QStringLiteral("\\.%1\\.[A-Za-z0-9]{6}").arg(pattern(name))
                 << QStringLiteral("\\.~%1\\.[0-9]+\\.%2").arg(pattern(n.completeBaseName()), pattern(n.suffix()));
  }
  const QRegularExpression temporary(QStringLiteral("^(?:%1)$").arg(alternatives.join(QLatin1Char('|'))));
  // Only the user's own plain files: a link or another user's file is not a temporary file of ours.
  saferemove::removeEntries(folder, [&](const QString& entry, const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_mtime < kStarted && temporary.match(entry).hasMatch();
  });
}

}  // namespace userfile
