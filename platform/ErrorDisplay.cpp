#include "platform/ErrorDisplay.h"

#include "platform/Messages.h"

#include <exception>

// No application display name: Qt would append it to every window title.
Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    showException(&e);
  } catch (...) {
    showException(nullptr);  // not one of ours: shown with an empty text
  }
  return false;
}

void Application::showException(const std::exception* e) {
  msg::box(e ? QString::fromUtf8(e->what()) : QString(), QStringLiteral("エラー"), msg::Buttons::Ok,
           msg::Icon::Stop);
}
