#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

class QComboBox;

// Failures print a QString (and the items of a QStringList) as its text in quotes, not as bytes. Global,
// beside QString, where the test framework looks for it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {
// Makes sure one QApplication exists for widget tests (offscreen platform).
void ensureApp();
// Folder of the test's own, removed when it goes out of scope.
struct TempDir {
  QTemporaryDir dir;
  QString path(const QString& name = {}) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }
};

// What may sit where a user's file is expected: a pipe nobody writes into (reading blocks for ever),
// a link to an endless device (reading never ends).
enum class Special { Fifo, EndlessDevice };
const char* nameOf(Special kind);
void makeSpecial(const QString& path, Special kind);
// Ends the test program with SIGALRM when the scope is not left within `seconds`: a hang fails
// instead of holding the suite.
struct NoHang {
  explicit NoHang(unsigned seconds);
  ~NoHang();
};

// Runs a command-line tool to its end and gives its output; a tool that fails fails the test.
QString runTool(const QString& program, const QStringList& args);

// With the list of `combo` open: "" when every item is drawn whole, else what is cut (item, room, need).
QString cutListItems(QComboBox* combo);
// Contrast ratio (1 to 21) of the text of the list's current item against its background, as drawn.
double currentItemContrast(QComboBox* combo);
}  // namespace testsupport
