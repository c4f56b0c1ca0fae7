// Input during a long operation: dropped for the windows that were open, taken by those it opens itself.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "main/LongOperation.h"
#include "tests/support/TestSupport.h"

namespace {
class Counting : public QWidget {
 public:
  int keys = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

void PostKey(QWidget& w) { QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier)); }
}  // namespace

TEST(LongOperation, DropsInputToOpenWindowsOnlyWhileItRuns) {
  testsupport::ensureApp();
  Counting open;
  open.show();
  Counting box;  // a message box the operation shows
  {
    const LongOperation busy;
    box.show();
    PostKey(open);
    PostKey(box);
    QCoreApplication::processEvents();  // a box's own event loop
    EXPECT_EQ(open.keys, 0);
    EXPECT_EQ(box.keys, 1);
    PostKey(open);  // queued while the operation still runs: dropped when it ends
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(open.keys, 0);
  PostKey(open);  // afterwards input goes through again
  QCoreApplication::processEvents();
  EXPECT_EQ(open.keys, 1);
}
