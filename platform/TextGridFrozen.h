#pragma once
#include <QTableView>

class TextGrid;

// The fixed rows of a TextGrid, drawn again in a strip above the grid's data rows so they stay in sight
// while the data scrolls. It shows the grid's own model and selection; the grid keeps its columns, row
// heights, merges and horizontal position in step. A user's actions on it reach the grid's callbacks.
class TextGridFrozen : public QTableView {
 public:
  explicit TextGridFrozen(TextGrid* grid);
  // The grid scrolls; the strip only follows it sideways.
  void scrollTo(const QModelIndex&, ScrollHint = EnsureVisible) override {}
  void updateGeometries() override;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  QPoint inGrid(const QPoint& p) const;  // a point of this viewport in the grid's viewport
  TextGrid* grid_;
};
