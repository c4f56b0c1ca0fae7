#pragma once
#include <QApplication>

// One application object for all benchmarks; offscreen unless a platform was asked for.
inline void ensureApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}
