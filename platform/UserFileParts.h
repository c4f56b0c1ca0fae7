#pragma once
// What the parts of the user-file rewrite share; not for use outside platform/UserFile*.cpp.
#include <QByteArray>
#include <QString>
#include <sys/stat.h>

namespace userfile::parts {

QByteArray native(const QString& path);
// The plain Japanese reason for an errno value.
QString reasonFor(int error);
// Writes data at offset; 0, or the error. Under the test seam the save stops here as if killed.
int writeAt(int fd, const char* data, size_t size, off_t offset);
// Under the test seam, a save whose bytes are all spent stops here.
void stopPoint();
// The whole file becomes data, flushed; 0, or the error of the first step that failed.
int writeWhole(int fd, const QByteArray& data);
// The file's bytes from its start; false when they cannot all be read.
bool readWhole(int fd, QByteArray& data);
// Passes a notice of a save that went through to the program's notice handler.
void notify(const QString& text);

// What carrying the old file's traits over to its replacement came to.
struct Carried {
  int error = 0;       // the permissions could not be set: the save fails
  bool whole = true;   // false: an ACL or extended attribute could not be carried, rewrite in place
  QString notice;      // said after the save: the owner and group could not be kept
};
// Gives fd, a new file meant to replace dest (whose status is st), dest's owner (or at least its group),
// permissions, ACL and user attributes.
Carried carryOver(int fd, const QByteArray& dest, const struct stat& st, const QString& path);

// Rewrites dest where it is, its old bytes first kept in a backup of the user's own; path names it
// in errors. Throws WriteError.
void rewriteInPlace(const QString& path, const QString& dest, const QByteArray& data);
// Before a save of dest: an earlier save of it that was stopped part-way is undone first.
void settleInterrupted(const QString& dest);

}  // namespace userfile::parts
