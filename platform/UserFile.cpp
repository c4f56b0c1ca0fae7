#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <algorithm>
#include <climits>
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
      return e.encode(text);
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
          : info.isDir()                      ? QStringLiteral("フォルダです")
                                              : QStringLiteral("読み込みが許可されていません");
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

QString target(const QString& path) {
  QString p = QFileInfo(path).absoluteFilePath();
  struct stat st {};
  for (int hops = 0;; ++hops) {
    if (lstat(native(p).constData(), &st) != 0) {
      if (errno == ENOENT) return p;  // a new file (or a link to one not made yet)
      throw WriteError(path, reasonFor(errno));
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hops == 40) throw WriteError(path, reasonFor(ELOOP));
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = readlink(native(p).constData(), buffer.data(), buffer.size());
    if (n < 0) throw WriteError(path, reasonFor(errno));
    const QString link = QFile::decodeName(QByteArray(buffer.data(), n));
    p = QDir::cleanPath(QFileInfo(link).isAbsolute() ? link : QFileInfo(p).absolutePath() + QLatin1Char('/') + link);
  }
  if (!S_ISREG(st.st_mode)) throw WriteError(path, reasonFor(EISDIR));
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    throw WriteError(path, QStringLiteral("読み取り専用のファイルです"));
  if (!bitsAllowWriting(st) || access(native(p).constData(), W_OK) != 0) throw WriteError(path, reasonFor(EACCES));
  return p;
}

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
}

void replace(const QString& path, const QByteArray& data) {
  const QString dest = target(path);
  const QFileInfo info(dest);
  QByteArray name = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = mkstemp(name.data());
  if (fd < 0) throw WriteError(path, reasonFor(errno));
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

}  // namespace userfile
