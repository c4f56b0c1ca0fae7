// Test helper: starts as the program would for the program path given as its argument.
// Prints "acquired" and waits, or prints the refusal's message and exits with refuseSecondStart's code.
// While waiting it prints "raised" when a second start brings its (minimised) window forward.
#include "platform/Messages.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

class PrintingService : public msg::Service {
 public:
  msg::Answer box(const QString& text, const QString&, msg::Buttons, msg::Icon) override {
    say("box: " + text);
    return msg::Answer::Ok;
  }
  void plain(const QString& text) override { say("plain: " + text); }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
};

class Window : public QWidget {
 protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::WindowStateChange && !isMinimized()) say("raised");
    QWidget::changeEvent(e);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  PrintingService printing;
  msg::install(&printing);

  SingleInstance guard(app.arguments().value(1));
  if (!guard.acquired()) return refuseSecondStart(guard);
  Window w;
  w.showMinimized();
  guard.listen(&w);
  say("acquired");
  return app.exec();
}
