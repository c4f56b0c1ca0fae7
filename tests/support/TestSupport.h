#pragma once
#include <QString>
#include <QTemporaryDir>

namespace testsupport {
// Makes sure one QApplication exists for widget tests (offscreen platform).
void ensureApp();
// Folder of the test's own, removed when it goes out of scope.
struct TempDir {
  QTemporaryDir dir;
  QString path(const QString& name = {}) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }
};
}  // namespace testsupport
