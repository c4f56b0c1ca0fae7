#include "platform/TextGridFrozen.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/EventGuard.h"
#include "platform/TextGrid.h"
#include "platform/TextGridDelegate.h"

TextGridFrozen::TextGridFrozen(TextGrid* grid) : QTableView(grid), grid_(grid) {
  setModel(grid->model());
  QItemSelectionModel* own = selectionModel();
  setSelectionModel(grid->selectionModel());
  delete own;
  // An own delegate of the same kind: it draws alike, and the grid's editors never answer to this view.
  auto* delegate = new TextGridDelegate(grid);
  delegate->setParent(this);
  setItemDelegate(delegate);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(grid->horizontalHeader()->minimumSectionSize());
  verticalHeader()->setMinimumSectionSize(grid->verticalHeader()->minimumSectionSize());
  verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Pixels, so the grid's offset can be copied whatever its own scroll mode.
  setHorizontalScrollMode(ScrollPerPixel);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setFocusPolicy(Qt::NoFocus);
  setEditTriggers(NoEditTriggers);  // fixed cells are never edited
  setAutoScroll(false);
  setSelectionMode(grid->selectionMode());
  setSelectionBehavior(grid->selectionBehavior());
  setWordWrap(grid->wordWrap());
  setTextElideMode(grid->textElideMode());
  setShowGrid(grid->showGrid());
  setGridStyle(grid->gridStyle());
  hide();
}

void TextGridFrozen::updateGeometries() {
  QTableView::updateGeometries();
  horizontalScrollBar()->setValue(grid_->horizontalHeader()->offset());
}

QPoint TextGridFrozen::inGrid(const QPoint& p) const {
  return grid_->viewport()->mapFrom(grid_, viewport()->mapTo(grid_, p));
}

void TextGridFrozen::mouseMoveEvent(QMouseEvent* e) {
  if (!grid_->sizingMouse(e, inGrid(e->position().toPoint()), viewport())) QTableView::mouseMoveEvent(e);
}

void TextGridFrozen::mouseReleaseEvent(QMouseEvent* e) {
  if (!grid_->sizingMouse(e, inGrid(e->position().toPoint()), viewport())) QTableView::mouseReleaseEvent(e);
}

void TextGridFrozen::mousePressEvent(QMouseEvent* e) {
  if (grid_->sizingMouse(e, inGrid(e->position().toPoint()), viewport())) return;
  const QModelIndex i = indexAt(e->position().toPoint());
  // A press on the grid never scrolls to the pressed cell; the grid must not scroll for a press here either.
  const bool scroll = grid_->hasAutoScroll();
  grid_->setAutoScroll(false);
  QTableView::mousePressEvent(e);
  grid_->setAutoScroll(scroll);
  if (e->button() == Qt::LeftButton && i.isValid() && grid_->onClick)
    eventguard::run([&] { grid_->onClick(i.column(), i.row()); });
}

void TextGridFrozen::wheelEvent(QWheelEvent* e) { QApplication::sendEvent(grid_->viewport(), e); }

void TextGridFrozen::contextMenuEvent(QContextMenuEvent* e) {
  // Handlers of the grid read the point in its viewport, where indexAt finds the fixed cell again.
  QContextMenuEvent there(e->reason(), inGrid(e->pos()), e->globalPos(), e->modifiers());
  QApplication::sendEvent(grid_->viewport(), &there);
  e->setAccepted(there.isAccepted());
}
