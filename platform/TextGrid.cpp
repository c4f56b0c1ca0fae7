#include "platform/TextGrid.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "platform/EventGuard.h"
#include "platform/TextGridDelegate.h"
#include "platform/TextGridFrozen.h"
#include "platform/TextGridModel.h"

TextGrid::TextGrid(QWidget* parent) : QTableView(parent), model_(new TextGridModel(this)) {
  setModel(model_);
  setItemDelegate(new TextGridDelegate(this));
  // Row 0 and the other fixed rows are real cells that code reads and writes: Qt's headers show nothing
  // (the column header only holds the place of the strip of fixed rows, see layoutFrozen).
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setMinimumSectionSize(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  verticalHeader()->setDefaultSectionSize(24);

  frozen_ = new TextGridFrozen(this);
  // The strip keeps the grid's columns and row heights; both views follow the model's row changes alike.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int px) {
    if (!frozen_) return;
    frozen_->setColumnHidden(col, isColumnHidden(col));
    if (!isColumnHidden(col)) frozen_->setColumnWidth(col, px);
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int px) {
    if (!frozen_) return;
    frozen_->setRowHeight(row, px);
    if (row < fixedRows()) layoutFrozen();
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (frozen_) frozen_->updateGeometries();
  });
  connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
    fitRows(from.row(), to.row());
  });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { layoutFrozen(); });
  connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { layoutFrozen(); });
  layoutFrozen();
}

TextGrid::~TextGrid() {
  // Gone before the grid's own parts, which may still signal while they are torn down.
  delete frozen_;
  frozen_ = nullptr;
}

// ---- shape ----

int TextGrid::colCount() const { return model_->columnCount(); }
void TextGrid::setColCount(int n) {
  model_->setCols(n);
  applyStretch();
}
int TextGrid::rowCount() const { return model_->rowCount(); }
void TextGrid::setRowCount(int n) { model_->setRows(n); }
int TextGrid::fixedRows() const { return model_->fixedRows; }
void TextGrid::setFixedRows(int n) {
  model_->fixedRows = std::max(n, 0);
  model_->touchedAll();
  layoutFrozen();
  fitRows();
}
int TextGrid::fixedCols() const { return model_->fixedCols; }
void TextGrid::setFixedCols(int n) {
  model_->fixedCols = std::max(n, 0);
  model_->touchedAll();
}

// ---- cells ----

QString TextGrid::cell(int col, int row) const {
  const auto* c = model_->at(col, row);
  return c ? c->text : QString();
}

void TextGrid::setCell(int col, int row, const QString& text) {
  auto* c = model_->at(col, row);
  if (!c || c->text == text) return;
  c->text = text;
  model_->touched(col, row);
}

void TextGrid::clearCells(int fromCol, int fromRow, int toCol, int toRow) {
  fromCol = std::max(fromCol, 0);
  fromRow = std::max(fromRow, 0);
  toCol = std::min(toCol, colCount() - 1);
  toRow = std::min(toRow, rowCount() - 1);
  if (fromCol > toCol || fromRow > toRow) return;
  for (int r = fromRow; r <= toRow; ++r)
    for (int c = fromCol; c <= toCol; ++c) model_->at(c, r)->text.clear();
  emit model_->dataChanged(model_->index(fromRow, fromCol), model_->index(toRow, toCol));
}

void TextGrid::clearRowsFrom(int fromRow) { clearCells(0, fromRow, colCount() - 1, rowCount() - 1); }
void TextGrid::removeRow(int row) { model_->removeRowAt(row); }
void TextGrid::insertRow(int row) { model_->insertRowAt(row); }

void TextGrid::copyCells(const TextGrid& from) {
  clearRowsFrom(0);
  setColCount(from.colCount());
  setRowCount(from.rowCount());
  for (int r = 0; r < from.rowCount(); ++r)
    for (int c = 0; c < from.colCount(); ++c) setCell(c, r, from.cell(c, r));
}

