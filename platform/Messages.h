#pragma once

class QFileDialog;
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

class QWidget;

// Message boxes and file dialogs of the whole program go through one service, so tests can script them.
namespace msg {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Icon { None, Question, Information, Warning, Stop };
enum class Answer { Ok, Cancel, Yes, No };

// The system's message box: text ("\n" breaks lines), caption "確認" / "エラー" / "警告", buttons, icon.
Answer box(const QString& text, const QString& caption, Buttons buttons, Icon icon);
// Once the program is ending on a signal (a logout) no box waits for an answer: its text goes to standard
// error and it takes the answer that changes nothing (Cancel, No; OK for an OK-only box); file and folder
// dialogs are cancelled. A box shown when the signal came is left with that answer too.
void setEnding();
bool ending();
// The plain box: OK only, no icon, the application's title as caption.
void plain(const QString& text);
// The application's title: the caption of the plain box.
QString appTitle();
// Width a window needs to show its caption whole in its title bar (the caption bold, the bar's buttons).
int captionWidth(const QWidget& window);
// File dialogs: the chosen path, or the empty text when cancelled. filter e.g. "CSV (*.csv *.CSV)".
QString openFile(const QString& title, const QString& startDir, const QString& filter);
QString saveFile(const QString& title, const QString& startDir, const QString& filter);
// Folder dialog: the chosen folder, or the empty text when cancelled.
QString selectFolder(const QString& title, const QString& startDir);
// What every file and folder dialog of the program gets before it shows: room for the names of its side
// bar and for the texts of its columns.
void prepareFileDialog(QFileDialog& dialog);

// One box as it was shown.
struct Shown {
  enum Kind { Box, Plain, OpenFile, SaveFile, SelectFolder } kind = Box;
  QString text;     // message text, or the dialog title
  QString caption;  // box caption, or the dialog start folder
  QString filter;   // file dialogs: the filter offered
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
};

// The interface behind the functions above.
class Service {
 public:
  virtual ~Service() = default;
  virtual Answer box(const QString& text, const QString& caption, Buttons, Icon) = 0;
  virtual void plain(const QString& text) = 0;
  virtual QString openFile(const QString& title, const QString& startDir, const QString& filter) = 0;
  virtual QString saveFile(const QString& title, const QString& startDir, const QString& filter) = 0;
  // Not pure: services that never ask for a folder need not answer it (the system's dialog is the default).
  virtual QString selectFolder(const QString& title, const QString& startDir);
};

// Installs a service (the real one is used when none is installed); returns the previous one.
Service* install(Service* service);
// The parent window of the real boxes (the main window once it exists).
void setParentWindow(QWidget* parent);

// Test double: answers in the order queued and records every box. A box or dialog with no queued
// answer, or with a queued answer its buttons don't offer, fails the running test (gtest ADD_FAILURE
// through the failure hook) and answers Cancel/No/empty.
class Script : public Service {
 public:
  Script();   // installs itself
  ~Script();  // restores the previous service
  Script& answer(Answer a);          // next box's answer
  Script& file(const QString& path);  // next file or folder dialog's path ("" = cancelled)
  std::vector<Shown> shown;
  // Boxes whose answer does not matter (OK-only boxes) need no queued answer when this is true, and
  // never take one meant for a later question.
  bool autoOk = true;
  Answer box(const QString& text, const QString& caption, Buttons, Icon) override;
  void plain(const QString& text) override;
  QString openFile(const QString& title, const QString& startDir, const QString& filter) override;
  QString saveFile(const QString& title, const QString& startDir, const QString& filter) override;
  QString selectFolder(const QString& title, const QString& startDir) override;
  // Texts of every box shown, in order.
  QStringList texts() const;
  // Called when a box has no scripted answer; tests set it to fail (defaults to a stderr line + abort-free).
  static void (*onUnscripted)(const QString& what);

 private:
  std::deque<Answer> answers_;
  std::deque<QString> files_;
  Service* previous_ = nullptr;
};

}  // namespace msg
