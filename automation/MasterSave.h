#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Saving a sheet of the master workbook without an office, and keeping two users' saves apart.
namespace automation {

// The master's bytes as they are now, to tell later whether someone else saved it; empty when it cannot
// be read. A pipe or a device is never read.
QByteArray masterBytes(const QString& path);

// Holds the file the path leads to locked against another program's save while it lives. Waits a few
// seconds for a save in progress; a file that save put in place meanwhile is the one locked. Throws
// Error when the file cannot be locked.
class MasterLock {
 public:
  explicit MasterLock(const QString& path);
  ~MasterLock();
  MasterLock(const MasterLock&) = delete;
  MasterLock& operator=(const MasterLock&) = delete;
  // The file's bytes under the lock.
  const QByteArray& bytes() const { return bytes_; }

 private:
  int fd_ = -1;
  QByteArray bytes_;
};

// Writes the texts as the cells of the sheet, keeping every other sheet and stream of the file as it
// was. The new file is read back and compared with the old one and with the texts before it replaces
// the master; any difference, or texts beyond the format's limits, leave the master untouched and throw
// Error with the reason; a master the reader refuses (a password, an old format, damage) gives the
// reader's reason.
void writeMasterSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows);

// For tests: a fault planted in what the writer produced, before it is read back; empty: none.
void plantWriterFault(std::function<void(QByteArray&)> fault);

}  // namespace automation