int TextGrid::findRow(int col, const QString& text, int fromRow) const {
  for (int r = std::max(fromRow, 0); r < rowCount(); ++r)
    if (cell(col, r).compare(text, Qt::CaseInsensitive) == 0) return r;
  return -1;
}

QStringList TextGrid::rowTexts(int row) const {
  QStringList out;
  for (int c = 0; c < colCount(); ++c) out << cell(c, row);
  return out;
}

QStringList TextGrid::colTexts(int col) const {
  QStringList out;
  for (int r = 0; r < rowCount(); ++r) out << cell(col, r);
  return out;
}

// ---- columns and rows ----

void TextGrid::setColWidth(int col, int px) {
  if (col < 0 || col >= colCount() || px < 0) return;
  if (col == stretchCol_) stretchBase_ = px;
  if (isColumnHidden(col)) hiddenWidths_[col] = px;
  setColumnWidth(col, px);
  applyStretch();
  fitRows();
}

int TextGrid::colWidth(int col) const {
  if (col < 0 || col >= colCount()) return 0;
  if (isColumnHidden(col)) {
    const auto it = hiddenWidths_.find(col);
    return it == hiddenWidths_.end() ? 0 : it->second;
  }
  return columnWidth(col);
}

void TextGrid::setColHidden(int col, bool hidden) {
  if (col < 0 || col >= colCount() || isColumnHidden(col) == hidden) return;
  if (hidden) hiddenWidths_[col] = columnWidth(col);
  setColumnHidden(col, hidden);
  frozen_->setColumnHidden(col, hidden);
  if (!hidden) {
    frozen_->setColumnWidth(col, columnWidth(col));
    hiddenWidths_.erase(col);
  }
  applyStretch();
  fitRows();
}

bool TextGrid::isColHidden(int col) const { return col >= 0 && col < colCount() && isColumnHidden(col); }

void TextGrid::setRowHeightPx(int row, int px) {
  if (row < 0 || row >= rowCount() || px < 0) return;
  rowBase_[row] = px;
  grownRows_.erase(row);
  setRowHeight(row, px);
  fitRows();
}

void TextGrid::setDefaultRowHeight(int px) {
  // Qt resizes every row to a new default; rows given their own height keep it.
  QHeaderView* v = verticalHeader();
  const int old = v->defaultSectionSize();
  frozen_->verticalHeader()->setDefaultSectionSize(px);  // for rows added later
  std::vector<std::pair<int, int>> own;
  for (int r = 0; r < rowCount(); ++r)
    if (rowHeight(r) != old) own.emplace_back(r, rowHeight(r));
  v->setDefaultSectionSize(px);
  for (const auto& [r, h] : own) setRowHeight(r, h);
  fitRows();
}

void TextGrid::setStretchCol(int col) {
  if (stretchCol_ >= 0 && stretchCol_ < colCount()) setColumnWidth(stretchCol_, stretchBase_);
  stretchCol_ = col;
  if (col >= 0 && col < colCount()) stretchBase_ = columnWidth(col);
  applyStretch();
}

void TextGrid::applyStretch() {
  if (stretchCol_ < 0 || stretchCol_ >= colCount() || isColumnHidden(stretchCol_)) return;
  int others = 0;
  for (int c = 0; c < colCount(); ++c)
    if (c != stretchCol_ && !isColumnHidden(c)) others += columnWidth(c);
  const int width = std::max(stretchBase_, viewport()->width() - others);
  if (width == columnWidth(stretchCol_)) return;
  setColumnWidth(stretchCol_, width);
  fitRows();  // its wrapped texts take other lines now
}

bool TextGrid::viewportEvent(QEvent* e) {
  const bool done = QTableView::viewportEvent(e);
  // Also when a scroll bar comes or goes, not only when the grid is resized.
  if (e->type() == QEvent::Resize) applyStretch();
  // Looks may hang on state outside the cells; code that repaints the grid for them repaints the strip too.
  if (e->type() == QEvent::Paint && frozenShown()) frozen_->viewport()->update();
  return done;
}

// ---- fixed rows held at the top ----

int TextGrid::frozenRows() const {
  // With every row fixed nothing scrolls: the grid shows them itself.
  const int n = std::min(fixedRows(), rowCount());
  return n < rowCount() ? n : 0;
}

