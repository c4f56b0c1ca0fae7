#include "platform/TextGridDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyleOptionComboBox>

#include "platform/ChoiceControls.h"
#include "platform/EventGuard.h"
#include "platform/TextGrid.h"
#include "platform/TextGridModel.h"

namespace {
const char* const kCol = "textGridCol";
const char* const kRow = "textGridRow";
const char* const kPicked = "textGridPicked";  // an item was picked from the list since the last commit

// Asks the grid's key callback; true when it consumed the key.
bool editorKey(TextGrid* grid, const QObject* editor, int key) {
  if (!grid->onEditorKey) return false;
  bool consumed = false;
  const int col = editor->property(kCol).toInt(), row = editor->property(kRow).toInt();
  eventguard::run([&] { consumed = grid->onEditorKey(col, row, key); });
  return consumed;
}

// Keys typed into a dropped-down list reach its popup, not the editor. Enter takes the highlighted item
// first, so the key callback sees the editor holding what the user picked; unless the callback moved on,
// the pick is then committed where it was made.
class PopupKeys : public QObject {
 public:
  PopupKeys(TextGrid* grid, QComboBox* combo) : QObject(combo), grid_(grid), combo_(combo) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const int picked = combo_->view()->currentIndex().row();
      if (picked >= 0) {
        combo_->setCurrentIndex(picked);
        combo_->setProperty(kPicked, true);
      }
      combo_->hidePopup();
      TextGridDelegate::setListKeyFromOpenList(grid_, true);
      const bool consumed = editorKey(grid_, combo_, key);
      TextGridDelegate::setListKeyFromOpenList(grid_, false);
      // A choice made with Enter is taken at once, on its own cell: the next key typed belongs there.
      if (!consumed && grid_->isEditing() && TextGridDelegate::editorOf(grid_) == combo_) {
        emit grid_->itemDelegate()->commitData(combo_);
        emit grid_->itemDelegate()->closeEditor(combo_, QAbstractItemDelegate::NoHint);
      }
      return true;
    }
    return editorKey(grid_, combo_, key);
  }

 private:
  TextGrid* grid_;
  QComboBox* combo_;
};
// Width an editor needs to show `text` whole: the text and what the editor draws around it.
int NeededWidth(const QWidget* editor, const QString& text) {
  const int textWidth = editor->fontMetrics().horizontalAdvance(text);
  if (const auto* combo = qobject_cast<const QComboBox*>(editor)) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    return textWidth + (opt.rect.width() - field.width()) + 6;
  }
  return textWidth + 8;  // a line edit's margins and cursor
}

// Grows the editor to the right for its text, as far as the viewport goes.
void Widen(QWidget* editor) {
  QRect r = editor->geometry();
  const int room = editor->parentWidget() ? editor->parentWidget()->width() - r.left() : r.width();
  const int need = std::min(NeededWidth(editor, TextGridDelegate::editorText(editor)), room);
  if (need <= r.width()) return;
  r.setWidth(need);
  editor->setGeometry(r);
}
}  // namespace

void TextGridDelegate::setListKeyFromOpenList(TextGrid* grid, bool on) { grid->listKeyFromOpenList_ = on; }
const QWidget* TextGridDelegate::editorOf(const TextGrid* grid) { return grid->editor_.data(); }

TextGridDelegate::TextGridDelegate(TextGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* TextGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
  const int col = index.column(), row = index.row();
  QWidget* editor = nullptr;
  eventguard::run([&] {
    if (!grid_->isEditable(col, row)) return;
    const TextGrid::Editor kind = grid_->kindOf(col, row);
    if (kind == TextGrid::Editor::Text || kind == TextGrid::Editor::Numeric) {
      auto* line = new QLineEdit(parent);
      line->setFrame(false);
      if (kind == TextGrid::Editor::Numeric) {
        // Full-width digits are let through: the callers convert them to half width.
        static const QRegularExpression number(QStringLiteral("[-+－＋]?[0-9０-９]*([.．][0-9０-９]*)?"));
        line->setValidator(new QRegularExpressionValidator(number, line));
      }
      QObject::connect(line, &QLineEdit::textChanged, line, [line] { Widen(line); });
      editor = line;
      return;
    }
    auto* combo = new QComboBox(parent);
    combo->setEditable(kind == TextGrid::Editor::DropDownEdit);
    combo->setInsertPolicy(QComboBox::NoInsert);
    const QStringList items = grid_->editorItems(col, row);
    combo->addItems(items);
    combo->view()->setMinimumWidth(grid_->dropDownListWidth(items));
    FitListWidth(combo);  // the measure above leaves out the item margins and the scroll bar
    combo->view()->installEventFilter(new PopupKeys(grid_, combo));
    QObject::connect(combo, &QComboBox::activated, combo, [combo] { combo->setProperty(kPicked, true); });
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo] { Widen(combo); });
    editor = combo;
  });
  if (!editor) return nullptr;
  editor->setProperty(kCol, col);
  editor->setProperty(kRow, row);
  grid_->editor_ = editor;
  grid_->editCol_ = col;
  grid_->editRow_ = row;
  return editor;
}

void TextGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    const int i = combo->findText(text, Qt::MatchExactly);
    combo->setCurrentIndex(i);
    if (i < 0 && combo->isEditable()) combo->setEditText(text);
    // As Qt does for a line edit: a key typed on the cell replaces its text instead of adding to it.
    if (combo->isEditable()) combo->lineEdit()->selectAll();
  }
  Widen(editor);
}


void TextGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  QStyledItemDelegate::updateEditorGeometry(editor, option, index);
  Widen(editor);
}

QString TextGridDelegate::editorText(const QWidget* editor) {
  if (auto* line = qobject_cast<const QLineEdit*>(editor)) return line->text();
  if (auto* combo = qobject_cast<const QComboBox*>(editor)) return combo->currentText();
  return {};
}

void TextGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  // Read the editor before anything runs: a message box in validate may outlive it.
  const QString text = editorText(editor);
  const bool picked = editor->property(kPicked).toBool();
  editor->setProperty(kPicked, false);
  const int col = index.column(), row = index.row();
  eventguard::run([&] { grid_->commitEdit(col, row, text, picked); });
}

void TextGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.data(TextGridModel::WrapRole).toBool()) option->features |= QStyleOptionViewItem::WrapText;
  else option->features &= ~QStyleOptionViewItem::WrapText;
}

bool TextGridDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::KeyPress && object->property(kCol).isValid()) {
    if (editorKey(grid_, object, static_cast<QKeyEvent*>(event)->key())) return true;
    // The callback may have moved on, which closed this editor: nothing of it is left to commit.
    if (grid_->editor_.data() != object) return true;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}
