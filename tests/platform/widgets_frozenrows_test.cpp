// The fixed rows of a grid stay at the top while its data rows scroll.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/TextGrid.h"
#include "tests/support/TestSupport.h"

void PrintTo(const QImage& i, std::ostream* os) { *os << i.width() << "x" << i.height() << " image"; }

namespace {
QString at(int c, int r) { return QString("%1:%2").arg(c).arg(r); }

void fill(TextGrid& g, int cols, int rows) {
  g.setColCount(cols);
  g.setRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) g.setCell(c, r, at(c, r));
}

void showAndSettle(TextGrid& g) {
  g.show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// What the window shows now: the screen's copy, so a part left unrepainted shows stale.
QImage shot(TextGrid& g, const QRect& r) {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  return g.screen()->grabWindow(g.winId(), r.x(), r.y(), r.width(), r.height()).toImage();
}

// What lies above the viewport: the frame's top edge and the strip of fixed rows, scroll bar aside.
QRect stripArea(const TextGrid& g) {
  const QRect vp = g.viewport()->geometry();
  return QRect(0, 0, vp.right() + 1, vp.top());
}

// A user's press and release at a point of the grid, delivered to whatever widget is drawn there.
void clickAt(TextGrid& g, QPoint p) {
  QWidget* w = g.childAt(p);
  ASSERT_NE(w, nullptr);
  const QPoint local = w->mapFrom(&g, p);
  QMouseEvent press(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
  QApplication::processEvents();
}

// Centre of a cell in the grid's own coordinates, wherever the cell is drawn.
QPoint centreOf(const TextGrid& g, int col, int row) {
  const QRect r = g.visualRect(g.model()->index(row, col));
  return g.viewport()->mapTo(&g, r.center());
}

int countRed(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++n;
    }
  return n;
}

// The rooms table: a 50 px header over 59 data rows, taller than the grid.
void roomsTable(TextGrid& g) {
  fill(g, 8, 60);
  g.setFixedRows(1);
  for (int c = 0; c < 8; ++c) g.setColWidth(c, 90);
  g.setHeaderWordWrap(true);
  g.setRowHeightPx(0, 50);
  g.setDefaultRowHeight(22);
  g.resize(500, 300);
}
}  // namespace