bool TextGrid::frozenShown() const { return frozen_ && !frozen_->isHidden(); }

void TextGrid::layoutFrozen() {
  if (!frozen_) return;
  int height = 0;
  for (int r = 0; r < frozenRows(); ++r)
    if (!isRowHidden(r)) height += rowHeight(r);
  // Qt's column header, never seen, holds the strip's place above the viewport: the table view then
  // keeps its margin, width and position, and the strip lies on top of it.
  QHeaderView* place = horizontalHeader();
  QScrollBar* bar = verticalScrollBar();
  const bool atTop = bar->value() == bar->minimum();
  if (height > 0) place->setFixedHeight(height);
  place->setVisible(height > 0);
  frozen_->setVisible(height > 0);
  updateGeometries();
  // A grid shown from its first data row keeps showing it: when rows stop being fixed they come into sight.
  if (atTop) bar->setValue(bar->minimum());
}

void TextGrid::updateGeometries() {
  QTableView::updateGeometries();
  if (!frozenShown()) return;
  int rows = 0, height = 0;
  for (int r = 0; r < frozenRows(); ++r)
    if (!isRowHidden(r)) {
      ++rows;
      height += rowHeight(r);
    }
  // The viewport starts at the first data row: the fixed rows above it are the strip's to draw.
  QScrollBar* bar = verticalScrollBar();
  bar->setMinimum(verticalScrollMode() == ScrollPerItem ? rows : height);
  // When the data rows all fit, Qt aligns the last row with the bottom, which would slide fixed rows
  // into the viewport or leave a gap under the strip.
  if (bar->value() == bar->minimum() && verticalHeader()->offset() != height) {
    verticalHeader()->setOffset(height);
    viewport()->update();
    updateEditorGeometries();
  }
  frozen_->setGeometry(horizontalHeader()->geometry());
  frozen_->raise();
  frozen_->updateGeometries();
}

QModelIndex TextGrid::indexAt(const QPoint& p) const {
  // A drag keeps Qt's own rows above the viewport, so what it selects and where it scrolls agree.
  if (frozenShown() && p.y() < 0 && state() != DragSelectingState) {
    const QPoint at = frozen_->viewport()->mapFrom(this, viewport()->mapTo(this, p));
    if (frozen_->viewport()->rect().contains(at)) return frozen_->indexAt(at);
  }
  return QTableView::indexAt(p);
}

QRect TextGrid::visualRect(const QModelIndex& index) const {
  if (!frozenShown() || !index.isValid() || index.row() >= frozenRows()) return QTableView::visualRect(index);
  const QPoint shift = viewport()->mapFrom(this, frozen_->viewport()->mapTo(this, QPoint(0, 0)));
  return frozen_->visualRect(index).translated(shift);
}

// ---- merged cells ----

void TextGrid::mergeCells(int col, int row, int cols, int rows) {
  if (!model_->at(col, row) || cols < 1 || rows < 1) return;
  cols = std::min(cols, colCount() - col);
  rows = std::min(rows, rowCount() - row);
  if (cols == 1 && rows == 1) return;
  setSpan(row, col, rows, cols);
  frozen_->setSpan(row, col, rows, cols);
  fitRows();
}

void TextGrid::splitAllCells() {
  clearSpans();
  frozen_->clearSpans();
}

bool TextGrid::isMergedOrigin(int col, int row) const {
  if (!model_->at(col, row) || (rowSpan(row, col) == 1 && columnSpan(row, col) == 1)) return false;
  // Qt gives every covered cell the span and the rectangle of its merge; the origin has no such
  // neighbour to its left or above. The grid's own rectangles, also for fixed rows: a merge may run
  // from them into the data rows.
  const QRect r = QTableView::visualRect(model_->index(row, col));
  return (col == 0 || QTableView::visualRect(model_->index(row, col - 1)) != r) &&
         (row == 0 || QTableView::visualRect(model_->index(row - 1, col)) != r);
}

// ---- look ----

