// Columns sized by dragging their right boundary in the header row, which is a cell row of the grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "platform/TextGrid.h"
#include "tests/support/TestSupport.h"

namespace {
struct AppFirst {
  AppFirst() { testsupport::ensureApp(); }
};

// Mouse events at a point of the grid's viewport, delivered to whatever widget is drawn there (the grid's
// viewport, or the strip of fixed rows above it); the widget pressed keeps the moves and the release.
class Mouse {
 public:
  explicit Mouse(TextGrid& g) : g_(g) {}
  void press(QPoint p) {
    target_ = g_.childAt(g_.viewport()->mapTo(&g_, p));
    ASSERT_NE(target_, nullptr);
    send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  }
  void move(QPoint p, bool held) {
    if (!held) target_ = g_.childAt(g_.viewport()->mapTo(&g_, p));
    ASSERT_NE(target_, nullptr);
    send(QEvent::MouseMove, p, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
  }
  void release(QPoint p) {
    send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }
  QWidget* target() const { return target_; }

 private:
  void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPoint global = g_.viewport()->mapToGlobal(p);
    QMouseEvent e(type, target_->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target_, &e);
  }
  TextGrid& g_;
  QWidget* target_ = nullptr;
};
}  // namespace

class ColSizing : public ::testing::Test, AppFirst {
 protected:
  void SetUp() override {
    g.setColCount(5);
    g.setRowCount(1);
    g.setFixedRows(1);
    for (int c = 0; c < 5; ++c) g.setColWidth(c, 60);
    g.setColWidth(2, 0);  // a hidden-by-width column right after a sizable one
    g.setColSizable(1, true);
    g.setColSizable(3, true);
    g.onClick = [this](int col, int row) { clicks << QString("%1,%2").arg(col).arg(row); };
    g.resize(500, 300);
    g.show();
    QApplication::processEvents();
  }
  // The right boundary of a column, in the row given.
  QPoint boundary(int col, int row) const {
    const int y = g.visualRect(g.model()->index(row, col)).center().y();
    return {g.columnViewportPosition(col) + g.columnWidth(col), y};
  }
  TextGrid g;
  QStringList clicks;
};

TEST_F(ColSizing, DraggingABoundaryInTheHeaderRowSizesOnlySizableColumns) {
  struct Case {
    const char* name;
    int dataRows;  // with data rows the header row is drawn in the strip above them
    int col;       // whose boundary is dragged
    int row;
    int by;
    int width1, width3;  // afterwards
  };
  const Case cases[] = {
      {"widen, header alone", 0, 1, 0, 40, 100, 60},
      {"widen, header over data", 3, 1, 0, 40, 100, 60},
      {"narrow past nothing", 3, 3, 0, -90, 60, 0},
      {"a column not allowed", 3, 0, 0, 40, 60, 60},
      {"a data row's boundary", 3, 1, 2, 40, 60, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.setRowCount(1 + c.dataRows);
    for (int col : {1, 3}) g.setColWidth(col, 60);
    QApplication::processEvents();
    clicks.clear();
    Mouse m(g);
    const QPoint from = boundary(c.col, c.row);
    m.press(from);
    EXPECT_EQ(m.target() == g.viewport(), c.dataRows == 0 || c.row > 0);  // or the strip above
    m.move(from + QPoint(c.by / 2, 0), true);
    m.move(from + QPoint(c.by, 0), true);
    m.release(from + QPoint(c.by, 0));
    EXPECT_EQ(g.colWidth(1), c.width1);
    EXPECT_EQ(g.colWidth(3), c.width3);
    EXPECT_EQ(g.colWidth(2), 0);
    // Taking hold of a boundary is no click on a cell.
    EXPECT_EQ(clicks.isEmpty(), c.width1 != 60 || c.width3 != 60) << clicks.join(' ').toStdString();
  }
}

TEST_F(ColSizing, HoveringABoundaryShowsTheSizingCursor) {
  g.setRowCount(3);
  QApplication::processEvents();
  Mouse m(g);
  m.move(boundary(1, 0), false);
  EXPECT_EQ(m.target()->cursor().shape(), Qt::SplitHCursor);
  m.move(boundary(1, 0) - QPoint(20, 0), false);
  EXPECT_EQ(m.target()->cursor().shape(), Qt::ArrowCursor);
  m.move(boundary(0, 0), false);
  EXPECT_EQ(m.target()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ColSizing, AColumnSizedDownToNothingCanBePulledOpenAgain) {
  g.setColWidth(3, 0);
  Mouse m(g);
  const QPoint from = boundary(3, 0);
  m.press(from);
  m.move(from + QPoint(30, 0), true);
  m.release(from + QPoint(30, 0));
  EXPECT_EQ(g.colWidth(3), 30);
}
