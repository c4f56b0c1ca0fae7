#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// The user's own files: reading their text whichever way it was written, and rewriting them without
// losing what the user set on them.
namespace userfile {

// ---- reading ----

enum class Encoding { Utf8, Cp932, Utf16LE, Utf16BE };

struct Text {
  QString text;                       // without the byte-order mark
  Encoding encoding = Encoding::Utf8;
  bool bom = false;                   // the bytes began with a byte-order mark
  bool valid = true;                  // false: no encoding decodes the bytes without errors
};

// A byte-order mark decides; without one, text that is valid UTF-8 is UTF-8 and anything else is taken
// as the Windows Japanese code page (CP932), in which the earlier installation wrote its files.
Text decode(const QByteArray& bytes);
// The bytes taken in the given encoding, without looking for a byte-order mark.
Text decode(const QByteArray& bytes, Encoding encoding);
// The text in the given encoding, with the byte-order mark when bom is set.
QByteArray encode(const QString& text, Encoding encoding, bool bom);
// The largest file read: the user's files are a few kilobytes, and a device or a runaway file must not
// fill the memory.
constexpr qsizetype kMaxReadBytes = 4 * 1024 * 1024;
// The whole file, or nothing with why (plain Japanese) when it cannot be read: missing, a folder, not
// a plain file (a pipe, a device), larger than kMaxReadBytes.
std::optional<QByteArray> read(const QString& path, QString& why);
// Plain text: decodes without errors and holds no control characters besides tab, CR and LF.
bool looksLikeText(const Text& t);

// ---- rewriting ----

// A file that could not be written. reason() is plain Japanese, e.g. "読み取り専用のファイルです".
class WriteError : public std::runtime_error {
 public:
  WriteError(const QString& path, const QString& reason);
  const QString& path() const { return path_; }
  const QString& reason() const { return reason_; }

 private:
  QString path_, reason_;
};

// The file a rewrite of path really replaces: path itself, or where its symbolic links lead, resolved on
// disk as the kernel does, so it is the file a read of path opens. A link another user put in a sticky
// folder anyone may write is not followed, whether it is the file's name or a folder on the way. Throws
// WriteError when that file may not be written: its permissions deny it to its user (checked on the
// permission bits, so that a file made read-only is refused to root too), or it is not a plain file.
QString target(const QString& path);
// Puts a finished temporary file, made in the folder of target, in place of target by a rename: the
// old file stays whole until then. The new file gets target's permissions, owner (where allowed, else
// its group), ACL and user.* attributes; a new file gets the usual permissions; the folder is flushed
// after the rename. Where the target has several hard links or its traits cannot go to a new file, it
// is rewritten in place as replace() does. The temporary file is removed when this fails.
void commit(const QString& temporary, const QString& target);
// Rewrites the file at path with data: target(), a temporary file beside it, commit(). A file whose
// folder refuses new files, or that commit() keeps in place, is rewritten where it is: its old bytes
// first go to a backup in a folder of the user's own (cache folder), then the new bytes are written,
// flushed and read back; on any failure the old bytes are written back. A save killed part-way is
// undone from the backup by restoreInterruptedSaves(), or by the next save of that file.
void replace(const QString& path, const QByteArray& data);
// At start: every file whose in-place rewrite was stopped part-way (the program killed) and that does
// not hold the new bytes gets its old bytes back, unless it was saved anew since (then the old bytes are
// left as a file of their own). One plain Japanese message per such file, for the user, once.
QStringList restoreInterruptedSaves();
// Shows what a save that went through has to tell (a file that could keep neither owner nor group, a
// stopped earlier save put back first); unset, nothing is shown.
void setNoticeHandler(void (*show)(const QString& text));
// Removes what saves killed part-way left in folder beside the files named (wildcards allowed):
// ".NAME.XXXXXX" and ".~BASE.NUMBER.SUFFIX", only the user's own plain files older than this run.
void removeStaleTemporaries(const QString& folder, const QStringList& names);

// For tests: the saves that follow stop, as a killed program would, once they have written this many
// bytes in all (nothing cleaned up, Abandoned thrown); -1 lets them run again.
namespace seam {
struct Abandoned {};
void stopSavesAfter(qint64 bytes);
// For tests: while set, the ACL and user attributes of a replaced file cannot be carried to a new one.
void refuseTraitCopies(bool refuse);
}  // namespace seam

}  // namespace userfile