void TextGrid::setCellColor(int col, int row, const QColor& c) {
  if (auto* x = model_->at(col, row)) { x->background = c; model_->touched(col, row); }
}
void TextGrid::setCellFontColor(int col, int row, const QColor& c) {
  if (auto* x = model_->at(col, row)) { x->fontColor = c; model_->touched(col, row); }
}
void TextGrid::setCellAlignment(int col, int row, Qt::Alignment a) {
  if (auto* x = model_->at(col, row)) { x->alignment = a; model_->touched(col, row); }
}
void TextGrid::setCellFontSize(int col, int row, int px) {
  if (auto* x = model_->at(col, row)) { x->fontSize = px; model_->touched(col, row); }
}
void TextGrid::setCellBold(int col, int row, bool bold) {
  if (auto* x = model_->at(col, row)) { x->bold = bold; model_->touched(col, row); }
}
void TextGrid::setHeaderWordWrap(bool wrap) {
  model_->headerWrap = wrap;
  model_->touchedAll();
  fitRows();
}

TextGrid::Look TextGrid::lookOf(int col, int row) const {
  Look look;
  const auto* c = model_->at(col, row);
  if (!c) return look;
  look.background = c->background;
  look.fontColor = c->fontColor;
  look.alignment = c->alignment;
  look.fontSize = c->fontSize;
  look.bold = c->bold;
  look.wrap = model_->headerWrap && row < model_->fixedRows;
  if (lookRule) lookRule(col, row, c->text, look);
  return look;
}

// ---- check boxes ----

void TextGrid::addCheckBox(int col, int row, bool checked) {
  if (auto* x = model_->at(col, row)) {
    x->hasCheck = true;
    x->checked = checked;
    model_->touched(col, row);
  }
}
void TextGrid::removeCheckBox(int col, int row) {
  if (auto* x = model_->at(col, row)) {
    x->hasCheck = false;
    x->checked = false;
    model_->touched(col, row);
  }
}
bool TextGrid::hasCheckBox(int col, int row) const {
  const auto* x = model_->at(col, row);
  return x && x->hasCheck;
}
bool TextGrid::isChecked(int col, int row) const {
  const auto* x = model_->at(col, row);
  return x && x->hasCheck && x->checked;
}
void TextGrid::setChecked(int col, int row, bool checked) {
  auto* x = model_->at(col, row);
  if (!x || !x->hasCheck || x->checked == checked) return;
  x->checked = checked;
  model_->touched(col, row);
}

// ---- drawing suspension ----

void TextGrid::beginUpdate() {
  if (updateDepth_++ == 0) setUpdatesEnabled(false);
}
void TextGrid::endUpdate() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  setUpdatesEnabled(true);
  viewport()->update();
  frozen_->viewport()->update();
}

// ---- current cell ----

int TextGrid::curCol() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
int TextGrid::curRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
void TextGrid::setCurrentCell(int col, int row) {
  if (model_->at(col, row)) setCurrentIndex(model_->index(row, col));
}

// ---- editing ----

TextGrid::Editor TextGrid::kindOf(int col, int row) const {
  return editorKind ? editorKind(col, row) : Editor::Text;
}

bool TextGrid::isEditable(int col, int row) const {
  if (!model_->at(col, row) || model_->isFixed(col, row)) return false;
  if (canEdit && !canEdit(col, row)) return false;
  return kindOf(col, row) != Editor::None;
}

bool TextGrid::commitEdit(int col, int row, const QString& text, bool picked) {
  // A message box inside validate spins an event loop in which the editor may try to commit again.
  if (committing_) return false;
  const QString old = cell(col, row);
  if (text == old && !(picked && takeRepick)) return true;
  committing_ = true;
  struct Done { bool& flag; ~Done() { flag = false; } } done{committing_};
  setCell(col, row, text);
  QString taken = text;
  bool ok = true;
  try {
    ok = !validate || validate(col, row, taken);
  } catch (...) {
    setCell(col, row, old);
    throw;
  }
  if (!ok) {
    setCell(col, row, old);
    return false;
  }
  setCell(col, row, taken);
  if (onCellChanged) onCellChanged(col, row);
  return true;
}

