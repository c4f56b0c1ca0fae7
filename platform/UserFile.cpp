#include "platform/UserFile.h"
#include "platform/Cp932Fold.h"
#include "platform/SafeRemove.h"
#include "platform/UserFileParts.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>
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

namespace parts {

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

}  // namespace parts

using namespace parts;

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

// The kernel follows a link in a sticky folder anyone may write only when the link belongs to the
// folder's owner or to the one following it: another user may have planted it there.
bool plantedByAnother(const struct stat& link, const QByteArray& folder) {
  struct stat dir {};
  if (stat(folder.isEmpty() ? "/" : folder.constData(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  return shared && link.st_uid != dir.st_uid && link.st_uid != geteuid();
}

void push(std::vector<QByteArray>& todo, const QByteArray& path) {
  const QByteArrayList parts = path.split('/');
  for (auto it = parts.rbegin(); it != parts.rend(); ++it)
    if (!it->isEmpty() && *it != ".") todo.push_back(*it);
}

}  // namespace

QString target(const QString& path) {
  QByteArray p = native(path);
  if (!p.startsWith('/')) p = native(QDir::currentPath()) + '/' + p;
  if (p.endsWith('/') || p.endsWith("/.") || p.endsWith("/..")) throw WriteError(path, reasonFor(EISDIR));
  // Walked part by part as the kernel walks it: every link and ".." resolved on disk, not by the text,
  // and every link checked where it lies, in the folders on the way as much as at the end.
  std::vector<QByteArray> todo;  // the parts still to walk, the next one last
  push(todo, p);
  QByteArray at;  // the real folder reached so far ("" for the root)
  struct stat st {};
  for (int hops = 0; !todo.empty();) {
    const QByteArray name = todo.back();
    todo.pop_back();
    if (name == "..") {
      at.truncate(std::max<qsizetype>(at.lastIndexOf('/'), 0));
      continue;
    }
    const QByteArray next = at + '/' + name;
    if (lstat(next.constData(), &st) != 0) {
      if (errno == ENOENT && todo.empty()) return QFile::decodeName(next);  // a new file (or a link to one not made yet)
      throw WriteError(path, reasonFor(errno));
    }
    if (S_ISLNK(st.st_mode)) {
      if (plantedByAnother(st, at))
        throw WriteError(path, QStringLiteral("%1 は誰でも書き込めるフォルダに別のユーザーが置いたリンクのため、たどりません")
                                   .arg(QFile::decodeName(next)));
      if (++hops > 40) throw WriteError(path, reasonFor(ELOOP));
      std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
      const ssize_t n = readlink(next.constData(), buffer.data(), buffer.size());
      if (n < 0) throw WriteError(path, reasonFor(errno));
      const QByteArray link(buffer.data(), n);
      // Relative to the link's real folder.
      if (link.startsWith('/')) at.clear();
      push(todo, link);
      continue;
    }
    if (!todo.empty() && !S_ISDIR(st.st_mode)) throw WriteError(path, reasonFor(ENOTDIR));
    at = next;
  }
  // A link's text may end in a folder ("." or "..").
  if (lstat(at.isEmpty() ? "/" : at.constData(), &st) != 0) throw WriteError(path, reasonFor(errno));
  if (!S_ISREG(st.st_mode)) throw WriteError(path, reasonFor(EISDIR));
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    throw WriteError(path, QStringLiteral("読み取り専用のファイルです"));
  if (!bitsAllowWriting(st)) throw WriteError(path, reasonFor(EACCES));
  if (access(at.constData(), W_OK) != 0) throw WriteError(path, reasonFor(errno));  // e.g. a read-only mount
  return QFile::decodeName(at);
}

namespace {

// After a rename the new name lives in the folder: flushed too, a power cut right after a save keeps it.
void syncFolder(const QString& file) {
  const int fd = open(native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems cannot flush a folder; the rename itself has succeeded
  close(fd);
}

// What saves may still write before the test seam stops them (-1: no end).
std::atomic<qint64> budget{-1};

void (*noticeHandler)(const QString&) = nullptr;

// Puts the finished temporary file (fd, its bytes data) in place of dest: by a rename, with dest's
// traits, or where dest is when those cannot go to a new file. path names the file in errors.
void putInPlace(int fd, const QString& temporary, const QString& dest, const QString& path, const QByteArray& data) {
  const QByteArray tmp = native(temporary), real = native(dest);
  const auto fail = [&](int error) {
    close(fd);
    removeQuietly(temporary);
    throw WriteError(path, reasonFor(error));
  };
  struct stat st {};
  QString notice;
  if (stat(real.constData(), &st) == 0) {
    // Several names share the file: each must keep seeing it.
    const Carried carried = st.st_nlink > 1 ? Carried{0, false, {}} : carryOver(fd, real, st, path);
    if (carried.error != 0) fail(carried.error);
    if (!carried.whole) {
      close(fd);
      removeQuietly(temporary);
      return rewriteInPlace(path, dest, data);
    }
    notice = carried.notice;
  } else if (fchmod(fd, newFileMode()) != 0) {
    fail(errno);
  }
  if (close(fd) != 0) {
    const int error = errno;
    removeQuietly(temporary);
    throw WriteError(path, reasonFor(error));
  }
  if (rename(tmp.constData(), real.constData()) != 0) {
    const int error = errno;
    removeQuietly(temporary);
    throw WriteError(path, reasonFor(error));
  }
  syncFolder(dest);
  if (!notice.isEmpty()) notify(notice);
}

}  // namespace

namespace parts {

int writeAt(int fd, const char* data, size_t size, off_t offset) {
  for (size_t done = 0; done < size;) {
    size_t n = size - done;
    const qint64 left = budget.load();
    if (left >= 0 && qint64(n) > left) n = size_t(left);
    if (n == 0) throw seam::Abandoned{};
    const ssize_t wrote = pwrite(fd, data + done, n, offset + off_t(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? errno : EIO;
    if (left >= 0) budget -= wrote;
    done += size_t(wrote);
  }
  return 0;
}

void stopPoint() {
  if (budget.load() == 0) throw seam::Abandoned{};
}

int writeWhole(int fd, const QByteArray& data) {
  if (const int error = writeAt(fd, data.constData(), size_t(data.size()), 0)) return error;
  if (ftruncate(fd, data.size()) != 0 || fsync(fd) != 0) return errno;
  return 0;
}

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

void notify(const QString& text) {
  if (noticeHandler) noticeHandler(text);
}

}  // namespace parts

void setNoticeHandler(void (*show)(const QString& text)) { noticeHandler = show; }

void seam::stopSavesAfter(qint64 bytes) { budget = bytes; }

void commit(const QString& temporary, const QString& target) {
  settleInterrupted(target);
  const int fd = open(native(temporary).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  QByteArray data;
  if (fd < 0 || !readWhole(fd, data)) {
    const int error = errno;
    if (fd >= 0) close(fd);
    removeQuietly(temporary);
    throw WriteError(target, reasonFor(error));
  }
  putInPlace(fd, temporary, target, target, data);
}

void replace(const QString& path, const QByteArray& data) {
  const QString dest = target(path);
  settleInterrupted(dest);
  struct stat st {};
  const bool exists = stat(native(dest).constData(), &st) == 0;
  // Several names share the file: each must keep seeing it.
  if (exists && st.st_nlink > 1) return rewriteInPlace(path, dest, data);
  const QFileInfo info(dest);
  QByteArray name = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A folder closed to new files (a program folder of another owner) around a file the user may write.
    if ((error == EACCES || error == EPERM) && exists) return rewriteInPlace(path, dest, data);
    throw WriteError(path, reasonFor(error));
  }
  const QString temporary = QFile::decodeName(name);
  int error = writeWhole(fd, data);
  if (error != 0) {
    close(fd);
    removeQuietly(temporary);
    throw WriteError(path, reasonFor(error));
  }
  putInPlace(fd, temporary, dest, path, data);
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
