#pragma once

class QCoreApplication;

// Qt reads the system's date conventions once, when the application object is made. Called before that,
// this makes the dates Qt writes itself (the file dialog's 更新日時) Japanese whatever the system's
// language; installQtJapanese then gives the environment and the C library their own settings back.
void useJapaneseDates();

// Loads Qt's own Japanese texts (standard dialogs, buttons, edit menus) into the application. Texts the
// program sets itself are not touched. False when the translation files are not installed.
bool installQtJapanese(QCoreApplication& app);
