#pragma once
#include <QStyledItemDelegate>

class TextGrid;

// Cell editors of a TextGrid. Every commit goes through the grid's one edit road; the look comes from
// the model, word wrap per cell.
class TextGridDelegate : public QStyledItemDelegate {
 public:
  explicit TextGridDelegate(TextGrid* grid);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // The editor covers its cell, and more to the right when its text needs it (never past the viewport).
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  // The text an editor holds now.
  static QString editorText(const QWidget* editor);
  // While a key pressed in the opened list is handled, the grid still reports the list as open.
  static void setListKeyFromOpenList(TextGrid* grid, bool on);
  static const QWidget* editorOf(const TextGrid* grid);  // the grid's open editor, if any

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  TextGrid* grid_;
};
