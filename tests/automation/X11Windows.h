#pragma once
// The office's top-level windows on a test display, and a close asked the way a window manager's close
// box asks it (WM_DELETE_WINDOW).
#include <QString>
#include <QStringList>

namespace x11windows {
// Titles of the mapped top-level windows whose process is `pid` (every mapped one when pid is 0).
QStringList titles(const QString& display, qint64 pid = 0);
// Asks every mapped window whose title contains `part` to close; the number of windows asked.
int close(const QString& display, const QString& part);
// Sends Ctrl and a key to every mapped window whose title contains `part`; the number of windows.
int controlKey(const QString& display, const QString& part, char key);
}  // namespace x11windows