TEST(FrozenRows, HeaderStaysAtTheTopWhileTheDataScrolls) {
  testsupport::ensureApp();
  TextGrid g;
  roomsTable(g);
  QStringList log;
  g.onClick = [&](int col, int row) { log << at(col, row); };
  showAndSettle(g);

  // The first data row starts right under the header, not hidden beneath it.
  EXPECT_EQ(g.rowAt(0), 1);
  EXPECT_EQ(g.viewport()->geometry().top(), g.frameWidth() + 50);
  const QImage top = shot(g, stripArea(g));

  g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
  QApplication::processEvents();
  ASSERT_GT(g.rowAt(0), 30);
  const QRect last = g.visualRect(g.model()->index(59, 0));
  EXPECT_TRUE(g.viewport()->rect().contains(last)) << "the last row can be scrolled into sight";
  EXPECT_EQ(shot(g, stripArea(g)), top) << "the header is drawn at the top as before scrolling";

  // The header cells are found where they are drawn, inside the grid above its viewport.
  for (int c : {0, 3}) {
    const QModelIndex head = g.model()->index(0, c);
    const QRect r = g.visualRect(head);
    EXPECT_LT(r.bottom(), 0);
    EXPECT_TRUE(g.rect().contains(g.viewport()->mapTo(&g, r.topLeft())));
    EXPECT_EQ(g.indexAt(r.center()), head);
  }

  // A click on the header reaches the grid's handler with the header cell, and the grid stays scrolled.
  const int scrolled = g.verticalScrollBar()->value();
  ASSERT_EQ(g.horizontalScrollBar()->value(), 0);
  clickAt(g, QPoint(g.viewport()->x() + 3 * 90 + 45, g.frameWidth() + 25));
  EXPECT_EQ(log, QStringList({"3:0"}));
  EXPECT_EQ(g.curRow(), 0);
  EXPECT_EQ(g.curCol(), 3);
  EXPECT_EQ(g.verticalScrollBar()->value(), scrolled);
  // The row just under the header is a data row and answers as one.
  log.clear();
  clickAt(g, g.viewport()->mapTo(&g, QPoint(5, 3)));
  EXPECT_EQ(log, QStringList({at(0, g.rowAt(0))}));

  // The wheel over the header scrolls the data.
  const QPoint over = centreOf(g, 1, 0);
  QWidget* strip = g.childAt(over);
  ASSERT_NE(strip, nullptr);
  const QPoint local = strip->mapFrom(&g, over);
  QWheelEvent wheel(local, strip->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(strip, &wheel);
  EXPECT_LT(g.verticalScrollBar()->value(), scrolled);

  // Sideways the header moves with its columns.
  g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
  QApplication::processEvents();
  for (int c = 0; c < 8; ++c) {
    const QRect head = g.visualRect(g.model()->index(0, c)), data = g.visualRect(g.model()->index(40, c));
    EXPECT_EQ(head.left(), data.left()) << c;
    EXPECT_EQ(head.width(), data.width()) << c;
  }
}

TEST(FrozenRows, StripDrawsExactlyWhatTheGridDrewItself) {
  testsupport::ensureApp();
  // Every cell gets its look from the rule, so fixing rows changes nothing but where they are drawn.
  auto look = [](int col, int row, const QString&, TextGrid::Look& l) {
    l.background = row == 0 ? QColor(200, 220, 255) : QColor(240, 255, 240);
    if (col == 0) l.alignment = Qt::AlignCenter;
    if (row == 0 && col == 2) l.fontColor = QColor(255, 0, 0);
  };
  // A small display grid whose content fits, its first column merged down through the data row.
  auto small = [&](TextGrid& g, int fixed) {
    fill(g, 4, 2);
    g.setFixedRows(fixed);
    g.setColWidth(0, 110);
    for (int c = 1; c < 4; ++c) g.setColWidth(c, 70);
    g.mergeCells(0, 0, 1, 2);
    g.lookRule = look;
    g.resize(340, 80);
    showAndSettle(g);
  };
  TextGrid plain, fixed;
  small(plain, 0);
  small(fixed, 1);
  EXPECT_FALSE(fixed.verticalScrollBar()->isVisible());
  EXPECT_FALSE(fixed.horizontalScrollBar()->isVisible());
  EXPECT_EQ(fixed.grab().toImage(), plain.grab().toImage());
  EXPECT_TRUE(fixed.isMergedOrigin(0, 0));
  EXPECT_FALSE(fixed.isMergedOrigin(0, 1));

  // The tall table before any scrolling, scroll bars aside.
  TextGrid tallPlain, tallFixed;
  roomsTable(tallPlain);
  roomsTable(tallFixed);
  tallPlain.setFixedRows(0);
  tallPlain.lookRule = look;
  tallFixed.lookRule = look;
  showAndSettle(tallPlain);
  showAndSettle(tallFixed);
  const QRect vp = tallFixed.viewport()->geometry();
  const QRect area(0, 0, vp.right() + 1, vp.bottom() + 1);
  EXPECT_EQ(shot(tallFixed, area), shot(tallPlain, area));
}

TEST(FrozenRows, ExhaustTableKeepsItsMergedRedHeaders) {
  testsupport::ensureApp();
  TextGrid g;
  fill(g, 11, 15);
  g.setFixedRows(3);
  const int widths[11] = {75, 149, 80, 50, 120, 80, 50, 119, 80, 50, 120};
  for (int c = 0; c < 11; ++c) g.setColWidth(c, widths[c]);
  g.setDefaultRowHeight(18);
  for (const auto& m : {QRect(0, 0, 2, 1), QRect(2, 0, 9, 1), QRect(0, 1, 2, 1), QRect(2, 1, 3, 1),
                        QRect(5, 1, 3, 1), QRect(8, 1, 3, 1)})
    g.mergeCells(m.x(), m.y(), m.width(), m.height());
  bool red = true;  // state outside the cells, as the design's fan volumes are
  g.lookRule = [&](int, int row, const QString&, TextGrid::Look& l) {
    if (row <= 2) l.alignment = Qt::AlignCenter;
    if (row == 1) l.fontColor = red ? QColor(255, 0, 0) : QColor(0, 0, 0);
  };
  QStringList log;
  g.onClick = [&](int col, int row) { log << at(col, row); };
  g.resize(600, 160);
  showAndSettle(g);
  EXPECT_EQ(g.rowAt(0), 3);
  const QImage top = shot(g, stripArea(g));
  EXPECT_GT(countRed(top), 0);

  g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
  QApplication::processEvents();
  ASSERT_GT(g.rowAt(0), 6);
  EXPECT_EQ(shot(g, stripArea(g)), top);

  // A click anywhere on a merged header reaches the handler as its first cell, as on the grid itself.
  const QRect merged = g.visualRect(g.model()->index(1, 3));
  EXPECT_EQ(merged, g.visualRect(g.model()->index(1, 2)));
  clickAt(g, g.viewport()->mapTo(&g, QPoint(merged.left() + 60, merged.center().y())));
  EXPECT_EQ(log, QStringList({"2:1"}));

  // Code that repaints the grid after the outside state changed repaints the header as well.
  red = false;
  g.viewport()->update();
  EXPECT_EQ(countRed(shot(g, stripArea(g))), 0);
}

TEST(FrozenRows, StripFollowsColumnsRowHeightsAndRowCount) {
  testsupport::ensureApp();
  TextGrid g;
  roomsTable(g);
  showAndSettle(g);
  g.setColHidden(1, true);
  g.setColWidth(2, 130);
  g.setColWidth(5, 0);
  g.setRowHeightPx(0, 60);
  g.verticalScrollBar()->setValue(20);
  QApplication::processEvents();
  EXPECT_EQ(g.viewport()->geometry().top(), g.frameWidth() + 60);
  for (int c = 0; c < 8; ++c) {
    const QRect head = g.visualRect(g.model()->index(0, c)), data = g.visualRect(g.model()->index(30, c));
    EXPECT_EQ(head.left(), data.left()) << c;
    EXPECT_EQ(head.width(), data.width()) << c;
    if (c != 1) {
      EXPECT_EQ(head.height() - data.height(), 60 - 22) << c;
    }
  }
  g.setColHidden(1, false);
  QApplication::processEvents();
  EXPECT_GT(g.visualRect(g.model()->index(0, 1)).width(), 80);
  EXPECT_EQ(g.visualRect(g.model()->index(0, 1)).width(), g.visualRect(g.model()->index(30, 1)).width());
  EXPECT_EQ(g.visualRect(g.model()->index(0, 2)).left(), g.visualRect(g.model()->index(30, 2)).left());

  // A right click on the header is reported at a point where the grid finds the header cell.
  QModelIndex menuAt;
  g.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&g, &QWidget::customContextMenuRequested, &g, [&](const QPoint& p) { menuAt = g.indexAt(p); });
  const QPoint p = centreOf(g, 4, 0);
  QWidget* w = g.childAt(p);
  ASSERT_NE(w, nullptr);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, w->mapFrom(&g, p), g.mapToGlobal(p));
  QApplication::sendEvent(w, &menu);
  EXPECT_EQ(menuAt, g.model()->index(0, 4));

  // Without fixed rows, or with nothing to scroll under them, the grid draws every row itself.
  for (const auto& [fixed, rows] : {std::pair{0, 60}, std::pair{2, 2}}) {
    g.setFixedRows(fixed);
    g.setRowCount(rows);
    g.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(g.viewport()->geometry().top(), g.frameWidth()) << fixed;
    EXPECT_EQ(g.rowAt(0), 0) << fixed;
    EXPECT_EQ(g.childAt(centreOf(g, 0, 0)), g.viewport()) << fixed;
  }
  // Rows added again bring the header back above them.
  g.setRowCount(30);
  QApplication::processEvents();
  EXPECT_EQ(g.viewport()->geometry().top(), g.frameWidth() + 60 + 22);
  EXPECT_EQ(g.rowAt(0), 2);
}
