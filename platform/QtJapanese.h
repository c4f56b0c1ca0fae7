#pragma once

class QCoreApplication;

// Loads Qt's own Japanese texts (standard dialogs, buttons, edit menus) into the application. Texts the
// program sets itself are not touched. False when the translation files are not installed.
bool installQtJapanese(QCoreApplication& app);
