// Column sizing by dragging a column's right boundary in the fixed rows. The fixed rows are cells of the
// grid (drawn in the grid or in its strip), not Qt's header, so the grid does the sizing itself.
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cstdlib>

#include "platform/TextGrid.h"
#include "platform/TextGridFrozen.h"
#include "platform/TextGridModel.h"

namespace {
constexpr int kGrip = 3;  // pixels either side of a boundary that take hold of it
}

void TextGrid::setColSizable(int col, bool sizable) {
  if (col < 0) return;
  if (sizable) sizableCols_.insert(col);
  else sizableCols_.erase(col);
  // Hovering must show where a boundary can be taken.
  const bool track = !sizableCols_.empty();
  viewport()->setMouseTracking(track);
  if (frozen_) frozen_->viewport()->setMouseTracking(track);
}

bool TextGrid::isColSizable(int col) const { return sizableCols_.count(col) > 0; }

int TextGrid::sizingColAt(const QPoint& p) const {
  if (sizableCols_.empty()) return -1;
  // Above the viewport lies the strip, which holds fixed rows only.
  const bool inStrip = frozenShown() && p.y() < 0;
  if (!inStrip) {
    const int row = rowAt(p.y());
    if (row < 0 || row >= fixedRows()) return -1;
  }
  int found = -1, nearest = kGrip + 1;
  for (int c : sizableCols_) {
    if (c >= colCount() || isColumnHidden(c)) continue;
    const int d = std::abs(p.x() - (columnViewportPosition(c) + columnWidth(c)));
    // On a tie the later column wins, so a column sized down to nothing can be pulled open again.
    if (d <= kGrip && d <= nearest) {
      found = c;
      nearest = d;
    }
  }
  return found;
}

bool TextGrid::sizingMouse(QMouseEvent* e, const QPoint& p, QWidget* viewport) {
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      if (e->button() != Qt::LeftButton) return sizingCol_ >= 0;
      const int col = sizingColAt(p);
      if (col < 0) return false;
      sizingCol_ = col;
      sizingLeft_ = columnViewportPosition(col);
      return true;
    }
    case QEvent::MouseMove:
      if (sizingCol_ >= 0) {
        setColWidth(sizingCol_, std::max(p.x() - sizingLeft_, 0));
        return true;
      }
      if (e->buttons() == Qt::NoButton && !sizableCols_.empty()) {
        if (sizingColAt(p) >= 0) viewport->setCursor(Qt::SplitHCursor);
        else viewport->unsetCursor();
      }
      return false;
    case QEvent::MouseButtonRelease:
      if (sizingCol_ < 0) return false;
      if (e->button() == Qt::LeftButton) sizingCol_ = -1;
      return true;
    default:
      return false;
  }
}

// ---- rows high enough for their texts ----

void TextGrid::fitRows(int from, int to) {
  if (fitting_) return;
  fitting_ = true;
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  // Data cells wrap only by the look rule: without one, the data rows keep their heights.
  const int last = std::min({to, rowCount() - 1, lookRule ? rowCount() - 1 : fixedRows() - 1});
  for (int r = std::max(from, 0); r <= last; ++r) {
    const bool fixed = r < fixedRows();
    const auto base = rowBase_.find(r);
    int need = base != rowBase_.end() ? base->second : verticalHeader()->defaultSectionSize();
    bool wraps = false;
    for (int c = 0; c < colCount(); c += std::max(columnSpan(r, c), 1)) {
      // A merge over several rows shares their heights: its text is not what sizes one of them.
      if (isColumnHidden(c) || rowSpan(r, c) != 1) continue;
      const Look look = lookOf(c, r);
      if (!look.wrap) continue;
      const QString text = model_->index(r, c).data(Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      int width = 0;
      for (int k = c; k < c + std::max(columnSpan(r, c), 1) && k < colCount(); ++k)
        if (!isColumnHidden(k)) width += columnWidth(k);
      if (width <= 2 * margin) continue;
      QFont f = font();
      if (look.fontSize) f.setPixelSize(*look.fontSize);
      f.setBold(look.bold);
      const QFontMetrics fm(f);
      const QRect lines = fm.boundingRect(QRect(0, 0, width - 2 * margin, 1 << 20),
                                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
      // A text that fits keeps the row as set; more lines get the grid line and a little air besides.
      if (lines.height() > need) need = lines.height() + 4;
      wraps = true;
    }
    if (fixed) {
      if (!wraps && !grownRows_.count(r)) continue;
      if (base != rowBase_.end() && need == base->second) grownRows_.erase(r);
      else grownRows_.insert(r);
    }
    // A data row has no height of its own: it is as high as its texts need, at least the default.
    if (need != rowHeight(r)) setRowHeight(r, need);
  }
  fitting_ = false;
}

void TextGrid::changeEvent(QEvent* e) {
  QTableView::changeEvent(e);
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) fitRows();
}
