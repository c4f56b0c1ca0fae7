/*
 * Saves one sheet of the master workbook straight into its file, without an office, and keeps
 * concurrent saves apart. writeMasterSheet resolves the path to the file it leads to and reads the
 * current bytes. It builds the rewritten bytes, reads them back and compares them with the old
 * workbook and with the intended texts, and only then replaces the file. Every failure becomes an
 * Error naming the path. MasterLock holds an exclusive flock on the current file and keeps the
 * bytes read under that lock. masterBytes reads the same bytes without locking, and both reads go
 * through openPlain.
 */
#include "automation/MasterSave.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "automation/Automation.h"
#include "automation/MasterCheck.h"
#include "platform/UserFile.h"
#include "platform/XlsContainer.h"
#include "platform/XlsReader.h"
#include "platform/XlsSheetWrite.h"

namespace automation {

namespace {

QString cannotWrite(const QString& path, const QString& reason) {
  return QStringLiteral("%1 を書き換えられません。(%2)").arg(path, reason);
}

// A plain file opened without waiting on a pipe; -1 otherwise.
int openPlain(const QString& path) {
  // O_NONBLOCK keeps the open of a FIFO with no writer from hanging. The fstat check then drops
  // anything that is not a regular file, so a pipe or device is never read.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads with pread from an explicit offset until a read returns 0, so the descriptor's own
// position is never used. A negative return discards what was gathered and gives nullopt.
std::optional<QByteArray> readAll(int fd) {
  QByteArray out;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    out.append(buffer, n);
    at += n;
  }
}

// The same device and inode mean the descriptor still refers to the file now at the path. A save
// that renamed a new file into place makes them differ.
bool sameFile(int fd, const QString& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

std::function<void(QByteArray&)> writerFault;

}  // namespace

void plantWriterFault(std::function<void(QByteArray&)> fault) { writerFault = std::move(fault); }

// Both an unopenable path and a failed read give an empty array, so the caller cannot tell these
// cases from an empty file.
QByteArray masterBytes(const QString& path) {
  const int fd = openPlain(path);
  if (fd < 0) return {};
  const std::optional<QByteArray> bytes = readAll(fd);
  ::close(fd);
  return bytes.value_or(QByteArray());
}

MasterLock::MasterLock(const QString& path) {
  QString real;
  try {
    real = userfile::target(path);
  } catch (const userfile::WriteError& e) {
    throw Error(cannotWrite(path, e.reason()));
  }
  // A save that replaced the file while this one waited locked the old file: lock the new one.
  for (int tries = 0; fd_ < 0; ++tries) {
    const int fd = openPlain(real);
    // A file that cannot be opened fails at once; only a busy lock is waited for.
    if (fd < 0) throw Error(cannotWrite(path, QStringLiteral("ファイルを開けません")));
    // A file system without locks still gets the comparison of the bytes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
      ::close(fd);
      // About 500 waits of 20 ms, roughly ten seconds, before giving up on another save.
      if (tries >= 500) throw Error(cannotWrite(path, QStringLiteral("ほかの人が保存している最中です。しばらくしてからもう一度保存してください")));
      QThread::msleep(20);
      continue;
    }
    // Only a descriptor that still matches the path ends the loop. Otherwise the file was replaced
    // while waiting, and the new one is opened and locked.
    if (sameFile(fd, real)) {
      fd_ = fd;
    } else {
      ::close(fd);
    }
  }
  // Read under the lock, so bytes() is what the locked file held.
  const std::optional<QByteArray> bytes = readAll(fd_);
  if (!bytes) {
    ::close(fd_);
    throw Error(cannotWrite(path, QStringLiteral("ファイルを読み込めません")));
  }
  bytes_ = *bytes;
}

// Closing the descriptor also releases the flock.
MasterLock::~MasterLock() { ::close(fd_); }

void writeMasterSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows) {
  // A symbolic link stays a link: the file it leads to is the one replaced.
  QString real;
  try {
    real = userfile::target(path);
  } catch (const userfile::WriteError& e) {
    throw Error(cannotWrite(path, e.reason()));
  }
  const QByteArray old = masterBytes(real);
  std::optional<XlsWorkbook> before;
  try {
    // The reader's XlsReadError carries its own reason, such as a password or an old format. Any
    // other exception gets a general reason.
    before = XlsWorkbook::read(old, real);
  } catch (const XlsReadError& e) {
    throw Error(cannotWrite(path, e.reason()));
  } catch (const std::exception&) {
    throw Error(cannotWrite(path, QStringLiteral("今のマスタファイルを読み込めないため、保存後の内容を確かめられません")));
  }
  QByteArray written;
  try {
    written = xls::withSheetTexts(old, sheet, rows);
  } catch (const xls::WriteRefused& e) {
    throw Error(cannotWrite(path, e.reason()));
  } catch (const xls::Damaged&) {
    throw Error(cannotWrite(path, QStringLiteral("ファイルが壊れています")));
  } catch (const std::bad_alloc&) {
    throw Error(cannotWrite(path, QStringLiteral("メモリが不足しています")));
  }
  // The test fault is applied after writing and before the read-back, so the checks below must
  // catch it.
  if (writerFault) writerFault(written);
  // The master file is the user's only copy: what replaces it must read back as meant.
  QString change;
  try {
    const XlsWorkbook after = XlsWorkbook::read(written, real);
    // Other sheets are checked first; the written sheet is compared with the rows only when it
    // exists in the result.
    change = firstChangeOutside(*before, after, sheet);
    if (change.isEmpty() && after.findSheet(sheet)) change = firstMismatch(*after.findSheet(sheet), rows);
  } catch (const std::exception&) {
    change = QStringLiteral("ファイルがこのプログラムで読み込めなくなります");
  }
  if (!change.isEmpty())
    throw Error(cannotWrite(path, QStringLiteral("保存すると%1。マスタファイルは元のままです").arg(change)));
  try {
    userfile::replace(real, written);  // with the master's permissions
  } catch (const userfile::WriteError& e) {
    throw Error(cannotWrite(path, e.reason()));
  }
}

}  // namespace automation
