#include "platform/TextGridModel.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include "platform/TextGrid.h"

TextGridModel::TextGridModel(TextGrid* grid) : QAbstractTableModel(grid), grid_(grid) {
  rows_.assign(5, std::vector<Cell>(cols_));
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TextGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

const TextGridModel::Cell* TextGridModel::at(int col, int row) const {
  if (row < 0 || col < 0 || row >= static_cast<int>(rows_.size()) || col >= cols_) return nullptr;
  return &rows_[row][col];
}

TextGridModel::Cell* TextGridModel::at(int col, int row) {
  return const_cast<Cell*>(static_cast<const TextGridModel*>(this)->at(col, row));
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
  const Cell* c = at(index.column(), index.row());
  if (!c) return {};
  switch (role) {
    case Qt::DisplayRole:
      // Header texts keep their line breaks written as "\n" in the cell; they are drawn as breaks.
      if (isFixed(index.column(), index.row()) && c->text.contains(QLatin1String("\\n")))
        return QString(c->text).replace(QLatin1String("\\n"), QLatin1String("\n"));
      if (grid_->displayText && !isFixed(index.column(), index.row()))
        return grid_->displayText(index.column(), index.row(), c->text);
      return c->text;
    case Qt::EditRole:
      return c->text;
    case Qt::CheckStateRole:
      if (!c->hasCheck) return {};
      return c->checked ? Qt::Checked : Qt::Unchecked;
    default:
      break;
  }
  if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::TextAlignmentRole &&
      role != Qt::FontRole && role != WrapRole)
    return {};
  const TextGrid::Look look = grid_->lookOf(index.column(), index.row());
  switch (role) {
    case Qt::BackgroundRole:
      if (look.background) return *look.background;
      if (isFixed(index.column(), index.row())) return QApplication::palette().color(QPalette::Button);
      return {};
    case Qt::ForegroundRole:
      return look.fontColor ? QVariant(*look.fontColor) : QVariant();
    case Qt::TextAlignmentRole:
      return static_cast<int>(look.alignment.value_or(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::FontRole: {
      if (!look.fontSize && !look.bold) return {};
      QFont f = grid_->font();
      if (look.fontSize) f.setPixelSize(*look.fontSize);
      f.setBold(look.bold);
      return f;
    }
    default:
      return look.wrap;
  }
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
  const Cell* c = at(index.column(), index.row());
  if (!c) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Whether a cell may really be edited is asked when its editor is about to open.
  if (!isFixed(index.column(), index.row())) f |= Qt::ItemIsEditable;
  if (c->hasCheck) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant&, int role) {
  const Cell* c = at(index.column(), index.row());
  if (!c || role != Qt::CheckStateRole || !c->hasCheck) return false;
  grid_->userToggle(index.column(), index.row());
  return true;
}

void TextGridModel::touched(int col, int row) {
  const QModelIndex i = index(row, col);
  emit dataChanged(i, i);
}

void TextGridModel::touchedAll() {
  if (!rows_.empty() && cols_ > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, cols_ - 1));
}

void TextGridModel::setCols(int n) {
  n = std::max(n, 0);
  if (n == cols_) return;
  const bool grow = n > cols_;
  if (grow) beginInsertColumns({}, cols_, n - 1);
  else beginRemoveColumns({}, n, cols_ - 1);
  for (auto& r : rows_) r.resize(n);
  cols_ = n;
  if (grow) endInsertColumns();
  else endRemoveColumns();
}

void TextGridModel::setRows(int n) {
  n = std::max(n, 0);
  const int old = rowCount();
  if (n == old) return;
  if (n > old) {
    beginInsertRows({}, old, n - 1);
    rows_.resize(n, std::vector<Cell>(cols_));
    endInsertRows();
  } else {
    beginRemoveRows({}, n, old - 1);
    rows_.resize(n);
    endRemoveRows();
  }
}

void TextGridModel::removeRowAt(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void TextGridModel::insertRowAt(int row) {
  if (row < 0 || row > rowCount()) return;
  beginInsertRows({}, row, row);
  rows_.insert(rows_.begin() + row, std::vector<Cell>(cols_));
  endInsertRows();
}
