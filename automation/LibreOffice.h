#pragma once
// The LibreOffice Calc backend. Our own office process (own profile, own pipe) is started on first
// use, headless when there is no display, and reused; each Application is still a fresh set of
// documents of ours.
#include "automation/Automation.h"

namespace automation {

Backend& libreOffice();

// Starts our office process without waiting for it, then opens each of these files once, hidden, so that
// the first output costs no more than a later one. Returns at once; a start that fails is forgotten and
// the next output starts the office as usual.
void startOfficeInBackground(const QStringList& warmUp = {});

// Plain writing, for tests comparing it with the usual way: every value and format goes to the office at
// once, one call per cell or range as the caller made it, and every workbook is read from its own file.
void setPlainWrites(bool plain);
// Whether batched calls run inside the office, in one call per batch (the usual way). Off, each goes to the
// office on its own, as when the office cannot run them itself; for tests comparing the two.
void setOfficeBatches(bool on);

// Ends our office process, unless it still shows the user a workbook (then it stays, with its
// windows, after the program exits). Also runs at program exit; tests call it to leave no process.
void shutdownOffice();

// Where soffice lives (tests point it at a missing program); empty restores the installed one.
void setOfficeProgram(const QString& path);

// Process (and process group) id of our office launcher, 0 when none runs.
qint64 officeProcessId();
// Whether our office is to outlive this program for a workbook the user still sees: false once the
// office has told us the user closed the last of them.
bool officeKeptForUser();

// What a user of our office sees, for tests of its profile: the menu text of a command of Calc
// (".uno:Save"), and the language of Japanese text in a workbook opened there ("ja-JP").
QString officeMenuText(const QString& command);
QString documentLanguage(const QString& path);

}  // namespace automation
