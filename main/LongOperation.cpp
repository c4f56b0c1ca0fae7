#include "main/LongOperation.h"

#include <QApplication>
#include <QInputEvent>
#include <QWidget>
#include <QWindow>

LongOperation::LongOperation() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    windows_ << w;
    if (QWindow* handle = w->windowHandle()) handles_ << handle;
  }
  qApp->installEventFilter(this);
  // Before the work keeps the event loop waiting: the busy cursor, and the windows drawn where a closed
  // box stood. Input that came meanwhile waits for the filter.
  for (QWidget* w : std::as_const(windows_)) {
    if (w->cursor().shape() != Qt::ArrowCursor) continue;  // a cursor of the window's own
    w->setCursor(Qt::WaitCursor);
    busyCursor_ << w;
  }
  for (QWidget* w : std::as_const(windows_)) w->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

LongOperation::~LongOperation() {
  // What the window system delivered meanwhile, and what is posted, passes the filter once more.
  QCoreApplication::processEvents();
  qApp->removeEventFilter(this);
  for (const QPointer<QWidget>& w : std::as_const(busyCursor_))
    if (w) w->unsetCursor();
}

bool LongOperation::blocked(QObject* target) const {
  if (auto* window = qobject_cast<QWindow*>(target)) return handles_.contains(window);
  if (auto* widget = qobject_cast<QWidget*>(target)) return windows_.contains(widget->window());
  return false;
}

bool LongOperation::eventFilter(QObject* watched, QEvent* event) {
  // Mouse, keys, wheel, touch, context menus: every kind of input event.
  if (dynamic_cast<QInputEvent*>(event) && blocked(watched)) return true;
  return QObject::eventFilter(watched, event);
}
