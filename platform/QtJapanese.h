#pragma once

class QCoreApplication;

// Qt reads the system's conventions once, when the application object is made. Called before that, this
// makes the dates and the file sizes Qt writes itself (the file dialog's 更新日時 and サイズ) Japanese
// whatever the system's language, numbers staying the system's; installQtJapanese then gives the
// environment and the C library their own settings back.
void useJapaneseDatesAndSizes();

// Loads Qt's own Japanese texts (standard dialogs, buttons, edit menus) into the application. Texts the
// program sets itself are not touched. False when the translation files are not installed.
bool installQtJapanese(QCoreApplication& app);
