/*
 * Checks that exceptions escaping an event handler, a queued slot or a timer under Application's
 * event loop are each shown as an error box, and that later events still run. A msg::Script
 * records the boxes instead of showing them, and its hook turns any other box into a test failure.
 */
#include "platform/ErrorDisplay.h"

#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTimer>
#include <stdexcept>
#include "tests/support/TestSupport.h"

namespace {

void failUnscripted(const QString& what) { ADD_FAILURE() << "unscripted box: " << what.toStdString(); }

// Throws from its event handler, as a form's handler may.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    switch (int(e->type())) {
      case QEvent::User: throw std::runtime_error("ファイル C:/x.xls が見つかりません");
      // A thrown value with no message gives a box with empty text, the second text checked below.
      case QEvent::User + 1: throw 42;
      case QEvent::User + 2: ++after; return true;
    }
    return QObject::event(e);
  }
  int after = 0;
};

}  // namespace

TEST(ErrorDisplay, EscapedExceptionsAreShownAndTheLoopGoesOn) {
  msg::Script::onUnscripted = failUnscripted;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  Application app(argc, argv);
  msg::Script script;

  Thrower t;
  QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 1)));
  QMetaObject::invokeMethod(&t, [] { throw std::logic_error("slot"); }, Qt::QueuedConnection);
  QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 2)));
  QTimer::singleShot(10, [] { throw std::runtime_error("timer"); });
  // Quitting at 100 ms lets all four throws and the counter event run first; exec returning 0
  // shows the loop ended normally.
  QTimer::singleShot(100, &app, &QCoreApplication::quit);
  EXPECT_EQ(app.exec(), 0);

  EXPECT_EQ(t.after, 1);
  EXPECT_EQ(script.texts(),
            (QStringList{"ファイル C:/x.xls が見つかりません", "", "slot", "timer"}));
  for (const auto& s : script.shown) {
    EXPECT_EQ(s.kind, msg::Shown::Box);
    EXPECT_EQ(s.caption, "エラー");
    EXPECT_EQ(s.buttons, msg::Buttons::Ok);
    EXPECT_EQ(s.icon, msg::Icon::Stop);
  }

  Application::showException(nullptr);
  const std::invalid_argument direct("直接");
  Application::showException(&direct);
  // The two direct calls add entries after the four from the loop: a null exception gives empty
  // text.
  EXPECT_EQ(script.texts().mid(4), (QStringList{"", "直接"}));
}
