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

// Before the work starts the open windows are drawn anew (a question just answered leaves no picture behind)
// and show the busy cursor until the end; a window with a cursor of its own keeps it.
TEST(LongOperation, RedrawsTheWindowsAndShowsTheBusyCursorWhileItRuns) {
  testsupport::ensureApp();
  class Painted : public QWidget {
   public:
    int paints = 0;

   protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
  };
  Painted plain, own;
  own.setCursor(Qt::CrossCursor);
  plain.show();
  own.show();
  QCoreApplication::processEvents();
  for (int pass = 0; pass < 2; ++pass) {  // the second finds the window as the first left it
    const int before = plain.paints;
    {
      const LongOperation busy;
      EXPECT_GT(plain.paints, before);
      EXPECT_EQ(plain.cursor().shape(), Qt::WaitCursor);
      EXPECT_EQ(own.cursor().shape(), Qt::CrossCursor);
    }
    EXPECT_EQ(plain.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(own.cursor().shape(), Qt::CrossCursor);
  }
}
