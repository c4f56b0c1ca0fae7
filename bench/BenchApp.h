#pragma once
#include <QApplication>

#include <cstdio>

#include "tests/support/VirtualDisplay.h"

// One application object for all benchmarks; offscreen unless a platform was asked for. Without a display
// the office gets a virtual one when Xvfb starts, so that a workbook shown is a window on a screen.
inline void ensureApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    static VirtualDisplay display;
    if (!display.name().isEmpty()) qputenv("DISPLAY", display.name().toLatin1());
  }
  std::fprintf(stderr, "office: %s\n",
               qEnvironmentVariableIsEmpty("DISPLAY") ? "headless (a shown workbook has no window)"
                                                      : qPrintable("on display " + qEnvironmentVariable("DISPLAY")));
}

// Whether the office shows its workbooks as windows (else "shown" only means the show call returned).
inline bool OfficeOnADisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }
