#pragma once
#include <QString>
#include <QTemporaryDir>

class QComboBox;

namespace testsupport {
// Makes sure one QApplication exists for widget tests (offscreen platform).
void ensureApp();
// Folder of the test's own, removed when it goes out of scope.
struct TempDir {
  QTemporaryDir dir;
  QString path(const QString& name = {}) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }
};
// With the list of `combo` open: "" when every item is drawn whole, else what is cut (item, room, need).
QString cutListItems(QComboBox* combo);
// Contrast ratio (1 to 21) of the text of the list's current item against its background, as drawn.
double currentItemContrast(QComboBox* combo);
}  // namespace testsupport
