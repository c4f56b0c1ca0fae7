#pragma once
// Texts a shown window does not draw whole: its caption, labels, buttons, group and tab titles, the text
// and list items of its list boxes and every cell of its tables.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QStyleOptionFrame>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QTabBar>

#include "platform/Messages.h"
#include "platform/TextGrid.h"
#include "platform/TextGridModel.h"
#include "tests/support/TestSupport.h"

namespace texts {

// A mnemonic's "&" is not drawn; "&&" draws one "&".
inline QString drawn(QString text) {
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

inline QString where(const QWidget* w) {
  return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Cells of a grid's first `rows` rows (all: -1) whose text is not drawn whole (merged cells as one).
inline QStringList cutCells(const TextGrid* g, int rows = -1) {
  QStringList cut;
  for (int r = 0; r < (rows < 0 ? g->rowCount() : rows); ++r)
    for (int c = 0; c < g->colCount(); ++c) {
      const QModelIndex i = g->model()->index(r, c);
      const QString text = i.data(Qt::DisplayRole).toString();
      if (g->isColHidden(c) || g->colWidth(c) == 0 || text.isEmpty()) continue;
      const QRect cell = g->visualRect(i);
      const QVariant font = i.data(Qt::FontRole);
      const QFontMetrics fm(font.isValid() ? font.value<QFont>() : g->font());
      const int flags = i.data(TextGridModel::WrapRole).toBool() ? Qt::TextWordWrap : 0;
      const QRect need = fm.boundingRect(QRect(0, 0, cell.width() - 6, 1 << 20), flags, text);
      // A line's box holds the font's leading as well: a pixel or two of it may fall outside the cell.
      // A column past the right edge of the table is out of sight.
      const bool outside = cell.right() > g->viewport()->width();
      if (outside || need.width() > cell.width() - 6 || need.height() > cell.height() + 2)
        cut << QStringLiteral("%1 [%2,%3] %4 (%5x%6 in %7x%8)")
                   .arg(where(g)).arg(c).arg(r).arg(text)
                   .arg(need.width()).arg(need.height()).arg(cell.width() - 6).arg(cell.height());
    }
  return cut;
}

// Every text of `window` and the widgets shown in it that is not drawn whole; empty when all are.
// List boxes have their list opened to measure it (without the program's drop-down handler).
inline QStringList cutTexts(QWidget* window) {
  QStringList cut;
  const auto check = [&](const QWidget* w, const QString& text, int need, int room) {
    if (need > room) cut << QStringLiteral("%1 \"%2\" (%3 > %4)").arg(where(w), text).arg(need).arg(room);
  };
  if (window->isWindow()) check(window, window->windowTitle(), msg::captionWidth(*window), window->width());
  QList<QWidget*> shown = window->findChildren<QWidget*>();
  shown.prepend(window);
  for (QWidget* w : shown) {
    if (w != window && !w->isVisibleTo(window)) continue;
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || !l->pixmap().isNull() || Qt::mightBeRichText(l->text())) continue;
      const QString text = l->buddy() ? drawn(l->text()) : l->text();
      const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
      if (l->wordWrap()) {
        const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text);
        check(l, text, need.height(), room.height() + 2);
      } else {
        for (const QString& line : text.split(QLatin1Char('\n'))) check(l, line, fm.horizontalAdvance(line), room.width());
      }
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
      check(b, b->text(), b->sizeHint().width(), b->width());
    } else if (auto* b = qobject_cast<QRadioButton*>(w)) {
      check(b, b->text(), b->sizeHint().width(), b->width());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      for (const QString& line : drawn(b->text()).split(QLatin1Char('\n')))
        if (!line.isEmpty()) check(b, line, fm.horizontalAdvance(line) + 8, b->width());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (!g->title().isEmpty()) check(g, g->title(), fm.horizontalAdvance(drawn(g->title())) + 16, g->width());
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        if (t->isTabVisible(i)) check(t, t->tabText(i), fm.horizontalAdvance(drawn(t->tabText(i))), t->tabRect(i).width() - 8);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox opt;
      opt.initFrom(c);
      opt.editable = c->isEditable();
      const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
      check(c, c->currentText(), fm.horizontalAdvance(c->currentText()), field.width());
      if (c->count() > 0) {
        c->QComboBox::showPopup();
        const QString list = testsupport::cutListItems(c);
        c->hidePopup();
        if (!list.isEmpty()) cut << QStringLiteral("%1 list: %2").arg(where(c), list);
      }
    } else if (auto* g = qobject_cast<TextGrid*>(w)) {
      cut << cutCells(g);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (qobject_cast<QComboBox*>(e->parentWidget()) || e->echoMode() != QLineEdit::Normal) continue;
      QStyleOptionFrame opt;
      opt.initFrom(e);
      opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
      const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
      check(e, e->text(), fm.horizontalAdvance(e->text()) + 4, room.width());  // the text's own margins
    } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && !qobject_cast<TextGrid*>(v->parentWidget())) {
      // Lists and trees (a file dialog's): each shown item against what its delegate asks for it.
      const QAbstractItemModel* m = v->model();
      if (!m || qobject_cast<QComboBox*>(v->parentWidget() ? v->parentWidget()->parentWidget() : nullptr)) continue;
      for (int r = 0; r < m->rowCount(v->rootIndex()); ++r)
        for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) {
          const QModelIndex i = m->index(r, c, v->rootIndex());
          const QRect rect = v->visualRect(i);
          if (rect.isEmpty() || i.data().toString().isEmpty()) continue;
          QStyleOptionViewItem opt;
          opt.initFrom(v);
          opt.font = v->font();
          opt.decorationSize = v->iconSize().isValid() ? v->iconSize() : QSize(16, 16);
          const int need = v->itemDelegateForIndex(i)->sizeHint(opt, i).width();
          if (need > rect.width() || rect.right() > v->viewport()->width())
            cut << QStringLiteral("%1 [%2,%3] \"%4\" (%5 > %6)").arg(where(v)).arg(c).arg(r).arg(i.data().toString()).arg(need).arg(rect.width());
        }
    }
  }
  return cut;
}

}  // namespace texts
