#include "tests/support/TestSupport.h"

#include <QApplication>

namespace testsupport {
void ensureApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  new QApplication(argc, argv);
}
}  // namespace testsupport