bool TextGrid::userEdit(int col, int row, const QString& text) {
  if (!isEditable(col, row)) return false;
  const bool taken = commitEdit(col, row, text);
  if (onEditDone) onEditDone(col, row);
  return taken;
}

bool TextGrid::userPick(int col, int row, const QString& item) {
  if (!isEditable(col, row)) return false;
  const Editor k = kindOf(col, row);
  if ((k != Editor::DropDownList && k != Editor::DropDownEdit) || !editorItems(col, row).contains(item)) return false;
  const bool taken = commitEdit(col, row, item, true);
  if (onEditDone) onEditDone(col, row);
  return taken;
}

void TextGrid::userClick(int col, int row) {
  if (!model_->at(col, row)) return;
  setCurrentCell(col, row);
  if (onClick) onClick(col, row);
}

void TextGrid::userToggle(int col, int row) {
  auto* x = model_->at(col, row);
  if (!x || !x->hasCheck) return;
  x->checked = !x->checked;
  model_->touched(col, row);
  if (onCheckClick) onCheckClick(col, row, x->checked);
}

QStringList TextGrid::editorItems(int col, int row) {
  return listItems ? listItems(col, row) : QStringList();
}

int TextGrid::dropDownListWidth(const QStringList& items) const {
  const QFontMetrics fm(window()->font());
  int widest = 0;
  for (const QString& s : items) widest = std::max(widest, fm.horizontalAdvance(s));
  return widest + 6;
}

bool TextGrid::isEditing() const { return !editor_.isNull(); }

bool TextGrid::isEditorListOpen() const {
  if (listKeyFromOpenList_) return true;
  const auto* combo = qobject_cast<const QComboBox*>(editor_.data());
  return combo && combo->view()->isVisible();
}

void TextGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // A close that arrives for an editor already closed (a queued commit after a move) is dropped.
  if (!editor || editor != editor_) return;
  const int col = editCol_, row = editRow_;
  editor_ = nullptr;
  // Tab out of the last input (Shift+Tab out of the first) goes on to the next control.
  const bool next = hint == QAbstractItemDelegate::EditNextItem, previous = hint == QAbstractItemDelegate::EditPreviousItem;
  bool leave = false;
  if (next || previous) eventguard::run([&] { leave = !nextInput(col, row, next).isValid(); });
  QTableView::closeEditor(editor, hint);
  if (onEditDone) eventguard::run([&] { onEditDone(col, row); });
  if (leave && hasFocus()) QWidget::focusNextPrevChild(next);
}

void TextGrid::mousePressEvent(QMouseEvent* e) {
  if (sizingMouse(e, e->position().toPoint(), viewport())) return;
  const QModelIndex i = indexAt(e->position().toPoint());
  QTableView::mousePressEvent(e);
  if (e->button() == Qt::LeftButton && i.isValid() && onClick)
    eventguard::run([&] { onClick(i.column(), i.row()); });
}

void TextGrid::mouseMoveEvent(QMouseEvent* e) {
  if (!sizingMouse(e, e->position().toPoint(), viewport())) QTableView::mouseMoveEvent(e);
}

void TextGrid::mouseReleaseEvent(QMouseEvent* e) {
  if (sizingMouse(e, e->position().toPoint(), viewport())) return;
  const QModelIndex i = indexAt(e->position().toPoint());
  QTableView::mouseReleaseEvent(e);
  // Drop-down editors open on the first click.
  if (e->button() != Qt::LeftButton || !i.isValid() || i != currentIndex() || state() == EditingState) return;
  bool dropDown = false;
  eventguard::run([&] {
    const Editor k = kindOf(i.column(), i.row());
    dropDown = (k == Editor::DropDownEdit || k == Editor::DropDownList) && isEditable(i.column(), i.row());
  });
  if (!dropDown) return;
  edit(i);
  // Opened after the release: the list stays down until the user picks or clicks elsewhere.
  if (auto* combo = qobject_cast<QComboBox*>(editor_.data()); combo && listOnClick) combo->showPopup();
}
