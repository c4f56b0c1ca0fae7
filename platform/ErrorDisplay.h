#pragma once
#include <QApplication>

// The application object. An exception that escapes an event handler is caught here, at the event loop,
// shown as an error box (the application's error display) and the program goes on.
class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  // Shows an exception the way the event loop does; used where code must report without the loop.
  static void showException(const std::exception* e);
};
