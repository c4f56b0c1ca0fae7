// The grid and the keyboard: Tab goes through the cells that take input and then on to the next control,
// Delete and BackSpace empty a cell.
#include <algorithm>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSet>

#include "platform/EventGuard.h"
#include "platform/TextGrid.h"
#include "platform/TextGridModel.h"

bool TextGrid::takesInput(int col, int row) const {
  if (!model_->at(col, row) || model_->isFixed(col, row)) return false;
  if (isColumnHidden(col) || columnWidth(col) == 0 || isRowHidden(row)) return false;
  // A merge takes input at its origin only.
  if ((rowSpan(row, col) > 1 || columnSpan(row, col) > 1) && !isMergedOrigin(col, row)) return false;
  return hasCheckBox(col, row) || isEditable(col, row);
}

QModelIndex TextGrid::nextInput(int col, int row, bool forward) const {
  const int cols = colCount(), first = fixedRows() * cols, end = rowCount() * cols;
  int at = model_->at(col, row) ? row * cols + col : (forward ? first - 1 : end);
  for (at += forward ? 1 : -1; at >= first && at < end; at += forward ? 1 : -1)
    if (takesInput(at % cols, at / cols)) return model_->index(at / cols, at % cols);
  return {};
}

QModelIndex TextGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (action != MoveNext && action != MovePrevious) {
    // The arrow and page keys stop at the first data row and column: a header cell is no place for the cursor.
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    const QModelIndex from = currentIndex();
    if (!to.isValid() || !from.isValid() || model_->isFixed(from.column(), from.row())) return to;
    const int row = std::max(to.row(), fixedRows()), col = std::max(to.column(), fixedCols());
    return row < rowCount() && col < colCount() ? model_->index(row, col) : from;
  }
  // Past the last input there is nothing: the key then leaves the grid instead of going round.
  QModelIndex next;
  eventguard::run([&] { next = nextInput(curCol(), curRow(), action == MoveNext); });
  return next;
}

void TextGrid::focusInEvent(QFocusEvent* e) {
  QTableView::focusInEvent(e);
  const Qt::FocusReason why = e->reason();
  if (why != Qt::TabFocusReason && why != Qt::BacktabFocusReason) return;
  const bool forward = why == Qt::TabFocusReason;
  // Grids passing the focus on, while it is passed: one reached again keeps it, or it would never end.
  static QSet<const TextGrid*> passing;
  if (passing.contains(this)) return;
  // Tab comes in at the first input, Shift+Tab at the last.
  QModelIndex to;
  eventguard::run([&] { to = nextInput(-1, -1, forward); });
  if (to.isValid()) {
    setCurrentIndex(to);
    return;
  }
  passing.insert(this);
  QWidget::focusNextPrevChild(forward);
  passing.remove(this);
}

void TextGrid::keyPressEvent(QKeyEvent* e) {
  const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
  if (tab && (e->modifiers() & Qt::ControlModifier)) {
    // Ctrl+Tab leaves the grid whatever cell is current.
    QWidget::focusNextPrevChild(e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
    e->accept();
    return;
  }
  const bool erase = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
  if (erase && !isEditing() && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentIndex().isValid()) {
    const int col = curCol(), row = curRow();
    eventguard::run([&] { clearByKey(col, row); });
    e->accept();
    return;
  }
  QTableView::keyPressEvent(e);
}

void TextGrid::clearByKey(int col, int row) {
  if (!isEditable(col, row) || cell(col, row).isEmpty()) return;
  const Editor kind = kindOf(col, row);
  if (kind == Editor::Text || kind == Editor::Numeric) {
    userEdit(col, row, QString());
    return;
  }
  // A list cell is emptied only by its list's own blank item: a list without one has no empty choice.
  for (const QString& item : editorItems(col, row))
    if (item.trimmed().isEmpty()) {
      if (item != cell(col, row)) userPick(col, row, item);
      return;
    }
}
